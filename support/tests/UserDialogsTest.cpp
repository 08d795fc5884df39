// SPDX-License-Identifier: MIT
#include "support/widgets/UserDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// A window with two edits, shown and active, the keyboard in the second edit.
struct TTypingWindow {
    TTypingWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QApplication::setActiveWindow(&window);
        second->setFocus();
    }
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
};

/// Runs `whileOpen` once the box is up and then closes the box as its button would.
void closeBoxAfter(const std::function<void()>& whileOpen) {
    QTimer::singleShot(0, [whileOpen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        whileOpen();
        box->done(QMessageBox::Yes);
    });
}

} // namespace

TEST(UserDialogs, TheKeyboardGoesBackToTheWidgetThatOpenedTheBox) {
    struct Case {
        const char* name;
        std::function<bool()> open;
    };
    const Case cases[] = {
        {"error box",
         [] {
             showError(QStringLiteral("Fehler"));
             return true;
         }},
        {"yes/no box",
         [] {
             return askYesNo(QStringLiteral("Wirklich ?"));
         }},
    };
    for (const Case& c : cases) {
        TTypingWindow typing;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&typing.window)) << c.name;
        // Meanwhile another window takes the keyboard, as a window manager may hand it on when a box goes.
        QWidget other;
        auto* otherEdit = new QLineEdit(&other);
        closeBoxAfter([&] {
            other.show();
            QApplication::setActiveWindow(&other);
            otherEdit->setFocus();
        });
        EXPECT_TRUE(c.open()) << c.name;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&typing.window)) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), typing.second) << c.name;

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        EXPECT_EQ(typing.second->text(), QStringLiteral("abc")) << c.name;
        EXPECT_EQ(otherEdit->text(), QString()) << c.name;
    }
}

TEST(UserDialogs, AWidgetGoneWhileTheBoxWasOpenIsNotTouched) {
    TTypingWindow typing;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&typing.window));
    QPointer<QLineEdit> second = typing.second;
    closeBoxAfter([&] { delete second.data(); });
    showInformation(QStringLiteral("Info"));
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&typing.window));
}
