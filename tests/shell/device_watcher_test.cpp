// SPDX-License-Identifier: GPL-3.0-or-later
// The device watcher calls its handler on the UI thread when a keyboard
// comes or goes; simulated keyboards are seen through the presence poll.
#include "tests/support/gui/gui_support.h"

#include "platform/hid.h"
#include "platform/hid_memory.h"
#include "shell/DeviceWatcher.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(DeviceWatcher, SeesASimulatedKeyboardComeAndGo) {
    int calls = 0;
    bool onUiThread = true;
    shell::DeviceWatcher watcher(
        [&] {
            ++calls;
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        },
        {.pollAlso = true, .pollIntervalMs = 50});
    EXPECT_NE(std::string(watcher.backend()).find("poll"), std::string::npos);

    QTest::qWait(200);
    EXPECT_EQ(calls, 0); // nothing changed yet

    auto device = std::make_shared<platform::MemoryHidDevice>(0x0483, 0x502b, 1);
    auto attachment = std::make_unique<platform::MemoryHidAttachment>(device);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    attachment.reset();
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 5000);
    EXPECT_TRUE(onUiThread);
}

// The program on its in-process keyboard alone (--simulate) lists no system
// devices, so udev would never tell it that its keyboard restarted: it polls.
TEST(DeviceWatcher, PollsWhereTheListHoldsOnlySimulatedKeyboards) {
    const std::string simOnly = std::getenv("VANTACORV_SIM_ONLY");
    ::unsetenv("VANTACORV_SIM_ONLY");
    ::unsetenv("VANTACORV_SIM");
    // Tests list no system devices; a user's program does.
    platform::hidSetSystemDevicesEnabled(true);
    EXPECT_FALSE(shell::DeviceWatcher::simulatorsListed());
    platform::hidSetSystemDevicesEnabled(false);
    EXPECT_TRUE(shell::DeviceWatcher::simulatorsListed());
    platform::hidSetSystemDevicesEnabled(true);
    ::setenv("VANTACORV_SIM", "/tmp/some.sock", 1);
    EXPECT_TRUE(shell::DeviceWatcher::simulatorsListed());
    ::unsetenv("VANTACORV_SIM");
    ::setenv("VANTACORV_SIM_ONLY", simOnly.c_str(), 1);
    EXPECT_TRUE(shell::DeviceWatcher::simulatorsListed());
    platform::hidSetSystemDevicesEnabled(false);
}

} // namespace
