// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder of the XDG base directory convention.
#include "platform/folders.h"

#include <cstdlib>

namespace platform {

namespace {

// Only an absolute path counts: the convention says a relative one is to be
// ignored.
std::filesystem::path absoluteFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

} // namespace

std::filesystem::path userDataFolder() {
    if (auto own = absoluteFrom("VANTACORV_DATA_DIR"); !own.empty())
        return own;
    if (auto data = absoluteFrom("XDG_DATA_HOME"); !data.empty())
        return data / "vantacorv";
    if (auto home = absoluteFrom("HOME"); !home.empty())
        return home / ".local" / "share" / "vantacorv";
    return {};
}

} // namespace platform
