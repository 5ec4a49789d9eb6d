// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles as people edit them by hand: sections moved about or misnamed,
// numbers written in other ways, entries copied without removing the first.
// What the loader cannot take as it stands is named and keeps what it
// concerns from being written; nothing is guessed.
#include "model/TavoModel.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using testing_support::TempDir;

// Fixture files for these tests live under the test data folder, in its edited subfolder.
fs::path edited(const char* name) {
    return fs::path(VANTACORV_TEST_DIR) / "data" / "edited" / name;
}

std::string readText(const fs::path& p) {
    // Binary mode keeps the file's bytes, line endings included, so the fragments that EditedLoad
    // looks for match the text exactly as it stands on disk.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every test loads into a model built this way: key tables built, then key settings reset. A load
// can then be compared against a known starting state.
std::unique_ptr<CTavoModel> newModel() {
    auto m = std::make_unique<CTavoModel>();
    m->BuildKeyTables();
    m->ResetKeySettings();
    return m;
}

// Each finding that JudgeConfiguration gives is turned into its en-US text. The wide characters
// are narrowed one by one, which is enough because the expected texts are ASCII.
std::vector<std::string> findingLines(const CTavoModel& m) {
    std::vector<std::string> lines;
    for (const auto& f : JudgeConfiguration(m)) {
        const std::wstring w = FindingText(f, "en-US");
        lines.emplace_back(w.begin(), w.end()); // the texts here are ASCII
    }
    return lines;
}

// The profile's part of two models is the same.
void expectSameContent(const CTavoModel& a, const CTavoModel& b, const std::string& where) {
    // The three libraries are compared by their top-level items and by each sublist's items. The
    // sublist counts are asserted equal first, so the index loop never reads past b's sublists. An
    // ASSERT here returns only from this helper.
    const CItemList* lists[][2] = {{&a.predefinedCombos, &b.predefinedCombos},
                                   {&a.predefinedMacros, &b.predefinedMacros},
                                   {&a.predefinedEmulations, &b.predefinedEmulations}};
    for (const auto& l : lists) {
        EXPECT_EQ(l[0]->items, l[1]->items) << where;
        ASSERT_EQ(l[0]->subLists.size(), l[1]->subLists.size()) << where;
        for (std::size_t i = 0; i < l[0]->subLists.size(); ++i)
            EXPECT_EQ(l[0]->subLists[i].items, l[1]->subLists[i].items) << where;
    }
    // Colours, modes and hardware codes are compared as whole tables, covering every key and layer
    // at once.
    EXPECT_EQ(a.keyColour, b.keyColour) << where;
    EXPECT_EQ(a.keyMode, b.keyMode) << where;
    EXPECT_EQ(a.keyHWCode, b.keyHWCode) << where;
    // Each key row and layer is checked twice: its items by value, and its whole list through
    // SameContent.
    for (int k = 0; k < CTavoModel::kKeyRows; ++k)
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            EXPECT_EQ(a.keyList[k][l].items, b.keyList[k][l].items) << where << " key " << k;
            EXPECT_TRUE(a.keyList[k][l].SameContent(b.keyList[k][l])) << where << " key " << k;
        }
}

// as_written.pro with one piece of text replaced, loaded into a new model.
struct EditedLoad {
    // Each EditedLoad gets its own temporary folder and its own fresh model. Cases in a loop
    // therefore never see one another's files or findings.
    TempDir dir;
    std::unique_ptr<CTavoModel> model = newModel();

    // Only the first occurrence of from is replaced. If from is not found, the failure is recorded
    // and false is returned. This stops a case from silently loading the unedited file after the
    // fixture text changes. Otherwise the result is what LoadProfile returns.
    bool load(const std::string& from, const std::string& to) {
        std::string text = readText(edited("as_written.pro"));
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos)
            return false;
        text.replace(at, from.size(), to);
        return model->LoadProfile(dir.write("edited.pro", text).wstring());
    }
};

// as_written.pro is the baseline. It must load with no findings, and keys_first.pro and
// libraries_last.pro, which hold the same sections in another order, must give the same content.
TEST(EditedProfile, SectionsAreReadByNameInWhateverOrderTheyStand) {
    auto written = newModel();
    ASSERT_TRUE(written->LoadProfile(edited("as_written.pro").wstring()));
    // These checks pin non-default values in the baseline, so the comparison below cannot pass
    // merely because both models are empty.
    ASSERT_EQ(written->keyMode[3][0], MODE_MACRO);
    ASSERT_EQ(written->keyColour[9], (std::array<int, 3>{16, 0, 255}));
    EXPECT_TRUE(findingLines(*written).empty());
    // Each moved file goes into its own new model, so it is compared against the baseline alone.
    for (const char* file : {"keys_first.pro", "libraries_last.pro"}) {
        auto moved = newModel();
        ASSERT_TRUE(moved->LoadProfile(edited(file).wstring())) << file;
        expectSameContent(*written, *moved, file);
        EXPECT_TRUE(findingLines(*moved).empty()) << file;
    }
}

// A misnamed section may be the keys or the colours under another name:
// writing without it would empty the keyboard's keys.
TEST(EditedProfile, ASectionOfAnotherNameIsNamedAndKeepsKeysAndColoursFromBeingWritten) {
    auto m = newModel();
    // The load itself succeeds. The unknown section shows up only as a finding.
    ASSERT_TRUE(m->LoadProfile(edited("misnamed_section.pro").wstring()));
    EXPECT_EQ(findingLines(*m),
              std::vector<std::string>{"profile: 1 element(s) a profile does not have left out "
                                       "(the first: <CurrentSetting> in <VantaCorv>)"});
    // Both the key judgement and the colour judgement must block, because the unread section could
    // have held either.
    EXPECT_TRUE(BlocksKeys(JudgeKeys(*m)));
    EXPECT_TRUE(BlocksColours(JudgeColours(*m)));
    // What the file does hold is read.
    EXPECT_EQ(m->keyColour[9], (std::array<int, 3>{16, 0, 255}));
    // The parts of the file that were recognised are still read: the colour of key 9 and the
    // combination library.
    EXPECT_EQ(m->predefinedCombos.items, std::vector<std::wstring>{L"Copy"});
}

TEST(EditedProfile, ValuesThatAreNotWholeDecimalNumbersAreNamedNotReadByTheirLeadingDigits) {
    auto m = newModel();
    // not_numbers.pro holds seven malformed values. Each is named with its key and attribute, or
    // under profile when the key ID itself cannot be read.
    ASSERT_TRUE(m->LoadProfile(edited("not_numbers.pro").wstring()));
    EXPECT_EQ(findingLines(*m), (std::vector<std::string>{
                                    "key 9 F8: Red \"ff\" is not a whole decimal number",
                                    "key 9 F8: Green \"0x10\" is not a whole decimal number",
                                    "key 9 F8: Blue \"1e1\" is not a whole decimal number",
                                    "key 12 F11: Red \"10abc\" is not a whole decimal number",
                                    "key 3 F2, top layer: Mode \"1.9\" is not a whole decimal "
                                    "number",
                                    "key 31 E: Level \"1.0\" is not a whole decimal number",
                                    "profile: KEY ID \"30abc\" is not a whole decimal number",
                                }));
    EXPECT_TRUE(BlocksKeys(JudgeKeys(*m)));
    EXPECT_TRUE(BlocksColours(JudgeColours(*m)));
    // Nothing guessed: what is not a number is not taken.
    EXPECT_EQ(m->keyColour[9], (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(m->keyColour[12][0], 0);
    EXPECT_EQ(m->keyMode[3][0], MODE_NOT_SET);
    // An unreadable KEY ID means the entry cannot be placed at all, so key 30's Fn layer stays
    // unset.
    EXPECT_EQ(m->keyMode[30][1], MODE_NOT_SET);
    // An unreadable Level means neither layer of key 31 can be chosen, so both stay unset.
    EXPECT_EQ(m->keyMode[31][1], MODE_NOT_SET);
    EXPECT_EQ(m->keyMode[31][0], MODE_NOT_SET);
}

// Every numeric attribute the loader reads, each with a value that is not a
// whole decimal number in range: named with its place and attribute, and
// keeping from the keyboard what it concerns (nothing, for the libraries,
// which are never sent).
TEST(EditedProfile, EveryNumericAttributeIsReadWholeOrNamed) {
    // These fragments must appear exactly like this in as_written.pro. EditedLoad::load fails the
    // case if one does not.
    const std::string key3 = "<KEY ID=\"3\" Level=\"0\" Mode=\"3\" HWCode=\"0\">";
    const std::string key3List = "<List SizeOfView=\"9\" ViewStartAt=\"0\" CursorPos=\"0\" "
                                 "Cycles=\"2\" IsAutoInterval=\"1\" Delay=\"40\" PlayMode=\"0\">";
    const std::string key30 = "<KEY ID=\"30\" Level=\"1\" Mode=\"1\" HWCode=\"43\">";
    const std::string area = "<AREA ID=\"9\" Red=\"16\" Green=\"0\" Blue=\"255\"/>";
    const std::string comboEntry = "<x ID=\"0\" t1=\"Ctrl\"/>";
    // The lambda works on a copy and replaces the first occurrence only. For example, in area the
    // first "\"0\"" is Green, because ID is "9" and Red is "16".
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Each case holds the text to replace, the one finding expected, and whether keys and colours
    // are blocked.
    struct Case {
        std::string from, to;
        const char* line;
        bool keys, colours;
    };
    // The search strings are chosen to hit one attribute each. In key3, "\"3\" H" matches Mode and
    // not ID, since ID="3" is followed by " L". In key30, "\"1\" M" matches Level. In area,
    // "\"9\"" is the ID, so that finding is filed under profile rather than under key 9.
    const Case cases[] = {
        {area, replace(area, "16", "ff"), "key 9 F8: Red \"ff\" is not a whole decimal number",
         false, true},
        {area, replace(area, "\"0\"", "\"0x10\""),
         "key 9 F8: Green \"0x10\" is not a whole decimal number", false, true},
        {area, replace(area, "255", "2.5e2"),
         "key 9 F8: Blue \"2.5e2\" is not a whole decimal number", false, true},
        {area, replace(area, "16", ""), "key 9 F8: Red \"\" is not a whole decimal number", false,
         true},
        {area, replace(area, "16", "1 6"), "key 9 F8: Red \"1 6\" is not a whole decimal number",
         false, true},
        {area, replace(area, "16", "99999999999"), "key 9 F8: Red 99999999999 is out of range",
         false, true},
        {area, replace(area, "\"9\"", "\"9x\""),
         "profile: AREA ID \"9x\" is not a whole decimal number", false, true},
        {key3, replace(key3, "\"3\" H", "\"3.0\" H"),
         "key 3 F2, top layer: Mode \"3.0\" is not a whole decimal number", true, false},
        {key30, replace(key30, "43", "43abc"),
         "key 30 W, Fn layer: HWCode \"43abc\" is not a whole decimal number", true, false},
        {key30, replace(key30, "\"30\"", "\"30abc\""),
         "profile: KEY ID \"30abc\" is not a whole decimal number", true, false},
        {key30, replace(key30, "\"1\" M", "\"1.0\" M"),
         "key 30 W: Level \"1.0\" is not a whole decimal number", true, false},
        {key3List, replace(key3List, "\"2\"", "\"two\""),
         "key 3 F2, top layer: Cycles \"two\" is not a whole decimal number", true, false},
        {key3List, replace(key3List, "\"40\"", "\"40ms\""),
         "key 3 F2, top layer: Delay \"40ms\" is not a whole decimal number", true, false},
        {"IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\">\n<x ID=\"0\" t1=\"Copy\">",
         "IsAutoInterval=\"yes\" Delay=\"30\" PlayMode=\"0\">\n<x ID=\"0\" t1=\"Copy\">",
         "combination library: IsAutoInterval \"yes\" is not a whole decimal number", false, false},
        {key3List, replace(key3List, "PlayMode=\"0\"", "PlayMode=\"0.5\""),
         "key 3 F2, top layer: PlayMode \"0.5\" is not a whole decimal number", true, false},
        {key3List, replace(key3List, "\"9\"", "\"9?\""),
         "key 3 F2, top layer: SizeOfView \"9?\" is not a whole decimal number", true, false},
        {"<x ID=\"1\" t1=\"A UP\"/>", "<x ID=\"1st\" t1=\"A UP\"/>",
         "key 3 F2, top layer: x ID \"1st\" is not a whole decimal number", true, false},
        {comboEntry, "<x ID=\"O\" t1=\"Ctrl\"/>",
         "combination library: item 0 x ID \"O\" is not a whole decimal number", false, false},
        {"<List SizeOfView=\"6\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" "
         "IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\">\n<x ID=\"0\" t1=\"Ctrl\"/>",
         "<List SizeOfView=\"6\" ViewStartAt=\"0\" CursorPos=\"-\" Cycles=\"1\" "
         "IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\">\n<x ID=\"0\" t1=\"Ctrl\"/>",
         "combination library: item 0 CursorPos \"-\" is not a whole decimal number", false, false},
    };
    // Exactly one finding line is expected per case. Any further finding would mean the single
    // edit was also misread somewhere else.
    for (const Case& c : cases) {
        EditedLoad load;
        ASSERT_TRUE(load.load(c.from, c.to)) << c.to;
        const CTavoModel& m = *load.model;
        EXPECT_EQ(findingLines(m), std::vector<std::string>{c.line}) << c.to;
        EXPECT_EQ(BlocksKeys(JudgeKeys(m)), c.keys) << c.to;
        EXPECT_EQ(BlocksColours(JudgeColours(m)), c.colours) << c.to;
    }
}

// What "%d" writes, and the sign, leading zeros and spaces a person may add
// to it, is a whole decimal number.
TEST(EditedProfile, WholeNumbersAsPeopleWriteThemAreTaken) {
    // Every case also rewrites ID as "09" and Green as "-0". So a leading zero on an ID and a
    // negative zero must be taken as well.
    const std::string area = "<AREA ID=\"9\" Red=\"16\" Green=\"0\" Blue=\"255\"/>";
    // "&#49;6" is an XML character reference for '1' followed by 6, so once the reference is
    // resolved the value reads as 16.
    for (const char* red : {"16", "+16", "016", " 16 ", "\t16\n", "&#49;6"}) {
        EditedLoad load;
        ASSERT_TRUE(load.load(area, "<AREA ID=\"09\" Red=\"" + std::string(red) +
                                        "\" Green=\"-0\" Blue=\"255\"/>"))
            << red;
        EXPECT_EQ(load.model->keyColour[9], (std::array<int, 3>{16, 0, 255})) << red;
        EXPECT_TRUE(findingLines(*load.model).empty()) << red;
    }
}

TEST(EditedProfile, AnEntryGivenTwiceIsNamedAndTheLaterOneIsRead) {
    auto m = newModel();
    // given_twice.pro repeats an AREA, a KEY, and an item ID within one list. Each repeat is
    // named, and for each the last one given wins.
    ASSERT_TRUE(m->LoadProfile(edited("given_twice.pro").wstring()));
    EXPECT_EQ(findingLines(*m),
              (std::vector<std::string>{
                  "key 9 F8: AREA entry given 2 times; the last one was read",
                  "key 3 F2, top layer: 1 item ID(s) given more than once; the last of each was "
                  "read (the first: ID 1)",
                  "key 30 W, Fn layer: KEY entry given 2 times; the last one was read"}));
    // 32 and 44 are the later values in the file, which shows the last entry is the one read.
    EXPECT_EQ(m->keyColour[9][0], 32);
    EXPECT_EQ(m->keyHWCode[30][1], 44);
    // Item ID 1 was given twice, and its later text is the one kept in the list.
    EXPECT_EQ(m->keyList[3][0].items, (std::vector<std::wstring>{L"A Down", L"B UP"}));
    // Even though a value was read, a repeated entry still blocks both keys and colours.
    EXPECT_TRUE(BlocksKeys(JudgeKeys(*m)));
    EXPECT_TRUE(BlocksColours(JudgeColours(*m)));
}

// Every kind of element a profile has once, given again, and elements it
// does not have, wherever they stand: named, and what it concerns not
// written.
TEST(EditedProfile, ElementsGivenAgainOrUnknownAreNamedWhereverTheyStand) {
    // This fragment ends the last key in CurrentSettings. Its text up to </KEY> is the ComboKey
    // element plus a newline. Prepended to the whole fragment, it gives key 30 two ComboKey
    // elements.
    const std::string comboKey30 = "<ComboKey>\n<List SizeOfView=\"0\" ViewStartAt=\"0\" "
                                   "CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" "
                                   "Delay=\"30\" PlayMode=\"0\"/>\n</ComboKey>\n</KEY>\n</Cur";
    // The text up to the first newline is the List line alone. Prepending it gives key 30's
    // ComboKey two List elements.
    const std::string emptyList30 = "<List SizeOfView=\"0\" ViewStartAt=\"0\" CursorPos=\"0\" "
                                    "Cycles=\"1\" IsAutoInterval=\"0\" Delay=\"30\" "
                                    "PlayMode=\"0\"/>\n</ComboKey>\n</KEY>\n</Cur";
    struct Case {
        std::string from, to;
        const char* line;
        bool keys, colours;
    };
    // Element names are matched exactly, so <Key>, <Area> and <X> count as elements a profile does
    // not have, not as KEY, AREA and x. A repeated section blocks only the part it concerns, and
    // PredefinedMacro blocks neither.
    const Case cases[] = {
        {"</VantaCorv>", "<CurrentSettings/>\n</VantaCorv>",
         "profile: 1 repeated element(s) left out, only the first is read (the first left out: "
         "<CurrentSettings> in <VantaCorv>)",
         true, false},
        {"</VantaCorv>", "<BackgroundLightSettings/>\n</VantaCorv>",
         "profile: 1 repeated element(s) left out, only the first is read (the first left out: "
         "<BackgroundLightSettings> in <VantaCorv>)",
         false, true},
        {"</VantaCorv>", "<PredefinedMacro/>\n</VantaCorv>",
         "profile: 1 repeated element(s) left out, only the first is read (the first left out: "
         "<PredefinedMacro> in <VantaCorv>)",
         false, false},
        {"</CurrentSettings>",
         "<Key ID=\"5\" Level=\"0\" Mode=\"1\" HWCode=\"43\"/>\n"
         "</CurrentSettings>",
         "profile: 1 element(s) a profile does not have left out (the first: <Key> in "
         "<CurrentSettings>)",
         true, false},
        {"</BackgroundLightSettings>",
         "<AREA ID=\"5\" Red=\"1\" Green=\"2\" Blue=\"3\"><x/></AREA>\n"
         "</BackgroundLightSettings>",
         "key 5 F4: 1 element(s) a profile does not have left out (the first: <x> in <AREA>)",
         false, true},
        {"</BackgroundLightSettings>",
         "<Area ID=\"5\" Red=\"1\" Green=\"2\" Blue=\"3\"/>\n"
         "</BackgroundLightSettings>",
         "profile: 1 element(s) a profile does not have left out (the first: <Area> in "
         "<BackgroundLightSettings>)",
         false, true},
        {comboKey30, comboKey30.substr(0, comboKey30.find("</KEY>")) + comboKey30,
         "key 30 W, Fn layer: 1 repeated element(s) left out, only the first is read (the first "
         "left out: <ComboKey> in <KEY>)",
         true, false},
        {emptyList30, emptyList30.substr(0, emptyList30.find('\n') + 1) + emptyList30,
         "key 30 W, Fn layer: 1 repeated element(s) left out, only the first is read (the first "
         "left out: <List> in <ComboKey>)",
         false, false},
        {"<x ID=\"1\" t1=\"A UP\"/>", "<x ID=\"1\" t1=\"A UP\"/>\n<X ID=\"2\" t1=\"B UP\"/>",
         "key 3 F2, top layer: 1 element(s) a profile does not have left out (the first: <X> in "
         "<List>)",
         true, false},
        {"<x ID=\"0\" t1=\"Ctrl\"/>", "<x ID=\"0\" t1=\"Ctrl\"/>\n<x ID=\"0\" t1=\"Alt\"/>",
         "combination library: 1 item ID(s) given more than once; the last of each was read (the "
         "first: ID 0)",
         false, false},
    };
    // Each case again gets a fresh folder and model and is expected to give exactly one finding.
    for (const Case& c : cases) {
        EditedLoad load;
        ASSERT_TRUE(load.load(c.from, c.to)) << c.to;
        const CTavoModel& m = *load.model;
        EXPECT_EQ(findingLines(m), std::vector<std::string>{c.line}) << c.to;
        EXPECT_EQ(BlocksKeys(JudgeKeys(m)), c.keys) << c.to;
        EXPECT_EQ(BlocksColours(JudgeColours(m)), c.colours) << c.to;
    }
}

// A finding about a key stands while the key holds what was loaded into it;
// changed, it goes and the key may be written. Findings about the file stand
// until the next profile.
TEST(EditedProfile, AKeysFindingStandsWhileTheKeyHoldsWhatWasLoaded) {
    auto m = newModel();
    // given_twice.pro leaves findings on key 9's colour, on key 30's Fn layer, and on key 3's
    // list.
    ASSERT_TRUE(m->LoadProfile(edited("given_twice.pro").wstring()));
    // Changing key 9's colour clears the colour findings. Keys 3 and 30 still hold what was
    // loaded, so the keys remain blocked.
    m->keyColour[9] = {1, 2, 3};
    EXPECT_TRUE(JudgeColours(*m).empty());
    EXPECT_TRUE(BlocksKeys(JudgeKeys(*m)));
    m->keyHWCode[30][1] = 45;
    // Changing item 1 to "A UP" replaces the "B UP" that was loaded. With key 30's code also
    // changed, no key still holds its loaded content.
    m->keyList[3][0].SetItem(1, L"A UP");
    EXPECT_TRUE(JudgeKeys(*m).empty());
    // given_twice.pro has no file-level finding, so nothing is left once the keys have changed.
    EXPECT_TRUE(findingLines(*m).empty());

    // misnamed_section.pro has a finding about the file itself. Edits to keys 5 and 9 leave it
    // standing, so keys and colours stay blocked until another profile is loaded.
    ASSERT_TRUE(m->LoadProfile(edited("misnamed_section.pro").wstring()));
    m->keyMode[5][0] = MODE_SINGLE;
    m->keyHWCode[5][0] = 43;
    m->keyColour[9] = {1, 2, 3};
    EXPECT_TRUE(BlocksKeys(JudgeKeys(*m)));
    EXPECT_TRUE(BlocksColours(JudgeColours(*m)));
}

} // namespace
