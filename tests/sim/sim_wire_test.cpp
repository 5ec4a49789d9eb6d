// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated keyboard's side of each report family, spelled out byte for
// byte from the report formats. It shares the protocol header with the
// library, so a round trip between them cannot show a wrong code there;
// these tables can.
#include "sim/sim_keyboard.h"
#include "tests/support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Report;
using sim::LinkEvent;
using sim::Model;
using sim::SimKeyboard;
using testing_support::wireBytes;

namespace {

// A report of 65 bytes, report ID first.
Report reportOf(const std::string& text) {
    const auto bytes = wireBytes(text, 65);
    Report r{};
    std::copy(bytes.begin(), bytes.end(), r.begin());
    return r;
}

TEST(SimWireBytes, EachFamilyTakesAndAnswersItsReportsByteForByte) {
    struct Case {
        const char* what;
        std::vector<std::string> reports;
        std::vector<std::string> replies; // report ID first, then r[0..63]
        LinkEvent last = LinkEvent::None;
    };
    const Case cases[] = {
        {"version", {"00 00 F9"}, {"00 00 F9 58 52 47 42 20 56 31 2E 30 30"}},
        {"keys: write two records, read them back",
         {"00 00 F1", "00 00 F0 01 05 00 02 41 42", "00 00 F0 02 01 03 05 00 00 1E 00 02 A0 A1",
          "00 00 F6*63", "00 00 F2"},
         {"00 00 F0 01 05 00 02 41 42", "00 00 F0 02 01 03 05 00 00 1E 00 02 A0 A1", "00 F6*64"}},
        {"keys: a macro of two blocks",
         {"00 00 F1", "00 00 F0 01 07 02 01 00 00 00 00 36 10*53",
          "00 00 F0 01 07 02 01 00 00 00 00 36 99", "00 00 F6*63", "00 00 F2"},
         {"00 00 F0 01 07 02 01 00 00 00 00 36 10*53", "00 00 F0 01 07 02 01 00 00 00 00 36 99",
          "00 F6*64"}},
        {"light: write three bytes, read the area back",
         {"00 00 E1", "00 00 E0 03 AA BB CC", "00 E6*64", "00 00 E2"},
         {"00 00 E0 3D AA BB CC", "00 00 E0 3D", "00 00 E0 3D", "00 00 E0 3D", "00 00 E0 3D",
          "00 00 E0 07", "00 E6*64"}},
        {"counters",
         {"00 00 E3"},
         {"00 00 E3 3D 10 02", "00 00 E3 3D", "00 00 E3 3D", "00 00 E3 3D", "00 00 E3 3D",
          "00 00 E3 3D", "00 00 E3 32 00*46 78 56 34 12", "00 E6*64"}},
        {"firmware: a data record and the end-of-file record",
         {"00 00 3A 04 00 10 00 DE AD BE EF B4", "00 00 3A 00 00 00 01 FF"},
         {},
         LinkEvent::Restart},
    };
    for (const auto& c : cases) {
        SimKeyboard keyboard(Model::Vanta);
        keyboard.setCounter(1, 528);
        keyboard.setCounter(104, 0x12345678);
        std::vector<Report> replies;
        LinkEvent last = LinkEvent::None;
        for (const auto& text : c.reports)
            last = keyboard.handleReport(reportOf(text), replies);
        ASSERT_EQ(replies.size(), c.replies.size()) << c.what;
        for (std::size_t i = 0; i < replies.size(); ++i)
            EXPECT_EQ(replies[i], reportOf(c.replies[i])) << c.what << ", reply " << i + 1;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

} // namespace
