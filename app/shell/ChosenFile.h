// SPDX-License-Identifier: GPL-3.0-or-later
// A file chosen in the file dialog, as the path the system takes. The dialog
// gives names back as text and puts U+FFFD in place of bytes that are not
// UTF-8: a name it changed so would reach another file, or make one, so it
// is refused with a message, and the command line (which takes names as
// bytes) is named as the way to use it.
#pragma once

#include "shell/Prompts.h"

#include <optional>
#include <string>

namespace shell {

// The message for a name the dialog changed.
std::wstring changedNameText(const std::wstring& shownName, const std::string& language);

// Asks for a file; the wide path of the name the user chose, or nothing
// when the dialog was cancelled or gave back a name changed from the file's
// (the user is then told why).
std::optional<std::wstring> chosenFile(Prompts& prompts, const FileRequest& request,
                                       const std::string& language);

} // namespace shell
