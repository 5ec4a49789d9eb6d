// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hid_memory.h"

#include "platform/hid_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace platform {

namespace {

// Guards only g_attached; each device's own fields are guarded by its mutex_. No code here holds
// this lock and a device lock at the same time.
std::mutex g_registryMutex;
// Attached devices in attach order. If two share a path, memoryOpen takes the last one in the
// list, because its loop does not stop at the first match.
std::vector<std::shared_ptr<MemoryHidDevice>> g_attached;
// Atomic, so devices built on different threads still get distinct native paths such as "mem:1"
// and "mem:2".
std::atomic<int> g_nextId{1};

// Only the path is set; vendorId, productId and interfaceNumber keep HidEntry's defaults (0, 0,
// -1).
HidEntry entryForPath(const std::wstring& path) {
    HidEntry entry;
    entry.path = path;
    return entry;
}

} // namespace

MemoryHidDevice::MemoryHidDevice(std::wstring path)
    : path_(std::move(path)), entry_(entryForPath(path_)) {}

MemoryHidDevice::MemoryHidDevice(std::uint16_t vendorId, std::uint16_t productId,
                                 int interfaceNumber)
    : path_(hidWindowsPath(vendorId, productId, interfaceNumber,
                           "mem:" + std::to_string(g_nextId++))) {
    entry_.path = path_;
    entry_.vendorId = vendorId;
    entry_.productId = productId;
    entry_.interfaceNumber = interfaceNumber;
}

void MemoryHidDevice::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void MemoryHidDevice::queueReply(const Report& reply) {
    {
        std::lock_guard lock(mutex_);
        replies_.push_back(reply);
    }
    // Notified after the lock is released, so a woken reader can take the lock at once.
    replyReady_.notify_all();
}

void MemoryHidDevice::queueReplyPayload(const std::vector<std::uint8_t>& payload) {
    Report report{};
    // The payload goes into bytes 1..64 and byte 0 stays 0 as the report ID. A longer payload is
    // cut at 64 bytes and a shorter one is zero-filled; for example, 3 bytes fill bytes 1..3 and
    // leave 4..64 zero.
    std::copy_n(payload.begin(), std::min(payload.size(), kReportSize - 1), report.begin() + 1);
    queueReply(report);
}

void MemoryHidDevice::setBusy(bool busy) {
    std::lock_guard lock(mutex_);
    busy_ = busy;
}

void MemoryHidDevice::setPermissionDenied(bool denied) {
    std::lock_guard lock(mutex_);
    permissionDenied_ = denied;
}

void MemoryHidDevice::setWriteFails(bool fails) {
    std::lock_guard lock(mutex_);
    writeFails_ = fails;
}

void MemoryHidDevice::setReadsWait(bool waits) {
    std::lock_guard lock(mutex_);
    readsWait_ = waits;
}

void MemoryHidDevice::setTakesLater(bool later) {
    std::lock_guard lock(mutex_);
    takesLater_ = later;
}

void MemoryHidDevice::reportTaken() {
    std::lock_guard lock(mutex_);
    // Counted against writtenSinceOpen_ in delivered().
    ++takenSinceOpen_;
}

std::vector<Report> MemoryHidDevice::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void MemoryHidDevice::clearWritten() {
    std::lock_guard lock(mutex_);
    written_.clear();
}

std::size_t MemoryHidDevice::pendingReplies() const {
    std::lock_guard lock(mutex_);
    return replies_.size();
}

bool MemoryHidDevice::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

// Holds the device by shared_ptr, so it stays usable after the attachment is gone. Its destructor
// clears open_, so the device can be opened again.
class MemoryHandle final : public HidDevice {
  public:
    explicit MemoryHandle(std::shared_ptr<MemoryHidDevice> device) : device_(std::move(device)) {}

    ~MemoryHandle() override {
        std::lock_guard lock(device_->mutex_);
        device_->open_ = false;
    }

    bool write(const std::uint8_t* data, std::size_t length) override {
        Report report{};
        // Longer data is cut at 65 bytes and shorter data is zero-filled; the report ID byte is
        // recorded with the rest.
        std::copy_n(data, std::min(length, kReportSize), report.begin());
        MemoryHidDevice::Responder responder;
        {
            std::lock_guard lock(device_->mutex_);
            // A failing write records nothing and calls no responder.
            if (!device_->attached_ || device_->writeFails_)
                return false;
            device_->written_.push_back(report);
            ++device_->writtenSinceOpen_;
            if (!device_->takesLater_)
                ++device_->takenSinceOpen_;
            // Copied under the lock, so a setResponder() during the call does not change the
            // responder this write uses.
            responder = device_->responder_;
        }
        // The responder runs unlocked: it may queue replies or inspect the device.
        if (responder) {
            // Replies are collected unlocked and then appended in one locked step.
            std::vector<Report> replies;
            responder(report, replies);
            {
                std::lock_guard lock(device_->mutex_);
                for (const auto& reply : replies)
                    device_->replies_.push_back(reply);
            }
            device_->replyReady_.notify_all();
        }
        return true;
    }

    ReadStatus read(Report& report, int timeoutMs) override {
        std::unique_lock lock(device_->mutex_);
        // A detach counts as an answer, so a waiting read wakes and returns Error instead of
        // sleeping out its timeout.
        const auto answered = [&] { return !device_->replies_.empty() || !device_->attached_; };
        // A negative timeout waits 0 ms. With readsWait_ cleared, an empty queue gives Timeout at
        // once.
        const bool ready =
            device_->readsWait_
                ? device_->replyReady_.wait_for(
                      lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), answered)
                : answered();
        // Checked before readiness, so replies still queued are not handed out after a detach.
        if (!device_->attached_)
            return ReadStatus::Error;
        if (!ready)
            return ReadStatus::Timeout;
        report = device_->replies_.front();
        // Byte 0 is forced to 0 whatever the queued reply held, as HidDevice::read promises.
        report[0] = 0;
        device_->replies_.pop_front();
        return ReadStatus::Ok;
    }

    Delivery delivered() override {
        std::lock_guard lock(device_->mutex_);
        // For example, 3 written and 3 taken gives Whole; 3 written and 2 taken gives Unknown
        // while attached and CutShort once detached.
        if (device_->takenSinceOpen_ >= device_->writtenSinceOpen_)
            return Delivery::Whole;
        return device_->attached_ ? Delivery::Unknown : Delivery::CutShort;
    }

  private:
    std::shared_ptr<MemoryHidDevice> device_;
};

MemoryHidAttachment::MemoryHidAttachment(std::shared_ptr<MemoryHidDevice> device)
    : device_(std::move(device)) {
    {
        std::lock_guard deviceLock(device_->mutex_);
        // Set before listing, so the device can be opened as soon as it can be enumerated.
        device_->attached_ = true;
    }
    std::lock_guard lock(g_registryMutex);
    g_attached.push_back(device_);
}

MemoryHidAttachment::~MemoryHidAttachment() {
    {
        // The device is removed from the list first; then readers are woken, and a waiting read
        // returns Error.
        std::lock_guard lock(g_registryMutex);
        g_attached.erase(std::remove(g_attached.begin(), g_attached.end(), device_),
                         g_attached.end());
    }
    {
        std::lock_guard deviceLock(device_->mutex_);
        device_->attached_ = false;
    }
    device_->replyReady_.notify_all();
}

namespace backend {

void memoryEnumerate(std::vector<HidEntry>& out) {
    std::lock_guard lock(g_registryMutex);
    // Appends without clearing out, so these entries follow whatever the caller listed before.
    for (const auto& device : g_attached)
        out.push_back(device->entry());
}

// Returns false only when no attached device has this path. It returns true even when the open
// fails, and result.error tells why.
bool memoryOpen(const std::wstring& path, OpenResult& result) {
    std::shared_ptr<MemoryHidDevice> device;
    {
        std::lock_guard lock(g_registryMutex);
        for (const auto& candidate : g_attached)
            if (candidate->path() == path)
                device = candidate;
    }
    if (!device)
        return false;
    result = MemoryHidDevice::open(device);
    return true;
}

} // namespace backend

OpenResult MemoryHidDevice::open(const std::shared_ptr<MemoryHidDevice>& device) {
    OpenResult result;
    std::lock_guard lock(device->mutex_);
    // Permission is checked before busy. A handle that is still open makes a second open Busy.
    if (device->permissionDenied_) {
        result.error = OpenError::Permission;
        return result;
    }
    if (device->busy_ || device->open_) {
        result.error = OpenError::Busy;
        return result;
    }
    device->open_ = true;
    // Reset so that delivered() counts only this handle's writes.
    device->writtenSinceOpen_ = 0;
    device->takenSinceOpen_ = 0;
    result.device = std::make_unique<MemoryHandle>(device);
    result.error = OpenError::None;
    return result;
}

} // namespace platform
