// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps what it makes for the user, by the system's
// conventions.
#pragma once

#include <filesystem>

namespace platform {

// The user's folder for the program's own data (backups of the keyboard's
// configuration): $XDG_DATA_HOME/vantacorv, else ~/.local/share/vantacorv.
// VANTACORV_DATA_DIR names another folder (the tests use it). Empty when
// there is no home to put it in. The folder is not created here.
std::filesystem::path userDataFolder();

} // namespace platform
