// SPDX-License-Identifier: MIT
// The history edit field and the dialog "Historie löschen", driven offscreen like a user would.
#include "lumora/catalogue/Suchbegriff.h"

#include "lumora/catalogue/History.h"
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/tests/TestFiles.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QStringList listTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts.append(list->item(i)->text());
    }
    return texts;
}

QStringList offered(const QCompleter* completer) {
    QStringList texts;
    for (int row = 0; row < completer->completionCount(); ++row) {
        const_cast<QCompleter*>(completer)->setCurrentRow(row);
        texts.append(completer->currentCompletion());
    }
    return texts;
}

/// A window with a history edit and a second field to move the focus to.
class HistoryEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&mWindow);
        mEdit = new THistoryEdit(&mWindow);
        mOther = new QLineEdit(&mWindow);
        layout->addWidget(mEdit);
        layout->addWidget(mOther);
        mFile = HistoryFilePath(mDir.path(), FolderHistoryFileName);
        writeAll(mFile, "Bilder\r\nbildarchiv\nBackup\rBILD 2\r\nandere\r\n");
        mEdit->SetHistoryFile(mFile);
        mEdit->LoadHistory();
        mWindow.show();
        mWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mWindow));
        mEdit->setFocus();
    }

    QTemporaryDir mDir;
    QString mFile;
    QWidget mWindow;
    THistoryEdit* mEdit = nullptr;
    QLineEdit* mOther = nullptr;
};

TEST_F(HistoryEditTest, DropDownOffersMatchesFromTwoCharactersAlphabetically) {
    EXPECT_EQ(mEdit->Completer()->maxVisibleItems(), 20);
    QAbstractItemView* popup = mEdit->Completer()->popup();

    QTest::keyClicks(mEdit, QStringLiteral("b"));
    EXPECT_FALSE(popup->isVisible());

    QTest::keyClicks(mEdit, QStringLiteral("I"));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(
        offered(mEdit->Completer()),
        (QStringList{QStringLiteral("BILD 2"), QStringLiteral("bildarchiv"), QStringLiteral("Bilder")}));

    QTest::keyClicks(mEdit, QStringLiteral("x"));
    EXPECT_FALSE(popup->isVisible());

    // Alphabetical as the language sorts, not by character codes ("ß" is not after "z").
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    mEdit->SetHistoryEntries({QStringLiteral("Mazda"), QStringLiteral("Maße"), QStringLiteral("masse"),
                              QStringLiteral("Bilder"), QStringLiteral("bildarchiv"),
                              QStringLiteral("BILD 2")});
    QLocale::setDefault(QLocale::c());
    mEdit->clear();
    QTest::keyClicks(mEdit, QStringLiteral("mA"));
    EXPECT_EQ(offered(mEdit->Completer()),
              (QStringList{QStringLiteral("masse"), QStringLiteral("Maße"), QStringLiteral("Mazda")}));
    mEdit->clear();
    QTest::keyClicks(mEdit, QStringLiteral("bilx"));

    // Back to a prefix with matches, then choose the second line from the keyboard. The Enter that chooses
    // is not an Enter in the field: the main window would read the half-typed folder in.
    QSignalSpy entered(mEdit, &QLineEdit::returnPressed);
    QTest::keyClick(mEdit, Qt::Key_Backspace);
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(mEdit->text(), QStringLiteral("bildarchiv"));
    EXPECT_EQ(entered.count(), 0);
    QTest::keyClick(mEdit, Qt::Key_Return);
    EXPECT_EQ(entered.count(), 1);
    // Enter while the drop-down shows but no line is chosen in it is the field's own Enter.
    mEdit->clear();
    QTest::keyClicks(mEdit, QStringLiteral("Bilder"));
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(entered.count(), 2);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(mEdit->text(), QStringLiteral("Bilder"));
}

TEST_F(HistoryEditTest, AClickElsewhereClosesTheDropDownAndTakesTheKeyboardThere) {
    QAbstractItemView* popup = mEdit->Completer()->popup();
    // A field above the history edit, where the drop-down below it does not reach.
    auto* above = new QLineEdit(&mWindow);
    qobject_cast<QVBoxLayout*>(mWindow.layout())->insertWidget(0, above);
    above->show();
    mWindow.layout()->activate();
    // Clicks go in through the window, as the window system delivers them, so that the open drop-down
    // sees them first.
    QWindow* window = mWindow.windowHandle();
    ASSERT_NE(window, nullptr);
    const auto clickOn = [&](QWidget* widget) {
        QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(&mWindow, widget->rect().center()));
        // The drop-down may have been the active window (the offscreen platform activates it).
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mWindow));
    };

    // The window system's answer to the drop-down's showing (the offscreen platform activates it) comes
    // before the click, as it would for a user.
    const auto typeIntoEdit = [&](const QString& text) {
        QTest::keyClicks(mEdit, text);
        QCoreApplication::processEvents();
    };
    typeIntoEdit(QStringLiteral("bi"));
    ASSERT_TRUE(popup->isVisible());
    ASSERT_FALSE(popup->geometry().contains(above->mapToGlobal(above->rect().center())));
    clickOn(above);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(above->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
    EXPECT_EQ(mEdit->text(), QStringLiteral("bi"));
    EXPECT_EQ(above->text(), QStringLiteral("xy"));

    // A click into the field itself closes the drop-down and keeps typing there.
    clickOn(mEdit);
    typeIntoEdit(QStringLiteral("l"));
    ASSERT_TRUE(popup->isVisible());
    clickOn(mEdit);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(mEdit->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
    EXPECT_EQ(mEdit->text(), QStringLiteral("bild"));

    // Tab goes on to the next field, with the drop-down open too.
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(mOther->hasFocus());
    EXPECT_EQ(mEdit->text(), QStringLiteral("bild"));
}

TEST_F(HistoryEditTest, LeavingTheFieldRemembersItsTextAndRewritesTheFile) {
    QSignalSpy exited(mEdit, &THistoryEdit::Exited);
    QTest::keyClicks(mEdit, QStringLiteral("  /neu/Ordner "));
    mOther->setFocus();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(readAll(mFile),
              QByteArray("Bilder\r\nbildarchiv\r\nBackup\r\nBILD 2\r\nandere\r\n/neu/Ordner\r\n"));

    // Known in another case: nothing added, but the file is written again.
    writeAll(mFile, "");
    mEdit->setFocus();
    mEdit->setText(QStringLiteral("bilder"));
    mOther->setFocus();
    EXPECT_EQ(readAll(mFile),
              QByteArray("Bilder\r\nbildarchiv\r\nBackup\r\nBILD 2\r\nandere\r\n/neu/Ordner\r\n"));

    // The new entry is offered at once.
    mEdit->setFocus();
    mEdit->clear();
    QTest::keyClicks(mEdit, QStringLiteral("/n"));
    EXPECT_EQ(offered(mEdit->Completer()), QStringList{QStringLiteral("/neu/Ordner")});
}

TEST_F(HistoryEditTest, AFailedSaveShowsTheErrorBox) {
    TScriptedUserDialogs dialogs;
    mEdit->SetHistoryFile(mFile + QStringLiteral("/Ordner.dat"));
    mEdit->setText(QStringLiteral("x"));
    mOther->setFocus();
    ASSERT_EQ(dialogs.mMessages.size(), 1);
    EXPECT_EQ(dialogs.mMessages.first().kind, TMsgKind::Error);
    EXPECT_TRUE(dialogs.mMessages.first().text.startsWith(QStringLiteral("Die Datei \"") + mFile +
                                                          QStringLiteral("/Ordner.dat\" konnte nicht")))
        << dialogs.mMessages.first().text.toStdString();
}

TEST(Suchbegriff, DeletesTheTickedEntriesOfTheChosenHistory) {
    QTemporaryDir dir;
    const QString names = HistoryFilePath(dir.path(), NameHistoryFileName);
    const QString folders = HistoryFilePath(dir.path(), FolderHistoryFileName);
    // "Geburtstag" in Latin-1, as an older program wrote it: it stays byte for byte.
    writeAll(names, "Urlaub\r\nGeburtstag in K\xf6ln\r\nHochzeit\r\n");
    writeAll(folders, "/fotos\r\n/archiv\r\n");

    TScriptedUserDialogs dialogs;
    TfrmSuchbegriff form(dir.path());
    QSignalSpy written(&form, &TfrmSuchbegriff::HistoryFileWritten);
    // A previous use had chosen "Ordner"; opening starts with the names again.
    form.RadioOrdner->setChecked(true);

    bool checked = false;
    QTimer::singleShot(0, &form, [&] {
        checked = true;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Historie löschen"));
        EXPECT_TRUE(form.RadioDateinamen->isChecked());
        EXPECT_EQ(listTexts(form.CheckListBox1),
                  (QStringList{QStringLiteral("Urlaub"), QStringLiteral("Geburtstag in Köln"),
                               QStringLiteral("Hochzeit")}));

        form.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        form.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        dialogs.mYesNoAnswers = {false};
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        ASSERT_EQ(dialogs.mMessages.size(), 1);
        EXPECT_EQ(dialogs.mMessages.first().text,
                  QStringLiteral("Wollen Sie wirklich die Historieeinträge löschen ?"));
        EXPECT_EQ(dialogs.mMessages.first().kind, TMsgKind::Confirmation);
        EXPECT_EQ(form.CheckListBox1->count(), 3);
        EXPECT_EQ(readAll(names), QByteArray("Urlaub\r\nGeburtstag in K\xf6ln\r\nHochzeit\r\n"));

        dialogs.mYesNoAnswers = {true};
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(listTexts(form.CheckListBox1), QStringList{QStringLiteral("Geburtstag in Köln")});
        EXPECT_EQ(readAll(names), QByteArray("Geburtstag in K\xf6ln\r\n"));
        EXPECT_EQ(written.count(), 1);
        EXPECT_TRUE(form.isVisible());

        // Switching to "Ordner" loads that file; deleting everything leaves an empty file.
        QTest::mouseClick(form.RadioOrdner, Qt::LeftButton);
        EXPECT_EQ(listTexts(form.CheckListBox1),
                  (QStringList{QStringLiteral("/fotos"), QStringLiteral("/archiv")}));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.CheckListBox1->item(1)->checkState(), Qt::Checked);
        dialogs.mYesNoAnswers = {true};
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(form.CheckListBox1->count(), 0);
        EXPECT_TRUE(QFile::exists(folders));
        EXPECT_EQ(readAll(folders), QByteArray());
        ASSERT_EQ(written.count(), 2);
        EXPECT_EQ(written.at(1).at(0).toString(), folders);

        QTest::mouseClick(form.Button3, Qt::LeftButton);
    });
    EXPECT_EQ(form.Execute(), QDialog::Rejected);
    EXPECT_TRUE(checked);
    EXPECT_EQ(readAll(names), QByteArray("Geburtstag in K\xf6ln\r\n"));
}

TEST(Suchbegriff, AMissingFileShowsAnEmptyListAndTheHelpButtonAsksForItsTopic) {
    QTemporaryDir dir;
    TfrmSuchbegriff form(dir.path());
    QSignalSpy help(&form, &TfrmSuchbegriff::HelpRequested);
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(form.CheckListBox1->count(), 0);
        QTest::mouseClick(form.HelpButton, Qt::LeftButton);
        form.Button3Click();
    });
    form.Execute();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.first().at(0).toInt(), 320);
    EXPECT_FALSE(QFile::exists(HistoryFilePath(dir.path(), NameHistoryFileName)));
}

} // namespace
