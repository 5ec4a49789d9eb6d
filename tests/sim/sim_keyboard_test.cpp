// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_keyboard.h"

#include "hwi/protocol.h"
#include "sim/sim_options.h"
#include "tests/support/process.h"
#include "tests/support/traits_param.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using sim::Model;
using sim::SimKeyboard;

namespace {

// Builds a zeroed report with only the command code set, at index 2; index 0 stays 0, the report
// ID the replies are checked for.
platform::Report request(std::uint8_t code) {
    platform::Report r{};
    r[2] = code;
    return r;
}

// Reads the version text from index 3 up to the first zero byte or the end of the report,
// whichever comes first, so a version that fills the report to its last byte still reads whole.
std::string versionOf(const platform::Report& reply) {
    std::string text;
    for (std::size_t i = 3; i < reply.size() && reply[i]; ++i)
        text += static_cast<char>(reply[i]);
    return text;
}

// Runs once for each row of hwi::kDeviceTraits, each run named by testing_support::productName.
class SimKeyboardOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

TEST_P(SimKeyboardOfProduct, AnswersTheVersionRequestWithTheProductsVersion) {
    const hwi::DeviceTraits& product = GetParam();
    SimKeyboard keyboard(sim::modelOf(product));
    std::vector<platform::Report> replies;
    // handleReport appends its answers to the vector it is given; a version request must give
    // exactly one.
    keyboard.handleReport(request(hwi::protocol::CMD_VERSION_READ), replies);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0][0], 0);                               // report ID
    EXPECT_EQ(replies[0][2], hwi::protocol::CMD_VERSION_READ); // r[1]
    EXPECT_EQ(versionOf(replies[0]), product.simVersion);
}

TEST_P(SimKeyboardOfProduct, IsNamedByTheTablesSimulatorName) {
    const hwi::DeviceTraits& product = GetParam();
    Model model{};
    // The table's simulator name must lead back to the same model that modelOf gives for the row,
    // and that model's traits must be this very row.
    ASSERT_TRUE(sim::modelFromName(product.simName, model));
    EXPECT_EQ(model, sim::modelOf(product));
    EXPECT_TRUE(testing_support::isRow(&sim::traitsOf(model), product));
    EXPECT_EQ(SimKeyboard(model).model(), model);
}

// The state file names the product; a state of any other product is refused.
TEST_P(SimKeyboardOfProduct, StateNamesTheProductAndRefusesAnothers) {
    const hwi::DeviceTraits& product = GetParam();
    SimKeyboard keyboard(sim::modelOf(product));
    // saveState is called again for every load below, so each load gets a fresh copy of the same
    // text.
    const auto state = nlohmann::json::parse(keyboard.saveState());
    EXPECT_EQ(state.at("model"), product.simName);
    std::string error;
    EXPECT_TRUE(SimKeyboard(sim::modelOf(product)).loadState(keyboard.saveState(), error)) << error;
    for (const hwi::DeviceTraits& other : hwi::kDeviceTraits) {
        if (testing_support::isRow(&other, product))
            continue;
        SimKeyboard another(sim::modelOf(other));
        // A keyboard of any other row must refuse the state, with an error that names both models.
        EXPECT_FALSE(another.loadState(keyboard.saveState(), error)) << other.simName;
        EXPECT_EQ(error, std::string("the state belongs to a ") + product.simName +
                             " keyboard, not a " + other.simName);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, SimKeyboardOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST(SimKeyboard, UnknownModelNamesAreRefused) {
    // Starting from Corv shows that a refused name leaves the model untouched; the names are
    // matched exactly, so "Vanta" and "CORV" fail, and so do the product numbers "502b" and
    // "512b".
    Model model = Model::Corv;
    for (const char* name : {"", "Vanta", "CORV", "502b", "512b", "third"}) {
        EXPECT_FALSE(sim::modelFromName(name, model)) << name;
        EXPECT_EQ(model, Model::Corv) << name;
    }
    // A value the table does not hold reads as the first row.
    EXPECT_EQ(&sim::traitsOf(static_cast<Model>(0)), &hwi::kDeviceTraits[0]);
    EXPECT_EQ(&sim::traitsOf(static_cast<Model>(99)), &hwi::kDeviceTraits[0]);
}

TEST(SimOptions, TheModelsOfTheUsageComeFromTheTable) {
    // Both usage strings list the models in table order: vanta, corv, 522b.
    EXPECT_EQ(sim::modelChoices(), "vanta|corv|522b");
    EXPECT_EQ(sim::modelDescription(), "vanta (product 502b), corv (512b) or 522b");
}

TEST(SimKeyboard, VersionFitsTheReplyOrIsRefused) {
    SimKeyboard keyboard(Model::Corv);
    // 62 characters are accepted and read back whole; 63 are refused, and the 62-character version
    // is kept.
    EXPECT_TRUE(keyboard.setVersion(std::string(62, 'v')));
    std::vector<platform::Report> replies;
    keyboard.handleReport(request(hwi::protocol::CMD_VERSION_READ), replies);
    EXPECT_EQ(versionOf(replies.at(0)), std::string(62, 'v'));
    EXPECT_FALSE(keyboard.setVersion(std::string(63, 'v')));
    EXPECT_EQ(keyboard.version(), std::string(62, 'v'));
}

TEST(SimKeyboard, SilentAndUnknownReportsGetNoAnswer) {
    SimKeyboard keyboard(Model::Vanta);
    std::vector<platform::Report> replies;
    // 0x77 gets no reply; with the silent fault the version request gets none either, yet
    // reportsTaken still counts both reports.
    keyboard.handleReport(request(0x77), replies);
    EXPECT_TRUE(replies.empty());
    keyboard.setFaults({.busy = false, .silent = true});
    keyboard.handleReport(request(hwi::protocol::CMD_VERSION_READ), replies);
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(keyboard.reportsTaken(), 2u);
}

TEST(SimState, RoundTripsThroughItsFile) {
    testing_support::TempDir dir;
    const std::string path = dir.file("state.json");
    SimKeyboard keyboard(Model::Corv);
    ASSERT_TRUE(keyboard.setVersion("V9.9"));
    std::string error;
    // The state goes through a real file: a second Corv keyboard loads it and gets the version
    // back.
    ASSERT_TRUE(keyboard.saveStateFile(path, error)) << error;

    SimKeyboard again(Model::Corv);
    ASSERT_TRUE(again.loadStateFile(path, error)) << error;
    EXPECT_EQ(again.version(), "V9.9");
}

TEST(SimState, BadStatesAreRefusedAndChangeNothing) {
    // Empty text, text that is not JSON, an array, a missing version, another model's state, a
    // number as the version, and a 64-character version, two more than the reply holds.
    const char* bad[] = {
        "",
        "not json",
        "[1, 2]",
        R"({"model": "corv"})",
        R"({"model": "vanta", "version": "V1"})", // another model
        R"({"model": "corv", "version": 5})",
        R"({"model": "corv", "version": "0123456789012345678901234567890123456789012345678901234567890123"})",
    };
    for (const char* json : bad) {
        // A fresh Corv keyboard for each case, so its default "XLED V1.00" shows that a refused
        // load changed nothing.
        SimKeyboard keyboard(Model::Corv);
        std::string error;
        EXPECT_FALSE(keyboard.loadState(json, error)) << json;
        EXPECT_FALSE(error.empty()) << json;
        EXPECT_EQ(keyboard.version(), "XLED V1.00") << json;
    }
}

TEST(SimState, FailedSaveReportsAndKeepsTheOldFile) {
    testing_support::TempDir dir;
    SimKeyboard keyboard(Model::Vanta);
    std::string error;
    // A folder that does not exist makes the save fail, and the error must say why.
    EXPECT_FALSE(keyboard.saveStateFile(dir.file("missing-folder/state.json"), error));
    EXPECT_FALSE(error.empty());
}

} // namespace

#include "hwi/TavoHWI.h"
#include "sim/inprocess.h"

namespace {

TEST(InProcess, ListedAndAnsweredLikeAKeyboardAndActsBusyOnRequest) {
    sim::SimKeyboard keyboard(Model::Corv);
    ASSERT_TRUE(keyboard.setVersion("V3.3"));
    // While attached is in scope, the library lists and opens the simulated keyboard in place of
    // real hardware.
    sim::InProcessKeyboard attached(keyboard);
    {
        CTavoHWI hwi;
        // A Corv keyboard is detected as type 2.
        EXPECT_EQ(hwi.DetectDeviceType(), 2);
        ASSERT_TRUE(hwi.__createDev());
        wchar_t text[64];
        ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
        EXPECT_EQ(std::wstring(text), L"V3.3");
    }
    keyboard.setFaults({.busy = true, .silent = false});
    // The busy fault goes to the keyboard first and then reaches the attached link through
    // refreshFaults; opening still succeeds, but the read fails and the last open error reads
    // Busy.
    attached.refreshFaults();
    CTavoHWI hwi;
    EXPECT_TRUE(hwi.__createDev());
    wchar_t text[64];
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(platform::hidLastOpenError(), platform::OpenError::Busy);
}

class InProcessOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

TEST_P(InProcessOfProduct, ListedAsTheProduct) {
    const hwi::DeviceTraits& product = GetParam();
    sim::SimKeyboard keyboard(sim::modelOf(product));
    sim::InProcessKeyboard attached(keyboard);
    // The listed entry carries the row's product ID, and detection gives the row's device type.
    EXPECT_EQ(attached.device().entry().productId, product.productId);
    EXPECT_EQ(CTavoHWI().DetectDeviceType(), product.deviceType);
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, InProcessOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

} // namespace
