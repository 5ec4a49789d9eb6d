// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProgressWorker.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace shell {

namespace {

constexpr int kAfterKeyWriteMs = 1000;
constexpr int kBetweenReadsMs = 2000;
constexpr int kAfterSingleStepMs = 1000;
// The worker's own single progress step: 200 % on the bar of these modes.
constexpr std::uintptr_t kSingleStep = 150;

std::atomic<ProgressSleep> g_sleep{nullptr};

void pause(int ms) {
    if (ProgressSleep sleep = g_sleep.load())
        sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void post(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam = 0) {
    if (window)
        platform::postMessage(window, message, wParam, lParam);
}

void postDone(HWND window, DeviceStep step, DeviceOp op, std::intptr_t tag = 0) {
    post(window, platform::UM_DEVICE_DONE, static_cast<std::uintptr_t>(step), op + tag);
}

// Modes 4 to 6: one step, the worker's own progress, a pause when someone
// watches.
DeviceStep singleStep(HWND window, bool ok, DeviceStep failed) {
    if (!ok)
        return failed;
    post(window, platform::UM_DEVICE_PROGRESS, kSingleStep);
    if (window)
        pause(kAfterSingleStepMs);
    return DeviceStep::None;
}

// A failed read, told apart by why it failed: a reply the library could not
// place is not a connection problem.
DeviceStep readFailed(const CTavoModel& model, DeviceStep step, DeviceStep damaged) {
    return model.device.lastTransferFailure() == hwi::TransferFailure::DamagedReply ? damaged
                                                                                    : step;
}

// A write read back: the bar stays where the write left it, as the read
// only checks what was sent.
DeviceStep verified(bool read, const KeyboardDifferences& found, DeviceStep unchecked,
                    DeviceStep differs) {
    if (!read)
        return unchecked;
    return found.none() ? DeviceStep::None : differs;
}

DeviceStep steps(CTavoModel& model, DeviceOp op, HWND window, DeviceDelivery& out) {
    CTavoModel::DeviceRead& read = out.read;
    // A handle that died with an unplug or a restart is replaced before
    // anything is sent; without a keyboard the first transfer fails.
    model.device.reopenIfStale();
    switch (op) {
    case OP_WRITE_KEYS: {
        if (!model.writeKeysToDevice(window) || !model.confirmWritesTaken())
            return DeviceStep::WriteKeys;
        pause(kAfterKeyWriteMs);
        const bool checked = model.checkKeysWritten(nullptr, out.differences);
        return verified(checked, out.differences, DeviceStep::WriteKeysUnchecked,
                        DeviceStep::WriteKeysDiffers);
    }
    case OP_COMPARE:
        if (!model.fetchKeysFromDevice(window, out.held))
            return readFailed(model, DeviceStep::ReadKeys, DeviceStep::ReadKeysDamaged);
        if (!model.traits().backlight)
            return DeviceStep::None;
        pause(kBetweenReadsMs);
        if (!model.fetchLightFromDevice(out.held))
            return readFailed(model, DeviceStep::ReadLight, DeviceStep::ReadLightDamaged);
        return DeviceStep::None;
    case OP_READ_ALL:
        // A colour read after a failed key read would only wait out its
        // time-outs.
        if (!model.fetchKeysFromDevice(window, read))
            return readFailed(model, DeviceStep::ReadKeys, DeviceStep::ReadKeysDamaged);
        pause(kBetweenReadsMs);
        if (!model.fetchLightFromDevice(read))
            return readFailed(model, DeviceStep::ReadLight, DeviceStep::ReadLightDamaged);
        return DeviceStep::None;
    case OP_WRITE_LIGHT: {
        const DeviceStep written =
            singleStep(window, model.writeLightToDevice() && model.confirmWritesTaken(),
                       DeviceStep::WriteLight);
        if (written != DeviceStep::None)
            return written;
        const bool checked = model.checkColoursWritten(out.differences);
        return verified(checked, out.differences, DeviceStep::WriteLightUnchecked,
                        DeviceStep::WriteLightDiffers);
    }
    case OP_READ_COUNTERS:
        if (!model.fetchPressCounters(read))
            return readFailed(model, DeviceStep::ReadCounters, DeviceStep::ReadCountersDamaged);
        return singleStep(window, true, DeviceStep::ReadCounters);
    case OP_READ_LIGHT:
        if (!model.fetchLightFromDevice(read))
            return readFailed(model, DeviceStep::ReadLight, DeviceStep::ReadLightDamaged);
        return singleStep(window, true, DeviceStep::ReadLight);
    }
    return DeviceStep::Unknown;
}

// Every worker thread, so that each one is joined: by its caller once it
// has reported, by waitForDeviceOperations, or at the latest when the
// program ends (constructed on first use, after the model, so destroyed
// before it).
class Workers {
  public:
    ~Workers() { joinAll(); }

    std::uint64_t start(DeviceOperationGuard claim, DeviceWork work) {
        reapEnded();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([work = std::move(work), claim = std::move(claim), ended]() mutable {
            work(claim);
            ended->store(true);
        });
        std::lock_guard lock(mutex_);
        const std::uint64_t id = ++lastId_;
        workers_.push_back({id, std::move(thread), std::move(ended)});
        return id;
    }

    void join(std::uint64_t id) {
        std::thread thread;
        {
            std::lock_guard lock(mutex_);
            for (auto it = workers_.begin(); it != workers_.end(); ++it) {
                if (it->id == id) {
                    thread = std::move(it->thread);
                    workers_.erase(it);
                    break;
                }
            }
        }
        if (thread.joinable())
            thread.join();
    }

    void joinAll() {
        for (;;) {
            std::vector<Worker> taken;
            {
                std::lock_guard lock(mutex_);
                taken.swap(workers_);
            }
            if (taken.empty())
                return;
            for (auto& w : taken)
                w.thread.join();
        }
    }

  private:
    struct Worker {
        std::uint64_t id;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    // Cancelled workers that have ended since.
    void reapEnded() {
        std::vector<Worker> ended;
        {
            std::lock_guard lock(mutex_);
            for (auto it = workers_.begin(); it != workers_.end();) {
                if (it->ended->load()) {
                    ended.push_back(std::move(*it));
                    it = workers_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& w : ended)
            w.thread.join();
    }

    std::mutex mutex_;
    std::vector<Worker> workers_;
    std::uint64_t lastId_ = 0;
};

Workers& workers() {
    static Workers all;
    return all;
}

// runDeviceWork up to its completion.
DeviceStep workUntilDone(CTavoModel& model, DeviceOp op, HWND window, DeviceOperationGuard& claim,
                         DeviceDelivery* delivered) {
    DeviceDelivery out;
    const DeviceStep result = steps(model, op, window, out);
    // Only a read that succeeded whole is kept, and only in one step: by the
    // window that waits for it, or here when nobody does.
    if (result != DeviceStep::None) {
        out.read = {};
        out.held = {};
    }
    if (delivered)
        *delivered = std::move(out);
    else if (result == DeviceStep::None)
        model.applyDeviceRead(std::move(out.read));
    claim.release();
    return result;
}

} // namespace

ProgressSleep setProgressSleep(ProgressSleep sleep) {
    return g_sleep.exchange(sleep);
}

void CompletionRoute::complete(DeviceStep step, DeviceOp op) {
    std::lock_guard lock(mutex_);
    completed_ = true;
    step_ = step;
    op_ = op;
    postDone(window_, step, op, tag_);
}

void CompletionRoute::redirect(HWND window, std::intptr_t tag) {
    std::lock_guard lock(mutex_);
    window_ = window;
    tag_ = tag;
    if (completed_)
        postDone(window_, step_, op_, tag_);
}

DeviceStep runDeviceWork(CTavoModel& model, DeviceOp op, HWND window, DeviceOperationGuard& claim,
                         DeviceDelivery* delivered) {
    const DeviceStep result = workUntilDone(model, op, window, claim, delivered);
    postDone(window, result, op);
    return result;
}

std::uint64_t startDeviceWorker(DeviceOp op, HWND window, DeviceOperationGuard claim,
                                std::shared_ptr<DeviceDelivery> delivered,
                                std::shared_ptr<CompletionRoute> route) {
    return startDeviceThread(
        std::move(claim), [op, window, delivered = std::move(delivered),
                           route = std::move(route)](DeviceOperationGuard& held) {
            route->complete(workUntilDone(g_model, op, window, held, delivered.get()), op);
        });
}

std::uint64_t startDeviceThread(DeviceOperationGuard claim, DeviceWork work) {
    return workers().start(std::move(claim), std::move(work));
}

void joinDeviceWorker(std::uint64_t worker) {
    workers().join(worker);
}

void joinDeviceWorkers() {
    workers().joinAll();
}

} // namespace shell
