/*
 * Reads firmware image files and takes apart their names, and holds the download messages, each
 * with a Korean and an English wording. fileNameOf keeps what follows the last '/', and
 * nameMatches tests a name against a byte prefix. readImageFile loads a regular file of at most
 * kMaxImageBytes into a zero-terminated buffer. The File guard owns the one descriptor and closes
 * it on every return path.
 */
#include "FirmwareFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace firmware {

namespace {

// "a/b.bin" gives "b.bin", a path with no '/' comes back whole, and "a/" gives "".
template <typename Char> std::basic_string<Char> nameOf(const std::basic_string<Char>& path) {
    const auto slash = path.find_last_of(Char('/'));
    return slash == std::basic_string<Char>::npos ? path : path.substr(slash + 1);
}

// Each prefix byte is widened through unsigned char, so a byte above 127 compares as 128..255 and
// not as a negative value. An empty prefix matches any name, and a name shorter than the prefix
// fails.
template <typename Char> bool startsWith(std::basic_string_view<Char> name, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (i >= name.size() || name[i] != static_cast<Char>(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// fd() is negative when open failed. With copying deleted, the descriptor is closed exactly once,
// and O_CLOEXEC keeps it out of child processes.
class File {
  public:
    explicit File(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

} // namespace

const Text kDownloaded = {
    L"펌웨어가 다운로드가 시작됩니다 모든 작업이 완료될 때까지 USB 연결을 끊지 마세요 키보드가 "
    L"다시 시작됩니다.",
    L"The Firmware is downloaded successfully.\r\nPlease keep the USB plug in until Update "
    L"complete.\r\nKeyboard will be restarted."};
const Text kDownloadFailed = {L"펌웨어 다운로드 실패!", L"Firmware download failed."};
const Text kCannotOpen = {L"펌웨어 파일을 열지 못했습니다", L"Can't open firmware file"};

std::string fileNameOf(const std::string& path) {
    return nameOf(path);
}

std::wstring fileNameOf(const std::wstring& path) {
    return nameOf(path);
}

bool nameMatches(std::string_view name, const char* prefix) {
    return startsWith(name, prefix);
}

bool nameMatches(std::wstring_view name, const char* prefix) {
    return startsWith(name, prefix);
}

bool readImageFile(const std::string& path, std::vector<char>& image) {
    // Opened without waiting, then looked at: a pipe or a device named in
    // place of a file must not block the reader.
    const File file(path);
    // Checked on the open descriptor, so the file whose type and size pass is the very one read.
    // Refused are a failed open, anything but a regular file, and anything above kMaxImageBytes.
    struct stat info {};
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < 0 || static_cast<std::size_t>(info.st_size) > kMaxImageBytes)
        return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    // One byte past the size holds the terminating zero.
    std::vector<char> read(size + 1, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.fd(), read.data() + done, size - done);
        // A read interrupted by a signal is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // the file was cut short meanwhile: what it holds now
        done += static_cast<std::size_t>(n);
    }
    // What was read plus the zero: a 10-byte file cut to 6 bytes mid-read leaves 7 chars. image is
    // replaced only on success and left as it was on any failure.
    read.resize(done + 1);
    read[done] = '\0';
    image.swap(read);
    return true;
}

} // namespace firmware
