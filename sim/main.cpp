// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-sim: a simulated keyboard served on a Unix socket until SIGTERM
// or SIGINT, with its memory kept in a state file.
#include "sim/manual.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_options.h"
#include "sim/sim_server.h"

#include "platform/native_path.h"
#include "platform/output_check.h"
#include "platform/shown_text.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Set only while server.run() is going, so a signal before or after it does nothing.
sim::SimServer* g_server = nullptr;

// The handler does nothing but ask the running server to stop; the program's exit follows from
// run() returning.
extern "C" void onSignal(int) {
    if (g_server)
        g_server->requestStop();
}

// Built during static initialisation, through sim::manual().
const std::string kUsage = platform::manual::usageText(sim::manual());

// Exit status 2 is the manual's "wrong usage"; the usage text is printed after the message.
int usageError(const std::string& message) {
    std::fprintf(stderr, "vantacorv-sim: %s\n\n%s", platform::shownText(message).c_str(),
                 kUsage.c_str());
    return 2;
}

// Messages name files by their bytes: written out, so that a name can
// neither drive the terminal nor show as another.
int failure(const std::string& message, int code) {
    std::fprintf(stderr, "vantacorv-sim: %s\n", platform::shownText(message).c_str());
    return code;
}

// Any stat failure, not only a missing file, counts as absent, and the keyboard then keeps what
// its constructor gave it.
bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Whether the state file's folder takes a new file, as every save of the
// state needs: checked before the keyboard serves, so that a keyboard whose
// memory cannot be kept never answers as if it could.
bool stateFolderTakesFiles(const std::string& path, std::string& error) {
    // With no slash the folder is ".": "kbd.json" is probed in ".", "/tmp/kbd.json" in "/tmp".
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string probe = folder + "/.vantacorv-sim-check-XXXXXX";
    // mkstemp creates a file of a fresh name exclusively, the same step saveStateFile begins with
    // in the same folder; the probe is removed at once.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        error = "cannot create a file beside the state file " + path + ": " + std::strerror(errno);
        return false;
    }
    ::unlink(probe.c_str());
    ::close(fd);
    return true;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    platform::holdStandardDescriptors();
    std::string modelName, socketPath, statePath, version, nextVersion, countersPath;
    bool versionGiven = false, nextVersionGiven = false;
    std::vector<std::string> counterSettings;
    sim::Faults faults;
    sim::LinkTiming timing;
    std::string error;
    // Every option except --help and --version takes the next argument as its value, so the loop
    // steps over that argument.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage.c_str(), stdout);
            return platform::finishStandardOutput("vantacorv-sim", 0);
        }
        if (arg == "--version") {
            // Until it became --firmware-version, "--version TEXT" set the
            // simulated firmware's version: such a call is told so.
            if (argc > 2)
                return usageError("--version prints the program's version and takes nothing "
                                  "else; the firmware's version text is --firmware-version TEXT");
            std::fputs(platform::manual::versionLine("vantacorv-sim").c_str(), stdout);
            return platform::finishStandardOutput("vantacorv-sim", 0);
        }
        // A lone last argument is reported as an option missing its value when it starts with
        // "--", and as unexpected otherwise.
        if (i + 1 >= argc)
            return usageError(arg.rfind("--", 0) == 0 ? arg + " needs a value"
                                                      : "unexpected " + arg);
        const std::string value = argv[++i];
        std::uint64_t number = 0;
        if (arg == "--model")
            modelName = value;
        else if (arg == "--socket")
            socketPath = value;
        else if (arg == "--state")
            statePath = value;
        else if (arg == "--firmware-version") {
            version = value;
            versionGiven = true;
        } else if (arg == "--next-version") {
            nextVersion = value;
            nextVersionGiven = true;
        } else if (arg == "--counter")
            counterSettings.push_back(value);
        else if (arg == "--counters")
            countersPath = value;
        else if (arg == "--latency-us") {
            // The limits are 10000000 µs (10 s) of latency and 600000 ms of restart time.
            if (!sim::parseNumber(value, 0, 10000000, number))
                return usageError(
                    "--latency-us needs a whole number of microseconds up to 10000000");
            timing.latencyUs = static_cast<int>(number);
        } else if (arg == "--restart-ms") {
            if (!sim::parseNumber(value, 0, 600000, number))
                return usageError("--restart-ms needs a whole number of milliseconds up to 600000");
            timing.restartMs = static_cast<int>(number);
        } else if (arg == "--fault") {
            if (!sim::parseFault(value, faults, error))
                return usageError(error);
        } else
            return usageError("unknown option " + arg);
    }
    // Required options are checked only after the loop, so their order on the command line does
    // not matter.
    sim::Model model;
    if (!sim::modelFromName(modelName, model))
        return usageError(modelName.empty() ? "--model is required" : "unknown model " + modelName);
    if (socketPath.empty())
        return usageError("--socket is required");
    if (statePath.empty())
        return usageError("--state is required");

    // The state file is applied first and the options below after it, so they win over what it
    // holds. A file that exists but does not load stops the program with status 3 before anything
    // is written to it.
    sim::SimKeyboard keyboard(model);
    if (fileExists(statePath) && !keyboard.loadStateFile(statePath, error))
        return failure(error + " (the file is left as it is)", 3);
    if (versionGiven && !keyboard.setVersion(version))
        return usageError("--firmware-version must be at most 62 bytes");
    if (nextVersionGiven && !keyboard.setNextVersion(nextVersion))
        return usageError("--next-version must be at most 62 bytes");
    // The counters file is applied before any --counter, so a --counter setting overrides that
    // key's value from the file.
    if (!countersPath.empty()) {
        std::string text;
        std::array<std::uint32_t, sim::SimKeyboard::kKeys> counters{};
        if (!readText(countersPath, text))
            return failure("cannot read " + countersPath, 3);
        if (!sim::parseCounterList(text, counters, error))
            return failure(countersPath + ": " + error, 3);
        keyboard.setCounters(counters);
    }
    for (const auto& setting : counterSettings) {
        int key = 0;
        std::uint32_t value = 0;
        if (!sim::parseCounterSetting(setting, key, value, error))
            return usageError(error);
        keyboard.setCounter(key, value);
    }
    // Faults and timing are not part of the saved state, so on every run they come from this
    // command line alone.
    keyboard.setFaults(faults);
    keyboard.setTiming(timing);

    if (!stateFolderTakesFiles(statePath, error))
        return failure(error, 1);

    sim::SimServer server(keyboard);
    if (!server.listen(socketPath, error))
        return failure(error, 1);
    // Runs on each change the server reports. A failed save is only printed, and the keyboard
    // keeps serving.
    server.setOnChange([&keyboard, &statePath] {
        std::string saveError;
        if (!keyboard.saveStateFile(statePath, saveError))
            std::fprintf(stderr, "vantacorv-sim: %s\n", platform::shownText(saveError).c_str());
    });
    // g_server is set before the handlers are installed, so the first signal already finds the
    // server.
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // With SIGPIPE ignored, writing to a socket whose peer has gone returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Serves until run() returns; the signal handler asks for that through requestStop.
    server.run();
    g_server = nullptr;

    // A failed final save ends with status 1, as the manual lists.
    if (!keyboard.saveStateFile(statePath, error))
        return failure(error, 1);
    return 0;
}
