// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: any sequence of replies from the keyboard, fed to the key,
// light and counter reads through the in-memory device. A read either fails
// and leaves the model as it was, or succeeds with every value inside its
// table; nothing is read or written outside a table whatever the keyboard says.
//
// Input: byte 0 picks the read; the rest, 64 bytes at a time, are the
// replies the keyboard sends to the read's request.
#include "model/TavoModel.h"
#include "platform/hid_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A keyboard that answers each read request with the input's replies, and
// then nothing more: a read past them times out at once rather than waiting
// for replies that cannot come. It stays open from input to input: the
// library drops replies an earlier read left unread before it sends a request.
struct Keyboard {
    std::shared_ptr<platform::MemoryHidDevice> device =
        std::make_shared<platform::MemoryHidDevice>(0x0483, 0x502b, 1);
    platform::MemoryHidAttachment attachment{device};
    std::shared_ptr<std::vector<platform::Report>> replies =
        std::make_shared<std::vector<platform::Report>>();
    CTavoModel model;

    Keyboard() {
        device->setResponder(
            [r = replies](const platform::Report&, std::vector<platform::Report>& out) {
                out.insert(out.end(), r->begin(), r->end());
                r->clear();
            });
        device->setReadsWait(false);
        model.BuildKeyTables();
        model.ResetKeySettings();
        if (!model.device.__createDev())
            std::abort();
    }

    void answerWith(const std::uint8_t* data, std::size_t size) {
        replies->clear();
        for (std::size_t at = 0; at < size; at += 64) {
            platform::Report r{};
            std::memcpy(r.data() + 1, data + at, std::min<std::size_t>(64, size - at));
            replies->push_back(r);
        }
    }
};

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::vector<int> snapshot(const CTavoModel& m) {
    std::vector<int> v;
    v.reserve(CTavoModel::kKeyRows * (4 + 3 * CTavoModel::kLayers) + 2);
    for (int k = 0; k < CTavoModel::kKeyRows; ++k) {
        v.insert(v.end(), m.keyColour[k].begin(), m.keyColour[k].end());
        v.push_back(m.pressCount[k]);
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            v.push_back(m.keyMode[k][l]);
            v.push_back(m.keyHWCode[k][l]);
            v.push_back(m.keyList[k][l].Count());
        }
    }
    v.push_back(m.mostPressedKey);
    v.push_back(m.leastPressedKey);
    return v;
}

// Every value inside its table, and each slot's text can be built.
void checkValues(const CTavoModel& m) {
    for (int k = 1; k < CTavoModel::kKeyRows; ++k) {
        for (int c = 0; c < 3; ++c)
            check(m.keyColour[k][c] >= 0 && m.keyColour[k][c] <= 255);
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            check(m.keyMode[k][l] >= MODE_NOT_SET && m.keyMode[k][l] <= MODE_POWER);
            (void)m.KeyAssignmentText(k, l);
        }
    }
    check(m.mostPressedKey == -1 || (m.mostPressedKey >= 1 && m.mostPressedKey <= 104));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Keyboard* keyboard = new Keyboard();
    // The model as the last input left it (nothing else touches it between
    // inputs); its values were checked when it last changed.
    static std::vector<int>* before = nullptr;
    if (size == 0)
        return 0;
    CTavoModel& m = keyboard->model;
    if (!before) {
        checkValues(m);
        before = new std::vector<int>(snapshot(m));
    }
    keyboard->answerWith(data + 1, size - 1);
    bool ok = false;
    switch (data[0] % 3) {
    case 0:
        ok = m.readKeysFromDevice(nullptr);
        break;
    case 1:
        ok = m.readLightFromDevice();
        break;
    case 2:
        ok = m.readPressCounters();
        break;
    }
    std::vector<int> after = snapshot(m);
    if (!ok) {
        // A failed read changes nothing, so what was checked still holds.
        check(after == *before);
        return 0;
    }
    *before = std::move(after);
    checkValues(m);
    return 0;
}
