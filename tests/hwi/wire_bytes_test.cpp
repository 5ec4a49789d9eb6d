// SPDX-License-Identifier: GPL-3.0-or-later
// The library's reports and the replies it takes, spelled out byte for byte
// from the report formats. The simulated keyboard shares the protocol header
// with the library, so a round trip through it cannot show a wrong code
// there; these tables can.
#include "tests/hwi/open_keyboard.h"
#include "tests/support/wire_bytes.h"

#include <functional>
#include <string>
#include <utility>

using hwi_test::Bytes;
using hwi_test::OpenKeyboard;
using testing_support::wireBytes;

namespace {

// An output report as written, report ID first.
Bytes report(const std::string& text) {
    return wireBytes(text, 65);
}

// An input report carrying r[0..63] after report ID 0.
platform::Report replyReport(const std::string& text) {
    const Bytes bytes = wireBytes("00 " + text, 65);
    platform::Report r{};
    std::copy(bytes.begin(), bytes.end(), r.begin());
    return r;
}

std::vector<int> arrayOf(CTavoHWI& hwi, int layer, int key) {
    std::vector<int> values(128, -1);
    EXPECT_TRUE(hwi.getKeyConfiguration(layer, key, values.data(), 128));
    return values;
}

TEST(WireBytes, EveryReportTheLibrarySendsByteForByte) {
    struct Case {
        const char* what;
        std::function<void(CTavoHWI&)> run;
        std::size_t reports;
        std::vector<std::pair<std::size_t, std::string>> expected; // report index, bytes
    };
    const auto set = [](CTavoHWI& hwi, int layer, int key, std::vector<int> v) {
        ASSERT_TRUE(hwi.setKeyConfiguration(layer, key, v.data(), static_cast<int>(v.size())));
    };
    const Case cases[] = {
        {"version request",
         [](CTavoHWI& hwi) {
             wchar_t text[64];
             hwi.ReadKeyboardVersion(text);
         },
         1,
         {{0, "00 00 F9"}}},
        {"key write",
         [&](CTavoHWI& hwi) {
             hwi.prepare();
             set(hwi, 0, 1, {1, 300, 1, 0x04});
             set(hwi, 0, 2, {2, 1, 5, 0, 30, 2, 0xA0, 0xA1});
             set(hwi, 0, 3, {2, 0, 5, 1, 0, 3, 0xA0, 100, 0xA1, 50, 0xA2});
             set(hwi, 1, 5, {0, 1, 0x41});
             hwi.writeKeyConfigurationToDev(nullptr);
         },
         210,
         {{0, "00 00 F1"},
          {1, "00 00 F0 01 01 01 01 2C 01 04"},
          {2, "00 00 F0 01 02 03 05 00 00 1E 00 02 A0 A1"},
          {3, "00 00 F0 01 03 02 05 01 00 00 00 09 A0 C8 00 64 A1 C8 00 32 A2"},
          {4, "00 00 F0 01 04 00 00"},
          {104, "00 00 F0 01 68 00 00"},
          {105, "00 00 F0 02 01 00 00"},
          {109, "00 00 F0 02 05 00 01 41"},
          {208, "00 00 F0 02 68 00 00"},
          {209, "00 00 F6*63"}}},
        {"key read request",
         [](CTavoHWI& hwi) { hwi.readKeyDefinationFromDev(nullptr); },
         1,
         {{0, "00 00 F2"}}},
        {"light write",
         [](CTavoHWI& hwi) {
             std::vector<int> light(312, 0x11);
             for (std::size_t i = 305; i < 312; ++i)
                 light[i] = 0x22;
             hwi.setKeyboardLightArea(light.data());
         },
         8,
         {{0, "00 00 E1"},
          {1, "00 00 E0 3D 11*61"},
          {5, "00 00 E0 3D 11*61"},
          {6, "00 00 E0 07 22*7"},
          {7, "00 E6*64"}}},
        {"light read request",
         [](CTavoHWI& hwi) { hwi.readKeyLightFromDev(); },
         1,
         {{0, "00 00 E2"}}},
        {"counters read request",
         [](CTavoHWI& hwi) {
             int counters[104];
             hwi.getPressCounterFromDev(counters);
         },
         1,
         {{0, "00 00 E3"}}},
    };
    for (const auto& c : cases) {
        OpenKeyboard kb;
        // Each read ends at once.
        kb.device->setResponder([](const platform::Report& out, std::vector<platform::Report>& q) {
            if (out[2] == 0xF9)
                q.push_back(replyReport("00 F9 56 31"));
            if (out[2] == 0xF2)
                q.push_back(replyReport("F6*64"));
            if (out[2] == 0xE2 || out[2] == 0xE3)
                q.push_back(replyReport("E6*64"));
        });
        c.run(kb.hwi);
        const auto written = kb.device->written();
        ASSERT_EQ(written.size(), c.reports) << c.what;
        for (const auto& [index, bytes] : c.expected)
            EXPECT_EQ(Bytes(written[index].begin(), written[index].end()), report(bytes))
                << c.what << ", report " << index;
    }
}

TEST(WireBytes, TheRepliesOfEachFamilyAreTakenByTheirCodes) {
    OpenKeyboard kb;
    std::vector<std::string> stream;
    kb.device->setResponder([&stream](const platform::Report&, std::vector<platform::Report>& q) {
        for (const auto& text : stream)
            q.push_back(replyReport(text));
    });

    // Version: late replies of the other exchanges are passed over.
    stream = {"F6*64",    "00 F0 01 01 00 01 41", "00 E0 3D", "00 E3 3D",
              "00 E6*63", "00 F9 56 31 2E 30"};
    wchar_t text[64] = {};
    ASSERT_TRUE(kb.hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"V1.0");

    // Keys: record blocks (a two-block macro among them), then the end marker.
    stream = {"00 F0 01 01 00 01 41", "00 F0 02 68 01 01 2C 01 04",
              "00 F0 01 07 02 01 00 00 00 00 36 10*53", "00 F0 01 07 02 01 00 00 00 00 36 99",
              "F6*64"};
    ASSERT_TRUE(kb.hwi.readKeyDefinationFromDev(nullptr));
    EXPECT_EQ(arrayOf(kb.hwi, 0, 1)[2], 0x41);
    EXPECT_EQ(arrayOf(kb.hwi, 1, 104)[1], 300);
    EXPECT_EQ(arrayOf(kb.hwi, 0, 7)[5], 54);

    // Light: five pieces of 61 and one of 7, then the end.
    stream = {"00 E0 3D 11*61", "00 E0 3D 11*61", "00 E0 3D 11*61", "00 E0 3D 11*61",
              "00 E0 3D 11*61", "00 E0 07 22*7",  "E6*64"};
    ASSERT_TRUE(kb.hwi.readKeyLightFromDev());
    std::vector<int> light(312);
    kb.hwi.getKeyboardLightArea(light.data());
    EXPECT_EQ(light[0], 0x11);
    EXPECT_EQ(light[311], 0x22);

    // Counters: six pieces of 61 and one of 50, least significant byte first.
    stream = {"00 E3 3D 10 02",
              "00 E3 3D",
              "00 E3 3D",
              "00 E3 3D",
              "00 E3 3D",
              "00 E3 3D",
              "00 E3 32 00*46 78 56 34 12",
              "E6*64"};
    std::vector<int> counters(104, -1);
    ASSERT_TRUE(kb.hwi.getPressCounterFromDev(counters.data()));
    EXPECT_EQ(counters[0], 528);
    EXPECT_EQ(counters[103], 0x12345678);
}

} // namespace
