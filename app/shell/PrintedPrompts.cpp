// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PrintedPrompts.h"

#include <QString>
#include <cstdio>

namespace shell {

// Counted before printing, so printed() includes every message. The answer is closedAnswer's:
// Buttons::Ok gives IDOK, YesNo gives IDCANCEL.
int PrintedPrompts::message(const MessageRequest& request) {
    ++printed_;
    // One line per message: the program's line breaks (\r\n) become spaces.
    QString text = QString::fromStdWString(request.text);
    // "\r\n" is replaced first; replacing '\n' first would leave a stray '\r' before each space.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), ' ');
    std::fprintf(stderr, "vantacorv: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    return closedAnswer(request.buttons);
}

// No dialog is shown, so the file request counts as cancelled.
std::optional<std::wstring> PrintedPrompts::file(const FileRequest&) {
    return std::nullopt;
}

std::optional<layout::ColorRef> PrintedPrompts::colour(ColourRequest&) {
    return std::nullopt;
}

// 0 is the "nothing chosen" answer.
int PrintedPrompts::menu(const std::vector<MenuItem>&) {
    return 0;
}

bool PrintedPrompts::openDocument(const std::wstring&) {
    return false;
}

} // namespace shell
