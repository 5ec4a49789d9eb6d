// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DocumentLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace shell {

namespace {

// Long enough for xdg-open to find no program and give up, short enough
// not to be felt when it goes on running with a browser.
constexpr int kFailureWaitMs = 1500;

} // namespace

bool launchDocument(const QString& path) {
    // xdg-open is what Qt's desktop services run on Linux too, but through
    // them its failure is not seen, and the offscreen platform has none.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty())
        return false;
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(launcher, {path});
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (process->waitForFinished(kFailureWaitMs)) {
        const bool opened =
            process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // Still running: left to end by itself, reaped when it does.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

} // namespace shell
