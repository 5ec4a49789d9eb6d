// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up benchmark: starts Xvfb on a free display, then runs the program
// (`vantacorv --simulate MODEL --first-paint-exit`) and a minimal Qt window
// in turn, timing each from fork to the line it prints at its first paint,
// and reading the resident memory it reports once the window has every
// image it draws with decoded; then both again at a device pixel ratio of 2
// (QT_SCALE_FACTOR), where the program draws from its high-density skins.
//
//   startup_bench [--runs N]
#include "bench/bench_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstPaintBudgetMs = 150;
constexpr double kFirstPaintRatioBudget = 3;
constexpr double kResidentBudgetMb = 80;
constexpr double kResidentRatio2BudgetMb = 100;

std::string ownFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = 0;
    std::string s(path);
    return s.substr(0, s.rfind('/'));
}

struct Xvfb {
    pid_t pid = -1;
    std::string display;

    bool start() {
        // The first display without a lock file of another server.
        int number = 90;
        while (number < 200 &&
               ::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            ++number;
        display = ":" + std::to_string(number);
        pid = ::fork();
        if (pid == 0) {
            // Room for the main window at a ratio of 2 (2540 x 1344).
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "2600x1800x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0)
            return false;
        // Ready once its socket is there.
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 500; ++i) {
            if (::access(socket.c_str(), F_OK) == 0)
                return true;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            ::usleep(10000);
        }
        return false;
    }

    ~Xvfb() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

struct Sample {
    double ms = -1;
    double residentMb = -1;
};

// Runs the program with its arguments on the display, at a device pixel
// ratio, and waits for its first-paint line.
Sample runOnce(const std::string& display, const std::vector<std::string>& argv,
               const char* scale = "1") {
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_SCALE_FACTOR", scale, 1);
        ::unsetenv("VANTACORV_SIM");
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    Sample sample;
    // The time is taken at the first line (the first paint); the memory
    // line follows once the window has its images in use.
    while (text.find("rss_kb=") == std::string::npos || text.back() != '\n') {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, buffer + n);
        if (sample.ms < 0 && text.find('\n') != std::string::npos)
            sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long kb = -1;
    if (const auto at = text.find("rss_kb="); at != std::string::npos)
        kb = std::atol(text.c_str() + at + 7);
    if (sample.ms < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_bench: %s failed (status %d): %s\n", argv[0].c_str(), status,
                     text.c_str());
        return {};
    }
    sample.residentMb = kb / 1024.0;
    return sample;
}

// The system's load averages: the figures are wall-clock times, and other
// work on the machine lengthens them.
std::string loadAverages() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return in ? one + " " + five + " " + fifteen : "unknown";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));

    Xvfb x;
    if (!x.start()) {
        std::fprintf(stderr, "startup_bench: Xvfb could not be started\n");
        return 1;
    }
    const std::string folder = ownFolder();
    const std::vector<std::string> peer = {folder + "/startup_minimal_window"};
    const std::vector<std::string> vanta = {folder + "/vantacorv", "--simulate", "vanta",
                                            "--first-paint-exit"};
    const std::vector<std::string> corv = {folder + "/vantacorv", "--simulate", "corv",
                                           "--first-paint-exit"};

    // One unmeasured start each: the page cache and the display warm up.
    for (const auto* program : {&peer, &vanta, &corv})
        if (runOnce(x.display, *program).ms < 0)
            return 1;

    std::vector<double> peerMs, peerMb, vantaMs, vantaMb, corvMs, peer2Mb, vanta2Ms, vanta2Mb;
    for (int i = 0; i < runs; ++i) {
        const Sample p = runOnce(x.display, peer);
        const Sample v = runOnce(x.display, vanta);
        const Sample c = runOnce(x.display, corv);
        const Sample p2 = runOnce(x.display, peer, "2");
        const Sample v2 = runOnce(x.display, vanta, "2");
        if (p.ms < 0 || v.ms < 0 || c.ms < 0 || p2.ms < 0 || v2.ms < 0)
            return 1;
        peer2Mb.push_back(p2.residentMb);
        vanta2Ms.push_back(v2.ms);
        vanta2Mb.push_back(v2.residentMb);
        peerMs.push_back(p.ms);
        peerMb.push_back(p.residentMb);
        vantaMs.push_back(v.ms);
        vantaMb.push_back(v.residentMb);
        corvMs.push_back(c.ms);
    }

    const double pm = median(peerMs), vm = median(vantaMs), cm = median(corvMs);
    const double pr = median(peerMb), vr = median(vantaMb);
    const double pr2 = median(peer2Mb), vr2 = median(vanta2Mb), vm2 = median(vanta2Ms);
    std::printf("start to first paint on Xvfb %s, median of %d runs (load average %s):\n",
                x.display.c_str(), runs, loadAverages().c_str());
    std::printf("  %-34s %8.1f ms  (budget %.0f ms)\n", "vantacorv --simulate vanta", vm,
                kFirstPaintBudgetMs);
    std::printf("  %-34s %8.1f ms\n", "vantacorv --simulate corv", cm);
    std::printf("  %-34s %8.1f ms\n", "minimal Qt window", pm);
    std::printf("  %-34s %8.1f ms\n", "vantacorv --simulate vanta, ratio 2", vm2);
    std::printf("resident memory with the main window open:     ratio 1       ratio 2\n");
    std::printf("  %-34s %8.1f MB   %8.1f MB  (budgets %.0f and %.0f MB)\n",
                "vantacorv --simulate vanta", vr, vr2, kResidentBudgetMb, kResidentRatio2BudgetMb);
    std::printf("  %-34s %8.1f MB   %8.1f MB\n", "minimal Qt window", pr, pr2);
    const std::string paintBudget = std::to_string(static_cast<int>(kFirstPaintBudgetMs)) + "ms," +
                                    std::to_string(static_cast<int>(kFirstPaintRatioBudget));
    bench::print({"startup_first_paint_vanta", vm, "ms", vm / pm, paintBudget, 1});
    bench::print({"startup_first_paint_corv", cm, "ms", cm / pm, paintBudget, 1});
    bench::print({"startup_resident", vr, "MB", vr / pr,
                  std::to_string(static_cast<int>(kResidentBudgetMb)) + "MB", 1});
    bench::print({"startup_resident_ratio2", vr2, "MB", vr2 / pr2,
                  std::to_string(static_cast<int>(kResidentRatio2BudgetMb)) + "MB", 1});
    bench::print({"startup_first_paint_ratio2", vm2, "ms", vm2 / pm, "", 1});
    const bool within = vm <= kFirstPaintBudgetMs && cm <= kFirstPaintBudgetMs &&
                        vm / pm <= kFirstPaintRatioBudget && cm / pm <= kFirstPaintRatioBudget &&
                        vr <= kResidentBudgetMb && vr2 <= kResidentRatio2BudgetMb;
    return within ? 0 : 2;
}
