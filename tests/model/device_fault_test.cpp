// SPDX-License-Identifier: GPL-3.0-or-later
// Device faults at every step: for each operation of the model on the
// simulated keyboard and each report (or reply) k of it, the link is cut, the
// keyboard stops answering or answers garbage at k. The operation ends as
// failed within the read time-out, a failed read changes nothing in the
// model, and the same operation works once the keyboard is back.
#include "model/TavoModel.h"

#include "hwi/TavoHWI.h"
#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Short reads, so that the whole table stays quick; set before the library
// first asks for its time-out.
constexpr int kTimeOutMs = 60;
const bool kShortTimeOut = [] {
    setenv("VANTACORV_READ_TIMEOUT_MS", std::to_string(kTimeOutMs).c_str(), 1);
    return true;
}();

std::unique_ptr<CTavoModel> newModel() {
    auto m = std::make_unique<CTavoModel>();
    m->BuildKeyTables();
    m->language = "en-US";
    m->ResetKeySettings();
    return m;
}

CItemList listOf(int sizeOfView, std::vector<std::wstring> items) {
    CItemList list(sizeOfView);
    for (const auto& item : items)
        list.SetItem(list.Count(), item);
    return list;
}

// Content on both sides differs, so that a read that changed anything shows.
void fill(CTavoModel& m, int seed) {
    for (int k = 1; k <= 104; ++k) {
        m.keyColour[k] = {(k + seed) % 256, seed, 255 - seed};
        m.pressCount[k] = k + seed;
    }
    m.keyMode[1][0] = MODE_SINGLE;
    m.keyHWCode[1][0] = 43 + seed % 2;
    m.keyMode[2][1] = MODE_COMBO;
    m.keyHWCode[2][1] = 0;
    m.keyList[2][1] = listOf(6, {L"A", L"B"});
    CItemList macro = listOf(9, {L"A Down", DelayItemText(20 + seed), L"A UP"});
    m.keyMode[3][0] = MODE_MACRO;
    m.keyHWCode[3][0] = 0;
    m.keyList[3][0] = macro;
    m.keyMode[104][1] = MODE_MULTIMEDIA;
    m.keyHWCode[104][1] = 110 + seed % 3;
}

std::vector<int> snapshot(const CTavoModel& m) {
    std::vector<int> v;
    for (int k = 0; k < CTavoModel::kKeyRows; ++k) {
        v.insert(v.end(), m.keyColour[k].begin(), m.keyColour[k].end());
        v.push_back(m.pressCount[k]);
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            v.push_back(m.keyMode[k][l]);
            v.push_back(m.keyHWCode[k][l]);
            v.push_back(m.keyList[k][l].Count());
            v.push_back(m.keyList[k][l].Count()
                            ? static_cast<int>(m.keyList[k][l].items.back().size())
                            : -1);
        }
    }
    v.push_back(m.mostPressedKey);
    v.push_back(m.leastPressedKey);
    return v;
}

// Twelve data records and the end-of-file record.
std::string firmwareImage() {
    std::string text;
    char hex[8];
    for (int line = 0; line < 12; ++line) {
        const int bytes[] = {4, 0, line * 4, 0, line, line + 1, line + 2, line + 3};
        unsigned sum = 0;
        text += ':';
        for (int b : bytes) {
            sum += static_cast<unsigned>(b);
            std::snprintf(hex, sizeof hex, "%02X", b);
            text += hex;
        }
        std::snprintf(hex, sizeof hex, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += hex;
    }
    return text + ":00000001FF\r\n";
}

// A simulated keyboard that holds content (keys, colours, counters) and a
// model, with other content, whose device is open on it.
struct Rig {
    sim::SimKeyboard keyboard{sim::Model::Vanta};
    std::unique_ptr<sim::InProcessKeyboard> attached;
    std::unique_ptr<CTavoModel> model = newModel();

    Rig() {
        keyboard.setTiming({.latencyUs = 0, .restartMs = 20});
        attached = std::make_unique<sim::InProcessKeyboard>(keyboard);
        auto writer = newModel();
        fill(*writer, 7);
        EXPECT_TRUE(writer->device.__createDev());
        EXPECT_TRUE(writer->writeKeysToDevice(nullptr));
        EXPECT_TRUE(writer->writeLightToDevice());
        EXPECT_TRUE(writer->confirmWritesTaken());
        writer->device.__closeDev();
        std::array<std::uint32_t, 104> counters{};
        for (int k = 0; k < 104; ++k)
            counters[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(1000 + k);
        keyboard.setCounters(counters);
        fill(*model, 1);
        EXPECT_TRUE(model->device.__createDev());
    }

    // After an unplugged cable: the program opens the keyboard that came
    // back (a new device).
    bool reopen() {
        model->device.__closeDev();
        if (!attached->waitAttached(true, 2000))
            return false;
        return model->device.__createDev();
    }
};

enum class Fault { Cut, NoAnswer, Garbage };
const char* name(Fault f) {
    return f == Fault::Cut ? "cut link" : f == Fault::NoAnswer ? "no answer" : "garbage";
}

struct Operation {
    const char* name;
    bool reads;    // k counts the replies of the read; else the reports written
    bool firmware; // the keyboard restarts after it
    std::function<bool(CTavoModel&)> run;
};

const std::string kImage = firmwareImage();

const Operation kOperations[] = {
    {"write keys", false, false,
     [](CTavoModel& m) { return m.writeKeysToDevice(nullptr) && m.confirmWritesTaken(); }},
    {"write light", false, false,
     [](CTavoModel& m) { return m.writeLightToDevice() && m.confirmWritesTaken(); }},
    {"read keys", true, false, [](CTavoModel& m) { return m.readKeysFromDevice(nullptr); }},
    {"read light", true, false, [](CTavoModel& m) { return m.readLightFromDevice(); }},
    {"read counters", true, false, [](CTavoModel& m) { return m.readPressCounters(); }},
    {"firmware download", false, true,
     [](CTavoModel& m) {
         std::string image = kImage;
         return m.device.WriteFirmwareToKeyboard(image.data(), static_cast<int>(image.size()),
                                                 nullptr);
     }},
};

TEST(DeviceFaults, EveryOperationFailsSoundlyAtEveryStepAndWorksOnceTheKeyboardIsBack) {
    ASSERT_TRUE(kShortTimeOut);
    long points = 0;
    for (const Operation& op : kOperations) {
        // How many reports and replies the operation takes when all is well.
        std::uint64_t steps = 0;
        std::vector<int> reference; // the model after the clean operation
        {
            Rig clean;
            const std::uint64_t reports = clean.keyboard.reportsTaken();
            const std::uint64_t replies = clean.keyboard.repliesSent();
            ASSERT_TRUE(op.run(*clean.model)) << op.name;
            steps = op.reads ? clean.keyboard.repliesSent() - replies
                             : clean.keyboard.reportsTaken() - reports;
            ASSERT_GT(steps, 0u) << op.name;
            reference = snapshot(*clean.model);
        }
        for (Fault fault : {Fault::Cut, Fault::NoAnswer, Fault::Garbage}) {
            // Garbage only means something where the operation reads what
            // comes back; a download is only ever cut off.
            if (fault == Fault::Garbage && !op.reads)
                continue;
            if (op.firmware && fault != Fault::Cut)
                continue;
            // Every k, but only every third for a key transfer's time-outs;
            // under a sanitizer, which slows every step, fewer still.
            std::uint64_t stride = 1;
            if (steps > 100)
                stride = fault == Fault::NoAnswer ? (kSanitized ? 10 : 3) : (kSanitized ? 4 : 1);
            for (std::uint64_t k = 1; k <= steps; k += stride) {
                const std::string where =
                    std::string(op.name) + ", " + name(fault) + " at " + std::to_string(k);
                Rig rig;
                const std::vector<int> before = snapshot(*rig.model);
                const std::uint64_t reports = rig.keyboard.reportsTaken();
                const std::uint64_t replies = rig.keyboard.repliesSent();
                sim::Faults f;
                if (op.reads) {
                    if (fault == Fault::Cut)
                        f.disconnectAtReply = replies + k;
                    if (fault == Fault::NoAnswer)
                        f.silentAfterReplies = replies + k - 1;
                    if (fault == Fault::Garbage)
                        f.garbageAtReply = replies + k;
                } else {
                    if (fault == Fault::Cut)
                        f.disconnectAfter = reports + k;
                    if (fault == Fault::NoAnswer)
                        f.silentAfter = reports + k - 1;
                }
                rig.keyboard.setFaults(f);
                const auto start = std::chrono::steady_clock::now();
                const bool ok = op.run(*rig.model);
                const auto took = std::chrono::steady_clock::now() - start;
                EXPECT_LT(took, std::chrono::milliseconds(4 * kTimeOutMs + 1500)) << where;
                if (op.firmware) {
                    // The download reads nothing back: reports that were on
                    // their way when the cable went may pass for sent, but
                    // the keyboard never takes a cut image as complete.
                    // (The last report, the end-of-file record, was taken
                    // as the cable went.)
                    if (k < steps) {
                        EXPECT_FALSE(rig.keyboard.firmware().complete) << where;
                    }
                } else {
                    EXPECT_FALSE(ok) << where;
                    if (op.reads) {
                        EXPECT_EQ(snapshot(*rig.model), before) << where;
                    }
                }
                ++points;

                // The keyboard is back: the same operation goes through.
                rig.keyboard.setFaults({});
                if (fault == Fault::Cut) {
                    ASSERT_TRUE(rig.reopen()) << where;
                }
                if (op.firmware) {
                    ASSERT_TRUE(op.run(*rig.model)) << where;
                    EXPECT_TRUE(rig.keyboard.firmware().complete) << where;
                    continue;
                }
                ASSERT_TRUE(op.run(*rig.model)) << where << ", again";
                if (op.reads) {
                    EXPECT_EQ(snapshot(*rig.model), reference) << where << ", again";
                }
            }
        }
    }
    std::printf("device faults: %ld fault points survived\n", points);
}

// Two programs on one keyboard: the second cannot open it while the first
// holds it, so their reports never interleave.
TEST(DeviceFaults, ASecondProgramIsRefusedTheKeyboard) {
    Rig rig;
    auto second = newModel();
    second->device.__createDev();
    const std::uint64_t taken = rig.keyboard.reportsTaken();
    EXPECT_FALSE(second->readLightFromDevice());
    EXPECT_FALSE(second->writeLightToDevice());
    EXPECT_EQ(rig.keyboard.reportsTaken(), taken); // nothing of the second reached it
    EXPECT_TRUE(rig.model->readLightFromDevice());
    // Once the first lets go, the second gets it.
    rig.model->device.__closeDev();
    second->device.__closeDev();
    ASSERT_TRUE(second->device.__createDev());
    EXPECT_TRUE(second->readLightFromDevice());
}

} // namespace
