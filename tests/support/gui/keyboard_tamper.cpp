// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/gui/keyboard_tamper.h"

#include "shell/ProgressWorker.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <string>

namespace tamper_test {

namespace {

// Guards g_act, which rearm sets on the test thread and pauseOnce takes on a worker's thread.
std::mutex g_mutex;
std::function<void()> g_act;
std::atomic<int> g_pauses{0};
shell::ProgressSleep g_previous = nullptr;

// Installed as the progress sleep, so it takes no time and ignores its argument. The armed action
// is swapped out under the lock, so only the first pause after arming runs it. It runs outside the
// lock, so it may call rearm itself without deadlocking. Every pause is counted, whether or not it
// runs anything.
void pauseOnce(int) {
    std::function<void()> act;
    {
        std::lock_guard lock(g_mutex);
        act.swap(g_act);
    }
    ++g_pauses;
    if (act)
        act();
}

bool edit(sim::SimKeyboard& keyboard, const std::function<void(nlohmann::json&)>& change) {
    // Takes the keyboard's whole state through JSON: save it, let change edit it, load it back.
    // The result is loadState's; its error text is dropped.
    nlohmann::json state = nlohmann::json::parse(keyboard.saveState());
    change(state);
    std::string error;
    return keyboard.loadState(state.dump(), error);
}

} // namespace

int slotOf(int key, int layer) {
    // Keys count from 1 and layers follow each other: key 1 on layer 0 is slot 0, and key 1 on
    // layer 1 is slot kKeys.
    return layer * sim::SimKeyboard::kKeys + key - 1;
}

bool forgetSlot(sim::SimKeyboard& keyboard, int s) {
    return edit(keyboard,
                [&](nlohmann::json& state) { state["slots"][static_cast<std::size_t>(s)] = ""; });
}

bool setLightByte(sim::SimKeyboard& keyboard, std::size_t i, std::uint8_t value) {
    return edit(keyboard, [&](nlohmann::json& state) {
        std::string light = state["light"];
        const char digits[] = "0123456789abcdef";
        // Each byte is two lowercase hex digits at 2 * i, so the string's length stays the same;
        // value 0xA7 at i = 3 sets characters 6 and 7 to 'a' and '7'.
        light[2 * i] = digits[value >> 4];
        light[2 * i + 1] = digits[value & 15];
        state["light"] = light;
    });
}

InFirstPause::InFirstPause(std::function<void()> act) {
    rearm(std::move(act));
    // The count starts from zero only now, and the previous sleep is kept so that the destructor
    // can put it back.
    g_pauses = 0;
    g_previous = shell::setProgressSleep(&pauseOnce);
}

InFirstPause::~InFirstPause() {
    // The hook goes back first; the leftover action is dropped after it under the lock.
    shell::setProgressSleep(g_previous);
    std::lock_guard lock(g_mutex);
    g_act = nullptr;
}

void InFirstPause::rearm(std::function<void()> act) {
    std::lock_guard lock(g_mutex);
    g_act = std::move(act);
}

int InFirstPause::pauses() const {
    return g_pauses;
}

} // namespace tamper_test
