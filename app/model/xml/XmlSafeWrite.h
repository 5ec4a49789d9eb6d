// Replacing a file so that it is at every moment either the old file or the
// whole new one: the bytes go to a temporary file beside it, every write's
// length is checked, the file is flushed, read back and compared, the old file
// is kept as a backup, and only then is the new one renamed over it.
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
// one) just before the new file takes its place. False with `error` set
// (the system's message) when anything failed; `file` is then as it was.
// `written` receives the length of the new file.
bool replaceFile(const std::string& file, const Content& content, const std::string& backup,
                 std::wstring& error, std::size_t& written);

// The function every write of replaceFile goes through, ::write unless a test
// has put a faulty one in its place. Returns the one it replaces.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
WriteFunction SetWriteFunction(WriteFunction write);

} // namespace xmlfile
