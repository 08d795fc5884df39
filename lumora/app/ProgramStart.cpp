// SPDX-License-Identifier: MIT
#include "lumora/app/ProgramStart.h"

#include "lumora/app/Haupt.h"
#include "lumora/app/Splash.h"
#include "support/DesktopLauncher.h"
#include "support/widgets/ProgramIcons.h"
#include "support/widgets/ScreenFit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <memory>

int RunLumora(QApplication& app, const QStringList& paths) {
    // No window opens larger than its screen or outside it: the designed sizes, the saved position.
    KeepWindowsOnScreen(app);
    const QPointer<TSplashForm> splash = new TSplashForm; // closes and frees itself
    splash->show();
    splash->repaint();

    QApplication::setApplicationName(QStringLiteral("LUMORA"));
    // Viewer, file manager and the other programs the commands hand files to.
    InstallDesktopLauncher();
    SetUpIconTheme();
    // Qt's own dialogs, edit menus and the help window's search speak German where Qt's translations are
    // installed.
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qt_help")}) {
        auto* qtTexts = new QTranslator(&app);
        if (qtTexts->load(QLocale(QLocale::German, QLocale::Germany), catalogue, QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QApplication::installTranslator(qtTexts);
        }
    }

    const auto frmHaupt = std::make_unique<TfrmHaupt>();
    frmHaupt->CreateWindows();
    if (!paths.isEmpty()) {
        frmHaupt->ReadCommandLinePaths(paths);
    } else if (frmHaupt->StartFolderPending()) {
        frmHaupt->ReadStartFolder();
    }
    frmHaupt->show();
    // Window managers that ignore the stay-on-top hint would bury the splash under the main window.
    if (splash) {
        splash->raise();
    }
    return app.exec();
}
