#pragma once
// tessaro boot serial: reads the board's serial number through the
// bootloader (cmd_boot_serial.cpp); the "boot" subcommand dispatches to it.

#include "cli/command.h"

namespace tessaro::cli {

// args as given to "boot", starting with "serial".
int runBootSerial(const Args& args);

} // namespace tessaro::cli
