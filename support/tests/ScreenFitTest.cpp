// SPDX-License-Identifier: MIT
#include "support/widgets/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ScreenFit, AWindowIsShrunkAndMovedIntoTheAreaWithItsFrame) {
    const QRect area(0, 0, 1024, 740); // a 1024x768 screen less a panel of 28 pixels
    const QMargins frame(4, 24, 4, 4);
    struct Case {
        const char* name;
        QRect wanted;
        QRect fitted;
    };
    const Case cases[] = {
        {"fits as it is", {100, 100, 640, 480}, {100, 100, 640, 480}},
        {"designed larger than the screen", {0, 0, 1024, 768}, {4, 24, 1016, 712}},
        {"saved position right of the screen", {1500, 200, 600, 400}, {420, 200, 600, 400}},
        {"saved position above and left", {-300, -50, 600, 400}, {4, 24, 600, 400}},
        {"saved on a second screen that is gone", {2000, 900, 1280, 1024}, {4, 24, 1016, 712}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitIntoArea(c.wanted, area, frame), c.fitted) << c.name;
    }
    // An area on a second screen keeps the window there.
    EXPECT_EQ(FitIntoArea({1900, 100, 800, 600}, {1920, 0, 1366, 768}, frame), QRect(1924, 100, 800, 600));
}

TEST(ScreenFit, EveryShownWindowKeepsItsTitleBarAndEdgesOnTheScreen) {
    KeepWindowsOnScreen(*qApp);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    QWidget window;
    window.setGeometry(area.right() - 100, area.top() + 50, area.width() + 300, area.height() + 200);
    window.show();
    const QRect shown = window.geometry();
    EXPECT_TRUE(area.contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_GT(shown.top(), area.top()) << "room for the title bar";

    // A designed (fixed) size larger than the screen gives way.
    QWidget parent;
    QDialog designed(&parent);
    designed.setFixedSize(area.width() + 100, area.height() + 100);
    designed.show();
    EXPECT_TRUE(area.contains(designed.geometry()));

    // A dialog whose layout needs more than the screen keeps that much and starts at the area's corner.
    QDialog needy(&parent);
    auto* layout = new QVBoxLayout(&needy);
    auto* wide = new QWidget(&needy);
    wide->setMinimumSize(area.width() + 100, 100);
    layout->addWidget(wide);
    needy.show();
    EXPECT_GE(needy.geometry().width(), area.width() + 100);
    EXPECT_LE(needy.geometry().left(), area.left() + 8);
    EXPECT_GT(needy.geometry().top(), area.top()) << "room for the title bar";
}
