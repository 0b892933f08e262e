#pragma once
// The simulated bus device: a byte stream in, replies out. It knows nothing
// of pseudo-terminals or event loops, so the tessaro-devsim program and unit
// tests (through the fake serial control, see fake_line.h) drive the same
// model.
//
// It recognises bootloader frames and application command frames of its
// marker set, checks every checksum as a device would and ignores frames that
// fail it, and answers:
//   bootloader 1 (programming type)  -> command byte + the 20 serial-number bytes
//   bootloader 16 (speed index 0..5) -> command byte + status 1, then the line
//                                       runs at the new speed
//   command frame                    -> the configured reply data
// Other bootloader commands get no reply.

#include "devlink/frame_markers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::devsim {

// Bootloader command codes the model answers.
inline constexpr std::uint8_t kBootReadSerial = 1;
inline constexpr std::uint8_t kBootChangeSpeed = 16;
inline constexpr std::uint8_t kStatusOk = 1;

// Line speeds of the speed-change argument 0..5.
inline constexpr int kBootSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};

struct DeviceOptions {
    std::string serialNumber = "SIM0000000000000001A"; // exactly 20 characters
    std::int16_t protocol = 0;                         // marker set, as Protocollo_Start_Stop
    int baud = 38400;                                  // speed the device starts at
    std::vector<std::uint8_t> commandReplyData{0x00};  // data bytes of every command reply
    // Faults; replies are counted from 1, 0 = off.
    int dropReply = 0;          // this reply is not sent
    int corruptReply = 0;       // this reply has one byte flipped (XOR 0x01) ...
    std::size_t corruptByte = 1; // ... at this 0-based offset
    int delayMs = 0;            // every reply waits this long before it leaves
    int hangUpAfterFrames = -1; // frames answered before the line is hung up (-1 = never)
};

// What the model sends back for one frame.
struct Reply {
    std::string bytes;
    int delayMs = 0;
    int baudAfter = 0; // the device's new speed once the reply has left (0 = unchanged)
};

class DeviceModel {
public:
    explicit DeviceModel(DeviceOptions options);

    // Bytes arriving from the line, sent at lineBaud; bytes sent at another
    // speed than the device's are garbage to it and are dropped. Returns the
    // replies, in order (none while hung up).
    std::vector<Reply> receive(std::string_view bytes, int lineBaud);

    int baud() const { return baud_; }
    // True once the hang-up fault has fired: the line must be dropped.
    bool hungUp() const { return hungUp_; }
    const DeviceOptions& options() const { return options_; }

    // Counters for traces and tests.
    int framesSeen() const { return frames_; }        // complete frames of the device's marker set
    int framesRejected() const { return rejected_; }  // of those, failing their checksum or malformed
    int repliesMade() const { return replies_; }

private:
    enum class Mode { Idle, Boot, Command };

    void frameComplete(std::vector<Reply>& out);
    bool answerBoot(std::string& reply, int& baudAfter);
    bool answerCommand(std::string& reply);
    void emit(std::vector<Reply>& out, std::string bytes, int baudAfter);

    DeviceOptions options_;
    devlink::FrameMarkers markers_;
    int baud_;
    Mode mode_ = Mode::Idle;
    std::string frame_;
    bool hungUp_ = false;
    int frames_ = 0;
    int rejected_ = 0;
    int replies_ = 0;
};

} // namespace tessaro::devsim
