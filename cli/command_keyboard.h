// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard a command works on: a configuration model of its own whose
// device is open on the chosen interface, claimed for one operation.
#pragma once

#include "cli/commands.h"
#include "hwi/DeviceTraits.h"
#include "model/DeviceGuard.h"
#include "model/TavoModel.h"

#include <memory>
#include <optional>
#include <string>

namespace cli {

// A model with its tables built, in the given language, its configuration
// cleared as the main window clears it at start. deviceType names the product
// (hwi/DeviceTraits.h) for the texts that depend on its model.
std::unique_ptr<CTavoModel> newModel(const std::string& language, int deviceType = 0);

class Keyboard {
  public:
    // Picks the interface (devicePath as `list` prints it, or its index there;
    // empty for the first keyboard, as the program picks it) and builds the
    // model for it, without opening anything. kDone, or the reason printed
    // and kNoKeyboard (no such interface).
    int select(const std::string& devicePath, const std::string& language, Output& io);
    // Opens the keyboard and claims it for this command's operation. On
    // failure prints the reason and returns kNoKeyboard or kOccupied.
    int open(Output& io);
    // select() for a command that must not guess (a firmware update): with
    // no devicePath and two or more keyboards of the first one's model
    // listed, prints them as `list` does, asks for --device and returns
    // kUsage.
    int selectOne(const char* commandName, const std::string& devicePath,
                  const std::string& language, Output& io);
    // After open(): lists every keyboard again (select() narrowed the list to
    // the one named), so that the open keyboard is told from the others
    // while it restarts, also when it comes back at another path.
    void listAllAgain();
    // select() and open() in one.
    int selectAndOpen(const std::string& devicePath, const std::string& language, Output& io);

    CTavoModel& model() { return *model_; }
    // The traits of the selected keyboard's product (those of the default
    // row, the Vanta, before a keyboard is selected).
    const hwi::DeviceTraits& traits() const;
    // Whether the keyboard has the backlight: colour commands are refused
    // and colours left alone on one without it.
    bool takesColours() const { return traits().backlight; }
    const char* modelName() const { return traits().name; }

  private:
    std::unique_ptr<CTavoModel> model_;
    std::optional<DeviceOperationGuard> claim_;
};

// The refusal of a colour command on a keyboard without the backlight (a
// Corv); returns kUsage.
int refuseColours(const char* commandName, const Keyboard& keyboard, Output& io);

// Prints "The keyboard did not complete <step>." and returns kDeviceFailed.
int deviceFailed(const char* step, Output& io);
// The same for a read on device, saying so when it failed because the
// keyboard's reply was damaged rather than missing.
int readFailed(const char* step, const CTavoHWI& device, Output& io);

} // namespace cli
