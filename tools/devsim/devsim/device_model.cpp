#include "devsim/device_model.h"

#include "devlink/frames.h"
#include "devtest/value_codecs.h"

#include <utility>

namespace tessaro::devsim {

namespace {

constexpr char kCommandLetter = 'E';
// Start, "E", device kind, address pair, checksum pair, stop.
constexpr std::size_t kShortestCommandFrame = 8;

std::uint8_t code(char c) { return static_cast<std::uint8_t>(c); }

} // namespace

DeviceModel::DeviceModel(DeviceOptions options)
    : options_(std::move(options)),
      markers_(devlink::markersFor(options_.protocol)),
      baud_(options_.baud),
      inApplication_(options_.startInApplication) {}

std::vector<Reply> DeviceModel::receive(std::string_view bytes, int lineBaud) {
    std::vector<Reply> out;
    if (hungUp_) return out;
    if (lineBaud != baud_) {
        // A UART at the wrong speed sees noise: whatever frame was in
        // progress is lost too.
        mode_ = Mode::Idle;
        frame_.clear();
        return out;
    }
    for (char c : bytes) {
        const std::uint8_t b = code(c);
        if (b == markers_.bootStart) {
            mode_ = Mode::Boot;
            frame_.assign(1, c);
        } else if (b == markers_.bcsStart && mode_ != Mode::Boot) {
            // Inside a bootloader frame every byte is below 0x10 after
            // unpacking but may equal a command marker on the wire, so a
            // command start only counts outside one.
            mode_ = Mode::Command;
            frame_.assign(1, c);
        } else if (mode_ != Mode::Idle) {
            frame_ += c;
            if ((mode_ == Mode::Boot && b == markers_.bootStop) || (mode_ == Mode::Command && b == markers_.bcsStop)) {
                frameComplete(out);
                mode_ = Mode::Idle;
                frame_.clear();
                if (hungUp_) break;
            }
        }
    }
    return out;
}

void DeviceModel::frameComplete(std::vector<Reply>& out) {
    ++frames_;
    if (options_.hangUpAfterFrames >= 0 && frames_ > options_.hangUpAfterFrames) {
        hungUp_ = true;
        return;
    }
    // A device answers only the frames of the firmware it runs.
    if (options_.startInApplication && inApplication_ != (mode_ == Mode::Command)) return;
    std::string reply;
    int baudAfter = 0;
    const bool answered = mode_ == Mode::Boot ? answerBoot(reply, baudAfter) : answerCommand(reply);
    if (answered) emit(out, std::move(reply), baudAfter);
}

bool DeviceModel::answerBoot(std::string& reply, int& baudAfter) {
    // The sender's checksum counts the 0x80 header whatever start marker it
    // sent, so verify the frame in that form.
    std::string plain = devlink::Spacchetta_Boot(frame_, markers_);
    plain[0] = static_cast<char>(devlink::BOOT_HEADER);
    const std::size_t pairs = (plain.size() - 2) / 2;
    if (plain.size() % 2 != 0 || pairs < 2 || !devlink::Verifica_Somma_Boot(plain)) {
        ++rejected_;
        return false;
    }
    std::vector<std::uint8_t> fields;
    for (std::size_t k = 0; k + 1 < pairs; ++k) {
        auto field = devlink::bootReplyField(plain, k);
        if (!field) {
            ++rejected_;
            return false;
        }
        fields.push_back(*field);
    }
    switch (fields[0]) {
    case kBootReadSerial: {
        std::vector<std::uint8_t> answer{kBootReadSerial};
        for (char c : options_.serialNumber) answer.push_back(code(c));
        reply = devlink::bootReplyFrame(answer, markers_);
        return true;
    }
    case kBootChangeSpeed: {
        if (fields.size() < 2 || fields[1] >= std::size(kBootSpeeds)) {
            reply = devlink::bootReplyFrame(std::vector<std::uint8_t>{kBootChangeSpeed, 0}, markers_);
            return true;
        }
        reply = devlink::bootReplyFrame(std::vector<std::uint8_t>{kBootChangeSpeed, kStatusOk}, markers_);
        baudAfter = kBootSpeeds[fields[1]];
        return true;
    }
    default: return false;
    }
}

bool DeviceModel::answerCommand(std::string& reply) {
    if (frame_.size() < kShortestCommandFrame || frame_[1] != kCommandLetter ||
        !devlink::commandFrameChecksumOk(frame_, markers_)) {
        ++rejected_;
        return false;
    }
    auto content = devlink::decodeHexPairs(std::string_view(frame_).substr(3, frame_.size() - 6));
    if (!content || content->empty()) {
        ++rejected_;
        return false;
    }
    const std::uint8_t address = content->front();
    const std::uint8_t kind = code(frame_[2]);
    if (content->size() >= 2 && (*content)[1] == kCmdVersion) {
        reply = versionReply(kind, address);
        return true;
    }
    if (content->size() >= 2 && (*content)[1] == kCmdReset) {
        // The reply leaves before the restart; from then on the bootloader runs.
        reply = devlink::commandFrame(markers_, kind, std::vector<std::uint8_t>{address});
        if (options_.startInApplication) inApplication_ = false;
        return true;
    }
    std::vector<std::uint8_t> answer{address};
    answer.insert(answer.end(), options_.commandReplyData.begin(), options_.commandReplyData.end());
    reply = devlink::commandFrame(markers_, code(frame_[2]), answer);
    return true;
}

std::string DeviceModel::versionReply(std::uint8_t kind, std::uint8_t address) const {
    using devtest::Byte_Hex;
    std::string frame{static_cast<char>(markers_.bcsStart), kCommandLetter, static_cast<char>(kind)};
    frame += Byte_Hex(address) + Byte_Hex(options_.identityLsb) + Byte_Hex(options_.identityMsb);
    if (kind == kKindCentral) {
        std::string text = options_.centralFirmware.substr(0, kCentralFirmwareLength);
        text.resize(kCentralFirmwareLength, ' ');
        frame += text;
    } else {
        frame += Byte_Hex(options_.firmwareMajor) + Byte_Hex(options_.firmwareMinor);
        for (std::uint8_t b : options_.firmwareDate) frame += Byte_Hex(b);
    }
    // The serial number travels as its characters, not as hexadecimal pairs.
    frame += options_.serialNumber;
    frame += Byte_Hex(devlink::Somma8(frame));
    frame += static_cast<char>(markers_.bcsStop);
    return frame;
}

void DeviceModel::emit(std::vector<Reply>& out, std::string bytes, int baudAfter) {
    const int number = ++replies_;
    // The speed changes even when the reply is lost: the device acted on the command.
    if (baudAfter != 0) baud_ = baudAfter;
    if (number == options_.dropReply) return;
    if (number == options_.corruptReply && options_.corruptByte < bytes.size())
        bytes[options_.corruptByte] = static_cast<char>(code(bytes[options_.corruptByte]) ^ 0x01);
    out.push_back({std::move(bytes), options_.delayMs, baudAfter});
}

} // namespace tessaro::devsim
