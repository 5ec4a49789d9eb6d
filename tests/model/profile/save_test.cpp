// SPDX-License-Identifier: GPL-3.0-or-later
// Crash-safe profile saving: whatever fails, and wherever the saving process
// dies, the profile file is the old one or the whole new one, and the file it
// replaced is kept beside it.
#include "model/TavoModel.h"
#include "tests/support/temp_dir.h"
#include "xml/XmlDocument.h"
#include "xml/XmlSafeWrite.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so the `==` checks below fail on any changed, missing or
// extra byte; a file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// In memory where the system has a tmpfs: thousands of flushed saves then
// cost no disk time.
using testing_support::TempDir;

// The seed only changes the key colours, so models with different seeds save to different bytes.
// The combo holds a non-ASCII character, so every save also writes multi-byte UTF-8 text.
std::unique_ptr<CTavoModel> modelWith(int colourSeed) {
    auto m = std::make_unique<CTavoModel>();
    m->ResetKeySettings();
    for (int k = 1; k < CTavoModel::kKeyRows; ++k)
        m->keyColour[k] = {(k * colourSeed) % 256, colourSeed, 255 - colourSeed};
    CItemList combo(6);
    combo.SetItem(0, L"Ctrl");
    combo.SetItem(1, L"\u4e2d");
    m->predefinedCombos.SelectOrAddSubList(combo);
    m->keyMode[7][1] = MODE_COMBO;
    m->keyList[7][1].Assign(combo);
    return m;
}

// A write that goes wrong at byte `g_faultAt` of a save, in one of four ways.
enum class Fault { Fails, TakesNothing, Corrupts, DropsSilently };
// Which fault the next armed save meets; it keeps its value until `arm` changes it.
Fault g_fault = Fault::Fails;
// Byte offset of the fault, counted from the first byte written after `arm`.
std::size_t g_faultAt = 0;
// Bytes the writer has reported as taken. For `DropsSilently` this runs ahead of what actually
// reached the file.
std::size_t g_written = 0;

ssize_t faultyWrite(int fd, const void* data, std::size_t size) {
    const std::size_t before = g_written;
    // `room` is how many bytes may still pass before the fault point. With `g_faultAt` 1000,
    // `g_written` 900 and `size` 300, `room` is 100, so only the first 100 bytes of this call go
    // through untouched.
    const std::size_t room = g_faultAt > before ? g_faultAt - before : 0;
    if (room >= size) {
        g_written += size;
        return ::write(fd, data, size);
    }
    switch (g_fault) {
    // The first call that crosses the fault point is a short write. Every later call has `room` 0
    // and fails with `ENOSPC`.
    case Fault::Fails:
        // What fits, then the disk is full.
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        g_written += room;
        return ::write(fd, data, room);
    // Once the fault point is reached the write returns 0, which means no progress but no error
    // either. The save must not loop on it; the test below expects it to be reported as a full
    // disk.
    case Fault::TakesNothing:
        if (room == 0)
            return 0;
        g_written += room;
        return ::write(fd, data, room);
    case Fault::Corrupts: {
        // Every byte arrives, one of them changed, and the write says all is well.
        std::string copy(static_cast<const char*>(data), size);
        // `room` is below `size` here, so the index is in range. Flipping bit 0x20 turns, for
        // example, 'a' into 'A'. After the first crossing `room` stays 0, so each later call has
        // its first byte flipped as well.
        copy[room] = static_cast<char>(copy[room] ^ 0x20);
        g_written += size;
        return ::write(fd, copy.data(), size);
    }
    case Fault::DropsSilently:
        // Says it took everything, but the rest never reaches the file.
        g_written += size;
        // Only the bytes before the fault point reach the file, while the full size is reported.
        // Later calls write nothing at all.
        if (room > 0 && ::write(fd, data, room) < 0)
            return -1;
        return static_cast<ssize_t>(size);
    }
    // Not reached for any of the four enumerators.
    return -1;
}

// Installs `faultyWrite` for as long as the object lives. The destructor restores the previous
// function even when an `ASSERT` leaves the test early.
struct FaultyWriter {
    xmlfile::WriteFunction previous = xmlfile::SetWriteFunction(&faultyWrite);
    ~FaultyWriter() { xmlfile::SetWriteFunction(previous); }
    void arm(Fault fault, std::size_t at) {
        g_fault = fault;
        g_faultAt = at;
        // Resetting the count lets each save measure its offsets from its own first byte.
        g_written = 0;
    }
};

const char* faultName(Fault f) {
    switch (f) {
    case Fault::Fails:
        return "fails";
    case Fault::TakesNothing:
        return "takes nothing";
    case Fault::Corrupts:
        return "corrupts";
    case Fault::DropsSilently:
        return "drops silently";
    }
    return "?";
}

TEST(CrashSafeSave, AWriteThatGoesWrongAtAnyByteLeavesTheOldFile) {
    TempDir dir{testing_support::memoryBackedFolder()};
    const fs::path file = dir.folder() / "p.pro";
    const fs::path fresh = dir.folder() / "fresh.pro";
    ASSERT_TRUE(modelWith(1)->SaveProfile(file.wstring()));
    ASSERT_TRUE(modelWith(2)->SaveProfile(fresh.wstring()));
    const std::string old = readBytes(file);
    const std::string next = readBytes(fresh);
    // Only the bytes were wanted, so the file is removed before the folder's entries are counted.
    fs::remove(fresh);
    std::wstring text;
    {
        CXmlDocument reader;
        const fs::path copy = dir.folder() / "copy.xml";
        std::ofstream(copy, std::ios::binary) << next;
        // The parsed text is written back through `CXmlDocument::SaveFile`; the final check
        // confirms that this reproduces exactly the bytes of `next`.
        ASSERT_TRUE(reader.LoadFile(copy.wstring(), text));
        fs::remove(copy);
    }
    // Stepping through every byte means tens of thousands of saves for the `Fails` case alone.
    ASSERT_GT(next.size(), 40000u);
    // The number of entries every failed save must leave, with no temporary file and nothing new.
    const std::size_t entries = dir.entries();

    // Every byte of the new profile for a write that fails there; every 7th
    // for one that changes it and says nothing, every 97th for the others.
    FaultyWriter writer;
    long survived = 0;
    for (Fault fault : {Fault::Fails, Fault::Corrupts, Fault::TakesNothing, Fault::DropsSilently}) {
        const std::size_t step = fault == Fault::Fails ? 1 : fault == Fault::Corrupts ? 7 : 97;
        for (std::size_t k = 0; k < next.size(); k += step) {
            writer.arm(fault, k);
            CXmlDocument doc;
            ASSERT_FALSE(doc.SaveFile(file.wstring(), text)) << faultName(fault) << " at " << k;
            // Each faulted save must report `file_error` in its result text, not just return
            // false.
            ASSERT_NE(doc.GetResult().find(L"file_error"), std::wstring::npos);
            ASSERT_TRUE(readBytes(file) == old) << faultName(fault) << " at " << k;
            ASSERT_EQ(dir.entries(), entries)
                << "a temporary file is left: " << faultName(fault) << " at " << k;
            ++survived;
        }
    }
    // The same writer without a fault saves.
    writer.arm(Fault::Fails, SIZE_MAX);
    CXmlDocument doc;
    ASSERT_TRUE(doc.SaveFile(file.wstring(), text));
    EXPECT_TRUE(readBytes(file) == next);
    std::printf("crash-safe save: %ld fault points of a %zu-byte profile survived\n", survived,
                next.size());
}

TEST(CrashSafeSave, TheModelReportsAFailedSaveAndKeepsTheOldProfileAndItsBackup) {
    TempDir dir{testing_support::memoryBackedFolder()};
    const fs::path file = dir.folder() / "p.pro";
    const fs::path backup = dir.folder() / "p.pro.bak";
    auto a = modelWith(1), b = modelWith(2), c = modelWith(3);
    ASSERT_TRUE(a->SaveProfile(file.wstring()));
    EXPECT_FALSE(fs::exists(backup)); // nothing was replaced
    const std::string bytesA = readBytes(file);
    // Each successful save moves the profile it replaces to `.bak`. The backup therefore always
    // holds the content from just before the latest successful save.
    ASSERT_TRUE(b->SaveProfile(file.wstring()));
    const std::string bytesB = readBytes(file);
    EXPECT_TRUE(readBytes(backup) == bytesA);
    ASSERT_TRUE(c->SaveProfile(file.wstring()));
    EXPECT_TRUE(readBytes(backup) == bytesB);
    const std::string bytesC = readBytes(file);

    FaultyWriter writer;
    const struct {
        Fault fault;
        const wchar_t* message;
    } cases[] = {{Fault::Fails, L"No space left on device"},
                 {Fault::TakesNothing, L"No space left on device"},
                 {Fault::Corrupts, L"the file did not read back as it was written"},
                 {Fault::DropsSilently, L"the file did not read back as it was written"}};
    for (const auto& f : cases) {
        for (std::size_t k :
             {std::size_t(0), std::size_t(1), bytesA.size() / 3, bytesA.size() - 1}) {
            writer.arm(f.fault, k);
            EXPECT_FALSE(a->SaveProfile(file.wstring())) << faultName(f.fault) << " at " << k;
            // A corrupted or silently dropped write is only caught by reading the file back, so
            // both produce the read-back message.
            EXPECT_EQ(a->profileError, f.message) << faultName(f.fault) << " at " << k;
            EXPECT_TRUE(readBytes(file) == bytesC);
            // A failed save neither rotates nor touches the backup.
            EXPECT_TRUE(readBytes(backup) == bytesB);
            // Only `p.pro` and `p.pro.bak` remain, so no temporary file is left behind.
            EXPECT_EQ(dir.entries(), 2u);
        }
    }
    auto loaded = std::make_unique<CTavoModel>();
    // The backup is itself a loadable profile holding b's content.
    ASSERT_TRUE(loaded->LoadProfile(backup.wstring()));
    EXPECT_EQ(loaded->keyColour, b->keyColour);
}

// Saves a and b in turn to file for ever.
[[noreturn]] void saveLoop(const fs::path& file) {
    auto a = modelWith(1), b = modelWith(2);
    // Alternating the two models means every save replaces the file with different bytes, so a
    // torn write would show as a mismatch.
    for (long i = 0;; ++i)
        (i % 2 ? b : a)->SaveProfile(file.wstring());
}

TEST(CrashSafeSave, ASaveLoopKilledAtRandomPointsLeavesTheOldOrTheNewProfile) {
    TempDir dir{testing_support::memoryBackedFolder()};
    const fs::path file = dir.folder() / "p.pro";
    const fs::path other = dir.folder() / "other.pro";
    ASSERT_TRUE(modelWith(2)->SaveProfile(other.wstring()));
    ASSERT_TRUE(modelWith(1)->SaveProfile(file.wstring()));
    const std::string bytesA = readBytes(file);
    const std::string bytesB = readBytes(other);
    fs::remove(other);

    // The fixed seed makes the kill delays the same on every run.
    std::mt19937 random(12);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    const int kills = 40;
    for (int i = 0; i < kills; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0)
            saveLoop(file);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string now = readBytes(file);
        // Whatever point the save reached when it was killed, the profile must be one whole
        // version, never a mix or a truncation.
        ASSERT_TRUE(now == bytesA || now == bytesB)
            << "kill " << i << ": " << now.size() << " bytes";
        if (fs::exists(file.string() + ".bak")) {
            const std::string backup = readBytes(file.string() + ".bak");
            ASSERT_TRUE(backup == bytesA || backup == bytesB) << "kill " << i;
        }
        auto loaded = std::make_unique<CTavoModel>();
        ASSERT_TRUE(loaded->LoadProfile(file.wstring())) << "kill " << i;
        // A killed save may leave a temporary file under a hidden name of
        // its own, never the profile's; the next save of the profile clears
        // it.
        auto leftovers = [&] {
            std::string names;
            for (const auto& entry : fs::directory_iterator(dir.folder())) {
                const std::string name = entry.path().filename().string();
                if (name != "p.pro" && name != "p.pro.bak")
                    names += name + " ";
            }
            return names;
        };
        for (const auto& entry : fs::directory_iterator(dir.folder())) {
            const std::string name = entry.path().filename().string();
            if (name != "p.pro" && name != "p.pro.bak") {
                // Leftovers may come from the profile's save or from the backup's, each under a
                // hidden name that starts with the save mark.
                EXPECT_TRUE(name.rfind(".p.pro.vantacorv-save.", 0) == 0 ||
                            name.rfind(".p.pro.bak.vantacorv-save.", 0) == 0)
                    << name;
            }
        }
        // A save from the loaded model clears whatever the killed loop left in the folder.
        ASSERT_TRUE(loaded->SaveProfile(file.wstring())) << "kill " << i;
        EXPECT_EQ(leftovers(), "") << "kill " << i;
    }
    std::printf("crash-safe save: %d kills of a save loop, profile whole after each\n", kills);
}

} // namespace
