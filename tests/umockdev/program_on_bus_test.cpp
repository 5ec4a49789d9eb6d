// SPDX-License-Identifier: GPL-3.0-or-later
// The program on the emulated kernel: its device watcher hears udev's remove
// and add events (no presence poll here: the list holds system devices only),
// and a keyboard pulled in the middle of a write and plugged back within the
// grace period is opened again for the next operation.
#include "tests/support/gui/key_editor_support.h"
#include "tests/umockdev/bus_fixture.h"

#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "shell/DeviceWatcher.h"
#include "shell/ProgressWorker.h"

#include <QCoreApplication>
#include <QtTest/QTest>

namespace umockdev_test {
namespace {

using namespace key_editor_test;

TEST_F(BusTest, TheDeviceWatcherHearsTheRemoveAndTheAddEvent) {
    int calls = 0;
    shell::DeviceWatcher watcher([&] { ++calls; }, {});
    ASSERT_STREQ(watcher.backend(), "udev");
    QTest::qWait(100);
    ASSERT_EQ(calls, 0);
    bus->unplug(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000)) << "no remove event";
    QTest::qWait(100);
    const int afterRemove = calls;
    bus->plugBack(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > afterRemove; }, 5000)) << "no add event";
}

TEST_F(BusTest, AKeyboardPulledMidWriteAndPluggedBackTakesTheNextWrite) {
    shell::setProgressSleep([](int) {});
    const std::wstring failed = L"Writing the key settings to the keyboard failed. Check the "
                                L"keyboard's connection and try again.";
    ProgramRun run;
    run.simulated = false;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        g_model.keyMode[30][0] = MODE_SINGLE;
        g_model.keyHWCode[30][0] = 5;
        clickCommand(main, layout::mainwin::kWriteKeysButton);
        ASSERT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!!"});
        const auto first = bus->keyboard(0).slot(29);

        g_model.keyHWCode[30][0] = 6;
        bus->setFault(0, {NodeFault::Call::Write, 100, NodeFault::Kind::Remove, 0});
        run.prompts.messages.clear();
        clickCommand(main, layout::mainwin::kWriteKeysButton);
        EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{failed});
        EXPECT_EQ(g_model.keysNotWritten, 1);
        EXPECT_FALSE(bus->plugged(0));
        run.prompts.messages.clear();

        // Back within the grace period: not a word, and the write goes through.
        bus->setFault(0, {});
        QTest::qWait(kGraceMs / 4);
        bus->plugBack(0);
        QTest::qWait(3 * kGraceMs);
        for (const std::wstring& said : shownTexts(run.prompts))
            ADD_FAILURE() << "said when the keyboard came back: "
                          << std::string(said.begin(), said.end());
        run.prompts.messages.clear();
        clickCommand(main, layout::mainwin::kWriteKeysButton);
        EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!!"});
        EXPECT_EQ(g_model.keysNotWritten, 0);
        EXPECT_NE(bus->keyboard(0).slot(29), first);
        EXPECT_TRUE(main.isVisible());
    });
    shell::setProgressSleep(nullptr);
    // The model outlives the test: its handle must not outlive the bus.
    g_model.device.__closeDev();
}

} // namespace
} // namespace umockdev_test
