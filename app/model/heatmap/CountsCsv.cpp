// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/heatmap/CountsCsv.h"

#include "platform/codepage.h"
#include "platform/native_path.h"
#include "xml/XmlSafeWrite.h"

namespace heatmap {

namespace {

// The text is converted to UTF-8 first, then quoted only when it holds a comma, a quote, a CR or
// an LF; inside the quotes each " is doubled, so a"b, becomes "a""b,".
void appendField(std::string& out, const std::wstring& text) {
    const std::string field = platform::wideToUtf8(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string countsCsv(const KeyCounts& counts, const KeyNames& names) {
    std::string out = "key,name,count\r\n";
    // The loop runs over keys 1..kKeys and skips entry 0. A count that was never read leaves the
    // third field empty, as in 7,name, so it stays distinct from a count of 0.
    for (int k = 1; k <= kKeys; ++k) {
        const auto i = static_cast<std::size_t>(k);
        out += std::to_string(k);
        out += ',';
        appendField(out, names[i]);
        out += ',';
        if (countRead(counts[i]))
            out += std::to_string(counts[i]);
        out += "\r\n";
    }
    return out;
}

bool saveCountsCsv(const std::wstring& path, const std::string& csv, std::wstring& error) {
    std::size_t written = 0;
    // No backup: the file dialog has asked before replacing a file.
    return xmlfile::replaceFile(platform::nativePath(path), {csv, {}}, {}, error, written);
}

} // namespace heatmap
