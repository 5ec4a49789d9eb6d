// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file so that it is at every moment either the old file or the
// whole new one: the bytes go to a temporary file beside it, every write's
// length is checked, the file is flushed, read back and compared, the old file
// is kept as a backup, and only then is the new one renamed over it.
//
// A symbolic link is followed to its file, which gets the new content, so the
// link stays. Anything there that is not a regular file (a folder, a named
// pipe, a device) is refused and left as it is. Temporary files have hidden
// names with the program's mark; a save removes those that an earlier save of
// the same name left behind when it was killed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace xmlfile {

// What the bytes of a file are: `prefix` (a byte-order mark, or a whole text
// already converted to its encoding) followed by `body` (a document's own
// UTF-8 text, or nothing).
struct Content {
    std::string_view prefix;
    std::string_view body;
};

// Writes `content` to `file` as described above. With a non-empty `backup`,
// an existing regular file at `file` becomes `backup` (replacing an older
// one) just before the new file takes its place; a backup that cannot be
// made stops the save. The backup's name is never followed: a symbolic link
// there is replaced by the backup, the file it points to left alone. A name
// too long for its folder is cut to fit, keeping its leading bytes and its
// extension, with "~" and eight hexadecimal digits between them that tell
// long names apart. False with `error` set (the system's message, or what
// is wrong with the file or its backup, naming the backup) when anything
// failed; `file` is then as it was. A replaced file keeps its mode; a new
// one gets 0666 less the umask. `written` receives the length of the new
// file.
bool replaceFile(const std::string& file, const Content& content, const std::string& backup,
                 std::wstring& error, std::size_t& written);

// Whether replaceFile could put a file at `file` at all, with `backup` (or
// none when empty): false, with the reason, when the name (or the end of its
// links) is something other than a regular file, its links cannot be
// followed, its folder takes no new file (a folder that is not there or may
// not be written to), or something that is neither a file nor a link stands
// at the backup's name. For a check before work whose result is saved.
bool checkReplaceable(const std::string& file, std::wstring& error, const std::string& backup = {});

// The function every write of replaceFile goes through, ::write unless a test
// has put a faulty one in its place. Returns the one it replaces.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
WriteFunction SetWriteFunction(WriteFunction write);

} // namespace xmlfile
