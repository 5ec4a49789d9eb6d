// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(Window, PostsReachALiveWindowInOrderAndAreDroppedAfterClose) {
    // The handle is kept after the window is destroyed, so the test can check that it goes dead.
    HWND stale;
    {
        platform::MessageQueueWindow window;
        stale = window.handle();
        EXPECT_TRUE(platform::isWindow(stale));
        EXPECT_TRUE(platform::postMessage(stale, platform::UM_DEVICE_PROGRESS, 1, 0));
        EXPECT_TRUE(platform::postMessage(stale, platform::UM_DEVICE_DONE, 2, -3));
        // take returns the posted messages in the order they were posted.
        const auto got = window.take();
        ASSERT_EQ(got.size(), 2u);
        // These pin the numeric values of the two messages, so renumbering them fails here.
        EXPECT_EQ(got[0].message, 1127u);
        EXPECT_EQ(got[1].message, 1128u);
        EXPECT_EQ(got[1].lParam, -3);
    }
    // Once the window's scope ends, its handle is dead and posting to it returns false instead of
    // delivering.
    EXPECT_FALSE(platform::isWindow(stale));
    EXPECT_FALSE(platform::postMessage(stale, platform::UM_DEVICE_DONE, 0, 0));
    EXPECT_FALSE(platform::postMessage(nullptr, platform::UM_DEVICE_DONE, 0, 0));
    // A new window never gets the closed one's handle.
    platform::MessageQueueWindow next;
    // Handles are not reused, so a stale handle can never reach a newer window.
    EXPECT_NE(next.handle(), stale);
}

// Four threads post 2000 messages each while the window is destroyed; their results are ignored,
// and the test passes if nothing crashes and later posts fail.
TEST(Window, PostsFromManyThreadsWhileTheWindowCloses) {
    auto window = std::make_unique<platform::MessageQueueWindow>();
    const HWND handle = window->handle();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([handle] {
            for (int i = 0; i < 2000; ++i)
                platform::postMessage(handle, platform::UM_DEVICE_PROGRESS,
                                      static_cast<std::uintptr_t>(i), 0);
        });
    // The short wait lets some posts arrive before the close, so both sides of the race are
    // exercised.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    window.reset();
    for (auto& worker : workers)
        worker.join();
    EXPECT_FALSE(platform::postMessage(handle, platform::UM_DEVICE_PROGRESS, 0, 0));
}

} // namespace
