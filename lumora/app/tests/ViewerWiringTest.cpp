// SPDX-License-Identifier: MIT
// "Bild anzeigen" and the turn commands as the main window offers them, driven by the keys a user presses.
#include "lumora/app/Haupt.h"
#include "lumora/app/tests/FreshDataFolder.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/RotateJob.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/viewer/ViewerWindow.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tests build the main window with its child windows and drive the Bildanzeige viewer and the
// turn commands by keys and actions, checking rows, the list's current row, the viewer's info line
// and the photo files. Photos are copied under new names into a temporary folder and added
// straight to the image list model. A connection made in SetUp closes the job window through a
// queued call whenever its runner stops, so turn jobs end without a user. The helpers press and
// open wait on the viewer's PictureShown signal, because pictures are shown asynchronously, and
// dialogs are answered and recorded by TScriptedUserDialogs.
const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");

class ViewerWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
        // The fixture only keeps the pointer; the viewer comes from the window, which is why
        // TearDown closes it before resetting the window.
        mViewer = mWindow->Bildanzeige;
        // The job window closes by itself once a job ended, as the user would close it.
        QObject::connect(&mWindow->Form3->Runner(), &TJobRunner::RunningChanged, mWindow->Form3,
                         [this](bool running) {
                             // Only the change to not running closes the window; queued,
                             // Button3Click runs after the runner's signal has been handled.
                             if (!running) {
                                 TForm3* form = mWindow->Form3;
                                 QMetaObject::invokeMethod(
                                     form, [form] { form->Button3Click(); }, Qt::QueuedConnection);
                             }
                         });
    }
    void TearDown() override {
        mViewer->close();
        mWindow.reset();
    }

    /// Copies test photos into the temporary folder under new names and lists them.
    void addCopies(const QList<QPair<QString, QString>>& photosAndNames) {
        for (const auto& [photo, name] : photosAndNames) {
            const QString copy = mTemp.filePath(name);
            ASSERT_TRUE(QFile::copy(photos + photo, copy));
            // The copy is made readable and writable for its owner, which the turn commands need
            // as they rewrite the file.
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
            // AddImageFile reports whether the row was added, so a photo that could not be listed
            // ends the test.
            ASSERT_TRUE(AddImageFile(*mWindow->ImageList, copy));
        }
    }

    /// Presses `key` in the viewer and, when it leads to another row or turns the photo, waits until that
    /// picture is on the screen.
    void press(int key) {
        // The spy exists before the key press, so a picture shown at once is already counted.
        QSignalSpy shown(mViewer, &TViewerWindow::PictureShown);
        const int before = mViewer->Row();
        const bool turns = key == Qt::Key_L || key == Qt::Key_R;
        QTest::keyClick(mViewer, static_cast<Qt::Key>(key));
        // Waits only when a new row or a turn asks for a picture: Right on the last row moves
        // nowhere, so no PictureShown comes and waiting would time out.
        if ((mViewer->Row() != before || turns) && shown.isEmpty()) {
            ASSERT_TRUE(shown.wait(30000));
        }
    }

    /// Opens the viewer with "Bild anzeigen" and waits for its first picture.
    void open() {
        // Same pattern as press: the spy is made first, and the wait runs only if the picture was
        // not shown during the trigger.
        QSignalSpy shown(mViewer, &TViewerWindow::PictureShown);
        mWindow->Action(QStringLiteral("Bildanzeigen1"))->trigger();
        if (shown.isEmpty()) {
            ASSERT_TRUE(shown.wait(30000));
        }
    }

    // The caption of the row the viewer is on, not the one selected in the list.
    QString shownCaption() const { return mWindow->ImageList->Row(mViewer->Row()).Caption; }

    TFreshDataFolder mFresh;
    TScriptedUserDialogs mDialogs;
    QTemporaryDir mTemp;
    std::unique_ptr<TfrmHaupt> mWindow;
    TViewerWindow* mViewer = nullptr;
};

TEST_F(ViewerWiringTest, TheKeysWalkTheListInItsSortedOrderAndStopAtItsEnds) {
    addCopies({{QStringLiteral("Canon_40D.jpg"), QStringLiteral("b.jpg")},
               {QStringLiteral("Nikon_D70.jpg"), QStringLiteral("d.jpg")},
               {QStringLiteral("Pentax_K10D.jpg"), QStringLiteral("a.jpg")},
               {QStringLiteral("Sony_HDR-HC3.jpg"), QStringLiteral("c.jpg")}});
    // Descending order makes the rows d, c, b, a, so row 1 is "c.jpg".
    mWindow->ImageList->sort(0, Qt::DescendingOrder);
    mWindow->AdvListView1->setCurrentIndex(mWindow->ImageList->index(1, 0));
    open();
    ASSERT_TRUE(mViewer->isVisible());
    EXPECT_EQ(shownCaption(), QStringLiteral("c.jpg")) << "the current row";
    // The position is counted from 1: the second of four rows gives "2 von 4".
    EXPECT_TRUE(mViewer->InfoText().contains(QStringLiteral("2 von 4"))) << mViewer->InfoText().toStdString();
    EXPECT_FALSE(mViewer->Canvas->Fitted().isNull());

    struct TStep {
        int key;
        const char* caption;
    };
    // With four rows, PageUp and PageDown reach the first and last rows; Right at the end and Left
    // at the start leave the row unchanged.
    const TStep steps[] = {
        {Qt::Key_Right, "b.jpg"},    {Qt::Key_Right, "a.jpg"}, {Qt::Key_Right, "a.jpg"}, // stops at the end
        {Qt::Key_Home, "d.jpg"},     {Qt::Key_Left, "d.jpg"},                            // and at the start
        {Qt::Key_End, "a.jpg"},      {Qt::Key_Left, "b.jpg"},  {Qt::Key_PageUp, "d.jpg"},
        {Qt::Key_PageDown, "a.jpg"},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        press(step.key);
        EXPECT_EQ(shownCaption(), QString::fromLatin1(step.caption));
        EXPECT_TRUE(mViewer->InfoLine->text().startsWith(QString::fromLatin1(step.caption)));
        // Each step moves the list's current row along with the viewer.
        EXPECT_EQ(mWindow->AdvListView1->currentIndex().row(), mViewer->Row()) << "the list follows";
    }
    // The info line joins its fields with spaced dashes and ends with the row's check state; a.jpg
    // is still checked.
    EXPECT_EQ(mViewer->InfoText().toStdString(),
              QStringLiteral("a.jpg   –   72x100   –   04.05.2008 16:47:24   –   PENTAX K10D   –   "
                             "PENTAX Corporation   –   4 von 4   –   markiert")
                  .toStdString());

    // Escape closes the viewer.
    QTest::keyClick(mViewer, Qt::Key_Escape);
    EXPECT_FALSE(mViewer->isVisible());
}

TEST_F(ViewerWiringTest, SpaceChecksAndUnchecksTheRowShown) {
    addCopies({{QStringLiteral("Canon_40D.jpg"), QStringLiteral("a.jpg")},
               {QStringLiteral("Nikon_D70.jpg"), QStringLiteral("b.jpg")}});
    open();
    press(Qt::Key_Right);
    ASSERT_EQ(mViewer->Row(), 1);
    // Newly added rows start checked, so the first Space unchecks row 1.
    QTest::keyClick(mViewer, Qt::Key_Space);
    const QModelIndex mark = mWindow->ImageList->index(1, 0);
    EXPECT_EQ(mark.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked) << "the list's check box";
    // Row 0 keeps its check, so Space touches only the row shown.
    EXPECT_TRUE(mWindow->ImageList->Row(0).Marked) << "only the row shown";
    EXPECT_TRUE(mViewer->InfoText().endsWith(QStringLiteral("nicht markiert")));
    QTest::keyClick(mViewer, Qt::Key_Space);
    EXPECT_EQ(mark.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // The leading dash tells "markiert" apart from the end of "nicht markiert".
    EXPECT_TRUE(mViewer->InfoText().endsWith(QStringLiteral("–   markiert")));
}

TEST_F(ViewerWiringTest, APhotoThatCannotBeReadShowsWhyAndTheWalkGoesOn) {
    addCopies({{QStringLiteral("Canon_40D.jpg"), QStringLiteral("a.jpg")}});
    {
        QFile source(photos + QStringLiteral("Nikon_D70.jpg"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile cut(mTemp.filePath(QStringLiteral("kaputt.jpg")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(source.read(300));
    }
    // The cut-off file is added after a.jpg, so it is row 1 and Right reaches it.
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, mTemp.filePath(QStringLiteral("kaputt.jpg"))));
    open();
    press(Qt::Key_Right);
    ASSERT_EQ(shownCaption(), QStringLiteral("kaputt.jpg"));
    // No fitted picture is shown; the canvas message names the file and the reason instead.
    EXPECT_TRUE(mViewer->Canvas->Fitted().isNull());
    EXPECT_TRUE(mViewer->Canvas->Message().contains(QStringLiteral("kann nicht als Bild gelesen werden")))
        << mViewer->Canvas->Message().toStdString();
    EXPECT_TRUE(mViewer->Canvas->Message().contains(QStringLiteral("kaputt.jpg")));
    EXPECT_TRUE(mViewer->InfoText().startsWith(QStringLiteral("kaputt.jpg")));
    // Going back to a readable photo shows it again and clears the message.
    press(Qt::Key_Left);
    EXPECT_FALSE(mViewer->Canvas->Fitted().isNull()) << "the next photo is shown again";
    EXPECT_TRUE(mViewer->Canvas->Message().isEmpty());
}

TEST_F(ViewerWiringTest, WithoutPhotosTheCommandsSaySoAndDoNothing) {
    for (const char* command : {"Bildanzeigen1", "Rechtsdrehen1", "Linksdrehen1", "Automatischdrehen1"}) {
        mWindow->Action(QLatin1String(command))->trigger();
    }
    // On an empty list each of the four commands shows one message, and none runs a job or opens
    // the viewer.
    EXPECT_EQ(mDialogs.mMessages.size(), 4);
    EXPECT_FALSE(mViewer->isVisible());
    EXPECT_TRUE(mWindow->Form3->Runner().Lines().isEmpty()) << "no job ran";

    addCopies({{QStringLiteral("Canon_40D.jpg"), QStringLiteral("a.jpg")}});
    // The file's bytes before the command; an unreadable file gives an empty array.
    const QByteArray before = [&] {
        QFile file(mTemp.filePath(QStringLiteral("a.jpg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // With the only row unchecked, the turn command finds nothing to work on.
    mWindow->ImageList->UnmarkAll();
    mWindow->Action(QStringLiteral("Rechtsdrehen1"))->trigger();
    EXPECT_TRUE(mDialogs.mMessages.last().text.startsWith(QStringLiteral("Es ist kein Bild markiert")));
    QFile file(mTemp.filePath(QStringLiteral("a.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are unchanged, so the file was not rewritten.
    EXPECT_TRUE(file.readAll() == before);
}

/// "640x480" as "480x640".
QString swapped(const QString& resolution) {
    // Anything that is not exactly two parts split at 'x' gives an empty string, which the check
    // before the turns uses to make sure the cell holds a resolution.
    const QStringList sides = resolution.split(QLatin1Char('x'));
    return sides.size() == 2 ? sides[1] + QLatin1Char('x') + sides[0] : QString();
}

TEST_F(ViewerWiringTest, TheTurnCommandsTurnTheCheckedPhotosAndTheViewerTurnsTheOneShown) {
    addCopies({{QStringLiteral("gps/DSCN0010.jpg"), QStringLiteral("a.jpg")},
               {QStringLiteral("gps/DSCN0010.jpg"), QStringLiteral("b.jpg")}});
    TImageListModel& rows = *mWindow->ImageList;
    const QString resolution = rows.Row(0).Cells[CellResolution];
    ASSERT_FALSE(swapped(resolution).isEmpty());
    // Only row 0 stays checked, so the menu command turns a.jpg alone.
    rows.setData(rows.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);

    // From the menu: the checked row only, in the job window with its protocol.
    mWindow->Action(QStringLiteral("Rechtsdrehen1"))->trigger();
    TJobRunner& runner = mWindow->Form3->Runner();
    EXPECT_TRUE(runner.Lines().contains(QStringLiteral(" --- Bilder rechts drehen --- ")));
    // Each turned file gets its own protocol line, made of the Turned text followed by the path.
    EXPECT_TRUE(runner.Lines().contains(RotateText::Turned + mTemp.filePath(QStringLiteral("a.jpg"))))
        << runner.Lines().join(QLatin1Char('\n')).toStdString();
    // The resolution cell is updated to the swapped sides once the photo is turned.
    EXPECT_EQ(rows.Row(0).Cells[CellResolution], swapped(resolution)) << "the cell follows the photo";
    EXPECT_EQ(rows.Row(1).Cells[CellResolution], resolution);
    // Start finds no work left after the finished job, so it returns false and turns nothing
    // again.
    EXPECT_FALSE(runner.Start()) << "Start afterwards does not turn the photos a second time";

    // In the viewer: R turns the photo shown, checked or not, and the viewer shows it turned.
    mWindow->AdvListView1->setCurrentIndex(rows.index(1, 0));
    open();
    const QSize before = mViewer->Canvas->Fitted().size();
    // The photo is shown wider than tall before R, which makes the turn visible in the fitted
    // size.
    ASSERT_GT(before.width(), before.height());
    press(Qt::Key_R);
    EXPECT_EQ(rows.Row(1).Cells[CellResolution], swapped(resolution));
    // R turns the unchecked row shown and the viewer stays on that row.
    EXPECT_EQ(mViewer->Row(), 1);
    EXPECT_LT(mViewer->Canvas->Fitted().width(), mViewer->Canvas->Fitted().height()) << "shown turned";
    EXPECT_TRUE(mViewer->InfoText().contains(swapped(resolution)));
    // L turns it back.
    press(Qt::Key_L);
    EXPECT_EQ(rows.Row(1).Cells[CellResolution], resolution);
    EXPECT_EQ(mViewer->Canvas->Fitted().size(), before);
    // Both turns leave the row unchecked.
    EXPECT_FALSE(rows.Row(1).Marked) << "turning does not check the row";
}

} // namespace
