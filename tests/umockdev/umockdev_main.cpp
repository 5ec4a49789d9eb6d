// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated-kernel tests need umockdev's preload from the start of the
// process: without it, the program starts itself again through
// umockdev-wrapper. Where that cannot run, every test skips and says why.
#include "platform/hid.h"
#include "tests/support/temp_dir.h"
#include "tests/umockdev/emulated_bus.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A crash names where it happened: the emulated kernel runs on threads of its
// own, and a rare fault there must be found from a CI log alone.
void printCrash(int signal) {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    const char* what = signal == SIGSEGV ? "SIGSEGV" : signal == SIGABRT ? "SIGABRT" : "signal";
    ::write(STDERR_FILENO, "\n*** ", 5);
    ::write(STDERR_FILENO, what, std::strlen(what));
    ::write(STDERR_FILENO, " in the emulated-kernel tests:\n", 31);
    ::backtrace_symbols_fd(frames, n, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

constexpr const char* kWrapper = "/usr/bin/umockdev-wrapper";
constexpr const char* kStarted = "VANTACORV_UMOCKDEV_STARTED";

void startUnderWrapper(int argc, char** argv) {
    if (umockdev_test::EmulatedBus::available() || std::getenv(kStarted) ||
        ::access(kWrapper, X_OK) != 0)
        return;
    ::setenv(kStarted, "1", 1);
    // A sanitized build must not insist on coming first in the library list.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan ? asan : "";
    ::setenv("ASAN_OPTIONS",
             (options + (options.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(kWrapper));
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    args.push_back(n > 0 ? self.data() : argv[0]);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(kWrapper, args.data());
}

} // namespace

int main(int argc, char** argv) {
    startUnderWrapper(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The bus is the only system the tests see: its devices through hidapi,
    // no simulator sockets from the caller's environment.
    platform::hidSetSystemDevicesEnabled(true);
    ::unsetenv("VANTACORV_SIM");
    ::unsetenv("VANTACORV_SIM_ONLY");
    ::setenv("VANTACORV_READ_TIMEOUT_MS", "300", 0);
    testing_support::useOwnConfigFolder();
    std::signal(SIGPIPE, SIG_IGN);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer reports crashes better
    std::signal(SIGSEGV, printCrash);
    std::signal(SIGABRT, printCrash);
#endif
    return RUN_ALL_TESTS();
}
