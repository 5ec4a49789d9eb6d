// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/inprocess.h"

#include "hwi/protocol.h"

namespace sim {

// A latency of 0 leaves the clock unpaced, and a later setTiming does not change this link's
// frame. The first device is attached, under the lock, before the worker starts, so devices_ is
// never empty when device() or run() reads it.
InProcessKeyboard::InProcessKeyboard(SimKeyboard& keyboard)
    : keyboard_(keyboard), clock_(std::chrono::microseconds(keyboard.timing().latencyUs)) {
    {
        std::lock_guard lock(mutex_);
        attachLocked();
    }
    worker_ = std::thread([this] { run(); });
}

// The hold is released first so that a writer parked in waitIfHeld can go on. Setting stopping_
// then wakes run() and every paced writer waiting for room in respond(). Detaching only after the
// join means the worker can no longer bring the keyboard back from a pending restart.
InProcessKeyboard::~InProcessKeyboard() {
    releaseHold();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    std::lock_guard lock(mutex_);
    detachLocked();
}

platform::MemoryHidDevice& InProcessKeyboard::device() {
    std::lock_guard lock(mutex_);
    // devices_ only grows and holds shared pointers, so earlier devices stay alive and the
    // returned reference stays valid while this object lives.
    return *devices_.back();
}

bool InProcessKeyboard::attached() const {
    std::lock_guard lock(mutex_);
    return attachment_ != nullptr;
}

bool InProcessKeyboard::waitAttached(bool attached, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested before any wait, so this returns true at once when the keyboard is
    // already in the asked state; attachLocked and detachLocked notify changed_.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return (attachment_ != nullptr) == attached; });
}

int InProcessKeyboard::departures() const {
    std::lock_guard lock(mutex_);
    return departures_;
}

void InProcessKeyboard::refreshFaults() {
    std::lock_guard lock(mutex_);
    devices_.back()->setBusy(keyboard_.faults().busy);
    devices_.back()->setPermissionDenied(keyboard_.faults().denied);
}

void InProcessKeyboard::holdAtReport(std::uint64_t n) {
    std::lock_guard lock(holdMutex_);
    holdAt_ = n;
    holdChanged_.notify_all();
}

void InProcessKeyboard::releaseHold() {
    holdAtReport(0);
}

bool InProcessKeyboard::holding() const {
    std::lock_guard lock(holdMutex_);
    return holding_;
}

void InProcessKeyboard::waitIfHeld() {
    std::unique_lock lock(holdMutex_);
    // reportsTaken counts reports already handed to the keyboard, so the report being written now
    // is number reportsTaken + 1: with two taken and holdAtReport(3), this write waits here. It
    // waits before respond locks mutex_, so attached() and the worker stay usable meanwhile.
    if (holdAt_ == 0 || keyboard_.reportsTaken() + 1 != holdAt_)
        return;
    holding_ = true;
    holdChanged_.wait(lock, [&] { return holdAt_ == 0; });
    holding_ = false;
}

void InProcessKeyboard::attachLocked() {
    auto device = std::make_shared<platform::MemoryHidDevice>(hwi::protocol::kVendorId,
                                                              traitsOf(keyboard_.model()).productId,
                                                              hwi::protocol::kConfigInterface);
    // The generation is bound into the responder, so a report written to an older device is
    // recognised in respond and take and dropped.
    const std::uint64_t generation = ++generation_;
    device->setResponder(
        [this, generation](const platform::Report& out, std::vector<platform::Report>& replies) {
            respond(generation, out, replies);
        });
    device->setBusy(keyboard_.faults().busy);
    device->setPermissionDenied(keyboard_.faults().denied);
    device->setTakesLater(true);
    devices_.push_back(device);
    attachment_ = std::make_unique<platform::MemoryHidAttachment>(device);
    clock_.reset();
    changed_.notify_all();
}

void InProcessKeyboard::detachLocked() {
    if (!attachment_)
        return;
    // Open handles fail from here on, and replies still on the way are lost.
    attachment_.reset();
    // Queued reports and replies belong to the old generation; clearing them keeps any of them
    // from reaching the next device.
    intake_.clear();
    deliveries_.clear();
    ++departures_;
    changed_.notify_all();
}

namespace {

// Reports written ahead of the keyboard before a write has to wait.
constexpr std::size_t kMaxIntake = 64;

} // namespace

// Runs on the writer's thread, inside its write. Without link timing the
// keyboard answers at once; with it the report joins the link's queue.
void InProcessKeyboard::respond(std::uint64_t generation, const platform::Report& out,
                                std::vector<platform::Report>& replies) {
    // Unpaced: the hold is checked outside mutex_, then the keyboard answers inside this write and
    // its replies go straight into the writer's vector.
    if (!clock_.paced()) {
        waitIfHeld();
        std::unique_lock lock(mutex_);
        take(generation, LinkClock::Clock::now(), out, replies);
        return;
    }
    std::unique_lock lock(mutex_);
    // A paced writer waits only while kMaxIntake reports are queued. It wakes when run() takes
    // one, when the keyboard reattaches as a new generation, or on shutdown.
    changed_.wait(lock, [&] {
        return stopping_ || generation != generation_ || intake_.size() < kMaxIntake;
    });
    if (stopping_ || generation != generation_)
        return;
    intake_.push_back({clock_.takeOut(LinkClock::Clock::now()), generation, out});
    changed_.notify_all();
}

bool InProcessKeyboard::take(std::uint64_t generation, LinkClock::TimePoint taken,
                             const platform::Report& out, std::vector<platform::Report>& replies) {
    if (generation != generation_)
        return false;
    std::vector<platform::Report> answer;
    const LinkEvent event = keyboard_.handleReport(out, answer);
    // Taken, whatever happens next: a keyboard that leaves on a report has
    // acted on it.
    if (attachment_)
        attachment_->device().reportTaken();
    switch (event) {
    // The replies made for this report are never queued, so its answer is lost. The new generation
    // from attachLocked also drops reports still on their way to the old device.
    case LinkEvent::Disconnect:
        detachLocked();
        attachLocked(); // plugged back in at once, as a new device
        return true;
    case LinkEvent::Restart:
        detachLocked();
        returnPending_ = true;
        // While away, attachment_ is null; run() reattaches once returnAt_ has passed, and the
        // notify makes it recompute its wake time.
        returnAt_ =
            LinkClock::Clock::now() + std::chrono::milliseconds(keyboard_.timing().restartMs);
        changed_.notify_all();
        return true;
    case LinkEvent::None:
        break;
    }
    if (!clock_.paced()) {
        replies.insert(replies.end(), answer.begin(), answer.end());
        return true;
    }
    // Each reply takes its own input frame. With a 1000 µs frame on an idle link, a report taken
    // at the 5 ms grid point sends three replies at 6, 7 and 8 ms.
    for (const auto& reply : answer)
        deliveries_.push_back({clock_.sendIn(taken), generation, reply});
    return true;
}

// Takes reports and hands out replies when their frames end, and brings the
// keyboard back after a restart.
void InProcessKeyboard::run() {
    // The lock is held except inside the waits. Each handled event loops back to reread the clock,
    // in this order: a pending return first, then intake, then deliveries.
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = LinkClock::Clock::now();
        if (returnPending_ && now >= returnAt_) {
            returnPending_ = false;
            attachLocked();
            continue;
        }
        if (!intake_.empty() && intake_.front().due <= now) {
            const Intake intake = intake_.front();
            intake_.pop_front();
            std::vector<platform::Report> unused;
            take(intake.generation, intake.due, intake.report, unused);
            changed_.notify_all(); // room in the queue for a waiting writer
            continue;
        }
        if (!deliveries_.empty() && deliveries_.front().due <= now) {
            const Delivery delivery = deliveries_.front();
            deliveries_.pop_front();
            if (delivery.generation == generation_ && attachment_)
                attachment_->device().queueReply(delivery.reply);
            continue;
        }
        // Sleeps until the earliest due time, or until notified when nothing is pending; a wake
        // before that time just loops and rechecks.
        auto wakeAt = LinkClock::TimePoint::max();
        if (returnPending_)
            wakeAt = returnAt_;
        if (!intake_.empty())
            wakeAt = std::min(wakeAt, intake_.front().due);
        if (!deliveries_.empty())
            wakeAt = std::min(wakeAt, deliveries_.front().due);
        if (wakeAt == LinkClock::TimePoint::max())
            changed_.wait(lock);
        else
            changed_.wait_until(lock, wakeAt);
    }
}

} // namespace sim
