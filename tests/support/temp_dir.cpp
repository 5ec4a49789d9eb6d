// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <system_error>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir(const std::filesystem::path& base) {
    const std::filesystem::path in = base.empty() ? std::filesystem::temp_directory_path() : base;
    // mkdtemp replaces the six X's in place and creates the folder only this user may enter. If it
    // fails, path_ stays empty, and the destructor then removes nothing.
    std::string pattern = (in / "vantacorv-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = folder() / name;
    // The temporary stream is closed at the end of this statement, so the file is complete by the
    // time its path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::size_t TempDir::entries() const {
    // Counts entries at the top level only; subfolders count as one entry each.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
}

std::filesystem::path memoryBackedFolder() {
    std::error_code error;
    // /dev/shm is used only when it is a folder and this user may write to it.
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

void useOwnConfigFolder() {
    // Created once, on the first call, and deleted by the atexit handler, whose delete runs the
    // TempDir destructor and removes the folder at normal exit.
    static TempDir* folder = new TempDir;
    ::setenv("VANTACORV_CONFIG_DIR", folder->path().c_str(), 1);
    ::setenv("VANTACORV_DATA_DIR", (folder->path() + "/data").c_str(), 1);
    std::atexit([] { delete folder; });
}

} // namespace testing_support
