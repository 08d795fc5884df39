// SPDX-License-Identifier: MIT
#include "patchwell/Haupt.h"
#include "patchwell/PatchwellCli.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (IsPatchwellCommandLine(arguments)) {
        const QCoreApplication application(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunPatchwellCommandLine(arguments, out, err);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Online-Update"));
    TfrmPatchwell window;
    window.show();
    return QApplication::exec();
}
