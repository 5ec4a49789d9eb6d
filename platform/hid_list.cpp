// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hid_backend.h"

#include "platform/codepage.h"
#include "platform/native_path.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// A process-wide switch, set by hidSetSystemDevicesEnabled.
std::atomic<bool> g_systemEnabled{true};
// Kept per thread, so hidLastOpenError reports the last open made on the calling thread.
thread_local OpenError t_lastOpenError = OpenError::None;

// Guards g_onlyPath between hidShowOnly and hidEnumerate.
std::mutex g_onlyMutex;
std::wstring g_onlyPath; // empty: every interface is listed

bool startsWith(const std::string& text, const char* prefix) {
    // rfind starting at position 0 can only match at the start of the text.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

bool hidSystemDevicesListed() {
    // The variable is read on every call; a non-empty value hides system devices even while the
    // switch is on.
    const char* simOnly = std::getenv("VANTACORV_SIM_ONLY");
    return g_systemEnabled.load() && !(simOnly && *simOnly);
}

// Backends are asked in the order system, simulated, memory, and the show-only filter runs after
// all of them.
std::vector<HidEntry> hidEnumerate() {
    std::vector<HidEntry> entries;
    if (hidSystemDevicesListed())
        backend::systemEnumerate(entries);
    backend::simEnumerate(entries);
    backend::memoryEnumerate(entries);
    std::lock_guard lock(g_onlyMutex);
    if (!g_onlyPath.empty())
        std::erase_if(entries, [](const HidEntry& e) { return e.path != g_onlyPath; });
    return entries;
}

void hidShowOnly(const std::wstring& path) {
    std::lock_guard lock(g_onlyMutex);
    // Setting an empty path brings back the full list.
    g_onlyPath = path;
}

OpenResult hidOpen(const std::wstring& path) {
    OpenResult result;
    // Memory devices are tried first. Then a "sim:" native path goes to the simulator, and any
    // other path goes to the system backend, but only while system devices are listed.
    if (!backend::memoryOpen(path, result)) {
        const std::string native = hidNativePath(path);
        if (startsWith(native, backend::kSimPrefix))
            result = backend::simOpen(
                native.substr(std::char_traits<char>::length(backend::kSimPrefix)));
        else if (!native.empty() && hidSystemDevicesListed())
            result = backend::systemOpen(native);
        else
            result.error = OpenError::NotFound;
    }
    // A failed open never reports None: a backend that returned no device and no error is counted
    // as Io.
    if (result.device)
        result.error = OpenError::None;
    else if (result.error == OpenError::None)
        result.error = OpenError::Io;
    // Saved so that hidLastOpenError can report it later.
    t_lastOpenError = result.error;
    return result;
}

OpenError hidLastOpenError() {
    return t_lastOpenError;
}

const char* hidOpenErrorText(OpenError error) {
    switch (error) {
    case OpenError::None:
        return "opened";
    case OpenError::NotFound:
        return "the keyboard is gone";
    case OpenError::Busy:
        return "another program holds the keyboard";
    case OpenError::Permission:
        return "no permission to open the keyboard";
    case OpenError::Io:
        return "the keyboard could not be opened";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown error";
}

const char* hidOpenErrorAdvice(OpenError error) {
    // The rule ships with the program; it gives the user at the seat access
    // to this keyboard's device nodes, which takes effect when it is plugged in.
    if (error == OpenError::Permission)
        return "This user may not open the keyboard: install the udev rule 60-vantacorv.rules "
               "(the package puts it in /usr/lib/udev/rules.d), then unplug the keyboard and plug "
               "it in again.";
    // Only Permission comes with advice; every other error gets an empty string.
    return "";
}

std::wstring hidWindowsPath(std::uint16_t vendorId, std::uint16_t productId, int interfaceNumber,
                            const std::string& nativePath) {
    // For example, vendor 0x1234, product 0x5678 and interface 2 give
    // \\?\hid#vid_1234&pid_5678&mi_02# followed by the node path. A negative interface number
    // leaves out the mi part.
    char head[64];
    if (interfaceNumber >= 0)
        std::snprintf(head, sizeof head, "\\\\?\\hid#vid_%04x&pid_%04x&mi_%02x#", vendorId,
                      productId, interfaceNumber & 0xff);
    else
        std::snprintf(head, sizeof head, "\\\\?\\hid#vid_%04x&pid_%04x#", vendorId, productId);
    // The node path is a file name: its bytes must come back as they were.
    return utf8ToWide(head) + widePath(nativePath);
}

std::string hidNativePath(const std::wstring& path) {
    static const std::wstring prefix = L"\\\\?\\hid#";
    if (path.rfind(prefix, 0) != 0)
        return nativePath(path);
    // The head written by hidWindowsPath contains no '#' after its prefix, so the first '#' found
    // here ends it and the node path follows. A path not in this form is converted whole.
    const auto second = path.find(L'#', prefix.size());
    if (second == std::wstring::npos)
        return nativePath(path);
    return nativePath(std::wstring_view(path).substr(second + 1));
}

void hidSetSystemDevicesEnabled(bool enabled) {
    g_systemEnabled = enabled;
}

void hidDumpReport(const char* tag, const std::uint8_t* data, std::size_t length) {
    std::string line = tag;
    // Room for a space, two hex digits and the terminator.
    char hex[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", data[i]);
        line += hex;
    }
    line += '\n';
    // The whole line is built first and then written to stderr with one call.
    std::fputs(line.c_str(), stderr);
}

} // namespace platform
