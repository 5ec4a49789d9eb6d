// SPDX-License-Identifier: GPL-3.0-or-later
// What the device watcher does the same with every backend.
#include "shell/DeviceWatcher.h"

#include "platform/hid.h"

#include <cstdlib>

namespace shell {

bool DeviceWatcher::simulatorsListed() {
    // Only simulated keyboards when the system's are not listed (--simulate).
    const char* sim = std::getenv("VANTACORV_SIM");
    return (sim && *sim) || !platform::hidSystemDevicesListed();
}

void DeviceWatcher::notify() {
    if (handler_)
        handler_();
}

} // namespace shell
