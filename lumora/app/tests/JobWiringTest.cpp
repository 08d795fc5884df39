// SPDX-License-Identifier: MIT
// The job commands as the main window offers them.
#include "lumora/app/Einstellungen.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/HelpRouter.h"
#include "lumora/app/HelpWindow.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/Suchbegriff.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/Kopieren.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/viewer/myExif.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The test photo folder, with a trailing "/" so file names can be appended directly.
const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");

// Each test starts with default settings and a new main window with all its child windows.
class JobWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are reset before the window is built, so the window starts from the defaults.
        ProgramSettings = {};
        mWindow = std::make_unique<TfrmHaupt>();
        // CreateWindows makes the child forms (Form2, Form3, Form10, ...) that the tests reach
        // through the main window.
        mWindow->CreateWindows();
    }
    // Records the messages shown and answers path questions from mPathAnswers. It is declared
    // before mWindow, so it is destroyed after the window.
    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;
    QStringList mRequestedLines; ///< what the dialog asked for last
};

TEST_F(JobWiringTest, SortAndExportRefuseAnEmptyList) {
    // All four commands stay enabled with an empty image list; each must refuse with the same
    // message instead of doing its work.
    for (const char* command : {"Sortieren1", "ToolButton16", "EXIFDatenextrahieren1", "ToolButton10"}) {
        QAction* action = mWindow->Action(QLatin1String(command));
        ASSERT_NE(action, nullptr) << command;
        EXPECT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }
    // Exactly one message per command, four in total.
    ASSERT_EQ(mDialogs.mMessages.size(), 4);
    for (const auto& message : mDialogs.mMessages) {
        EXPECT_EQ(message.text, QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !"));
    }
}

TEST_F(JobWiringTest, EveryHelpButtonShowsItsWindowsPage) {
    struct TCase {
        const char* window;
        std::function<QAbstractButton*(TfrmHaupt&)> button;
        int topic;
    };
    const TCase cases[] = {
        {"rename", [](TfrmHaupt& w) { return w.Form2->HelpButton; }, 190},
        {"job window", [](TfrmHaupt& w) { return w.Form3->HelpButton; }, 260},
        {"settings",
         [](TfrmHaupt& w) { return w.Form5->findChild<QAbstractButton*>(QStringLiteral("HelpButton")); },
         120},
        {"extract", [](TfrmHaupt& w) { return w.Form10->HelpButton; }, 270},
        {"sort", [](TfrmHaupt& w) { return w.Form11->HelpButton; }, 300},
        {"new folder", [](TfrmHaupt& w) { return w.VerzForm->HelpButton; }, 280},
        {"history", [](TfrmHaupt& w) { return w.frmSuchbegriff->HelpButton; }, 320},
        {"copy compilation", [](TfrmHaupt& w) { return w.frmKopieren->ButtonHilfe; }, 330},
    };
    for (const TCase& row : cases) {
        // Resets the current topic, so a button that asked for nothing would leave 0 rather than
        // the previous row's topic.
        ShowHelpTopic(0);
        QAbstractButton* button = row.button(*mWindow);
        ASSERT_NE(button, nullptr) << row.window;
        button->click();
        EXPECT_EQ(CurrentHelpTopic(), row.topic) << row.window;
        // A topic without a page opens no window, so the window is closed only when there is one.
        if (HelpWindow() != nullptr) {
            HelpWindow()->close();
        }
    }
}

// The sort and extract dialogs only ask for their job; the job window, reached through the program's
// wiring, shows it with the dialog's lines and, when closed, closes the hidden dialog with it.
TEST_F(JobWiringTest, AJobDialogsOkOpensTheJobWindowWithItsLinesAndClosesTheDialogWithIt) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // One image in the list, so the commands do not refuse with the empty-list message.
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, photos + QStringLiteral("Canon_40D.jpg")));
    struct TCase {
        const char* command;
        QDialog* dialog;
        QAbstractButton* ok;
        const TJobKind* kind;
    };
    const TCase cases[] = {
        {"Sortieren1", mWindow->Form11, mWindow->Form11->Button1, &SortOptions::Kind()},
        {"EXIFDatenextrahieren1", mWindow->Form10, mWindow->Form10->Button1, &ExifExportOptions::Kind()},
    };
    // Both dialogs' JobRequested lines are captured, with the main window as the connection
    // context.
    QObject::connect(mWindow->Form11, &TForm11::JobRequested, mWindow.get(),
                     [this](const JobRequest&, const QStringList& lines) { mRequestedLines = lines; });
    QObject::connect(mWindow->Form10, &TForm10::JobRequested, mWindow.get(),
                     [this](const JobRequest&, const QStringList& lines) { mRequestedLines = lines; });
    TForm3* jobWindow = mWindow->Form3;
    for (const TCase& row : cases) {
        mRequestedLines.clear();
        // One path answer per case: the temporary folder.
        mDialogs.mPathAnswers = {out.path()};
        bool dialogShown = false;
        bool jobWindowShown = false;
        const TJobKind* shownKind = nullptr;
        QStringList protocol;
        // The outer timer runs inside the dialog's modal loop and queues the inner one before
        // clicking OK. The click opens the job window modally, and the inner timer then fires
        // inside that window's loop.
        QTimer::singleShot(0, [&] {
            dialogShown = QApplication::activeModalWidget() == row.dialog;
            QTimer::singleShot(0, [&] {
                jobWindowShown = QApplication::activeModalWidget() == jobWindow;
                if (!jobWindowShown) {
                    row.dialog->reject(); // the dialog's loop would wait for a job window that never came
                    return;
                }
                shownKind = jobWindow->Runner().Request().Kind();
                protocol = jobWindow->Memo1->toPlainText().split(QLatin1Char('\n'));
                // Clicking this button must close the job window and, with it, the hidden dialog,
                // as the checks after the command expect.
                jobWindow->Button3->click();
            });
            row.ok->click();
        });
        mWindow->Action(QLatin1String(row.command))->trigger();

        EXPECT_TRUE(dialogShown) << row.command;
        EXPECT_TRUE(jobWindowShown) << row.command;
        EXPECT_EQ(shownKind, row.kind) << row.command;
        ASSERT_FALSE(mRequestedLines.isEmpty()) << row.command;
        // The last lines of the job window's text must equal the requested lines: with 3 requested
        // lines and 5 in the text, mid(2) compares the last 3.
        EXPECT_EQ(protocol.mid(protocol.size() - mRequestedLines.size()), mRequestedLines) << row.command;
        EXPECT_FALSE(row.dialog->isVisible()) << row.command;
        EXPECT_FALSE(jobWindow->isVisible()) << row.command;
        // No modal window may remain open after the job window has closed.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << row.command;
    }
    // The job window was closed without starting the job, so the output folder must stay empty.
    EXPECT_TRUE(QDir(out.path()).isEmpty()) << "nothing runs before Start";
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

TEST_F(JobWiringTest, ExifShowsTheSelectedImageInTheViewer) {
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, photos + QStringLiteral("Canon_40D.jpg")));
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, photos + QStringLiteral("Nikon_D70.jpg")));
    // Row 1 (Nikon_D70.jpg) is selected, so the viewer must show that image, not the first row.
    mWindow->AdvListView1->selectionModel()->select(mWindow->ImageList->index(1, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString shownFile;
    // Runs inside the viewer's modal loop: it reads the file-name cell and accepts, which ends the
    // loop. If no viewer is open, shownFile stays empty and the check below fails.
    QTimer::singleShot(0, [&] {
        auto* viewer = qobject_cast<TForm7*>(QApplication::activeModalWidget());
        if (viewer != nullptr) {
            shownFile = viewer->AdvListView1->item(0, 1)->text();
            viewer->accept();
        }
    });
    mWindow->Action(QStringLiteral("EXIF1"))->trigger();
    EXPECT_EQ(shownFile, QStringLiteral("Nikon_D70.jpg"));
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

TEST_F(JobWiringTest, TheExifViewerGrowsShowsWholeValuesAndOffersItsExportsOnAButton) {
    TForm7& viewer = *mWindow->Form7;
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, photos + QStringLiteral("Canon_40D.jpg")));
    // Fills the viewer with the first row's EXIF data; the table rows checked below come from
    // this.
    ASSERT_TRUE(viewer.Fill(mWindow->ImageList->Row(0)));

    // Resizable, and a size given stays while the window is hidden and shown again.
    viewer.show();
    // Different minimum and maximum sizes mean the window can be resized.
    EXPECT_NE(viewer.minimumSize(), viewer.maximumSize());
    viewer.resize(720, 560);
    viewer.hide();
    viewer.show();
    EXPECT_EQ(viewer.size(), QSize(720, 560));
    viewer.hide();

    // Both columns are headed and can be widened by the user.
    const QHeaderView* header = viewer.AdvListView1->horizontalHeader();
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(viewer.AdvListView1->horizontalHeaderItem(0)->text(), QStringLiteral("Eigenschaft"));
    EXPECT_EQ(viewer.AdvListView1->horizontalHeaderItem(1)->text(), QStringLiteral("Wert"));
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);

    // Every cell shows its whole text as tool tip, as written: spaces, line breaks and "<b>" stay.
    for (int r = 0; r < viewer.AdvListView1->rowCount(); ++r) {
        const QTableWidgetItem* value = viewer.AdvListView1->item(r, 1);
        // Each value cell's tool tip is exactly what WholeTextToolTip builds from the cell text.
        EXPECT_EQ(value->toolTip(), WholeTextToolTip(value->text())) << r;
    }
    for (const QString& text :
         {QStringLiteral("Nikon <b>D70</b>"), QStringLiteral("Stichwort 1\n  Stichwort 2"),
          QString(300, QLatin1Char('x'))}) {
        QTextDocument shown;
        shown.setHtml(WholeTextToolTip(text));
        // The tool tip must count as rich text, and shown as HTML it must give back the exact
        // text: literal "<b>", a line break with leading spaces, and 300 characters unbroken.
        EXPECT_TRUE(Qt::mightBeRichText(WholeTextToolTip(text))) << text.toStdString();
        EXPECT_EQ(shown.toPlainText(), text) << text.toStdString();
    }

    // The exports behind a visible button, each with its own mnemonic; the CSV one writes the file.
    ASSERT_NE(viewer.ExportButton->menu(), nullptr);
    QStringList captions;
    QSet<QChar> mnemonics;
    for (const QAction* action : viewer.ExportButton->menu()->actions()) {
        captions.append(action->text());
        // The mnemonic is the character after the first '&', lowercased: "Als &CSV exportieren"
        // gives 'c'. Without '&', indexOf returns -1 and the first character is taken.
        mnemonics.insert(action->text().at(action->text().indexOf(QLatin1Char('&')) + 1).toLower());
    }
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Als &CSV exportieren"), QStringLiteral("Als &DOC exportieren"),
                           QStringLiteral("Als &HTML exportieren"), QStringLiteral("Als &XLS exportieren")}));
    // All mnemonics must differ, so the set is as large as the caption list.
    EXPECT_EQ(mnemonics.size(), captions.size());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString csv = folder.filePath(QStringLiteral("exif.csv"));
    // Answers the save dialog the CSV export asks for.
    mDialogs.mPathAnswers.push_back(csv);
    // The first action is the CSV export, in the caption order checked above.
    viewer.ExportButton->menu()->actions().front()->trigger();
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file must contain the image's file name.
    EXPECT_TRUE(written.readAll().contains("Canon_40D.jpg"));
}

} // namespace
