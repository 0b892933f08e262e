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
//   command 0x0D (version query)     -> identity pair, firmware version and
//                                       date, serial number (central-unit
//                                       layout for device kind "C")
//   command 0x02 (reset)             -> the address; with startInApplication
//                                       the device then runs its bootloader
//   other command frames             -> the configured reply data
// Other bootloader commands get no reply.

#include "devlink/frame_markers.h"

#include <array>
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

// Application command codes with their own answers.
inline constexpr std::uint8_t kCmdReset = 0x02;
inline constexpr std::uint8_t kCmdVersion = 0x0D;
// Device kind whose version reply carries a firmware text.
inline constexpr std::uint8_t kKindCentral = 'C';
inline constexpr std::size_t kCentralFirmwareLength = 10;

// Line speeds of the speed-change argument 0..5.
inline constexpr int kBootSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};

struct DeviceOptions {
    std::string serialNumber = "SIM0000000000000001A"; // exactly 20 characters
    std::int16_t protocol = 0;                         // marker set, as Protocollo_Start_Stop
    int baud = 38400;                                  // speed the device starts at
    std::vector<std::uint8_t> commandReplyData{0x00};  // data bytes of every other command reply
    // Answers of the application firmware to the version query.
    std::uint8_t identityMsb = 0x25;                   // identity pair
    std::uint8_t identityLsb = 0x02;
    std::uint8_t firmwareMajor = 1;                    // firmware version bytes
    std::uint8_t firmwareMinor = 0;
    std::array<std::uint8_t, 3> firmwareDate{1, 1, 24}; // day, month, two-digit year
    std::string centralFirmware = "SIM 1.00";          // firmware text of kind "C" (blank-padded to 10)
    // Starts in its application firmware: answers command frames only, until
    // a reset (0x02) hands over to its bootloader, which answers bootloader
    // frames only. Off: both are answered all the time.
    bool startInApplication = false;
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
    // True while the application firmware runs (only with startInApplication).
    bool inApplication() const { return inApplication_; }

private:
    enum class Mode { Idle, Boot, Command };

    void frameComplete(std::vector<Reply>& out);
    bool answerBoot(std::string& reply, int& baudAfter);
    bool answerCommand(std::string& reply);
    std::string versionReply(std::uint8_t kind, std::uint8_t address) const;
    void emit(std::vector<Reply>& out, std::string bytes, int baudAfter);

    DeviceOptions options_;
    devlink::FrameMarkers markers_;
    int baud_;
    Mode mode_ = Mode::Idle;
    std::string frame_;
    bool hungUp_ = false;
    bool inApplication_;
    int frames_ = 0;
    int rejected_ = 0;
    int replies_ = 0;
};

} // namespace tessaro::devsim
