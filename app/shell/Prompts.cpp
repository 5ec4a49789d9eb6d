// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Prompts.h"

namespace shell {

// A function-local static is built on first call, so the returned reference stays valid for the
// rest of the run.
const std::wstring& programName() {
    static const std::wstring name = L"VantaCorv";
    return name;
}

// Buttons::Ok gives IDOK; OkCancel, YesNo and YesNoCancel all give IDCANCEL.
int closedAnswer(Buttons buttons) {
    return buttons == Buttons::Ok ? IDOK : IDCANCEL;
}

int Prompts::message(const std::wstring& text, Buttons buttons, Icon icon) {
    return message(MessageRequest{text, programName(), buttons, icon});
}

std::vector<FileFilter> parseFileFilter(const std::wstring& filter) {
    std::vector<std::wstring> fields;
    std::wstring field;
    for (wchar_t c : filter) {
        if (c == L'|') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // A last field not followed by '|' is kept; an empty one is not.
    if (!field.empty())
        fields.push_back(field);

    std::vector<FileFilter> out;
    // Fields are taken in pairs; an odd trailing description has no pattern part and is skipped.
    // "pro(*.pro)|*.pro|All Files(*.*)|*.*||" splits into four fields plus an empty one, giving
    // two filters.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty())
            break; // the "||" that ends the list
        FileFilter f{fields[i], {}};
        std::wstring pattern;
        // The appended ';' flushes the last pattern. Spaces are dropped, so "*.txt; *.log" gives
        // *.txt and *.log.
        for (wchar_t c : fields[i + 1] + L";") {
            if (c == L';') {
                if (!pattern.empty())
                    f.patterns.push_back(pattern);
                pattern.clear();
            } else if (c != L' ') {
                pattern += c;
            }
        }
        // A filter whose pattern part held only separators or spaces is left out.
        if (!f.patterns.empty())
            out.push_back(std::move(f));
    }
    return out;
}

// pollMs goes unused here: ended() is asked once, and 0 comes back without a box when it already
// says so.
int Prompts::messageUntil(const MessageRequest& request, const std::function<bool()>& ended, int) {
    return ended() ? 0 : message(request);
}

} // namespace shell
