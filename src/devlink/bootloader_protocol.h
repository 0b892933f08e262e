#pragma once
// Command codes of the device bootloader and the ways its replies are read.

#include <cstdint>

namespace tessaro::devlink {

// Bootloader commands (first field of a plain bootloader frame).
inline constexpr std::uint8_t kBootCmdProgramming = 1;  // announce programming type; reply carries the serial number
inline constexpr std::uint8_t kBootCmdWritePage = 2;    // write one page
inline constexpr std::uint8_t kBootCmdCheckFlash = 4;   // final check of the flash sum
inline constexpr std::uint8_t kBootCmdRestart = 6;      // restart into the application
inline constexpr std::uint8_t kBootCmdSpeed = 16;       // change the line speed (argument: baud index - 1)

// How an awaited bootloader reply is read (m_TipoRispostaBoot).
inline constexpr std::int16_t kBootReplySerial = 0;  // good on checksum; carries 20 serial-number bytes
inline constexpr std::int16_t kBootReplyPage = 1;    // good on checksum and status 1 or 2 (2 restarts the flash sum)
inline constexpr std::int16_t kBootReplyAck = 2;     // good on checksum and status 1
inline constexpr std::int16_t kBootReplyText = 3;    // plain "OK" after the start marker, no checksum

// Page-write status that also tells the host to restart its flash sum.
inline constexpr int kBootStatusOk = 1;
inline constexpr int kBootStatusOkSumRestart = 2;

} // namespace tessaro::devlink
