// SPDX-License-Identifier: MIT
// Every window against the screen it opens on; run on the offscreen platform's default screen and, as
// its own test, on a 1024x768 screen.
#include "lumora/app/Einstellungen.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/tests/FreshDataFolder.h"
#include "lumora/catalogue/Suchbegriff.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Passwort.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/Info.h"
#include "lumora/shelltools/Kopieren.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/myExplorer.h"
#include "lumora/viewer/ViewerWindow.h"
#include "lumora/viewer/myExif.h"
#include "support/widgets/ScreenFit.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string describe(const QWidget* window, const QRect& area) {
    const QRect g = window->geometry();
    return QStringLiteral("%1: %2,%3 %4x%5 (minimum %6x%7) on %8x%9")
        .arg(window->windowTitle())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(window->minimumSizeHint().width())
        .arg(window->minimumSizeHint().height())
        .arg(area.width())
        .arg(area.height())
        .toStdString();
}

TEST(ScreenTest, EveryWindowOpensInsideTheAvailableAreaOfItsScreen) {
    KeepWindowsOnScreen(*qApp);
    const TFreshDataFolder fresh;
    TScriptedUserDialogs dialogs;
    auto main = std::make_unique<TfrmHaupt>();
    main->CreateWindows();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    main->show();
    EXPECT_TRUE(area.contains(main->geometry())) << describe(main.get(), area);
    main->close();
    // A position saved on a larger screen, or on a second screen that is gone.
    main->setGeometry(area.right() + 200, area.bottom() + 100, area.width() * 2, area.height());
    main->show();
    EXPECT_TRUE(area.contains(main->geometry())) << describe(main.get(), area);

    const QList<QWidget*> windows = {main->Form2,  main->Form3,          main->Form4,       main->Form5,
                                     main->Form6,  main->Form7,          main->Form10,      main->Form11,
                                     main->Form12, main->frmSuchbegriff, main->frmKopieren, main->VerzForm};
    for (QWidget* window : windows) {
        window->show();
        EXPECT_TRUE(area.contains(window->geometry())) << describe(window, area);
        window->hide();
    }
    // A long info line under the viewer's picture is cut, never widening the window.
    main->Bildanzeige->InfoLine->setText(QString(300, u'x'));
    main->Bildanzeige->show();
    EXPECT_TRUE(area.contains(main->Bildanzeige->geometry())) << describe(main->Bildanzeige, area);
}

} // namespace
