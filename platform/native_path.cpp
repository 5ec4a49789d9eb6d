// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/native_path.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdint>
#include <dirent.h>

namespace platform {

namespace {

constexpr std::uint32_t kEscapedLow = 0xDC80;  // carries byte 0x80
constexpr std::uint32_t kEscapedHigh = 0xDCFF; // carries byte 0xFF

// Text as a name reads once what is not UTF-8 is replaced, each run of
// replacements as one: toolkits differ in how many they put for a run.
std::wstring asReplaced(const std::string& bytes) {
    std::wstring text = utf8ToWide(bytes);
    std::wstring out;
    for (wchar_t c : text)
        if (!(c == L'\uFFFD' && !out.empty() && out.back() == L'\uFFFD'))
            out += c;
    return out;
}

// Whether folder holds a name other than `name` that reads as it does.
bool anotherReadsAs(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    const std::wstring meant = asReplaced(name);
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string other = entry->d_name;
        if (other != name && asReplaced(other) == meant) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::wstring widePath(std::string_view native) {
    std::wstring out;
    out.reserve(native.size());
    for (std::size_t i = 0; i < native.size();) {
        std::uint32_t cp = 0;
        if (const std::size_t n = utf8SequenceAt(native, i, cp); n > 0) {
            out += static_cast<wchar_t>(cp);
            i += n;
        } else {
            out += static_cast<wchar_t>(kEscapedLow - 0x80 + static_cast<unsigned char>(native[i]));
            ++i;
        }
    }
    return out;
}

std::string nativePath(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        const auto cp = static_cast<std::uint32_t>(w);
        if (cp >= kEscapedLow && cp <= kEscapedHigh) {
            out += static_cast<char>(cp - kEscapedLow + 0x80);
            continue;
        }
        // Other values no name holds become U+FFFD there.
        appendUtf8(out, std::wstring_view(&w, 1));
    }
    return out;
}

std::filesystem::path fsPath(std::wstring_view wide) {
    return std::filesystem::path(nativePath(wide));
}

bool changedAsText(const std::string& native) {
    static const std::string replacement = "\xEF\xBF\xBD";
    std::size_t from = 0;
    while (from <= native.size()) {
        const std::size_t slash = std::min(native.find('/', from), native.size());
        const std::string part = native.substr(from, slash - from);
        if (part.find(replacement) != std::string::npos &&
            anotherReadsAs(native.substr(0, from), part))
            return true;
        from = slash + 1;
    }
    return false;
}

} // namespace platform
