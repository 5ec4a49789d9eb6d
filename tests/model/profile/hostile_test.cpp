// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile profile files: each is refused with its reason and the
// model untouched, or loaded soundly, and each within a fixed bound of time
// and memory. Every case is loaded in a child process so that its peak memory
// is its own.
#include "model/TavoModel.h"
#include "tests/support/temp_dir.h"
#include "xml/XmlLimits.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// What any one profile may cost to load or refuse, well above what the
// limits allow for; the sanitizers' shadow memory and slower code get more.
constexpr long kMaxPeakMegabytes = kSanitized ? 2000 : 600;
constexpr double kMaxSeconds = kSanitized ? 60.0 : 10.0;

fs::path fixture(const char* name) {
    return fs::path(VANTACORV_TEST_DIR) / "data" / name;
}

using testing_support::TempDir;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A model with content in every part a profile holds.
std::unique_ptr<CTavoModel> configuredModel() {
    auto m = std::make_unique<CTavoModel>();
    m->ResetKeySettings();
    CItemList macro(9);
    for (const wchar_t* t : {L"A Down", L"<30 ms>", L"A UP"})
        macro.SetItem(macro.Count(), t);
    m->predefinedMacros.SelectOrAddSubList(macro);
    m->predefinedMacros.SetItem(0, L"Macro & <one>");
    CItemList combo(6);
    for (const wchar_t* t : {L"Ctrl", L"C"})
        combo.SetItem(combo.Count(), t);
    m->predefinedCombos.SelectOrAddSubList(combo);
    for (int k = 1; k < CTavoModel::kKeyRows; ++k)
        m->keyColour[k] = {k, 2 * k, 255 - k};
    m->keyMode[3][0] = MODE_MACRO;
    m->keyList[3][0].Assign(macro);
    m->keyMode[9][1] = MODE_MULTIMEDIA;
    m->keyHWCode[9][1] = 110;
    return m;
}

// Everything of the model a profile holds, as one text.
void describe(const CItemList& l, std::wostringstream& out) {
    out << L'[' << l.SizeOfView << L',' << l.ViewStartAt << L',' << l.CursorPos << L',' << l.Cycles
        << L',' << l.IsAutoInterval << L',' << l.Delay << L',' << l.PlayMode;
    for (std::size_t i = 0; i < l.items.size(); ++i) {
        out << L'|' << l.items[i];
        if (i < l.subLists.size())
            describe(l.subLists[i], out);
    }
    out << L']';
}
std::wstring fingerprint(const CTavoModel& m) {
    std::wostringstream out;
    describe(m.predefinedCombos, out);
    describe(m.predefinedMacros, out);
    describe(m.predefinedEmulations, out);
    for (int k = 0; k < CTavoModel::kKeyRows; ++k) {
        out << m.keyColour[k][0] << L',' << m.keyColour[k][1] << L',' << m.keyColour[k][2];
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            out << L';' << m.keyMode[k][l] << L',' << m.keyHWCode[k][l];
            describe(m.keyList[k][l], out);
        }
    }
    return out.str();
}

struct Outcome {
    bool finished = false; // the child ran to its end
    bool loaded = false;
    bool untouched = false; // the model is as before the load
    std::string message;    // profileError
    long peakMegabytes = 0;
    double seconds = 0;
};

// Loads `file` into a configured model in a child process and reports what
// came of it, with the child's peak memory and the time it took.
Outcome loadInChild(const fs::path& file) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        auto m = configuredModel();
        const std::wstring before = fingerprint(*m);
        const bool loaded = m->LoadProfile(file.wstring());
        const bool untouched = fingerprint(*m) == before;
        std::string text;
        for (wchar_t c : m->profileError)
            text += c < 0x80 ? static_cast<char>(c) : '?';
        (void)!::write(fds[1], text.data(), text.size());
        ::_exit((loaded ? 1 : 0) | (untouched ? 2 : 0) | 4);
    }
    ::close(fds[1]);
    Outcome o;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        o.message.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return o;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakMegabytes = usage.ru_maxrss / 1024;
    if (WIFEXITED(status) && (WEXITSTATUS(status) & 4)) {
        o.finished = true;
        o.loaded = WEXITSTATUS(status) & 1;
        o.untouched = WEXITSTATUS(status) & 2;
    }
    return o;
}

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantaCorv>\r\n";
const std::string kTail = "</VantaCorv>\r\n";

TEST(HostileProfile, EachIsRefusedWithItsReasonOrLoadedWithinFixedBounds) {
    TempDir dir;
    const fs::path good = dir.folder() / "good.pro";
    ASSERT_TRUE(configuredModel()->SaveProfile(good.wstring()));
    const std::string whole = readBytes(good);
    ASSERT_GT(whole.size(), 10000u);

    const std::size_t lineStart = whole.find("\r\n", whole.size() / 2) + 2;
    const std::string refusedDeep =
        "not a profile (elements nested deeper than a profile has them)";
    const std::string refusedItems = "not a profile (more list items than a profile holds)";
    const std::string refusedElements = "not a profile (more elements than a profile holds)";
    const std::string damaged = "the profile is damaged or cut short (not well-formed XML)";
    const std::string noRoot = "not a profile (no well-formed VantaCorv document)";
    struct Case {
        std::string name;
        std::string bytes;
        const char* fixture; // or a file beside the test
        bool loads;
        std::string message; // for a refusal
    };
    std::vector<Case> cases = {
        {"nesting a million deep", kHead + repeat("<a>", 1000000) + repeat("</a>", 1000000) + kTail,
         nullptr, false, refusedDeep},
        {"lists nested a million deep",
         kHead + "<PredefinedMacro>" + repeat("<List><x ID=\"0\" t1=\"d\">", 500000) + kTail,
         nullptr, false, refusedDeep},
        {"three million elements", kHead + repeat("<a/>", 3000000) + kTail, nullptr, false,
         refusedElements},
        {"a million attributes on one list",
         kHead + "<PredefinedCombo>\r\n<List " + repeat("a=\"1\" ", 1000000) +
             "SizeOfView=\"4\"/>\r\n</PredefinedCombo>\r\n" + kTail,
         nullptr, true, ""},
        {"a gap of a hundred thousand items in nine keys' lists", "", nullptr, true, ""},
        {"gaps of a hundred thousand items a thousand times over",
         kHead + "<PredefinedMacro><List>" +
             repeat("<x ID=\"1\" t1=\"m\"><List><x ID=\"100000\" t1=\"z\"/></List></x>", 1) +
             repeat("<x ID=\"7\" t1=\"m\"><List><x ID=\"99999\"/></List></x>", 1000) +
             "</List></PredefinedMacro>" + kTail,
         nullptr, false, refusedItems},
        {"entity declarations, internal and external", "", "hostile_entities.pro", true, ""},
        {"NUL bytes through the file", "", nullptr, true, ""},
        {"invalid and overlong UTF-8", "", "hostile_utf8.pro", true, ""},
        {"out-of-range IDs and values", "", "out_of_table.pro", true, ""},
        {"not XML at all",
         "\x7f"
         "ELF\x02\x01\x01 binary",
         nullptr, false, noRoot},
        {"empty file", "", nullptr, false, noRoot},
        {"the root's end tag missing", whole.substr(0, whole.size() - kTail.size()), nullptr, false,
         damaged},
        {"a lone end tag inside", whole.substr(0, lineStart) + "</KEY>" + whole.substr(lineStart),
         nullptr, false, damaged},
    };
    cases[4].bytes = kHead + "<CurrentSettings>\r\n";
    for (int k = 1; k <= 9; ++k)
        cases[4].bytes += "<KEY ID=\"" + std::to_string(k) +
                          "\" Level=\"0\"><ComboKey><List><x ID=\"100000\" "
                          "t1=\"z\"/></List></ComboKey></KEY>\r\n";
    cases[4].bytes += "</CurrentSettings>\r\n" + kTail;
    // NULs after every 97th byte: removed on reading, the profile is whole.
    for (std::size_t i = 0; i < whole.size(); ++i) {
        cases[7].bytes += whole[i];
        if (i % 97 == 0)
            cases[7].bytes += '\0';
    }
    // A quote left open in one colour line and closed in a later one: the
    // lines between would become one value and their keys silently black.
    {
        std::string hidden = whole;
        const std::size_t five = hidden.find("<AREA ID=\"5\"");
        const std::size_t eight = hidden.find("<AREA ID=\"8\"");
        ASSERT_TRUE(five != std::string::npos && eight != std::string::npos);
        hidden.insert(hidden.find("/>", eight), "'");
        hidden.insert(hidden.find("/>", five), " note='");
        cases.push_back({"a quote left open hides the lines up to the next quote", hidden, nullptr,
                         false, damaged});
    }
    // Cut at every tenth of the file.
    for (int tenth = 1; tenth <= 9; ++tenth)
        cases.push_back({"cut at " + std::to_string(tenth) + "/10",
                         whole.substr(0, whole.size() * tenth / 10), nullptr, false, damaged});

    int refused = 0;
    long peak = 0;
    double slowest = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const fs::path file = c.fixture ? fixture(c.fixture)
                                        : dir.write("case" + std::to_string(i) + ".pro", c.bytes);
        const Outcome o = loadInChild(file);
        ASSERT_TRUE(o.finished) << c.name;
        EXPECT_EQ(o.loaded, c.loads) << c.name << ": " << o.message;
        if (!c.loads) {
            EXPECT_TRUE(o.untouched) << c.name;
            EXPECT_EQ(o.message, c.message) << c.name;
        } else {
            EXPECT_EQ(o.message, "") << c.name;
        }
        EXPECT_LT(o.seconds, kMaxSeconds) << c.name;
        EXPECT_LT(o.peakMegabytes, kMaxPeakMegabytes) << c.name;
        refused += o.loaded ? 0 : 1;
        peak = std::max(peak, o.peakMegabytes);
        slowest = std::max(slowest, o.seconds);
    }
    std::printf("hostile profiles: %zu cases, %d refused, %zu loaded soundly; peak %ld MB, slowest "
                "%.2f s\n",
                cases.size(), refused, cases.size() - static_cast<std::size_t>(refused), peak,
                slowest);
}

TEST(HostileProfile, AFileBeyondTheSizeLimitIsNotRead) {
    TempDir dir;
    const fs::path file = dir.folder() / "huge.pro";
    {
        std::ofstream out(file, std::ios::binary);
        out << kHead;
    }
    // A sparse file: its size costs nothing on disk.
    fs::resize_file(file, CTavoModel::kProfileLimits.maxFileBytes + 1);
    const Outcome o = loadInChild(file);
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.loaded);
    EXPECT_TRUE(o.untouched);
    EXPECT_EQ(o.message, "File too large");
    EXPECT_LT(o.seconds, 2.0 * (kSanitized ? 5 : 1));
}

TEST(HostileProfile, OnlyARegularFileIsRead) {
    TempDir dir;
    // A pipe nobody writes to would keep an open for reading waiting.
    const fs::path pipe = dir.folder() / "pipe.pro";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        fs::path path;
        std::string message;
    } cases[] = {{pipe, "not a profile (not a regular file)"},
                 {dir.folder(), "not a profile (a folder)"},
                 {"/dev/zero", "not a profile (not a regular file)"}};
    for (const auto& c : cases) {
        const Outcome o = loadInChild(c.path);
        ASSERT_TRUE(o.finished) << c.path;
        EXPECT_FALSE(o.loaded) << c.path;
        EXPECT_TRUE(o.untouched) << c.path;
        EXPECT_EQ(o.message, c.message) << c.path;
        EXPECT_LT(o.seconds, kMaxSeconds) << c.path;
    }
}

TEST(HostileProfile, WhatTheSoundlyLoadedOnesGive) {
    TempDir dir;
    // Entities are never expanded: a reference to a declared entity stays as
    // it is written, and no external entity is fetched.
    auto m = configuredModel();
    ASSERT_TRUE(m->LoadProfile(fixture("hostile_entities.pro").wstring()))
        << std::string(m->profileError.begin(), m->profileError.end());
    ASSERT_EQ(m->predefinedCombos.Count(), 3);
    EXPECT_EQ(m->predefinedCombos.items[0], L"&lol9;");
    EXPECT_EQ(m->predefinedCombos.items[1], L"&xxe;");
    EXPECT_EQ(m->predefinedCombos.items[2], L"<&>");

    // Invalid bytes become replacement characters; an overlong form of "/"
    // or "<" never turns into that character.
    ASSERT_TRUE(m->LoadProfile(fixture("hostile_utf8.pro").wstring()));
    ASSERT_EQ(m->predefinedCombos.Count(), 3);
    for (const std::wstring& item : m->predefinedCombos.items) {
        EXPECT_EQ(item.find_first_of(L"/<>"), std::wstring::npos);
        EXPECT_NE(item.find(L'\xFFFD'), std::wstring::npos);
    }
    EXPECT_EQ(m->predefinedCombos.items[2].substr(0, 2), L"ok");
    EXPECT_EQ(m->keyMode[2][0], MODE_SINGLE);

    // Values outside their ranges are kept as they stand but every text and
    // table lookup the program makes with them stays inside its bounds.
    ASSERT_TRUE(m->LoadProfile(fixture("out_of_table.pro").wstring()));
    m->BuildKeyTables();
    EXPECT_EQ(m->keyMode[104][1], 9);
    EXPECT_EQ(m->modeName(m->keyMode[104][1]), L"");
    EXPECT_EQ(m->HWCodeName(m->keyHWCode[104][1]), CTavoModel::kNoName);
    for (int k = 0; k < CTavoModel::kKeyRows + 2; ++k)
        for (int l = -1; l <= CTavoModel::kLayers; ++l)
            (void)m->KeyAssignmentText(k, l);

    // A profile is the same for both models: one saved with the Corv model
    // loads into the Vanta model unchanged.
    auto corv = configuredModel();
    corv->deviceType = hwi::traitsOfModel(hwi::Model::Corv).deviceType;
    corv->BuildKeyTables();
    const fs::path file = dir.folder() / "corv.pro";
    ASSERT_TRUE(corv->SaveProfile(file.wstring()));
    auto vanta = std::make_unique<CTavoModel>();
    vanta->deviceType = hwi::traitsOfModel(hwi::Model::Vanta).deviceType;
    vanta->BuildKeyTables();
    ASSERT_TRUE(vanta->LoadProfile(file.wstring()));
    EXPECT_EQ(fingerprint(*vanta), fingerprint(*corv));

    // The million attributes: the list's own ones are still found.
    ASSERT_TRUE(m->LoadProfile(
        dir.write("attrs.pro", kHead + "<PredefinedCombo>\r\n<List " + repeat("b=\"2\" ", 1000000) +
                                   "SizeOfView=\"4\" Cycles=\"3\"/>\r\n</PredefinedCombo>\r\n" +
                                   kTail)
            .wstring()));
    EXPECT_EQ(m->predefinedCombos.SizeOfView, 4);
    EXPECT_EQ(m->predefinedCombos.Cycles, 3);

    // NULs are taken out on reading: the profile loads as saved.
    const fs::path good = dir.folder() / "good.pro";
    auto saved = configuredModel();
    ASSERT_TRUE(saved->SaveProfile(good.wstring()));
    std::string withNuls;
    for (char ch : readBytes(good))
        (withNuls += ch) += '\0';
    ASSERT_TRUE(m->LoadProfile(dir.write("nuls.pro", withNuls).wstring()));
    EXPECT_EQ(fingerprint(*m), fingerprint(*saved));
}

} // namespace
