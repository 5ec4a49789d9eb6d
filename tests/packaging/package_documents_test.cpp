// SPDX-License-Identifier: GPL-3.0-or-later
// What the package says about itself: the copyright file in the
// machine-readable form, naming the licence LICENSE holds and the AppStream
// data names; the changelog made from CHANGELOG.md as Debian's tools read it;
// the description as a synopsis and paragraphs.
#include "tests/support/process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::onPath;
using testing_support::readFile;
using testing_support::runProcess;
using testing_support::TempDir;

const std::string kSource = VANTACORV_SOURCE_DIR;
const std::string kBuild = VANTACORV_BUILD_DIR;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// One paragraph of a control-style file: its fields by name, each value its
// first line and continuation lines joined with '\n'; the line it began on.
struct Paragraph {
    std::map<std::string, std::string> fields;
    std::vector<std::string> order;
    int line = 0;
    bool has(const std::string& name) const { return fields.count(name) != 0; }
    std::string first(const std::string& name) const {
        const auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second.substr(0, it->second.find('\n'));
    }
};

// Splits a DEP-5 file into its paragraphs; what breaks the syntax (a line
// that is neither a field nor a continuation, a continuation without a field)
// goes to errors.
std::vector<Paragraph> parseParagraphs(const std::string& text, std::vector<std::string>& errors) {
    std::vector<Paragraph> out;
    Paragraph current;
    std::string last;
    int number = 0;
    const auto close = [&] {
        if (!current.fields.empty())
            out.push_back(current);
        current = Paragraph();
        last.clear();
    };
    for (const std::string& line : lines(text)) {
        ++number;
        if (line.find_first_not_of(" \t") == std::string::npos) {
            close();
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            if (last.empty())
                errors.push_back("line " + std::to_string(number) + " continues no field");
            else
                current.fields[last] += "\n" + line.substr(1);
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0 || line.find(' ') < colon) {
            errors.push_back("line " + std::to_string(number) + " is not a field: " + line);
            continue;
        }
        if (current.fields.empty())
            current.line = number;
        last = line.substr(0, colon);
        if (current.has(last))
            errors.push_back("line " + std::to_string(number) + " repeats " + last);
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        current.fields[last] = value;
        current.order.push_back(last);
    }
    close();
    return out;
}

// The text of an element of the AppStream data (one per file).
std::string metainfoValue(const std::string& element) {
    const std::string text = readFile(kSource + "/app/res/org.vantacorv.VantaCorv.metainfo.xml.in");
    std::smatch m;
    const std::regex re("<" + element + ">([^<]*)</" + element + ">");
    return std::regex_search(text, m, re) ? m[1].str() : std::string();
}

// The copyright file's short licence names against the SPDX names the
// AppStream data uses.
const std::map<std::string, std::string> kSpdxOf = {
    {"GPL-3+", "GPL-3.0-or-later"},
    {"CC0-1.0", "CC0-1.0"},
};

TEST(PackageCopyright, IsMachineReadableAndEveryLicenceItNamesIsSpelledOut) {
    std::vector<std::string> errors;
    const auto paragraphs = parseParagraphs(readFile(kSource + "/packaging/copyright"), errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    ASSERT_GE(paragraphs.size(), 3u);

    const Paragraph& header = paragraphs.front();
    EXPECT_EQ(header.first("Format"),
              "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(header.first("Upstream-Name"), "VantaCorv");
    EXPECT_FALSE(header.has("Files"));

    std::vector<std::string> used, defined;
    for (std::size_t i = 1; i < paragraphs.size(); ++i) {
        const Paragraph& p = paragraphs[i];
        const std::string at = "paragraph at line " + std::to_string(p.line);
        if (p.has("Files")) {
            EXPECT_EQ(p.order.front(), "Files") << at;
            EXPECT_FALSE(p.first("Copyright").empty()) << at;
            const std::string licence = p.first("License");
            EXPECT_FALSE(licence.empty()) << at;
            used.push_back(licence);
            // A licence given with its text right here counts as defined.
            if (p.fields.at("License").find('\n') != std::string::npos)
                defined.push_back(licence);
        } else {
            ASSERT_EQ(p.order, std::vector<std::string>{"License"})
                << at << ": neither files nor a licence";
            const std::string& value = p.fields.at("License");
            const std::string name = p.first("License");
            EXPECT_NE(value.find('\n'), std::string::npos)
                << at << ": " << name << " without its text";
            EXPECT_EQ(std::count(defined.begin(), defined.end(), name), 0) << name << " twice";
            defined.push_back(name);
            // Each text points to the full one every Debian system has.
            std::smatch m;
            ASSERT_TRUE(
                std::regex_search(value, m, std::regex("\"(/usr/share/common-licenses/[^\"]+)\"")))
                << name;
            if (std::filesystem::exists("/usr/share/common-licenses")) {
                EXPECT_TRUE(std::filesystem::exists(m[1].str())) << m[1];
            }
        }
    }
    for (const auto& name : used) {
        EXPECT_NE(std::find(defined.begin(), defined.end(), name), defined.end())
            << name << " is named but its text is nowhere";
        EXPECT_EQ(kSpdxOf.count(name), 1u) << name << " has no SPDX name in this test's table";
    }
    for (const auto& name : defined)
        EXPECT_NE(std::find(used.begin(), used.end(), name), used.end())
            << name << " is spelled out but unused";

    // Files: * comes first, so that the paragraphs after it narrow it.
    ASSERT_TRUE(paragraphs[1].has("Files"));
    EXPECT_EQ(paragraphs[1].first("Files"), "*");
}

// The licence is named the same everywhere: LICENSE holds its text, the
// copyright file names it for the whole tree, and the AppStream data names it
// for the program and the licence of the metadata for its own file.
TEST(PackageCopyright, NamesTheLicenceThatLicenseAndTheAppStreamDataName) {
    std::vector<std::string> errors;
    const auto paragraphs = parseParagraphs(readFile(kSource + "/packaging/copyright"), errors);
    std::string whole, metainfo;
    for (const auto& p : paragraphs) {
        if (p.first("Files") == "*")
            whole = p.first("License");
        if (p.first("Files").find("metainfo") != std::string::npos)
            metainfo = p.first("License");
    }
    ASSERT_EQ(kSpdxOf.count(whole), 1u) << whole;
    EXPECT_EQ(kSpdxOf.at(whole), metainfoValue("project_license"));
    ASSERT_EQ(kSpdxOf.count(metainfo), 1u) << "no paragraph for the AppStream data's file";
    EXPECT_EQ(kSpdxOf.at(metainfo), metainfoValue("metadata_license"));

    const std::string licence = readFile(kSource + "/LICENSE");
    const auto head = lines(licence);
    ASSERT_GE(head.size(), 2u);
    EXPECT_NE(head[0].find("GNU GENERAL PUBLIC LICENSE"), std::string::npos) << head[0];
    EXPECT_NE(head[1].find("Version 3, 29 June 2007"), std::string::npos) << head[1];
    const std::string common = "/usr/share/common-licenses/GPL-3";
    if (std::filesystem::exists(common)) {
        EXPECT_TRUE(licence == readFile(common)) << "LICENSE is not the whole GPL 3 text";
    }
}

struct Gzip {
    bool ok = false;
    std::string text;
};

// The changelog.gz as a reproducible package wants it: no name or time in the
// header, maximum compression; and what it unpacks to.
Gzip gunzipReproducible(const std::string& path) {
    const std::string bytes = readFile(path);
    Gzip out;
    EXPECT_GE(bytes.size(), 18u) << path;
    if (bytes.size() < 18)
        return out;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    EXPECT_EQ(byte(0), 0x1f);
    EXPECT_EQ(byte(1), 0x8b);
    EXPECT_EQ(byte(2), 8) << "not deflate";
    EXPECT_EQ(byte(3) & 0x08, 0) << "the header holds the file's name (gzip without -n)";
    EXPECT_EQ(byte(4) | byte(5) | byte(6) | byte(7), 0)
        << "the header holds a time (gzip without -n)";
    EXPECT_EQ(byte(8), 2) << "not compressed with -9";
    const auto r = runProcess({onPath("gzip"), "-dc", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    out.ok = r.exitCode == 0;
    out.text = r.out;
    return out;
}

// Writes a changelog with the package's converter; the exit code and messages.
testing_support::ProcessResult convert(const std::string& markdown, const std::string& out,
                                       const std::string& version = VANTACORV_VERSION) {
    return runProcess({VANTACORV_CMAKE, "-DINPUT=" + markdown, "-DOUTPUT=" + out,
                       "-DPACKAGE=vantacorv", "-DVERSION=" + version,
                       "-DMAINTAINER=VantaCorv developers <developers@vantacorv.org>", "-P",
                       kSource + "/packaging/DebianChangelog.cmake"});
}

TEST(PackageChangelog, TheBuiltChangelogHasAnEntryForEachReleaseNewestFirst) {
    const Gzip changelog = gunzipReproducible(kBuild + "/packaging/doc/changelog.gz");
    ASSERT_TRUE(changelog.ok);

    std::vector<std::string> released, entries;
    for (const auto& line : lines(readFile(kSource + "/CHANGELOG.md"))) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("## ([^ ]+) - [0-9-]+")))
            released.push_back(m[1]);
    }
    for (const auto& line : lines(changelog.text)) {
        std::smatch m;
        if (std::regex_match(line, m,
                             std::regex(R"(vantacorv \(([^)]+)\) unstable; urgency=medium)")))
            entries.push_back(m[1]);
        EXPECT_LE(line.size(), 80u + (line.rfind(" -- ", 0) == 0 ? 20u : 0u)) << line;
    }
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.front(), VANTACORV_VERSION)
        << "CHANGELOG.md has no section for this release";
    EXPECT_EQ(entries, released);

    // Debian's own parser takes it, and reads this release as the newest.
    const std::string parser = onPath("dpkg-parsechangelog");
    if (parser.empty())
        GTEST_SKIP() << "dpkg-parsechangelog (dpkg-dev) is not installed";
    TempDir dir;
    const auto plain = dir.write("changelog", changelog.text);
    const auto parsed = runProcess({parser, "-l", plain.string(), "-S", "Version"});
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
    EXPECT_EQ(parsed.out, std::string(VANTACORV_VERSION) + "\n") << parsed.err;
    EXPECT_EQ(parsed.err, "");
}

// The converter on small changelogs: items and their continuation lines, a
// paragraph before them, the characters CMake lists treat specially, the day
// of the week of each date, and what it refuses.
TEST(PackageChangelog, TheConverterKeepsTheTextAndDatesAndRefusesWhatDebianWouldNot) {
    TempDir dir;
    const auto md =
        dir.write("CHANGELOG.md", "# Changelog\n\nIntroduction, left out.\n\n"
                                  "## 1.1.0 - 2024-02-29\n\n"
                                  "A paragraph; with [brackets].\n\n"
                                  "- **Keys**: one; two [three]\n  and more\n- plain\n\n"
                                  "## 1.0.0 - 2000-01-01\n\n- first\n\n"
                                  "## 0.9.0 - 1999-12-31\n\n- earlier\n");
    const auto r = convert(md.string(), dir.file("changelog.gz"), "1.1.0");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Gzip out = gunzipReproducible(dir.file("changelog.gz"));
    EXPECT_EQ(
        out.text,
        "vantacorv (1.1.0) unstable; urgency=medium\n\n"
        "  A paragraph; with [brackets].\n\n"
        "  * Keys: one; two [three]\n    and more\n  * plain\n\n"
        " -- VantaCorv developers <developers@vantacorv.org>  Thu, 29 Feb 2024 00:00:00 +0000\n\n"
        "vantacorv (1.0.0) unstable; urgency=medium\n\n  * first\n\n"
        " -- VantaCorv developers <developers@vantacorv.org>  Sat, 01 Jan 2000 00:00:00 +0000\n\n"
        "vantacorv (0.9.0) unstable; urgency=medium\n\n  * earlier\n\n"
        " -- VantaCorv developers <developers@vantacorv.org>  Fri, 31 Dec 1999 00:00:00 +0000\n");

    const struct {
        const char* what;
        std::string markdown;
        const char* says;
    } refused[] = {
        {"no section for the project's version", "## 0.0.9 - 2026-01-05\n\n- old\n",
         "add a section"},
        {"no section at all", "# Changelog\n\nNothing yet.\n", "has no"},
        {"a section without changes", "## 1.1.0 - 2026-01-05\n\n", "lists no changes"},
        {"a date that is no date", "## 1.1.0 - 2026-13-05\n\n- x\n", "no such date"},
        {"a line too long", "## 1.1.0 - 2026-01-05\n\n- " + std::string(79, 'x') + "\n", "80"},
    };
    for (const auto& c : refused) {
        const auto path = dir.write("refused.md", c.markdown);
        const auto bad = convert(path.string(), dir.file("refused.gz"), "1.1.0");
        EXPECT_NE(bad.exitCode, 0) << c.what;
        EXPECT_NE(bad.err.find(c.says), std::string::npos) << c.what << ": " << bad.err;
    }
}

// CPack makes the control file's Description from the summary and the
// description in its config: the summary is the synopsis, the rest paragraphs.
TEST(PackageDescription, IsASynopsisAndParagraphsWithinEightyColumns) {
    TempDir dir;
    const auto script =
        dir.write("print.cmake", "include(" + kBuild +
                                     "/CPackConfig.cmake)\n"
                                     "file(WRITE ${OUT} \"${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\\n"
                                     "${CPACK_PACKAGE_DESCRIPTION}\")\n");
    const auto r =
        runProcess({VANTACORV_CMAKE, "-DOUT=" + dir.file("description"), "-P", script.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto text = lines(readFile(dir.file("description")));
    ASSERT_GE(text.size(), 2u) << "a synopsis without a paragraph";
    const std::string& synopsis = text.front();
    EXPECT_FALSE(synopsis.empty());
    EXPECT_LE(synopsis.size(), 80u) << synopsis;
    EXPECT_NE(synopsis.back(), '.') << "a synopsis is no sentence: " << synopsis;
    for (std::size_t i = 1; i < text.size(); ++i) {
        EXPECT_EQ(text[i].find(';'), std::string::npos) << "a CMake list's separator: " << text[i];
        EXPECT_LE(text[i].size(), 79u) << text[i]; // the control file indents it by one
        if (text[i].empty()) {
            EXPECT_FALSE(i == 1 || i + 1 == text.size() || text[i + 1].empty())
                << "an empty paragraph";
        }
    }
}

} // namespace
