// SPDX-License-Identifier: GPL-3.0-or-later
// The worker side of the device operation runner: the steps of each operation
// with their pauses and posts, the threads they run on (kept in one place so
// that every one is joined), and the pause a test can shorten. Nothing here
// touches a window other than through posted messages.
#pragma once

#include "model/DeviceGuard.h"
#include "platform/window.h"
#include "shell/TavoDialogProgress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace shell {

// What failed in an operation, carried as UM_DEVICE_DONE's wParam: 0 when
// every step succeeded.
enum class DeviceStep : std::uintptr_t {
    None = 0,
    WriteKeys,
    ReadKeys,
    WriteLight,
    ReadLight,
    ReadCounters,
    Unknown, // a mode no operation has
    // The read failed because the keyboard's reply was damaged: nothing of it
    // was taken.
    ReadKeysDamaged,
    ReadLightDamaged,
    ReadCountersDamaged,
    // The write went through but its read-back found the keyboard holding
    // something else (DeviceDelivery::differences says what).
    WriteKeysDiffers,
    WriteLightDiffers,
    // The write went through but reading it back failed: nobody knows what
    // the keyboard holds.
    WriteKeysUnchecked,
    WriteLightUnchecked,
};

// The pause between an operation's steps; the default really sleeps.
using ProgressSleep = void (*)(int ms);
// Sets the pause (null puts back the real one) and returns the one before.
ProgressSleep setProgressSleep(ProgressSleep sleep);

// Runs op's steps on the calling thread, posting the worker's progress and
// completion to window (skipped when it is null). The claim is given up before
// the completion is posted, so that the window's caller may start the next
// operation at once. A write counts only when the keyboard answers a version
// request sent after it: a link that buffers reports would otherwise let a
// transfer cut short look complete. The first step that fails ends the
// operation. After the confirmation (and its pause) a write is read back and
// compared with what it sent; a difference, or a read-back that failed,
// fails the write.
//
// What the reads bring reaches the model only when every step succeeded: into
// delivered, for the window to take in once it hears of the completion (so
// that a read the user cancelled never touches the model), or, without
// delivered, into the model at the end of the work. A comparison's read and
// a write's differences go to delivered alone.
DeviceStep runDeviceWork(CTavoModel& model, DeviceOp op, HWND window, DeviceOperationGuard& claim,
                         DeviceDelivery* delivered = nullptr);

// Where a worker's completion goes (UM_DEVICE_DONE, wParam the DeviceStep,
// lParam the DeviceOp): the progress window that started it, or, once the
// user has closed that window on a write that runs on, whoever is to tell
// the user how the write ended.
class CompletionRoute {
  public:
    explicit CompletionRoute(HWND window) : window_(window) {}

    // The worker's side, once, at its end.
    void complete(DeviceStep step, DeviceOp op);
    // Later completions go to window, their lParam the operation plus tag.
    // One already posted to the old window is posted again here: the old
    // window will never read it.
    void redirect(HWND window, std::intptr_t tag = 0);

  private:
    std::mutex mutex_;
    HWND window_;
    std::intptr_t tag_ = 0;
    bool completed_ = false;
    DeviceStep step_ = DeviceStep::None;
    DeviceOp op_ = OP_WRITE_KEYS;
};

// Starts runDeviceWork on g_model on a thread of its own, holding the claim,
// delivering what it reads into delivered and its completion through route
// (progress still goes to window). Returns the worker's number for
// joinDeviceWorker.
std::uint64_t startDeviceWorker(DeviceOp op, HWND window, DeviceOperationGuard claim,
                                std::shared_ptr<DeviceDelivery> delivered,
                                std::shared_ptr<CompletionRoute> route);
// Work of another device operation for a thread of its own: it is handed the
// claim it runs under, and gives it up when the keyboard is free again.
using DeviceWork = std::function<void(DeviceOperationGuard& claim)>;
// Starts work on a thread of its own, holding the claim, among the workers
// that joinDeviceWorker and joinDeviceWorkers wait for.
std::uint64_t startDeviceThread(DeviceOperationGuard claim, DeviceWork work);
// Waits for one worker (nothing when it was joined already).
void joinDeviceWorker(std::uint64_t worker);
// Waits for every worker started so far.
void joinDeviceWorkers();

} // namespace shell
