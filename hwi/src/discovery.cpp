// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/discovery.h"

#include "hwi/pathmatch/pathmatch.h"
#include "platform/hid.h"

namespace hwi {

FoundInterface findKeyboardInterface() {
    const auto all = findKeyboardInterfaces();
    return all.empty() ? FoundInterface{} : all.front();
}

std::vector<FoundInterface> findKeyboardInterfaces() {
    std::vector<FoundInterface> found;
    const auto entries = platform::hidEnumerate();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (const int type = keyboardTypeOfPath(entries[i].path.c_str()); type != 0)
            found.push_back({type, static_cast<int>(i), entries[i].path});
    return found;
}

} // namespace hwi
