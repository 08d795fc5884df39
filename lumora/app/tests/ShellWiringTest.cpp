// SPDX-License-Identifier: MIT
// The shell tools as the main window offers them: other programs, the mini preview, the copy compilation.
#include "lumora/app/HTMLStatusBar.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/app/tests/FreshDataFolder.h"
#include "lumora/catalogue/ImageListCommands.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/shelltools/CopyList.h"
#include "lumora/shelltools/Kopieren.h"
#include "lumora/shelltools/Vorschau.h"
#include "support/DataFolder.h"
#include "support/FileWriter.h"
#include "support/RecordingProgramLauncher.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tests build a real main window over two copied photos in a temporary folder whose name holds
// a blank, then drive its actions, mouse clicks and key presses to see how the shell commands
// reach programs, folders and the mini preview. Program starts and folder openings are caught by a
// TRecordingProgramLauncher made inside each test, and messages and yes/no questions by the
// fixture's TScriptedUserDialogs, so the tests read what would have been started or asked. The
// window depends on the global ProgramSettings and the MiniPreviewOpen flag, which TearDown puts
// back to false. After loading, SetUp sorts the list, so row 0 is "IMG 1.jpg" and row 1 is "IMG
// 2.jpg".
const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");

/// The main window shown over a list of two photos in a folder with a blank in its name.
class ShellWiringTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the temporary folder, the dialogs and the
    // window, and destroyed after them.
    TFreshDataFolder mFresh;

    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        // The blank in the folder name puts a space into every expected path, so the launcher
        // checks show the path arrives as one argument.
        mPhotos = mTemp.path() + QStringLiteral("/Urlaub 2009/");
        ASSERT_TRUE(QDir().mkpath(mPhotos));
        ASSERT_TRUE(
            QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), mPhotos + QStringLiteral("IMG 1.jpg")));
        ASSERT_TRUE(
            QFile::copy(photos + QStringLiteral("Nikon_D70.jpg"), mPhotos + QStringLiteral("IMG 2.jpg")));
        // CreateWindows must run before the child windows such as Form8 and frmKopieren are used;
        // showing and activating the window lets the simulated clicks and keys reach the list.
        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
        mWindow->show();
        QApplication::setActiveWindow(mWindow.get());
        mWindow->ListCommands->AddFolderImages(mPhotos);
        // An assertion in SetUp ends the test at once when the two photos were not both listed.
        ASSERT_EQ(mWindow->ImageList->Count(), 2);
        // Sorting ascending on column 0 fixes the row order, whatever order the folder was read
        // in, which shownPath relies on.
        mWindow->ImageList->sort(0);
    }
    void TearDown() override {
        // The window is destroyed here, before the temporary folder and the dialogs it may still
        // use.
        mWindow.reset();
        // MiniPreviewOpen is global, so a preview left open by one test would otherwise carry over
        // into the next.
        MiniPreviewOpen = false;
    }

    void clickRow(int row) {
        // The click goes to the centre of the row's column 1 cell, keeping off column 0, which
        // carries the row's check state.
        const QRect rect = mWindow->AdvListView1->visualRect(mWindow->ImageList->index(row, 1));
        QTest::mouseClick(mWindow->AdvListView1->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Valid only after the sort in SetUp: row 0 gives "IMG 1.jpg", row 1 gives "IMG 2.jpg".
    QString shownPath(int row) const { return mPhotos + QStringLiteral("IMG %1.jpg").arg(row + 1); }

    QTemporaryDir mTemp;
    QString mPhotos;
    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;
};

TEST_F(ShellWiringTest, TheShellCommandsAreWiredWhereThisSystemCanCarryThemOut) {
    TfrmHaupt& w = *mWindow;
    for (const char* name :
         {"Vorschau1", "Vorschau2", "Minivorschau1", "ImExplorerffnen1", "ImExplorerffnen2", "Bearbeiten2",
          "Bearbeiten3", "GeoTaggerstarten1", "GeoTaggerstarten2", "Eigenschaften1", "OnlineUpdate1",
          "Bilderzusammenstellen1", "ToolButton18", "Bildmerken1"}) {
        // Streaming the name makes a failing check name the action.
        EXPECT_TRUE(w.Action(QLatin1String(name))->isEnabled()) << name;
    }
    // No network-drive dialogs on this system, and no tagging program beside the test program.
    for (const char* name : {"Laufwerkverbinden1", "Laufwerktrennen1", "IPTCbearbeiten1", "ToolButton13"}) {
        EXPECT_FALSE(w.Action(QLatin1String(name))->isEnabled()) << name;
    }
    // Both windows exist right after CreateWindows; the preview is a child of the main window but
    // stays hidden.
    ASSERT_NE(w.Form8, nullptr);
    ASSERT_NE(w.frmKopieren, nullptr);
    EXPECT_EQ(w.Form8->parent(), &w);
    EXPECT_FALSE(w.Form8->isVisible()) << "the preview opens on request or by the setting";

    // A double click shows the image in the default program; with the own viewer set, in that one.
    TRecordingProgramLauncher launched;
    // The single click selects row 1 first, so the double click at the same point opens that row's
    // file.
    clickRow(1);
    QTest::mouseDClick(w.AdvListView1->viewport(), Qt::LeftButton, {},
                       w.AdvListView1->visualRect(w.ImageList->index(1, 1)).center());
    // Opening with the default program goes through mOpened, not mStarts, and the path is passed
    // whole despite its blank.
    EXPECT_EQ(launched.mOpened, QStringList{shownPath(1)});
    // With EigenBTSoft set, Vorschau2 starts the program named in BTSoft with the selected path as
    // its only argument.
    ProgramSettings.EigenBTSoft = true;
    ProgramSettings.BTSoft = QStringLiteral("/opt/betrachter");
    w.Action(QStringLiteral("Vorschau2"))->trigger();
    ASSERT_EQ(launched.mStarts.size(), 1);
    EXPECT_EQ(launched.mStarts[0].program, QStringLiteral("/opt/betrachter"));
    EXPECT_EQ(launched.mStarts[0].arguments, QStringList{shownPath(1)});
}

// Covers both ways an open can fail: a late answer from the desktop, delivered through the
// callback the launcher stores, and an immediate failure set with mFailWith.
TEST_F(ShellWiringTest, ProtokolleAnzeigenOpensTheLogFolderAndSaysWhenNothingCan) {
    TRecordingProgramLauncher launched;
    QAction* command = mWindow->Action(QStringLiteral("Protokollanzeigen1"));
    command->trigger();
    EXPECT_EQ(launched.mOpened, QStringList{DataFolder + LogFolderName});
    // Nothing is shown while the open has not failed.
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
    // The desktop's answer comes later: no file manager took the folder.
    ASSERT_EQ(launched.mLateFailures.size(), 1);
    // Calling the stored callback plays the desktop's later failure; its text becomes the message
    // unchanged.
    launched.mLateFailures[0](QStringLiteral("kein Dateimanager"));
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{QStringLiteral("kein Dateimanager")});

    // Cleared so the next check sees only the message of the second trigger.
    mDialogs.mMessages.clear();
    launched.mFailWith = QStringLiteral("kein Öffner");
    command->trigger();
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{QStringLiteral("kein Öffner")});
    // An immediate failure is shown as an error.
    EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Error);
}

// Collects the top-level windows parented to the main window in children() order, which follows
// the order CreateWindows made them in.
TEST_F(ShellWiringTest, TheWindowsAreCreatedOnceInTheirFixedOrder) {
    QStringList titles;
    for (QObject* child : mWindow->children()) {
        const auto* widget = qobject_cast<QWidget*>(child);
        // Menus are skipped because a popup QMenu also counts as a window.
        if (widget != nullptr && widget->isWindow() && qobject_cast<const QMenu*>(widget) == nullptr) {
            titles.append(widget->windowTitle());
        }
    }
    // The new-folder and password dialogs come first: the rename dialog holds them.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Ordner anlegen"), QStringLiteral("Passwort"),
                                   QStringLiteral("Umbenennen"), QStringLiteral("Fortschritt / Protokoll"),
                                   QStringLiteral("Information"), QStringLiteral("Einstellungen"),
                                   QStringLiteral("Exif"), QStringLiteral("Exif-Daten extrahieren"),
                                   QStringLiteral("Vorschau"), QStringLiteral("Sortieren"),
                                   QStringLiteral("Explorer"), QStringLiteral("Historie löschen"),
                                   QStringLiteral("Kopieren von Bildern"), QStringLiteral("Fortschritt"),
                                   QStringLiteral("Bild anzeigen")}));
}

TEST_F(ShellWiringTest, TheMiniPreviewFollowsTheListOnlyWhileItIsOpen) {
    TfrmHaupt& w = *mWindow;
    // The panel is cleared first so a leftover text cannot pass the check that clicking changes
    // nothing.
    w.HTMLStatusBar1->SetPanelText(1, QString());
    clickRow(0);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(1), QString()) << "no preview open";
    // Without the preview open, a click starts no loading.
    EXPECT_FALSE(w.Form8->Loader()->Busy());

    w.Action(QStringLiteral("Minivorschau1"))->trigger();
    EXPECT_TRUE(MiniPreviewOpen);
    EXPECT_TRUE(w.Form8->isVisible());
    // The spy exists before the click, so a picture shown at once is not missed.
    QSignalSpy shown(w.Form8, &TForm8::PictureShown);
    clickRow(1);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(1), shownPath(1));
    // The picture loads asynchronously, so the test waits for PictureShown before reading it.
    ASSERT_TRUE(shown.wait());
    // The preview keeps its file in native separators, hence NativePath on the expected path.
    EXPECT_EQ(w.Form8->PictureFile(), NativePath(shownPath(1)));
    EXPECT_FALSE(w.Form8->ShownPicture().isNull());

    // The arrow keys browse as clicks do.
    w.AdvListView1->setFocus();
    // Up from row 1 selects row 0 and updates panel and preview as a click would.
    QTest::keyClick(w.AdvListView1, Qt::Key_Up);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(1), shownPath(0));
    ASSERT_TRUE(shown.wait());
    EXPECT_EQ(w.Form8->PictureFile(), NativePath(shownPath(0)));

    // Closing the preview clears MiniPreviewOpen, and from then on selection changes reach neither
    // the panel nor the loader.
    w.Form8->close();
    EXPECT_FALSE(MiniPreviewOpen);
    clickRow(1);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(1), shownPath(0)) << "the status panel is left alone";
    EXPECT_FALSE(w.Form8->Loader()->Busy());
    EXPECT_EQ(w.Form8->PictureFile(), NativePath(shownPath(0)));
}

TEST_F(ShellWiringTest, OnlineUpdateEndsTheProgramOnlyWhenTheUpdaterStarted) {
    TfrmHaupt& w = *mWindow;
    TRecordingProgramLauncher launched;
    launched.mFailWith = QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    // One answer is used per trigger, in this order: No, then Yes with a failing start, then Yes
    // with a working start.
    mDialogs.mYesNoAnswers = {false, true, true};
    w.Action(QStringLiteral("OnlineUpdate1"))->trigger();
    EXPECT_TRUE(launched.mStarts.isEmpty());
    EXPECT_TRUE(w.isVisible()) << "No keeps running";

    w.Action(QStringLiteral("OnlineUpdate1"))->trigger();
    EXPECT_TRUE(w.isVisible()) << "a failed start keeps running";
    // After two triggers three messages are recorded, and the last of them, index 2, is the
    // start's error.
    ASSERT_EQ(mDialogs.mMessages.size(), 3);
    EXPECT_EQ(mDialogs.mMessages[2].kind, TMsgKind::Error);

    launched.mFailWith.clear();
    w.Action(QStringLiteral("OnlineUpdate1"))->trigger();
    // The failed attempt is recorded as well, so the successful start is entry 1.
    ASSERT_EQ(launched.mStarts.size(), 2);
    EXPECT_EQ(launched.mStarts[1].program, ProgramFolder + QStringLiteral("patchwell"));
    EXPECT_TRUE(launched.mStarts[1].arguments.isEmpty());
    EXPECT_FALSE(w.isVisible()) << "Yes starts the updater and closes";
}

TEST_F(ShellWiringTest, TheCopyWindowOpensOnTheRememberedImages) {
    TfrmHaupt& w = *mWindow;
    clickRow(1);
    // Both commands remember the selected row 1, so the list holds the same path twice.
    w.Action(QStringLiteral("Bildmerken1"))->trigger();
    w.Action(QStringLiteral("Bildmerken2"))->trigger();
    QString countLine;
    bool modal = false;
    // Runs inside the window's own event loop, once it is shown.
    QMetaObject::invokeMethod(
        &w,
        [&] {
            countLine = w.frmKopieren->LabelAnzahl->text();
            modal = w.frmKopieren->isModal() && w.frmKopieren->isVisible();
            w.frmKopieren->ButtonAbbrechen->click();
        },
        Qt::QueuedConnection);
    w.Action(QStringLiteral("Bilderzusammenstellen1"))->trigger();
    EXPECT_TRUE(modal);
    // The count line counts the duplicate path: two entries, both "IMG 2.jpg".
    EXPECT_EQ(countLine, QStringLiteral("Ausgewählte Dateien: 2"));
    // Cancelling the copy window leaves the remembered list as it was.
    EXPECT_EQ(w.CopyList->Paths(), (QStringList{shownPath(1), shownPath(1)}));
    EXPECT_FALSE(w.frmKopieren->isVisible());
}

} // namespace
