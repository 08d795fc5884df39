// SPDX-License-Identifier: MIT
// The image list's commands as the main window offers them: menu items, the folder edit, the list's keys.
#include "lumora/app/HTMLStatusBar.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/app/tests/FreshDataFolder.h"
#include "lumora/catalogue/History.h"
#include "lumora/catalogue/ImageListCommands.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/CopyList.h"
#include "lumora/shelltools/Info.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/myExplorer.h"
#include "support/widgets/ScriptedUserDialogs.h"
#include "support/widgets/UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Source photos of the test data; each test copies them into its own temporary folder, so renames
// and deletions never touch the originals.
const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");

// Each test gets a fresh data folder, a photo tree with three photos at the top and one in
// "Urlaub", and a main window whose windows are already created.
class CatalogueWiringTest : public ::testing::Test {
protected:
    // mFresh is declared before mDataFolder, and members are initialised in declaration order, so
    // Path() is ready when mDataFolder is set.
    TFreshDataFolder mFresh;
    const QString mDataFolder = mFresh.Path();

    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mPhotos = mTemp.path() + QStringLiteral("/Bilder");
        ASSERT_TRUE(QDir().mkpath(mPhotos + QStringLiteral("/Urlaub")));
        // The three top-level photos plus the one copied into "Urlaub" below make four rows when
        // the whole tree is read in.
        for (const char* name : {"Canon_40D.jpg", "Nikon_D70.jpg", "Reconyx_HC500_Hyperfire.jpg"}) {
            ASSERT_TRUE(QFile::copy(photos + QString::fromLatin1(name),
                                    mPhotos + QLatin1Char('/') + QString::fromLatin1(name)));
        }
        ASSERT_TRUE(QFile::copy(photos + QStringLiteral("exif-org/olympus-d320l.jpg"),
                                mPhotos + QStringLiteral("/Urlaub/olympus-d320l.jpg")));
        // CreateWindows is called straight after construction, the same order the program uses, so
        // that the secondary windows (Form3, Form4, Form12, VerzForm) exist.
        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
    }
    // Destroys the window first, while the scripted dialogs and the temporary folders it may still
    // use are alive.
    void TearDown() override { mWindow.reset(); }

    QTemporaryDir mTemp;
    QString mPhotos;
    // Answers the window's dialogs from its queues (folder paths, yes/no) and records the messages
    // shown.
    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;
};

TEST_F(CatalogueWiringTest, OrdnerAuswaehlenFillsTheListWithItsExifCells) {
    TfrmHaupt& w = *mWindow;
    EXPECT_TRUE(w.Action(QStringLiteral("Ordnerauswhlen1"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("Ordnereinlesenabbrechen1"))->isEnabled()) << "nothing to abort";
    ASSERT_FALSE(w.Action(QStringLiteral("IPTCbearbeiten1"))->isEnabled())
        << "off without the tagging program, which the program folder of the test lacks";
    // What the window offers while the rows come in: the abort, but nothing that changes the list.
    QList<bool> duringReadIn;
    // Records the enabled state of six commands at the moment the read-in reports that it has
    // started.
    QObject::connect(w.ListCommands, &TImageListCommands::ReadInRunningChanged, &w, [&](bool running) {
        if (running) {
            duringReadIn = {w.Action(QStringLiteral("Ordnerauswhlen1"))->isEnabled(),
                            w.Action(QStringLiteral("Auswahllschen1"))->isEnabled(),
                            w.Action(QStringLiteral("alsCSV1"))->isEnabled(),
                            w.Action(QStringLiteral("Ordnereinlesenabbrechen1"))->isEnabled(),
                            w.Action(QStringLiteral("Einlesenabbrechen1"))->isEnabled(),
                            w.Action(QStringLiteral("Allesmarkieren1"))->isEnabled()};
        }
    });
    // Answer for the folder chooser that "Ordner auswählen" opens.
    mDialogs.mPathAnswers.push_back(mPhotos);
    w.Action(QStringLiteral("Ordnerauswhlen1"))->trigger();
    // The expected order is choose folder, delete selection, CSV export, both aborts, select all:
    // the first three are off, the rest are on.
    EXPECT_EQ(duringReadIn, (QList<bool>{false, false, false, true, true, true}));
    EXPECT_FALSE(w.Action(QStringLiteral("IPTCbearbeiten1"))->isEnabled())
        << "held-back commands get their own state back";
    EXPECT_TRUE(w.Action(QStringLiteral("Bilderzusammenstellen1"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("Ordnereinlesenabbrechen1"))->isEnabled());

    const TImageListModel& list = *w.ImageList;
    // Four rows: the three top-level photos and the one in the subfolder, so the read-in goes into
    // subfolders.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(w.AdvListView1->model(), w.ImageList);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(0), QStringLiteral("Dateien: 4, markiert: 4"));
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(1), QString());
    bool sawReconyx = false;
    for (const TImageRow& row : list.Rows()) {
        EXPECT_TRUE(row.Marked);
        if (row.Caption == QStringLiteral("Reconyx_HC500_Hyperfire.jpg")) {
            sawReconyx = true;
            EXPECT_EQ(row.Cells[CellResolution], QStringLiteral("1536x2048"));
            EXPECT_EQ(row.Cells[CellExifDate], QStringLiteral(".."));
        }
        if (row.Caption == QStringLiteral("olympus-d320l.jpg")) {
            EXPECT_EQ(row.Cells[CellMaker], QStringLiteral("-"));
        }
    }
    EXPECT_TRUE(sawReconyx);
    EXPECT_EQ(w.Edit1->text(), mPhotos);
    // The chosen folder is also the only entry of the folder history on disk.
    EXPECT_EQ(ReadHistoryFile(mDataFolder + FolderHistoryFileName), QStringList{mPhotos});
    EXPECT_TRUE(w.Action(QStringLiteral("Ordnerauswhlen1"))->isEnabled())
        << "commands come back after the read-in";

    // "Bild merken" on the selected row, then "Auswahl löschen".
    w.AdvListView1->selectionModel()->select(w.ImageList->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // "Bild merken" takes the display path of the selected row, row 2, into the copy list.
    w.Action(QStringLiteral("Bildmerken1"))->trigger();
    EXPECT_EQ(w.CopyList->Paths(), QStringList{list.Row(2).DisplayPath()});
    // Yes to the confirmation question; after that the list is empty and the status panel shows
    // "Dateien:" without counts.
    mDialogs.mYesNoAnswers.push_back(true);
    w.Action(QStringLiteral("Auswahllschen1"))->trigger();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(0), QStringLiteral("Dateien:"));
}

TEST_F(CatalogueWiringTest, DeleteKeyInTheListFollowsTheSetting) {
    TfrmHaupt& w = *mWindow;
    w.show();
    QApplication::setActiveWindow(&w);
    w.Edit1->setText(mPhotos + QStringLiteral("/Urlaub"));
    // Return in the folder edit reads that folder in and empties the edit.
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    ASSERT_EQ(w.ImageList->Count(), 1);
    EXPECT_EQ(w.Edit1->text(), QString());
    w.AdvListView1->setFocus();
    w.AdvListView1->selectAll();
    QTest::keyClick(w.AdvListView1, Qt::Key_Delete);
    EXPECT_EQ(w.ImageList->Count(), 1) << "Delete is off by default";
    // ProgramSettings is the program-wide settings object, so the key reads the changed value
    // straight away.
    ProgramSettings.Delete = true;
    mDialogs.mYesNoAnswers.push_back(true);
    QTest::keyClick(w.AdvListView1, Qt::Key_Delete);
    EXPECT_EQ(w.ImageList->Count(), 0);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(0), QStringLiteral("Dateien: 0, markiert: 0"));
}

TEST_F(CatalogueWiringTest, DoubleClickAndEnterInTheListAskForThePreview) {
    TfrmHaupt& w = *mWindow;
    w.show();
    QApplication::setActiveWindow(&w);
    w.ListCommands->AddFolderImages(mPhotos + QStringLiteral("/Urlaub"));
    ASSERT_EQ(w.ImageList->Count(), 1);
    QSignalSpy previews(w.ListCommands, &TImageListCommands::PreviewRequested);
    const QRect row = w.AdvListView1->visualRect(w.ImageList->index(0, 1));
    // A double click arrives after the press of its first click.
    QTest::mouseClick(w.AdvListView1->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(w.AdvListView1->viewport(), Qt::LeftButton, {}, row.center());
    // The single click before the double click must not ask for a preview by itself: exactly one
    // request comes from the pair.
    EXPECT_EQ(previews.count(), 1);
    w.AdvListView1->setFocus();
    // Return on the focused list is the second way to ask, giving the second request.
    QTest::keyClick(w.AdvListView1, Qt::Key_Return);
    EXPECT_EQ(previews.count(), 2);
}

/// Real file dialogs are modal windows: this one shows a modal dialog that closes itself once its event
/// loop runs, and then answers with the given files.
class TModalPictureDialog final : public TUserDialogs {
public:
    // Installs itself as the dialog handler for its lifetime and removes itself when destroyed;
    // copying is deleted so no second object can remove the handler twice.
    TModalPictureDialog() { setUserDialogs(this); }
    ~TModalPictureDialog() override { setUserDialogs(nullptr); }
    TModalPictureDialog(const TModalPictureDialog&) = delete;
    TModalPictureDialog& operator=(const TModalPictureDialog&) = delete;

    QStringList mAnswer;
    int mShown = 0;

    // The queued accept can only run once exec() has started its own event loop, so a real modal
    // dialog appears and closes itself; mShown counts the calls.
    QStringList getOpenFileNames(const QString&, const QString&, const QString&) override {
        ++mShown;
        QDialog dialog(QApplication::activeWindow());
        QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
        dialog.exec();
        return mAnswer;
    }
    // Every other dialog answers No or returns an empty path.
    TMsgResult showMessage(TMsgKind, const QString&, TMsgButtons) override { return TMsgResult::No; }
    QString getOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString getSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString getExistingDirectory(const QString&, const QString&) override { return {}; }
};

TEST_F(CatalogueWiringTest, OneInsertKeyPressRunsItsCommandOnce) {
    // After the modal dialog has closed, no control has the focus; the key must not travel on to the
    // window and run the command again.
    TfrmHaupt& w = *mWindow;
    // Insert on with option 1 maps to AddImages in InsertKeyCommand, which opens the file dialog.
    ProgramSettings.Insert = true;
    ProgramSettings.InsOption = 1; // "Einzelne Bilder"
    TModalPictureDialog dialogs;
    dialogs.mAnswer = {mPhotos + QStringLiteral("/Canon_40D.jpg")};
    w.show();
    QApplication::setActiveWindow(&w);
    // The key is tried from both the list and the folder edit; from each, one press must show
    // exactly one dialog and add exactly one row.
    for (QWidget* focus : {static_cast<QWidget*>(w.AdvListView1), static_cast<QWidget*>(w.Edit1)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        dialogs.mShown = 0;
        // The list is emptied first so that a count of 1 proves a single addition.
        w.ImageList->Clear();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Insert);
        EXPECT_EQ(dialogs.mShown, 1);
        EXPECT_EQ(w.ImageList->Count(), 1);
    }
    // The next press is a press of its own.
    QTest::keyClick(w.AdvListView1, Qt::Key_Insert);
    // A new press after the loop shows the dialog again, so nothing blocks later presses.
    EXPECT_EQ(dialogs.mShown, 2);
}

TEST_F(CatalogueWiringTest, ExportWritesTheFileAndRefusesOverwriteOnNo) {
    TfrmHaupt& w = *mWindow;
    mDialogs.mPathAnswers.push_back(mPhotos);
    w.Action(QStringLiteral("Ordnerauswhlen1"))->trigger();
    const QString target = mTemp.path() + QStringLiteral("/liste");
    mDialogs.mPathAnswers.push_back(target);
    w.Action(QStringLiteral("alsHTML1"))->trigger();
    QFile html(target + QStringLiteral(".html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray first = html.readAll();
    html.close();
    EXPECT_TRUE(first.contains("<b>Datei</b>") || first.contains("<B>Datei</B>")) << first.constData();
    // Five table rows for four images; one row is more than the number of images.
    EXPECT_EQ(first.count("\r\n<tr>") + first.count("\r\n<TR>"), 5) << first.constData();

    // One row fewer, so a rewritten file would differ from the first one.
    w.ImageList->RemoveRow(0);
    mDialogs.mPathAnswers.push_back(target + QStringLiteral(".html"));
    // No to the overwrite question: the file must keep its first content and a warning must be
    // shown.
    mDialogs.mYesNoAnswers.push_back(false);
    w.Action(QStringLiteral("alsHTML1"))->trigger();
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(html.readAll(), first);
    ASSERT_FALSE(mDialogs.mMessages.isEmpty());
    EXPECT_EQ(mDialogs.mMessages.last().kind, TMsgKind::Warning);
}

} // namespace

TEST_F(CatalogueWiringTest, ExplorerTakesTheChosenFolderWithoutRememberingIt) {
    TfrmHaupt& w = *mWindow;
    w.show();
    w.Action(QStringLiteral("Explorer1"))->trigger();
    // Form12 exists after the action and is shown without being modal.
    ASSERT_NE(w.Form12, nullptr);
    EXPECT_TRUE(w.Form12->isVisible()) << "shown beside the main window, not modal";

    w.Form12->SelectFolder(mPhotos);
    // With the check box on, the folder's four photos make up the list.
    w.Form12->CheckBox1->setChecked(true);
    QTest::mouseClick(w.Form12->Button1, Qt::LeftButton);
    EXPECT_EQ(w.ImageList->Count(), 4);
    w.Form12->SelectFolder(mPhotos + QStringLiteral("/Urlaub"));
    w.Form12->CheckBox1->setChecked(false);
    QTest::mouseClick(w.Form12->Button1, Qt::LeftButton);

    // The subfolder's photo is now listed twice: once from the first read-in and once added below.
    EXPECT_EQ(w.ImageList->Count(), 5) << "without the check box the rows are added below";
    EXPECT_EQ(w.Edit1->text(), mPhotos + QStringLiteral("/Urlaub"));
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(0), QStringLiteral("Dateien: 5, markiert: 5"));
    // No history file is created, so the explorer's folder choice is not remembered.
    EXPECT_FALSE(QFile::exists(mDataFolder + FolderHistoryFileName)) << "the folder history stays as it was";
}

TEST_F(CatalogueWiringTest, UmbenennenRenamesTheListedPhotosThroughTheJobWindowAndUndoTakesItBack) {
    TfrmHaupt& w = *mWindow;
    mDialogs.mPathAnswers.push_back(mPhotos);
    w.Action(QStringLiteral("Ordnerauswhlen1"))->trigger();
    ASSERT_EQ(w.ImageList->Count(), 4);

    bool dialogSeen = false;
    bool jobWindowSeen = false;
    // Queued before the action, this runs inside the modal dialog's own event loop. It fills the
    // pattern and queues a second step before pressing Button1, so that step runs inside the job
    // window's loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        // If no dialog of the expected type is active, the flags stay false and the assertions
        // below fail.
        if (dialog == nullptr) {
            return;
        }
        dialogSeen = true;
        dialog->EditPattern->setText(QStringLiteral("Urlaub"));
        QTimer::singleShot(0, [&] {
            auto* jobWindow = qobject_cast<TForm3*>(QApplication::activeModalWidget());
            if (jobWindow == nullptr) {
                return;
            }
            jobWindowSeen = true;
            // Button1Click and then Button3Click; the checks below expect the rename to have run
            // and the window to be closed afterwards.
            jobWindow->Button1Click();
            jobWindow->Button3Click();
        });
        dialog->Button1Click();
    });
    w.Action(QStringLiteral("ToolButton14"))->trigger();

    ASSERT_TRUE(dialogSeen);
    ASSERT_TRUE(jobWindowSeen);
    QStringList names;
    for (const TImageRow& row : w.ImageList->Rows()) {
        EXPECT_TRUE(QFile::exists(PathDisplayText(row.RealPath()))) << row.Caption.toStdString();
        EXPECT_EQ(PathDisplayText(row.RealPath().filename()), row.Caption);
        EXPECT_FALSE(row.Marked) << "the job unchecks the rows it leaves in the list";
        names.append(row.Caption);
    }
    // The photo without EXIF data keeps its name; the others take the counters in list order.
    EXPECT_EQ(names.filter(QRegularExpression(QStringLiteral("^Urlaub [1-4]\\.jpg$"))).size(), 3);
    EXPECT_TRUE(names.contains(QStringLiteral("olympus-d320l.jpg")));
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr) << "no dialog stays open";

    // "Bearbeiten" -> "Letzten Auftrag rückgängig machen": asked, run in the job window, names back.
    mDialogs.mYesNoAnswers.push_back(true);
    // Once the runner stops, the job window is closed through Button3; the zero-delay timer defers
    // that until the runner's signal has returned. The connection is dropped after the undo so
    // that later runs are not closed by it.
    const QMetaObject::Connection closeWhenDone =
        QObject::connect(&w.Form3->Runner(), &TJobRunner::RunningChanged, &w, [&w](bool running) {
            if (!running) {
                QTimer::singleShot(0, &w, [&w] { w.Form3->Button3Click(); });
            }
        });
    w.Action(QStringLiteral("LetztenAuftragrckgngigmachen1"))->trigger();
    QObject::disconnect(closeWhenDone);
    // Three of three renames undone, according to the runner's log lines.
    EXPECT_TRUE(w.Form3->Runner().Lines().contains(UndoCountLine(3, 3)))
        << w.Form3->Runner().Lines().join(QLatin1Char('\n')).toStdString();
    QStringList namesAfterUndo; // the rows name the old files, which are back on disk
    for (const TImageRow& row : w.ImageList->Rows()) {
        EXPECT_TRUE(QFile::exists(PathDisplayText(row.RealPath()))) << row.Caption.toStdString();
        namesAfterUndo.append(row.Caption);
    }
    EXPECT_TRUE(namesAfterUndo.filter(QStringLiteral("Urlaub")).isEmpty())
        << namesAfterUndo.join(u',').toStdString();
    // entryList looks only at the top folder, where the three renamed photos were.
    EXPECT_TRUE(QDir(mPhotos).entryList({QStringLiteral("Urlaub*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
}

TEST_F(CatalogueWiringTest, InfoAndNewFolderOpenTheirDialogs) {
    TfrmHaupt& w = *mWindow;
    int infoRows = -1;
    // Runs inside the information dialog's event loop, records its row count and closes it.
    QTimer::singleShot(0, &w, [&] {
        infoRows = w.Form4->ListView1->rowCount();
        w.Form4->accept();
    });
    w.Action(QStringLiteral("Info1"))->trigger();
    EXPECT_EQ(infoRows, 7);

    // The folder is chosen beforehand; the queued step then names the new folder and confirms.
    w.VerzForm->SelectFolder(mPhotos);
    QTimer::singleShot(0, &w, [&] {
        w.VerzForm->Edit1->setText(QStringLiteral("Urlaub 2009"));
        w.VerzForm->Button1Click();
    });
    w.Action(QStringLiteral("Ordneranlegen1"))->trigger();
    // The check expects the folder to be created with the upper-case name "URLAUB 2009".
    EXPECT_TRUE(QDir(mPhotos + QStringLiteral("/URLAUB 2009")).exists());
}
