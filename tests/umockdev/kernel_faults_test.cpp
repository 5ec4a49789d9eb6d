// SPDX-License-Identifier: GPL-3.0-or-later
// Faults the kernel produces at the node: an error code, a short read or
// write, the device removed in the middle. Every operation of the device
// library, struck at each of its steps, ends as failed within the time-out,
// and the keyboard is usable again once the fault is gone.
#include "tests/umockdev/bus_fixture.h"

#include "hwi/TavoHWI.h"
#include "hwi/src/transport.h"
#include "tests/support/hex_image.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace umockdev_test {
namespace {

struct Operation {
    const char* name;
    bool backlightOnly;
    std::function<bool(CTavoHWI&)> run;
};

const std::vector<Operation>& operations() {
    static const std::string image = testing_support::hexImage(12);
    static const std::vector<Operation> all = {
        {"version", false,
         [](CTavoHWI& h) {
             wchar_t text[64] = {};
             return h.ReadKeyboardVersion(text);
         }},
        {"write keys", false, [](CTavoHWI& h) { return h.writeKeyConfigurationToDev(nullptr); }},
        {"read keys", false, [](CTavoHWI& h) { return h.readKeyDefinationFromDev(nullptr); }},
        {"write light", true,
         [](CTavoHWI& h) {
             int values[312];
             for (int i = 0; i < 312; ++i)
                 values[i] = i % 256;
             return h.setKeyboardLightArea(values);
         }},
        {"read light", true, [](CTavoHWI& h) { return h.readKeyLightFromDev(); }},
        {"counters", false,
         [](CTavoHWI& h) {
             int counters[104] = {};
             return h.getPressCounterFromDev(counters);
         }},
        {"firmware", false,
         [](CTavoHWI& h) {
             std::string copy = image;
             return h.WriteFirmwareToKeyboard(copy.data(), static_cast<int>(copy.size()), nullptr);
         }},
    };
    return all;
}

// The calls a fault strikes: the first two, the last two and a middle one,
// which between them meet every phase of a transfer (its opening, its body,
// its closing and the first and last reply).
std::set<std::uint64_t> stepsOf(std::uint64_t count) {
    std::set<std::uint64_t> steps;
    for (std::uint64_t s : {std::uint64_t{1}, std::uint64_t{2}, count / 2, count - 1, count})
        if (s >= 1 && s <= count)
            steps.insert(s);
    return steps;
}

class KernelFaults : public BusTest, public testing::WithParamInterface<std::size_t> {
  protected:
    static constexpr int kRestartMs = 200;

    void SetUp() override {
        BusTest::SetUp();
        if (IsSkipped())
            return;
        bus->keyboard(GetParam()).setTiming({0, kRestartMs});
        platform::hidShowOnly(platform::hidWindowsPath(
            0x0483, sim::traitsOf(kBusKeyboards[GetParam()].model).productId, 1,
            kBusKeyboards[GetParam()].configNode));
    }
    void TearDown() override { platform::hidShowOnly(L""); }

    // Waits until the keyboard is on the bus again (after a removal or the
    // restart that ends a firmware download) and answers.
    void waitUntilBack() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!bus->plugged(GetParam()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!bus->plugged(GetParam()))
            bus->plugBack(GetParam());
    }

    // Runs an operation on a freshly opened keyboard with a fault armed;
    // gives whether it succeeded, how long it took and the calls it made.
    struct Outcome {
        bool ok = false;
        std::chrono::milliseconds took{0};
        EmulatedBus::Calls calls;
    };
    Outcome runWith(const Operation& op, const NodeFault& fault) {
        waitUntilBack();
        CTavoHWI hwi;
        EXPECT_TRUE(hwi.__createDev()) << op.name;
        bus->setFault(GetParam(), fault);
        const auto start = std::chrono::steady_clock::now();
        Outcome outcome;
        outcome.ok = op.run(hwi);
        outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        outcome.calls = bus->calls(GetParam());
        bus->setFault(GetParam(), {});
        if (fault.kind == NodeFault::Kind::Remove && !bus->plugged(GetParam()))
            bus->plugBack(GetParam());
        return outcome;
    }
};

TEST_P(KernelFaults, EveryOperationStruckAtEachStepEndsAsFailedWithinTheTimeOut) {
    const bool backlight = sim::traitsOf(kBusKeyboards[GetParam()].model).backlight;
    // One read's time-out, a reply's worth of retries, and room for a slow machine.
    const auto bound = std::chrono::milliseconds(CKeyboardUtil::readTimeoutCapMs() * 2 + 1500);
    struct Kind {
        const char* name;
        NodeFault::Kind kind;
        int value;
    };
    const Kind kinds[] = {
        {"EIO", NodeFault::Kind::Error, EIO},
        {"EPIPE", NodeFault::Kind::Error, EPIPE},
        {"short", NodeFault::Kind::Short, 10},
        {"removal", NodeFault::Kind::Remove, 0},
    };
    for (const Operation& op : operations()) {
        if (op.backlightOnly && !backlight)
            continue;
        const Outcome clean = runWith(op, {});
        ASSERT_TRUE(clean.ok) << op.name << " fails without a fault";
        for (NodeFault::Call call : {NodeFault::Call::Write, NodeFault::Call::Read}) {
            const bool writes = call == NodeFault::Call::Write;
            for (std::uint64_t step : stepsOf(writes ? clean.calls.writes : clean.calls.reads))
                for (const Kind& kind : kinds) {
                    const Outcome struck = runWith(op, {call, step, kind.kind, kind.value});
                    const std::string where = std::string(op.name) + ", " + kind.name + " at " +
                                              (writes ? "write " : "read ") + std::to_string(step);
                    EXPECT_FALSE(struck.ok) << where << " was reported as done";
                    EXPECT_LT(struck.took, bound) << where;
                }
        }
        // Nothing of the faults stays behind.
        EXPECT_TRUE(runWith(op, {}).ok) << op.name << " after its faults";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKeyboard, KernelFaults, everyBusKeyboard(), busKeyboardName);

} // namespace
} // namespace umockdev_test

namespace umockdev_test {
namespace {

// The command line on a node that fails in the middle of a transfer: exit 1,
// the reason on standard error, and no profile written from a read that did
// not finish.
TEST_F(BusTest, TheCommandLineReportsANodeFaultAsAFailedOperation) {
    const std::string profile = std::string(VANTACORV_SOURCE_DIR) + "/docs/examples/gaming.pro";
    const std::string out = dir.file("read.pro");
    ASSERT_EQ(cli({"write", profile}).exitCode, 0);
    const struct Case {
        const char* what;
        std::vector<std::string> args;
        NodeFault::Call call;
        NodeFault::Kind kind;
        int value;
    } cases[] = {
        {"read, removed", {"read", out}, NodeFault::Call::Read, NodeFault::Kind::Remove, 0},
        {"read, EIO", {"read", out}, NodeFault::Call::Read, NodeFault::Kind::Error, EIO},
        {"read, short", {"read", out}, NodeFault::Call::Read, NodeFault::Kind::Short, 20},
        {"write, removed", {"write", profile}, NodeFault::Call::Write, NodeFault::Kind::Remove, 0},
        {"write, EIO", {"write", profile}, NodeFault::Call::Write, NodeFault::Kind::Error, EIO},
        {"counters, short", {"counters"}, NodeFault::Call::Read, NodeFault::Kind::Short, 63},
    };
    for (const Case& c : cases) {
        // A clean run counts the command's calls; the fault strikes the middle one.
        bus->setFault(0, {});
        ASSERT_EQ(cli(c.args).exitCode, 0) << c.what;
        std::filesystem::remove(out);
        const auto calls = bus->calls(0);
        const std::uint64_t middle =
            (c.call == NodeFault::Call::Read ? calls.reads : calls.writes) / 2 + 1;
        bus->setFault(0, {c.call, middle, c.kind, c.value});
        const auto result = cli(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.what << " at " << middle << ": " << result.err;
        EXPECT_FALSE(result.err.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
        bus->setFault(0, {});
        if (!bus->plugged(0))
            bus->plugBack(0);
    }
}

} // namespace
} // namespace umockdev_test
