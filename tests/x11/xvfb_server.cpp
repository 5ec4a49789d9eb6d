// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/x11/xvfb_server.h"

#include "tests/support/process.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace x11_test {

namespace {

constexpr const char* kOwnServerVariable = "VANTACORV_TEST_OWN_X_SERVER";
// A slow machine under the sanitizers still has its server up long before.
constexpr int kStartTimeoutMs = 20000;

// Waits for pid at most timeoutMs; true when it ended.
bool reap(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

XvfbServer::~XvfbServer() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    if (!reap(pid_, 5000)) {
        ::kill(pid_, SIGKILL);
        reap(pid_, 5000);
    }
}

bool XvfbServer::start(int delayMs, int intervalMs, std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    char logName[] = "/tmp/vantacorv-xvfb-XXXXXX";
    const int log = ::mkstemp(logName);
    // Everything the child needs is made before the fork: this process has
    // threads, so the child may only call what is safe after one.
    const std::vector<std::string> args = {"Xvfb",
                                           "-displayfd",
                                           std::to_string(fds[1]),
                                           "-screen",
                                           "0",
                                           "1280x1024x24",
                                           "-nolisten",
                                           "tcp",
                                           "r",
                                           "-ardelay",
                                           std::to_string(delayMs),
                                           "-arinterval",
                                           std::to_string(intervalMs)};
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

    pid_ = ::fork();
    if (pid_ == 0) {
        // The server writes its display number here once it takes clients.
        ::fcntl(fds[1], F_SETFD, 0);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(log >= 0 ? log : devnull, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ::close(devnull);
    if (log >= 0)
        ::close(log);

    std::string number;
    bool complete = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (pid_ > 0 && !complete) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char c = 0;
        if (::read(fds[0], &c, 1) != 1)
            break; // the server ended before it said its number
        if (c == '\n')
            complete = !number.empty();
        else
            number += c;
    }
    ::close(fds[0]);
    if (!complete) {
        error = "Xvfb did not start (scripts/setup installs it): " + readAll(logName);
        ::unlink(logName);
        return false;
    }
    ::unlink(logName);
    display_ = ":" + number;
    return true;
}

bool onOwnServer() {
    return std::getenv(kOwnServerVariable) != nullptr;
}

bool runOnOwnServer(std::string& report) {
    XvfbServer server;
    // A key repeats soon and often, so that a second's hold is many repeats.
    if (!server.start(200, 30, report))
        return false;
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        report = "cannot find this program";
        return false;
    }
    // The xcb platform's system libraries keep memory for good; the
    // program's own leaks are still found.
    std::string leakOptions = std::string("suppressions=") + VANTACORV_TEST_DIR + "/xcb_lsan.supp";
    if (const char* given = std::getenv("LSAN_OPTIONS"))
        leakOptions = std::string(given) + ":" + leakOptions;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const auto result = testing_support::runProcess({self, "--gtest_filter=" + name},
                                                    {{"DISPLAY", server.display()},
                                                     {"QT_QPA_PLATFORM", "xcb"},
                                                     {kOwnServerVariable, "1"},
                                                     {"LSAN_OPTIONS", leakOptions},
                                                     // Only the server started here: no other one's
                                                     // credentials or compositor.
                                                     {"XAUTHORITY", ""},
                                                     {"WAYLAND_DISPLAY", ""}},
                                                    60000);
    report = result.out + result.err;
    return result.exitCode == 0 && !result.timedOut &&
           result.out.find("[  PASSED  ] 1 test") != std::string::npos;
}

} // namespace x11_test
