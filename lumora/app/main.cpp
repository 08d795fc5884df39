// SPDX-License-Identifier: MIT
#include "lumora/app/ProgramStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Desktops match the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMORA_APP_ID));
    // Qt has taken its own options ("-platform", "-style") out; what is left are files and folders, as
    // the desktop's "Öffnen mit" hands them over.
    return RunLumora(app, QApplication::arguments().mid(1));
}
