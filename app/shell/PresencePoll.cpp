// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PresencePoll.h"

#include "platform/hid.h"

#include <algorithm>

namespace shell {

// last_ is filled here, so the first tick reports a change only when the set differs from what was
// listed at construction.
PresencePoll::PresencePoll(std::function<void()> onChange, int intervalMs, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)), last_(listPaths()) {
    connect(&timer_, &QTimer::timeout, this, &PresencePoll::check);
    timer_.start(intervalMs);
}

// Sorting makes check's comparison depend only on which paths are listed, not on the order the
// enumeration returns them in.
std::vector<std::wstring> PresencePoll::listPaths() {
    std::vector<std::wstring> paths;
    for (const auto& entry : platform::hidEnumerate())
        paths.push_back(entry.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A tick that sees the same set returns quietly; otherwise the new set becomes the baseline before
// the handler runs.
void PresencePoll::check() {
    auto now = listPaths();
    if (now == last_)
        return;
    last_ = std::move(now);
    onChange_();
}

} // namespace shell
