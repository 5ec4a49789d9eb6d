// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing files: marks, declared and detected encodings, NULs,
// atomic replacement.
#include "tests/support/temp_dir.h"
#include "tests/xml/xml_test_util.h"

#include "platform/codepage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::wstring fixture(const char* name) {
    return (fs::path(VANTACORV_TEST_DIR) / "data" / name).wstring();
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using testing_support::TempDir;

bool logHas(const CXmlDocument& doc, const std::wstring& entry) {
    return doc.GetResult().find(entry) != std::wstring::npos;
}

TEST(XmlLoadFile, EncodingsAndMarks) {
    struct Case {
        const char* file;
        std::wstring value; // attribute a of the root
        const wchar_t* log; // one entry the log must have
        int flags;
    };
    const std::wstring cafeZh = L"caf\u00e9 \u4e2d";
    const Case cases[] = {
        {"utf8_bom.xml", cafeZh, L"<bom encoding=\"UTF-8\"/>", CXmlDocument::kFlagBomUtf8},
        {"utf16le_bom.xml", cafeZh, L"<bom encoding=\"UTF-16LE\"/>", CXmlDocument::kFlagBomUtf16LE},
        {"utf16be_bom.xml", cafeZh, L"<endian_swap/>", CXmlDocument::kFlagBomUtf16BE},
        {"latin1_declared.xml", L"caf\u00e9", L"<converted_to encoding=\"ISO-8859-1\"/>", 0},
        {"no_decl_utf8.xml", L"caf\u00e9", L"<converted_to encoding=\"UTF-8\"/>", 0},
        {"nuls.xml", L"xy", L"<nulls_removed count=\"2\"/>", 0},
        // Names UTF-16 but is readable as 8-bit text, so it cannot be.
        {"utf16_declared_8bit.xml", L"caf\u00e9", L"<converted_to encoding=\"UTF-8\"/>", 0},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        std::wstring text;
        ASSERT_TRUE(doc.LoadFile(fixture(c.file), text)) << c.file;
        EXPECT_TRUE(logHas(doc, c.log)) << c.file;
        EXPECT_EQ(doc.GetDocFlags(), c.flags) << c.file;
        EXPECT_TRUE(doc.SetText(text)) << c.file;
        ASSERT_TRUE(doc.FindElement(L"r")) << c.file;
        EXPECT_EQ(doc.GetAttribute(L"a"), c.value) << c.file;
    }
}

TEST(XmlLoadFile, HtmlMetaCharset) {
    CXmlDocument doc;
    std::wstring text;
    ASSERT_TRUE(doc.LoadFile(fixture("html_meta.html"), text));
    EXPECT_TRUE(logHas(doc, L"<converted_to encoding=\"ISO-8859-1\"/>"));
    EXPECT_NE(text.find(L"a=\"caf\u00e9\""), std::wstring::npos);
}

TEST(XmlLoadFile, InvalidUtf8WithoutDeclarationUsesTheLocaleCharset) {
    CXmlDocument doc;
    std::wstring text;
    ASSERT_TRUE(doc.LoadFile(fixture("ansi_fallback.xml"), text));
    EXPECT_TRUE(logHas(doc, L"<utf8_detection/>"));
    doc.SetText(text);
    ASSERT_TRUE(doc.FindElement(L"r"));
    std::wstring a = doc.GetAttribute(L"a");
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a.substr(0, 3), L"caf");
    // Latin-1 style locales give the letter, others the replacement mark.
    EXPECT_TRUE(a[3] == L'\u00e9' || a[3] == L'\xFFFD');
}

TEST(XmlLoadFile, TruncatedMultiByteCharacter) {
    CXmlDocument doc;
    std::wstring text;
    ASSERT_TRUE(doc.LoadFile(fixture("truncated_utf8.xml"), text));
    EXPECT_TRUE(logHas(doc, L"<truncation_error"));
}

// A file of many read chunks, its characters of every UTF-8 length (and, in
// the second case, stray bytes) falling on every position relative to the
// chunk ends and to the runs of ASCII, reads as the whole file would decode.
TEST(XmlLoadFile, LargeUtf8FileReadsAsOneDecodeOfTheWholeFile) {
    const char* const pieces[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
    const char* const stray[] = {"\xFF", "\x80", "\xE4\xB8"};
    for (const bool broken : {false, true}) {
        std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R a=\"";
        for (int i = 0; bytes.size() < 300000; ++i) {
            bytes.append(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
            bytes += pieces[i % 3];
            if (broken && i % 5 == 0)
                bytes += stray[i % 3];
        }
        bytes += "\"/>";
        TempDir dir;
        const fs::path path = dir.folder() / "large.xml";
        std::ofstream(path, std::ios::binary) << bytes;
        CXmlDocument doc;
        std::wstring text;
        ASSERT_TRUE(doc.LoadFile(path.wstring(), text));
        const std::wstring expected = platform::utf8ToWide(bytes);
        ASSERT_EQ(text.size(), expected.size()) << broken;
        EXPECT_TRUE(text == expected) << broken;
        EXPECT_TRUE(doc.GetText() == expected) << broken;
    }
}

TEST(XmlLoadFile, MissingFile) {
    CXmlDocument doc;
    std::wstring text = L"old";
    EXPECT_FALSE(doc.LoadFile(L"/nonexistent/dir/file.pro", text));
    EXPECT_TRUE(logHas(doc, L"<file_error msg=\"No such file or directory\"/>"));
    EXPECT_EQ(text, L"");
}

// What the function returns in a child process, or -1 when the child had
// not ended after `seconds` (or died otherwise).
template <class F> int inChild(F&& f, unsigned seconds) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(f());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A named pipe nobody writes to would keep a plain open waiting for ever, and
// a device would read as an empty file that was "read completely".
TEST(XmlLoadFile, OnlyARegularFileIsOpenedAndNothingWaits) {
    TempDir dir;
    const fs::path pipe = dir.folder() / "pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path folder = dir.folder() / "folder.xml";
    fs::create_directory(folder);
    // The machine's own /dev/null is never used: CI runs as root.
    const fs::path device = dir.folder() / "null.xml";
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    const struct {
        fs::path path;
        const wchar_t* reason;
    } cases[] = {{pipe, L"it is a named pipe, not a regular file"},
                 {folder, L"it is a folder, not a file"},
                 {device, L"it is a device, not a regular file"}};
    for (const auto& c : cases) {
        if (c.path == device && !haveDevice) {
            std::printf("no device node case: mknod is not permitted here\n");
            continue;
        }
        // 0 refused with the reason, 1 reported as read, 2 another reason.
        const int outcome = inChild(
            [&] {
                CXmlDocument doc;
                if (doc.LoadFile(c.path.wstring()))
                    return 1;
                return logHas(doc, L"<file_error msg=\"" + std::wstring(c.reason) + L"\"/>") ? 0
                                                                                             : 2;
            },
            10);
        EXPECT_EQ(outcome, 0) << c.path << (outcome < 0 ? ": still waiting" : "");
    }
}

TEST(XmlSaveFile, WritesUtf8WithoutMarkAndReadsBack) {
    TempDir dir;
    const fs::path file = dir.folder() / "out.xml";
    const std::wstring text =
        L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"\u4e2d\"/>\r\n";
    CXmlDocument doc;
    ASSERT_TRUE(doc.SaveFile(file.wstring(), text));
    EXPECT_TRUE(logHas(doc, L"<write length="));
    EXPECT_EQ(readBytes(file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"\xe4\xb8\xad\"/>\r\n");
    std::wstring back;
    ASSERT_TRUE(doc.LoadFile(file.wstring(), back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.folder()), fs::directory_iterator()), 1);
}

// The log gives the length of a text in characters, however many bytes each
// takes in the file: counted over texts from a few bytes to many blocks of
// the counter's word-at-a-time loop, of characters from one to four bytes.
TEST(XmlSaveFile, LogCountsCharactersNotBytes) {
    TempDir dir;
    const fs::path file = dir.folder() / "count.xml";
    const std::wstring mix = L"a\u00e9\u4e2d\U0001F600bc";
    for (const std::size_t repeats : {std::size_t(1), std::size_t(300), std::size_t(2000)}) {
        std::wstring value;
        for (std::size_t i = 0; i < repeats; ++i)
            value += mix;
        const std::wstring text = L"<r a=\"" + value + L"\"/>";
        const std::wstring length = L"length=\"" + std::to_wstring(text.size()) + L"\"";
        CXmlDocument doc;
        ASSERT_TRUE(doc.SaveFile(file.wstring(), text));
        EXPECT_TRUE(logHas(doc, L"<converted_from encoding=\"UTF-8\" " + length + L"/>"))
            << repeats;
        std::wstring back;
        ASSERT_TRUE(doc.LoadFile(file.wstring(), back));
        EXPECT_TRUE(logHas(doc, L"<read encoding=\"UTF-8\" " + length + L"/>")) << repeats;
        EXPECT_EQ(back, text);
    }
}

TEST(XmlSaveFile, DeclaredEncodingAndLoss) {
    TempDir dir;
    const fs::path file = dir.folder() / "out.xml";
    CXmlDocument doc;
    ASSERT_TRUE(doc.SaveFile(
        file.wstring(), L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\u00e9\u4e2d\"/>"));
    EXPECT_TRUE(logHas(doc, L"<conversion_loss count=\"1\"/>"));
    EXPECT_EQ(readBytes(file), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe9?\"/>");
}

TEST(XmlSaveFile, FailedSaveLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    // The target is a directory: the final rename fails after a full write.
    const fs::path target = dir.folder() / "busy";
    fs::create_directory(target);
    std::ofstream(target / "inside") << "old";
    CXmlDocument doc;
    EXPECT_FALSE(doc.SaveFile(target.wstring(), L"<r/>"));
    EXPECT_TRUE(logHas(doc, L"<file_error msg="));
    EXPECT_EQ(readBytes(target / "inside"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.folder()), fs::directory_iterator()), 1);
    // A folder that does not exist.
    EXPECT_FALSE(doc.SaveFile((dir.folder() / "no" / "x.xml").wstring(), L"<r/>"));
}

} // namespace
