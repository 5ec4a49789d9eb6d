// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Everything the child needs is made before the fork: a test program runs
// threads (the emulated bus, Qt's), and a lock one of them held at the fork
// (the allocator's, the environment's, a preload's around open) would never be
// given back in the child. After the fork only async-signal-safe calls run.
pid_t spawn(const std::vector<std::string>& argv, const Environment& env,
            const std::string& outFile, const std::string& errFile) {
    // The child's environment is every inherited entry whose name env does not list, then each env
    // pair with a non-empty value. A name paired with an empty value is left out altogether, which
    // unsets it.
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [n, value] : env)
            replaced = replaced || n == name;
        if (!replaced)
            entries.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty())
            entries.push_back(name + "=" + value);
    // envp and args point into entries and argv, so both must stay alive until the exec. They are
    // built here because only async-signal-safe calls may run after the fork.
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // O_CLOEXEC keeps these descriptors out of other children started meanwhile. dup2 clears that
    // flag on the copies at 0, 1 and 2, so the exec'd program keeps them. If an open fails, the -1
    // makes that dup2 fail, and the child keeps the descriptor it inherited.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The message exists before the fork, so the child needs only write to report a failed exec.
    static const char kCannotRun[] = "cannot run the program\n";

    // In the child, _exit ends it with 127 after a failed execve without running the parent's
    // atexit handlers. In the parent, a failed fork returns -1 as the pid.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(args[0], args.data(), envp.data());
        (void)!::write(2, kCannotRun, sizeof kCannotRun - 1);
        ::_exit(127);
    }
    // The parent's copies are closed; the child holds its own through 0, 1 and 2.
    for (const int fd : {in, out, err})
        if (fd >= 0)
            ::close(fd);
    return pid;
}

// Waits for pid until the deadline; true when it ended (status filled).
bool waitUntil(pid_t pid, Clock::time_point deadline, int& status) {
    // Polls with WNOHANG every 5 ms, because waitpid itself has no deadline.
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        // EINTR only retries. Any other error counts as ended, and status then keeps what it held
        // before.
        if (r < 0 && errno != EINTR)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int exitCodeOf(int status) {
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string uniqueName(const char* tag) {
    // The pid keeps names apart between processes, and the counter keeps them apart within one:
    // the third call in process 42 with ".out" names vantacorv-test-42-2.out.
    static int counter = 0;
    return (std::filesystem::temp_directory_path() /
            ("vantacorv-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
             tag))
        .string();
}

} // namespace

std::string binPath(const std::string& program) {
    return std::string(VANTACORV_BIN_DIR) + "/" + program;
}

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // When PATH is unset, /usr/bin:/bin is searched. Empty entries are skipped, so the current
    // folder is never searched.
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

ProcessResult runProcess(const std::vector<std::string>& argv, const Environment& env,
                         int timeoutMs) {
    // Output goes through files rather than pipes, so no thread must read while waiting, and a
    // chatty child never blocks on a full pipe.
    const std::string outFile = uniqueName(".out"), errFile = uniqueName(".err");
    ProcessResult result;
    const pid_t pid = spawn(argv, env, outFile, errFile);
    int status = 0;
    // On timeout the child is killed and then reaped with a blocking waitpid, so no zombie stays
    // behind. exitCode keeps -1, and whatever output was written so far is still returned.
    if (!waitUntil(pid, Clock::now() + std::chrono::milliseconds(timeoutMs), status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        result.timedOut = true;
    } else {
        result.exitCode = exitCodeOf(status);
    }
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    // The capture files are removed once read, so repeated runs leave nothing behind in the
    // temporary folder.
    std::remove(outFile.c_str());
    std::remove(errFile.c_str());
    return result;
}

BackgroundProcess::~BackgroundProcess() {
    // stop does nothing for a process that was never started or was already stopped.
    stop();
    if (!errFile_.empty())
        std::remove(errFile_.c_str());
}

bool BackgroundProcess::start(const std::vector<std::string>& argv, const Environment& env) {
    errFile_ = uniqueName(".err");
    // Standard output is thrown away and only standard error is kept, for errText.
    pid_ = spawn(argv, env, "/dev/null", errFile_);
    return pid_ > 0;
}

int BackgroundProcess::stop(int timeoutMs) {
    // A process never started or already stopped gives -1, which makes stop safe to repeat and
    // lets the destructor call it again.
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!waitUntil(pid_, Clock::now() + std::chrono::milliseconds(timeoutMs), status)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        // A process that had to be killed reports -1, whatever waitpid gave for it.
        status = -1;
    }
    // Clearing the pid makes running() false and makes a later stop return at once.
    pid_ = -1;
    return status == -1 ? -1 : exitCodeOf(status);
}

std::string BackgroundProcess::errText() const {
    return errFile_.empty() ? "" : readFile(errFile_);
}

bool waitForSocket(const std::string& path, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr was zeroed, and at most sizeof sun_path - 1 bytes are copied, so the path stays
    // terminated; a longer path is cut short.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    while (Clock::now() < deadline) {
        // Each attempt uses a fresh socket, and it is closed whether or not the connect worked.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (ok) {
            // Say "identify" so that the simulator does not wait for a request.
            const char request = 'I';
            // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE. The send's
            // result is not needed, since the connect alone proved the socket is there.
            [[maybe_unused]] auto sent = ::send(fd, &request, 1, MSG_NOSIGNAL);
        }
        ::close(fd);
        if (ok)
            return true;
        // Retries every 20 ms until the deadline; a socket that never appears gives false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened adds no characters, so the result is an empty string.
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    // Any earlier content is replaced; a failure to open or write is not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace testing_support
