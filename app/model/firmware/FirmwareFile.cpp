// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/firmware/FirmwareFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace firmware {

namespace {

// Returns the part after the last '/', or the whole path when there is none; "/tmp/a/fw.hex" gives
// "fw.hex", and a backslash is not treated as a separator.
template <typename Char> std::basic_string<Char> nameOf(const std::basic_string<Char>& path) {
    const auto slash = path.find_last_of(Char('/'));
    return slash == std::basic_string<Char>::npos ? path : path.substr(slash + 1);
}

// Each prefix byte is widened through unsigned char before it is compared, so bytes above 0x7F are
// not sign-extended. An empty prefix matches any name, and a name shorter than the prefix fails.
template <typename Char> bool startsWith(std::basic_string_view<Char> name, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (i >= name.size() || name[i] != static_cast<Char>(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Owns one descriptor and closes it on destruction when the open succeeded; copying is deleted so
// that the same descriptor is never closed twice.
class File {
  public:
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer, and O_CLOEXEC keeps the
    // descriptor out of child processes.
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
const Text kNotConfirmed = {
    L"펌웨어를 보냈지만 키보드가 확인하지 않았습니다: 제시간에 다시 시작하여 응답하지 "
    L"않았습니다. 키보드를 뽑았다가 다시 꽂고 버전을 읽어 보세요. 새 버전이 아니면 업데이트를 "
    L"다시 시도하세요.",
    L"The firmware was sent, but the keyboard did not confirm it: it did not restart and "
    L"answer in time. Unplug the keyboard and plug it in again, read its version, and if it "
    L"is not the new one, try the update again."};
const Text kCutShort = {
    L"키보드가 이미지를 모두 받기 전에 연결이 끊겨 다운로드가 중간에 끊겼습니다. 업데이트되지 "
    L"않았습니다. 키보드가 다시 연결되면 버전을 읽고 업데이트를 다시 시도하세요.",
    L"The keyboard left before it had taken the whole image: the download was cut short and "
    L"is not done. Wait until the keyboard is back, read its version, and try the update "
    L"again."};
const Text kOldVersion = {
    L"키보드가 다시 시작되었지만 업데이트 전의 버전으로 응답합니다: 새 펌웨어가 확인되지 "
    L"않았습니다. 업데이트를 다시 시도하세요.",
    L"The keyboard restarted, but it answers with the version it ran before the update, not "
    L"the image's: the new firmware is not confirmed. Try the update again."};
const Text kWaitingForRestart = {L"키보드가 다시 시작되기를 기다리는 중...",
                                 L"Waiting for the keyboard to restart..."};

namespace {

using hwi::FirmwareFault;

struct FaultText {
    FirmwareFault fault;
    Text text;
};

// The None entry comes first because imageFaultText falls back to it, with empty texts, for any
// fault not listed here.
const FaultText kFaultTexts[] = {
    {FirmwareFault::None, {L"", L""}},
    {FirmwareFault::Empty, {L"레코드가 없습니다", L"the image holds no record"}},
    {FirmwareFault::TooLarge, {L"너무 큽니다 (64MiB 초과)", L"too large (more than 64 MiB)"}},
    {FirmwareFault::NoColon,
     {L"줄이 ':'로 시작하지 않습니다", L"the line does not start with ':'"}},
    {FirmwareFault::NotHex,
     {L"16진수가 아닌 문자가 있습니다", L"a character that is not a hexadecimal digit"}},
    {FirmwareFault::OddDigits,
     {L"16진수 자릿수가 홀수입니다", L"an odd number of hexadecimal digits"}},
    {FirmwareFault::TooLong,
     {L"한 줄에 담을 수 있는 62바이트보다 깁니다", L"longer than the 62 bytes a line may carry"}},
    {FirmwareFault::TooShort, {L"레코드보다 짧습니다", L"shorter than a record"}},
    {FirmwareFault::WrongCount,
     {L"바이트 수가 데이터와 맞지 않습니다", L"its byte count does not match its data"}},
    {FirmwareFault::WrongChecksum, {L"체크섬이 틀렸습니다", L"wrong checksum"}},
    {FirmwareFault::UnknownType,
     {L"키보드가 받지 않는 레코드 종류입니다 (00~05만 받습니다)",
      L"a record type the keyboard does not take (it takes 00 to 05)"}},
    {FirmwareFault::EndWithData,
     {L"데이터가 있는 파일 끝 레코드입니다", L"an end-of-file record that holds data"}},
    {FirmwareFault::AfterEnd,
     {L"파일 끝 레코드 뒤에 줄이 있습니다", L"a line after the end-of-file record"}},
    {FirmwareFault::NoEnd,
     {L"파일 끝 레코드 없이 끝납니다 (잘렸습니다)",
      L"the image ends without its end-of-file record (cut short)"}},
    {FirmwareFault::NoData,
     {L"파일 끝 레코드 앞에 데이터 레코드가 없습니다: 펌웨어가 비어 있습니다",
      L"no data record before the end-of-file record: the image holds no firmware"}},
};

} // namespace

const Text& imageFaultText(FirmwareFault fault) {
    for (const FaultText& entry : kFaultTexts)
        if (entry.fault == fault)
            return entry.text;
    return kFaultTexts[0].text;
}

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
    // The checks run on the opened descriptor, so the type and size seen are those of the file
    // actually read.
    struct stat info {};
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < 0)
        return false;
    // One byte past the limit is enough for the check to see it is passed.
    const auto size = std::min(static_cast<std::size_t>(info.st_size), kMaxImageBytes + 1);
    // The extra element holds the terminating zero byte the library expects after the image.
    std::vector<char> read(size + 1, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.fd(), read.data() + done, size - done);
        // A read interrupted by a signal is retried, not counted as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // the file was cut short meanwhile: what it holds now
        done += static_cast<std::size_t>(n);
    }
    // Trims to the bytes actually read plus one zero byte, so a file that shrank after fstat
    // leaves no stray zeros behind.
    read.resize(done + 1);
    read[done] = '\0';
    // Swapping in only at the end leaves image unchanged on every false return.
    image.swap(read);
    return true;
}

} // namespace firmware
