// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/profile_file.h"

#include "cli/exit_codes.h"
#include "cli/terminal_text.h"
#include "platform/codepage.h"
#include "platform/native_path.h"
#include "xml/XmlLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

namespace cli {

namespace {

// Findings printed at most; the rest are counted.
constexpr std::size_t kMostFindingLines = 100;

// Whether the file can be read at all, and if not why.
std::string unreadableReason(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a profile";
    if (static_cast<std::uint64_t>(info.st_size) > CTavoModel::kProfileLimits.maxFileBytes)
        return "is too large for a profile";
    return {};
}

} // namespace

std::string keyName(int keyIndex) {
    ConfigFinding place;
    place.keyIndex = keyIndex;
    return platform::wideToUtf8(FindingPlace(place, "en-US"));
}

std::string slotName(int keyIndex, int layer) {
    ConfigFinding place;
    place.keyIndex = keyIndex;
    place.layer = layer;
    return platform::wideToUtf8(FindingPlace(place, "en-US"));
}

int readProfile(CTavoModel& model, const std::string& path, Output& io) {
    auto refuse = [&](const std::string& reason) {
        std::fprintf(io.err, "vantacorv-cli: %s: %s\n", shown(path).c_str(), shown(reason).c_str());
        return kBadInput;
    };
    if (const std::string why = unreadableReason(path); !why.empty())
        return refuse(why);
    // The model refuses a damaged document, one that is not a profile and
    // one beyond the profile limits, and says why.
    if (!model.LoadProfile(platform::widePath(path)))
        return refuse(platform::nativePath(model.profileError));
    return kDone;
}

int judgeProfile(const CTavoModel& model, const std::string& path, Output& io) {
    const auto findings = JudgeConfiguration(model);
    const std::string prefix = "vantacorv-cli: " + shown(path) + ": ";
    std::string lines = platform::wideToUtf8(FindingLines(findings, "en-US", kMostFindingLines));
    for (std::size_t from = 0; from < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', from), lines.size());
        // A finding quotes names from the file as they stand.
        std::fprintf(io.err, "%s%s\n", prefix.c_str(),
                     shown(lines.substr(from, end - from)).c_str());
        from = end + 1;
    }
    return BlocksKeys(findings) || BlocksColours(findings) ? kBadInput : kDone;
}

int loadProfile(CTavoModel& model, const std::string& path, Output& io) {
    if (const int code = readProfile(model, path, io); code != kDone)
        return code;
    return judgeProfile(model, path, io);
}

} // namespace cli
