// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line's exit codes, the same for every command.
namespace cli {

enum ExitCode {
    kDone = 0,         // the operation completed
    kDeviceFailed = 1, // the operation failed: the keyboard did not complete it, or its
                       // output could not be written
    kUsage = 2,        // wrong usage
    kBadInput = 3,     // a bad input file
    kNoKeyboard = 4,   // "Keyboard is not connected!"
    kOccupied = 5,     // "Keyboard has be occupied!"
    kDiffers = 6,      // verify compared, and the keyboard differs from the profile
};

} // namespace cli
