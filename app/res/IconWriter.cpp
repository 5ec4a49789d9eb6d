// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon at the desktop's usual sizes:
//   vantacorv-icon-writer OUTPUT-FOLDER
// gives OUTPUT-FOLDER/<n>x<n>/apps/vantacorv.png, the hicolor theme's layout.
#include "widgets/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantacorv-icon-writer OUTPUT-FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = folder + QStringLiteral("/vantacorv.png");
        if (!QDir().mkpath(folder) || !shell::programIconImage(size, 1).save(file, "PNG")) {
            std::fprintf(stderr, "vantacorv-icon-writer: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
