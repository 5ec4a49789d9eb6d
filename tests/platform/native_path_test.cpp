// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/codepage.h"
#include "platform/hid.h"
#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// File names a user can have on this system, most of them not UTF-8.
struct NameCase {
    // Label printed with each failed expectation, so a failure names the case rather than dumping
    // raw bytes.
    const char* what;
    std::string bytes;
};

// Shared by the round-trip test and the HID path test below; every entry must differ in bytes, or
// the pairwise check that no two names share a wide form would compare a case against a twin.
const NameCase kNames[] = {
    {"a byte 0xff", "out\xff.pro"},
    {"Latin-1 e acute", "lat\xe9.pro"},
    {"a lone continuation byte", "x\x80y"},
    {"an overlong slash", "a\xc0\xaf"
                          "b"},
    {"an overlong three-byte form", "\xe0\x80\xaf"},
    {"a lone surrogate's UTF-8", "s\xed\xa0\x80.pro"},
    {"a low surrogate's UTF-8", "\xed\xb3\xbf"},
    {"a sequence cut short at the end", "cut\xe2\x82"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
    {"valid UTF-8", "caf\xc3\xa9 \xed\x82\xa4 \xf0\x9f\x98\x80.pro"},
    {"U+FFFD itself", "r\xef\xbf\xbd.pro"},
    {"control characters", std::string("a\nb\tc\x1b[0m\x7f")},
};

// A name has to survive both ways: bytes to wide and back through nativePath, and through fsPath;
// a std::filesystem::path built from the bytes must also give the same wide form.
TEST(NativePath, EveryNameComesBackByteForByte) {
    for (const auto& c : kNames) {
        const std::wstring wide = platform::widePath(c.bytes);
        EXPECT_EQ(platform::nativePath(wide), c.bytes) << c.what;
        EXPECT_EQ(platform::fsPath(wide).native(), c.bytes) << c.what;
        // On this platform native() is the byte string itself, so this checks widePath against
        // what the filesystem library hands out.
        EXPECT_EQ(platform::widePath(std::filesystem::path(c.bytes).native()), wide) << c.what;
        // Two names never share a wide form.
        for (const auto& other : kNames)
            if (other.bytes != c.bytes) {
                // Pairwise over all names, so the wide form is one-to-one for this set; equal byte
                // strings are skipped rather than compared.
                EXPECT_NE(platform::widePath(other.bytes), wide) << c.what << " / " << other.what;
            }
    }
}

TEST(NativePath, ValidUtf8IsItsTextAndOnlyBadBytesAreCarried) {
    const std::string valid = "caf\xc3\xa9 \xed\x82\xa4 \xf0\x9f\x98\x80";
    // Text that is valid UTF-8 must decode exactly as utf8ToWide does, so only invalid input gets
    // the special form.
    EXPECT_EQ(platform::widePath(valid), platform::utf8ToWide(valid));
    // Each byte that is not part of valid UTF-8 becomes U+DC00 plus the byte, e.g. 0xFF gives
    // U+DCFF.
    EXPECT_EQ(platform::widePath("out\xff.pro"), L"out\xDCFF.pro");
    // An overlong form is carried byte by byte, even though 0xC0 looks like a lead byte.
    EXPECT_EQ(platform::widePath("\xc0\xaf"), L"\xDCC0\xDCAF");
    // The UTF-8 form of a surrogate is rejected, so all three bytes are carried.
    EXPECT_EQ(platform::widePath("\xed\xa0\x80"), L"\xDCED\xDCA0\xDC80");
    // The literal is split because a \x escape takes every hex digit after it; the cut sequence is
    // carried and the following 'a' decodes normally.
    EXPECT_EQ(platform::widePath("\xe2\x82"
                                 "a"),
              L"\xDCE2\xDC82"
              L"a");
}

// All 65536 two-byte strings; ASSERT stops at the first failure instead of reporting thousands.
TEST(NativePath, AllShortByteStringsRoundTrip) {
    std::string bytes(2, '\0');
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            bytes[0] = static_cast<char>(a);
            bytes[1] = static_cast<char>(b);
            ASSERT_EQ(platform::nativePath(platform::widePath(bytes)), bytes) << a << " " << b;
        }
    // Every lead byte before each continuation, in three- and four-byte runs.
    for (int lead = 0xC0; lead < 0x100; ++lead)
        for (int c = 0x80; c < 0xC0; c += 7) {
            // Lead bytes 0xC0 to 0xFF with ten continuations (0x80, 0x87, ... 0xBF), then 0x80, so
            // valid, overlong and out-of-range three-byte runs are all tried.
            const std::string three{static_cast<char>(lead), static_cast<char>(c), '\x80'};
            ASSERT_EQ(platform::nativePath(platform::widePath(three)), three) << lead << " " << c;
            // Adding 0xBF completes a four-byte run for the leads that start one.
            const std::string four = three + '\xbf';
            ASSERT_EQ(platform::nativePath(platform::widePath(four)), four) << lead << " " << c;
        }
}

TEST(NativePath, ShownPathWritesOutWhatIsNotPrintable) {
    const struct {
        std::string bytes;
        std::wstring shown;
    } cases[] = {
        {"out\xff.pro", L"out\\xff.pro"}, {"lat\xe9.pro", L"lat\\xe9.pro"},
        {"a\nb\x1b", L"a\\x0ab\\x1b"},    {"\xc2\x85", L"\\u0085"},
        {"caf\xc3\xa9", L"caf\u00e9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::shownText(platform::widePath(c.bytes)), c.shown);
}

// A toolkit's file dialog gives names back as text, with U+FFFD for bytes
// that are not UTF-8: such a name must be told from the file it stands for.
TEST(NativePath, ANameChangedAsTextIsToldFromTheFileItStandsFor) {
    // Files are created with names that are not UTF-8, so the test depends on a filesystem that
    // keeps names as bytes.
    testing_support::TempDir dir;
    for (const char* name :
         {"out\xff.pro", "lat\xe9\xe9.pro", "r\xef\xbf\xbd-real.pro", "caf\xc3\xa9.pro"})
        dir.write(name, "x");
    // A folder whose own name is not UTF-8, to check that a replaced component anywhere in the
    // path counts.
    std::filesystem::create_directory(dir.file("d\xe9"));
    dir.write("d\xe9/a.pro", "x");
    const std::string r = "\xef\xbf\xbd"; // U+FFFD
    // The cases expect a path to count as changed when a component holding U+FFFD matches no entry
    // exactly but matches an existing entry once the U+FFFD stands for one or more bytes there.
    const struct {
        std::string path;
        bool changed;
    } cases[] = {
        {dir.file("out" + r + ".pro"), true},
        {dir.file("lat" + r + ".pro"), true}, // one replacement for two bytes
        {dir.file("lat" + r + r + ".pro"), true},
        {dir.file("d" + r + "/a.pro"), true}, // the folder was changed
        {dir.file("d" + r + "/new.pro"), true},
        {dir.file("r" + r + "-real.pro"), false}, // the file of that very name
        {dir.file("new" + r + ".pro"), false},    // nothing it could stand for
        {dir.file("caf\xc3\xa9.pro"), false},
        {dir.file("out\xff.pro"), false},
    };
    // The path is printed on failure; it holds raw bytes and may garble a terminal.
    for (const auto& c : cases)
        EXPECT_EQ(platform::changedAsText(c.path), c.changed) << c.path;
}

TEST(HidPaths, ANodePathThatIsNotUtf8ComesBackAsItWas) {
    for (const auto& c : kNames) {
        // The name is placed after a prefix and a folder so that the bytes sit deep inside the
        // path.
        const std::string native = "sim:/tmp/" + c.bytes;
        // The HID path built from fixed ids must give the original native path back byte for byte.
        EXPECT_EQ(platform::hidNativePath(platform::hidWindowsPath(0x0483, 0x502b, 1, native)),
                  native)
            << c.what;
    }
}

} // namespace
