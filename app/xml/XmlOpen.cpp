// SPDX-License-Identifier: GPL-3.0-or-later
#include "xml/XmlOpen.h"

#include "platform/codepage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace xmlfile {

namespace {

const struct {
    mode_t type;
    const wchar_t* reason;
} kNotRegular[] = {
    {S_IFDIR, L"it is a folder, not a file"},
    {S_IFIFO, L"it is a named pipe, not a regular file"},
    {S_IFCHR, L"it is a device, not a regular file"},
    {S_IFBLK, L"it is a device, not a regular file"},
    {S_IFSOCK, L"it is a socket, not a regular file"},
};

} // namespace

std::wstring systemReason(int error) {
    return platform::utf8ToWide(std::strerror(error));
}

std::wstring notRegularReason(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    for (const auto& kind : kNotRegular)
        if ((mode & S_IFMT) == kind.type)
            return kind.reason;
    return L"it is not a regular file";
}

int openRegular(const std::string& path, struct stat& info, std::wstring& error) {
    // A device is not even opened when the name shows what it is: opening
    // one can have effects of its own.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = notRegularReason(info.st_mode);
        return -1;
    }
    // What was opened is what counts: the name may have changed since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = systemReason(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        error = systemReason(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = notRegularReason(info.st_mode);
        ::close(fd);
        return -1;
    }
    // Regular files never block; reads go on as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace xmlfile
