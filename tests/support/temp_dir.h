// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder for a test's files, removed with everything in it when the
// test ends.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
  public:
    // In base, or in the system's temporary folder when base is empty.
    explicit TempDir(const std::filesystem::path& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::filesystem::path folder() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to a file of the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    // How many entries the folder holds now.
    std::size_t entries() const;

  private:
    std::string path_;
};

// A folder in memory (/dev/shm) where there is one this user may write,
// else the system's temporary folder.
std::filesystem::path memoryBackedFolder();

// Points the program's remembered settings (VANTACORV_CONFIG_DIR) and its
// data folder (VANTACORV_DATA_DIR, the keyboard backups) at a folder of this
// test process, removed when it ends, so that no test reads or writes the
// user's; the programs it starts inherit it.
void useOwnConfigFolder();

} // namespace testing_support
