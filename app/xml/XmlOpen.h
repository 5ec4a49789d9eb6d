// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the user's files: a named pipe or a device is never opened in a
// way that could wait for ever, and what was opened is checked, not what a
// look at the name said a moment before.
#pragma once

#include <string>
#include <sys/stat.h>

namespace xmlfile {

// The system's message for an error number.
std::wstring systemReason(int error);

// Why a file of this type cannot stand for a document: "it is a folder, not
// a file", "it is a named pipe, not a regular file", ...; empty for a
// regular file.
std::wstring notRegularReason(mode_t mode);

// Opens path for reading without blocking, even on a named pipe, and keeps
// the descriptor only when it is a regular file (`info` then describes it).
// -1 with `error` set otherwise.
int openRegular(const std::string& path, struct stat& info, std::wstring& error);

} // namespace xmlfile
