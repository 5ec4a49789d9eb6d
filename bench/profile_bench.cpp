// SPDX-License-Identifier: GPL-3.0-or-later
// Profile files against pugixml, side by side in one run.
//
// Three profiles are built through the model: small (as after
// ResetKeySettings), medium (20 macros of 200 steps) and large (100 macros of
// 799 steps). For each, SaveProfile is timed beside pugixml building the same
// element tree from the model and saving it, and LoadProfile beside pugixml
// loading the file and walking every element and attribute. Both sides write
// the same way: a temporary file beside the target, flushed to disk, renamed
// over it, because that is what saving a profile has to cost. Every figure is
// taken twice: on a disk folder (--dir, /tmp by default), and on /dev/shm,
// where flushing costs nothing and only the code's own time remains.
//
// Peak heap of loading the large profile is counted by this program's own
// operator new/delete and by pugixml's allocation hooks, both routed to the
// same counter.
//
// usage: profile_bench [--quick] [--runs N] [--dir DIR] [--shm-only]
//   --quick  one run of each figure (a smoke run for CI)
//   --runs N rounds (default 7); each takes the three profiles in turn,
//            the large one once and the smaller ones five times (a few
//            milliseconds each, where one slow run moves a median of seven:
//            the growth rows divide by their times). Medians are reported.
//            Taking the profiles in turn gives a medium profile no caches
//            warm from its own run before, and lets a slow spell on the
//            machine fall on all of them.
//   --shm-only  leave the disk folder out (for profiling the code alone)
#include "model/TavoModel.h"
#include "platform/codepage.h"
#include "xml/XmlDocument.h"

#include "bench/bench_line.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------
// Counting allocator: current and peak bytes in use.

namespace {

std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

void noteAlloc(void* p) {
    if (!p)
        return;
    const long long now = g_inUse.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void noteFree(void* p) {
    if (p)
        g_inUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

// Not inlined: the compiler would otherwise pair a replaced operator new with
// free() and warn about a mismatch that is none.
[[gnu::noinline]] void* countedMalloc(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    noteAlloc(p);
    return p;
}

[[gnu::noinline]] void countedFree(void* p) {
    noteFree(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    void* p = countedMalloc(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return countedMalloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return countedMalloc(n);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTimeBudget = 1.5; // tightened from a first budget of 2
constexpr int kSmallerRunsFactor = 5;
constexpr double kGrowthBudget = 1.3; // (large / medium time) / (large / medium bytes)
constexpr double kMemoryBudget = 1.5;

struct ProfileShape {
    const char* name;
    int macros;
    int steps;
};

constexpr ProfileShape kShapes[] = {{"small", 0, 0}, {"medium", 20, 200}, {"large", 100, 799}};

// A recorded macro as the recorder writes it: press, pause, release, pause,
// over a run of keys, with pauses of a few different lengths.
CItemList makeMacro(const CTavoModel& model, int steps, int seed) {
    static const int keyCodes[] = {65, 66, 67, 68, 69, 16, 17, 32, 13, 112, 37, 38};
    constexpr int kKeys = sizeof keyCodes / sizeof keyCodes[0];
    CItemList macro(9);
    for (int i = 0; i < steps; ++i) {
        const int key = keyCodes[(i / 4 + seed) % kKeys];
        std::wstring text;
        switch (i % 4) {
        case 0:
            text = model.KeyCodeName(key, true);
            break;
        case 2:
            text = model.KeyCodeName(key | 512, true);
            break;
        default:
            text = DelayItemText(10 + (i * 7 + seed) % 300);
        }
        macro.SetItem(macro.Count() - macro.ViewStartAt, text);
    }
    macro.Cycles = 1 + seed % 3;
    macro.Delay = 20 + seed % 50;
    return macro;
}

void buildProfile(CTavoModel& model, const ProfileShape& shape) {
    model.BuildKeyTables();
    model.ResetKeySettings();
    for (int m = 0; m < shape.macros; ++m) {
        CItemList& lib = model.predefinedMacros;
        lib.SetItem(lib.Count() - lib.ViewStartAt, L"Macro " + std::to_wstring(m + 1));
        lib.SetSubList(lib.CursorPos, makeMacro(model, shape.steps, m));
    }
}

// ---------------------------------------------------------------------------
// The pugixml side: the same element tree, attribute for attribute.

void pugiList(pugi::xml_node parent, const CItemList& list) {
    pugi::xml_node node = parent.append_child("List");
    node.append_attribute("SizeOfView").set_value(list.SizeOfView);
    node.append_attribute("ViewStartAt").set_value(list.ViewStartAt);
    node.append_attribute("CursorPos").set_value(list.CursorPos);
    node.append_attribute("Cycles").set_value(list.Cycles);
    node.append_attribute("IsAutoInterval").set_value(list.IsAutoInterval ? 1 : 0);
    node.append_attribute("Delay").set_value(list.Delay);
    node.append_attribute("PlayMode").set_value(list.PlayMode);
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        pugi::xml_node x = node.append_child("x");
        x.append_attribute("ID").set_value(static_cast<int>(i));
        x.append_attribute("t1").set_value(pugi::as_utf8(list.items[i]).c_str());
        pugiList(x, i < list.subLists.size() ? list.subLists[i] : CItemList());
    }
}

void pugiBuild(pugi::xml_document& doc, const CTavoModel& model) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = doc.append_child("VantaCorv");
    pugiList(root.append_child("PredefinedCombo"), model.predefinedCombos);
    pugiList(root.append_child("PredefinedMacro"), model.predefinedMacros);
    pugiList(root.append_child("PredefinedEmu"), model.predefinedEmulations);
    pugi::xml_node light = root.append_child("BackgroundLightSettings");
    for (int k = 1; k < CTavoModel::kKeyRows; ++k) {
        pugi::xml_node area = light.append_child("AREA");
        area.append_attribute("ID").set_value(k);
        area.append_attribute("Red").set_value(model.keyColour[k][0]);
        area.append_attribute("Green").set_value(model.keyColour[k][1]);
        area.append_attribute("Blue").set_value(model.keyColour[k][2]);
    }
    pugi::xml_node current = root.append_child("CurrentSettings");
    for (int k = 1; k < CTavoModel::kKeyRows; ++k) {
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            pugi::xml_node key = current.append_child("KEY");
            key.append_attribute("ID").set_value(k);
            key.append_attribute("Level").set_value(l);
            key.append_attribute("Mode").set_value(model.keyMode[k][l]);
            key.append_attribute("HWCode").set_value(model.keyHWCode[k][l]);
            pugiList(key.append_child("ComboKey"), model.keyList[k][l]);
        }
    }
}

struct FdWriter : pugi::xml_writer {
    int fd;
    bool ok = true;
    explicit FdWriter(int f) : fd(f) {}
    void write(const void* data, std::size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (ok && size > 0) {
            ssize_t n = ::write(fd, p, size);
            if (n <= 0) {
                ok = false;
                break;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
    }
};

// One line per element, no indentation: the same layout as our files (LF
// where ours have CR LF).
constexpr unsigned kPugiFormat = pugi::format_indent;
const char* const kPugiIndent = "";

bool pugiSaveFile(const CTavoModel& model, const std::string& path) {
    pugi::xml_document doc;
    pugiBuild(doc, model);
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    FdWriter writer(fd);
    doc.save(writer, kPugiIndent, kPugiFormat, pugi::encoding_utf8);
    bool ok = writer.ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

// Visits every element and every attribute, reading each name and value.
std::size_t pugiWalk(pugi::xml_node node) {
    std::size_t sum = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        sum += std::strlen(child.name());
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
            sum += std::strlen(a.name()) + std::strlen(a.value());
        sum += pugiWalk(child);
    }
    return sum;
}

std::size_t pugiLoad(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        return 0;
    return pugiWalk(doc);
}

// ---------------------------------------------------------------------------
// Timing

struct Series {
    std::vector<double> ms;
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// One timed run of ours and one of the peer's, `setup` untimed before ours,
// in the order `round` gives: the sides take turns at going first, so that a
// burst of load on the machine hits both. Before every timed run the heap
// gives its free pages back to the system: each run starts from the same
// cold memory, as a profile loaded once in a program does. (A large
// profile's buffers come fresh from the system on every run anyway; without
// this a medium one would reuse the pages of the run before, and growth
// would compare cold with warm.) Round -1 warms up and is not recorded.
bool timePair(int round, const std::function<void()>& setup, const std::function<bool()>& ours,
              const std::function<bool()>& peer, Series& oursTimes, Series& peerTimes) {
    for (int turn = 0; turn < 2; ++turn) {
        const int side = (turn + round + 2) % 2;
        if (side == 0)
            setup();
        ::malloc_trim(0);
        const auto start = Clock::now();
        const bool ok = side == 0 ? ours() : peer();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!ok)
            return false;
        if (round >= 0)
            (side == 0 ? oursTimes : peerTimes).ms.push_back(ms);
    }
    return true;
}

long long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::wstring wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

struct Row {
    std::string where;   // "disk" or "shm"
    std::string profile; // small, medium, large
    long long bytes = 0;
    Series saveOurs, savePeer, loadOurs, loadPeer;
};

// One profile in one folder: its model, its files and its figures.
struct Subject {
    const ProfileShape* shape = nullptr;
    std::unique_ptr<CTavoModel> model;
    std::unique_ptr<CTavoModel> loader;
    std::string ours, peer;
    std::wstring oursW;
    Row row;
};

bool runOnce(Subject& s, int round) {
    Row& row = s.row;
    if (!timePair(
            round, [] {}, [&] { return s.model->SaveProfile(s.oursW); },
            [&] { return pugiSaveFile(*s.model, s.peer); }, row.saveOurs, row.savePeer))
        return false;
    return timePair(
        round,
        [&] {
            s.loader = std::make_unique<CTavoModel>();
            s.loader->BuildKeyTables();
            s.loader->ResetKeySettings();
        },
        [&] { return s.loader->LoadProfile(s.oursW); }, [&] { return pugiLoad(s.ours) > 0; },
        row.loadOurs, row.loadPeer);
}

// The three profiles of one folder are measured round by round, each round
// taking every profile in turn, so that the growth rows divide times taken
// under the same conditions on the machine rather than minutes apart.
bool measurePlace(const std::string& dir, const std::string& where, int runs,
                  std::vector<Row>& rows) {
    std::vector<Subject> subjects(std::size(kShapes));
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        Subject& s = subjects[i];
        s.shape = &kShapes[i];
        s.model = std::make_unique<CTavoModel>();
        buildProfile(*s.model, *s.shape);
        s.ours = dir + "/profile_bench_" + s.shape->name + ".pro";
        s.peer = dir + "/profile_bench_" + s.shape->name + "_pugi.xml";
        s.oursW = wide(s.ours);
        s.row.where = where;
        s.row.profile = s.shape->name;
    }
    bool ok = true;
    for (int round = -1; round < runs && ok; ++round) {
        for (Subject& s : subjects) {
            const int times = s.shape == &kShapes[2] ? 1 : kSmallerRunsFactor;
            for (int t = 0; t < times && ok; ++t) {
                ok = runOnce(s, round);
                if (!ok)
                    std::fprintf(stderr, "profile_bench: %s profile in %s failed\n", s.shape->name,
                                 dir.c_str());
            }
        }
    }
    for (Subject& s : subjects) {
        if (ok) {
            s.row.bytes = fileSize(s.ours);
            // What was loaded is what was saved.
            const CItemList& macros = s.loader->predefinedMacros;
            bool loadedAll = macros.Count() == s.shape->macros;
            for (int m = 0; m < s.shape->macros && loadedAll; ++m)
                loadedAll = macros.subLists[m].Count() == s.shape->steps;
            if (!loadedAll) {
                std::fprintf(stderr, "profile_bench: %s did not load back as saved (%d macros)\n",
                             s.ours.c_str(), macros.Count());
                ok = false;
            }
        }
        std::remove(s.ours.c_str());
        std::remove(s.peer.c_str());
        std::remove(platform::wideToUtf8(s.oursW + CTavoModel::kProfileBackupSuffix).c_str());
        rows.push_back(std::move(s.row));
    }
    return ok;
}

// Peak heap above what was in use before, while loading the large profile
// into a model that holds the reset configuration.
bool measureMemory(const std::string& dir, long long& oursPeak, long long& peerPeak) {
    auto model = std::make_unique<CTavoModel>();
    buildProfile(*model, kShapes[2]);
    const std::string path = dir + "/profile_bench_memory.pro";
    if (!model->SaveProfile(wide(path)))
        return false;
    model.reset();

    auto loader = std::make_unique<CTavoModel>();
    loader->BuildKeyTables();
    loader->ResetKeySettings();
    long long base = g_inUse.load();
    g_peak.store(base);
    const bool ok = loader->LoadProfile(wide(path));
    oursPeak = g_peak.load() - base;
    loader.reset();

    base = g_inUse.load();
    g_peak.store(base);
    const bool peerOk = pugiLoad(path) > 0;
    peerPeak = g_peak.load() - base;
    std::remove(path.c_str());
    return ok && peerOk;
}

void printBench(const std::string& name, double value, const char* unit, double ratio,
                double budget) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.2f", budget);
    bench::print({name, value, unit, ratio, limit, 3});
}

} // namespace

int main(int argc, char** argv) {
    int runs = 7;
    bool shmOnly = false;
    std::string diskDir = "/tmp";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick"))
            runs = 1;
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--shm-only"))
            shmOnly = true;
        else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
            diskDir = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--quick] [--runs N] [--dir DIR] [--shm-only]\n",
                         argv[0]);
            return 2;
        }
    }
    pugi::set_memory_management_functions(countedMalloc, countedFree);

    struct stat st {};
    std::vector<std::pair<std::string, std::string>> places;
    if (!shmOnly)
        places.push_back({"disk", diskDir});
    if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0)
        places.push_back({"shm", "/dev/shm"});
    if (places.empty()) {
        std::fprintf(stderr, "profile_bench: no writable /dev/shm\n");
        return 1;
    }

    std::vector<Row> rows;
    for (const auto& [where, dir] : places)
        if (!measurePlace(dir, where, runs, rows))
            return 1;
    long long oursPeak = 0, peerPeak = 0;
    if (!measureMemory(diskDir, oursPeak, peerPeak)) {
        std::fprintf(stderr, "profile_bench: memory run failed\n");
        return 1;
    }

    std::printf("Profile files against pugixml: median of %d runs (%d for the smaller ones), "
                "[min..max] in ms\n",
                runs, runs * kSmallerRunsFactor);
    std::printf("%-5s %-7s %10s  %-5s %24s %24s %6s %6s\n", "where", "profile", "bytes", "op",
                "ours", "pugixml", "ratio", "budget");
    auto line = [](const Row& r, const char* op, const Series& a, const Series& b) {
        char ours[64], peer[64];
        std::snprintf(ours, sizeof ours, "%8.2f [%7.2f..%7.2f]", a.median(), a.min(), a.max());
        std::snprintf(peer, sizeof peer, "%8.2f [%7.2f..%7.2f]", b.median(), b.min(), b.max());
        const bool large = r.profile == "large";
        std::printf("%-5s %-7s %10lld  %-5s %24s %24s %6.2f %6s\n", r.where.c_str(),
                    r.profile.c_str(), r.bytes, op, ours, peer, a.median() / b.median(),
                    large ? "1.5" : "-");
    };
    for (const Row& r : rows) {
        line(r, "save", r.saveOurs, r.savePeer);
        line(r, "load", r.loadOurs, r.loadPeer);
    }

    std::printf("\nGrowth, large / medium: time ratio / bytes ratio (budget %.1f)\n",
                kGrowthBudget);
    struct Growth {
        std::string name;
        double timeRatio, growth;
    };
    std::vector<Growth> growth;
    for (const auto& [where, dir] : places) {
        const Row* medium = nullptr;
        const Row* large = nullptr;
        for (const Row& r : rows) {
            if (r.where != where)
                continue;
            if (r.profile == "medium")
                medium = &r;
            if (r.profile == "large")
                large = &r;
        }
        const double bytes = static_cast<double>(large->bytes) / static_cast<double>(medium->bytes);
        const double save = large->saveOurs.median() / medium->saveOurs.median();
        const double load = large->loadOurs.median() / medium->loadOurs.median();
        std::printf("%-5s bytes x%.2f  save x%.2f -> %.2f  load x%.2f -> %.2f\n", where.c_str(),
                    bytes, save, save / bytes, load, load / bytes);
        growth.push_back({"profile_growth_save_" + where, save, save / bytes});
        growth.push_back({"profile_growth_load_" + where, load, load / bytes});
    }

    std::printf("\nPeak heap of loading the large profile: ours %.1f MB, pugixml %.1f MB, "
                "ratio %.2f (budget %.1f)\n\n",
                oursPeak / 1048576.0, peerPeak / 1048576.0,
                static_cast<double>(oursPeak) / static_cast<double>(peerPeak), kMemoryBudget);

    for (const Row& r : rows) {
        if (r.profile != "large")
            continue;
        printBench("profile_save_large_" + r.where, r.saveOurs.median(), "ms",
                   r.saveOurs.median() / r.savePeer.median(), kTimeBudget);
        printBench("profile_load_large_" + r.where, r.loadOurs.median(), "ms",
                   r.loadOurs.median() / r.loadPeer.median(), kTimeBudget);
    }
    for (const Growth& g : growth)
        printBench(g.name, g.timeRatio, "x", g.growth, kGrowthBudget);
    printBench("profile_load_peak_memory", oursPeak / 1048576.0, "MB",
               static_cast<double>(oursPeak) / static_cast<double>(peerPeak), kMemoryBudget);
    return 0;
}
