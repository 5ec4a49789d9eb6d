// SPDX-License-Identifier: GPL-3.0-or-later
// How close the device library's transfers come to the link's own time.
//
// With the simulated keyboard at 1000 us a report (a full-speed interrupt
// endpoint: one report per millisecond each way) a transfer cannot take less
// than one millisecond per report it moves; whatever it takes beyond that is
// the library's. Each transfer is timed several times, in-process and through
// the vantacorv-sim daemon, and its best and median times are printed beside
// that floor. The target is a ratio of at most 1.05.
//
// The firmware download of a 4096-line image is timed from its start until
// the keyboard restarts, which it does once it has taken the last line: a
// download sends every line without waiting for an answer, so the call itself
// returns while the link still holds lines.
//
// A write as the program and the command line make it reads the keys back and
// compares them with what was sent; its floor is both transfers: the write
// with its version read, then the read.
//
// usage: link_bench [runs]      (vantacorv-sim is looked for beside link_bench)
#include "bench/bench_line.h"
#include "hwi/TavoHWI.h"
#include "model/TavoModel.h"
#include "sim/inprocess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLatencyUs = 1000;
constexpr double kTarget = 1.05;
constexpr int kFirmwareLines = 4096;
// Short, so that the runs follow each other quickly.
constexpr int kRestartMs = 20;

struct Figure {
    std::string what;
    int reports;
    std::vector<double> ms;
    std::string bench; // the BENCH name, empty for none
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times one run of the transfer; false when it failed.
bool timeOnce(const std::function<bool()>& transfer, double& ms) {
    const auto start = Clock::now();
    const bool ok = transfer();
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok;
}

// Writes an empty configuration: begin, 208 empty slots, end: 210 reports.
bool writeKeys(CTavoHWI& hwi) {
    return hwi.prepare() && hwi.writeKeyConfigurationToDev(nullptr);
}

// The link holds written reports ahead of the keyboard (the daemon's socket,
// the in-process link's queue), so a write returns before the keyboard has
// taken its last report; a version read behind them returns once all were.
bool writeKeysAndConfirm(CTavoHWI& hwi) {
    wchar_t text[64];
    return writeKeys(hwi) && hwi.ReadKeyboardVersion(text);
}

bool readAll(CTavoHWI& hwi) {
    return hwi.readKeyDefinationFromDev(nullptr);
}

// An Intel HEX image of `lines` lines: 16-byte data records, then the end
// record, every line ending in CR LF.
std::string firmwareImage(int lines) {
    std::string image;
    char line[64];
    for (int i = 0; i + 1 < lines; ++i) {
        const unsigned address = static_cast<unsigned>(i * 16) & 0xFFFF;
        unsigned sum = 16 + (address >> 8) + (address & 0xFF);
        int n = std::snprintf(line, sizeof line, ":10%04X00", address);
        for (int b = 0; b < 16; ++b) {
            const unsigned byte = static_cast<unsigned>(i * 7 + b) & 0xFF;
            sum += byte;
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%02X", byte);
        }
        std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%02X\r\n",
                      (0x100 - (sum & 0xFF)) & 0xFF);
        image += line;
    }
    image += ":00000001FF\r\n";
    return image;
}

bool waitForPresence(bool present, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    CTavoHWI probe;
    while (probe.DetectDevice() != present) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Downloads the image and waits until the keyboard has restarted on it and is
// back, with the device object opened again.
bool downloadFirmware(CTavoHWI& hwi, std::string& image, double& ms) {
    const auto start = Clock::now();
    if (!hwi.WriteFirmwareToKeyboard(image.data(), static_cast<int>(image.size()), nullptr))
        return false;
    if (!waitForPresence(false, 30000))
        return false;
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    hwi.__closeDev();
    return waitForPresence(true, 10000) && hwi.__createDev();
}

// After an empty write the keyboard holds 208 blocks: the request, 208 blocks
// and the end marker are 210 reports.
constexpr int kConfirmedWriteReports = 210 + 2;
constexpr int kReadReports = 210;

// The model's write of an empty configuration, confirmed, as a writing
// command makes it; with verify, read back and compared as well.
bool modelWrite(CTavoModel& model, bool verify) {
    if (!model.writeKeysToDevice(nullptr) || !model.confirmWritesTaken())
        return false;
    KeyboardDifferences found;
    return !verify || (model.checkKeysWritten(nullptr, found) && found.none());
}

bool measure(CTavoModel& model, int runs, std::vector<Figure>& figures, const std::string& link,
             bool named) {
    CTavoHWI& hwi = model.device;
    Figure modelWritten{link + ": key write (model)",
                        kConfirmedWriteReports,
                        {},
                        named ? "link_write_keys_model" : ""};
    Figure verified{link + ": key write + verify",
                    kConfirmedWriteReports + kReadReports,
                    {},
                    named ? "link_write_keys_verified" : ""};
    Figure write{link + ": key write + version read",
                 kConfirmedWriteReports,
                 {},
                 named ? "link_write_keys" : ""};
    Figure read{link + ": read all slots", kReadReports, {}, named ? "link_read_all" : ""};
    Figure firmware{
        link + ": firmware download", kFirmwareLines, {}, named ? "link_firmware_download" : ""};
    std::string image = firmwareImage(kFirmwareLines);
    for (int i = 0; i < runs; ++i) {
        double ms = 0;
        if (!timeOnce([&] { return writeKeysAndConfirm(hwi); }, ms))
            return false;
        write.ms.push_back(ms);
        if (!timeOnce([&] { return readAll(hwi); }, ms))
            return false;
        read.ms.push_back(ms);
        if (!timeOnce([&] { return modelWrite(model, false); }, ms))
            return false;
        modelWritten.ms.push_back(ms);
        if (!timeOnce([&] { return modelWrite(model, true); }, ms))
            return false;
        verified.ms.push_back(ms);
        if (!downloadFirmware(hwi, image, ms))
            return false;
        firmware.ms.push_back(ms);
    }
    figures.push_back(write);
    figures.push_back(read);
    figures.push_back(modelWritten);
    figures.push_back(verified);
    figures.push_back(firmware);
    return true;
}

std::string besideMe(const std::string& program) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return program;
    std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + program;
}

// A model with its tables built and its configuration empty, as the command
// line makes one.
std::unique_ptr<CTavoModel> newModel() {
    auto model = std::make_unique<CTavoModel>();
    model->deviceType = 1;
    model->BuildKeyTables();
    model->language = "en-US";
    model->ResetKeySettings();
    return model;
}

bool waitForSocket(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (up)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    ::setenv("VANTACORV_SIM_ONLY", "1", 1);
    std::vector<Figure> figures;

    {
        sim::SimKeyboard keyboard(sim::Model::Vanta);
        keyboard.setTiming({.latencyUs = kLatencyUs, .restartMs = kRestartMs});
        sim::InProcessKeyboard attached(keyboard);
        auto model = newModel();
        if (!model->device.__createDev() || !measure(*model, runs, figures, "in-process", false)) {
            std::fprintf(stderr, "link_bench: a transfer with the in-process keyboard failed\n");
            return 2;
        }
    }

    char folder[] = "/tmp/link-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("link_bench: mkdtemp");
        return 2;
    }
    const std::string socket = std::string(folder) + "/kb",
                      state = std::string(folder) + "/kb.json";
    const std::string program = besideMe("vantacorv-sim");
    const std::string latency = std::to_string(kLatencyUs);
    const std::string restart = std::to_string(kRestartMs);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), "--model", "vanta", "--socket", socket.c_str(),
                "--state", state.c_str(), "--latency-us", latency.c_str(), "--restart-ms",
                restart.c_str(), static_cast<char*>(nullptr));
        std::perror("link_bench: cannot run vantacorv-sim");
        ::_exit(127);
    }
    bool daemonOk = waitForSocket(socket);
    if (daemonOk) {
        ::setenv("VANTACORV_SIM", socket.c_str(), 1);
        auto model = newModel();
        daemonOk = model->device.__createDev() && measure(*model, runs, figures, "daemon", true);
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::unlink(state.c_str());
    ::rmdir(folder);
    if (!daemonOk) {
        std::fprintf(stderr, "link_bench: a transfer with the vantacorv-sim daemon failed\n");
        return 2;
    }

    std::printf("link at %d us a report, %d runs each\n\n", kLatencyUs, runs);
    std::printf("%-38s %8s %10s %10s %10s %7s\n", "transfer", "reports", "best ms", "median ms",
                "floor ms", "ratio");
    bool within = true;
    for (const auto& f : figures) {
        const double floor = f.reports * kLatencyUs / 1000.0;
        const double med = median(f.ms);
        const double ratio = med / floor;
        within = within && ratio <= kTarget;
        std::printf("%-38s %8d %10.1f %10.1f %10.1f %7.3f%s\n", f.what.c_str(), f.reports,
                    *std::min_element(f.ms.begin(), f.ms.end()), med, floor, ratio,
                    ratio <= kTarget ? "" : "  over 1.05");
    }
    std::printf("\ntarget: ratio (median / floor) <= %.2f: %s\n", kTarget,
                within ? "met" : "NOT met");
    char budget[16];
    std::snprintf(budget, sizeof budget, "%.2f", kTarget);
    for (const auto& f : figures)
        if (!f.bench.empty())
            bench::print({f.bench, median(f.ms), "ms",
                          median(f.ms) / (f.reports * kLatencyUs / 1000.0), budget, 1});
    return within ? 0 : 1;
}
