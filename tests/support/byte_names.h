// SPDX-License-Identifier: GPL-3.0-or-later
// File names as a user may have them: strings of bytes, most of them not
// UTF-8, and one that is (which must stay as it is).
#pragma once

#include "platform/codepage.h"

#include <string>
#include <vector>

namespace testing_support {

struct ByteName {
    const char* what;
    std::string bytes; // a file name's stem, without a folder or an extension
    std::string shown; // as messages and titles write it out
};

inline std::vector<ByteName> byteNames() {
    return {
        {"byte 0xff", "out\xff", "out\\xff"},
        {"Latin-1 e acute", "lat\xe9", "lat\\xe9"},
        {"a lone continuation byte", "x\x80y", "x\\x80y"},
        {"an overlong slash",
         "a\xc0\xaf"
         "b",
         "a\\xc0\\xafb"},
        {"a lone surrogate's UTF-8", "s\xed\xa0\x80", "s\\xed\\xa0\\x80"},
        {"valid UTF-8", "caf\xc3\xa9 \xed\x82\xa4", "caf\xc3\xa9 \xed\x82\xa4"},
    };
}

// The name a conversion through text that replaces what is not UTF-8 would
// make of bytes: the file a careless program reaches in its place.
inline std::string replacedName(const std::string& bytes) {
    return platform::wideToUtf8(platform::utf8ToWide(bytes));
}

} // namespace testing_support
