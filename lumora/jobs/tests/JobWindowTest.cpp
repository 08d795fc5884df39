// SPDX-License-Identifier: MIT
// The job window and the job dialogs, driven offscreen as a user would.
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/tests/JobTestSupport.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

/// Text of a PDF file as pdftotext reads it, one entry per line, empty lines and page breaks dropped.
QStringList pdfLines(const QString& pdf) {
    // Runs the pdftotext tool whose path LUMORA_PDFTOTEXT gives, with -layout and "-" so the text
    // goes to standard output. A run over 60 seconds is recorded as a failure, but whatever output
    // arrived is still read.
    QProcess process;
    process.start(QStringLiteral(LUMORA_PDFTOTEXT), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    QStringList lines;
    // The output is read as UTF-8 and split on line feeds. The form feed pdftotext puts at each
    // page break is removed and the -layout padding trimmed, so only lines with text are kept and
    // the list can be compared one for one with the protocol's lines.
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString text = QString(line).remove(QLatin1Char('\f')).trimmed();
        if (!text.isEmpty()) {
            lines << text;
        }
    }
    return lines;
}

// Each test gets a fresh temporary folder with an empty log folder "Logdat" and a folder "Bilder"
// holding copies of two sample photos, both read into mRows. It also gets a job window built on
// those rows, a fixed clock and an abort flag.
class JobWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        // Jobs that save their log write into this folder; the failed log save test below points
        // it at one that does not exist.
        mForm3.Runner().SetLogFolder(mDir.filePath(QStringLiteral("Logdat")));
        ASSERT_TRUE(QDir().mkpath(mDir.filePath(QStringLiteral("Logdat"))));
        // Without the standard jobs registered, the runner would have nothing to run for the sort
        // and export requests used below.
        RegisterStandardJobs(mForm3.Runner());
        // If a copied photo is not taken into the list, SetUp stops here and the test body never
        // runs against a short list.
        for (const char* photo : {"Canon_40D.jpg", "Nikon_D70.jpg"}) {
            ASSERT_TRUE(AddImageFile(
                mRows, copyPhoto(QLatin1String(photo), mDir.filePath(QStringLiteral("Bilder")))));
        }
    }

    /// Hands the dialog's job requests to the job window, as the program does.
    template <typename TDialog>
    void handJobsToJobWindow(TDialog& dialog) {
        // The lambda holds the dialog by reference. Qt drops the connection when either the dialog
        // (as sender) or mForm3 (as context) is destroyed, so the reference is not used after the
        // test's local dialog is gone.
        QObject::connect(&dialog, &TDialog::JobRequested, &mForm3,
                         [this, &dialog](const JobRequest& request, const QStringList& optionLines) {
                             mForm3.OpenForDialogJob(request, optionLines, &dialog);
                         });
    }

    /// Runs `whileOpen` once the job window's modal loop has started.
    static void whenShown(std::function<void()> whileOpen) { QTimer::singleShot(0, std::move(whileOpen)); }

    // Members are built top to bottom and destroyed in reverse. mDir outlives everything that
    // holds paths into it, and mForm3 comes last because it is given mRows, mClock and mAbort.
    QTemporaryDir mDir;
    // While this object lives, the messages and questions of the code under test are recorded in
    // it and answered from its queues, as the tests read mMessages and fill mPathAnswers and
    // mYesNoAnswers.
    TScriptedUserDialogs mDialogs;
    // 31.12.2009 14:35:07, from which the failed log save test expects the name
    // Log_1435_20091231.txt.
    TFixedClock mClock{QDateTime(QDate(2009, 12, 31), QTime(14, 35, 7))};
    TImageListModel mRows;
    // Stays false, so jobs started here run to their end unless Abbrechen is clicked.
    std::atomic<bool> mAbort = false;
    TForm3 mForm3{mRows, mClock, mAbort};
};

// whenShown only queues the lambda. Button1Click hands the request to mForm3, whose modal loop
// then runs the lambda: it reads the memo before the job, clicks Start (Button1), reads the
// status, then clicks Schließen (Button3), which ends the loop so that Button1Click returns.
TEST_F(JobWindowTest, SortDialogOkThenStartThenSchliessen) {
    TForm11 form11;
    handJobsToJobWindow(form11);
    // Sorting by EXIF date into yyyymmdd folders; with CheckBox1 checked, the header and the
    // expected paths below both gain the make and model level.
    form11.RadioExifDate->setChecked(true);
    form11.ComboBox1->setCurrentText(QStringLiteral("yyyymmdd"));
    form11.CheckBox1->setChecked(true);
    QString shownBeforeStart;
    QString statusAfter;
    whenShown([&] {
        // Read before Start, so it holds only the header lines the dialog handed over, ending with
        // the two option lines checked below.
        shownBeforeStart = mForm3.Memo1->toPlainText();
        mForm3.Button1->click();
        // Read right after the click; the expected "Fertig !" shows the job had finished by the
        // time click() returned.
        statusAfter = mForm3.StatusPanel->text();
        mForm3.Button3->click();
    });
    form11.Button1Click();

    EXPECT_FALSE(mForm3.isVisible());
    EXPECT_FALSE(form11.isVisible());
    EXPECT_TRUE(shownBeforeStart.endsWith(QStringLiteral(" --- Bilder sortieren Hersteller und Modell --- \n"
                                                         " --- Bilder sortieren nach Exifdatum --- ")));
    EXPECT_TRUE(statusAfter.contains(QStringLiteral("Fertig !")));
    // The memo shows exactly the runner's lines, joined by line feeds.
    EXPECT_EQ(mForm3.Memo1->toPlainText(), mForm3.Runner().Lines().join(QLatin1Char('\n')));
    EXPECT_TRUE(mForm3.Runner().Lines().contains(QStringLiteral("Es wurden 2 Bilder erfolgreich sortiert.")));
    // Each photo ends up under its make, its model and its EXIF date in yyyymmdd form, e.g.
    // Canon_40D.jpg under Canon/Canon EOS 40D/20080530.
    EXPECT_EQ(filesBelow(mDir.filePath(QStringLiteral("Bilder"))),
              (QStringList{QStringLiteral("Canon/Canon EOS 40D/20080530/Canon_40D.jpg"),
                           QStringLiteral("NIKON CORPORATION/NIKON D70/20080315/Nikon_D70.jpg")}));
}

TEST_F(JobWindowTest, ControlCharactersOfAProtocolLineAreShownAsDots) {
    // A file name with an escape sequence and a line break that would fake a protocol line of its own.
    const QString line = QStringLiteral("Umbenennen: a\x1b[31m\u009b\nUmbenennen: b.jpg ---> N1.jpg");
    mForm3.Runner().AddProtocolLine(line);
    EXPECT_EQ(mForm3.Memo1->toPlainText(),
              QStringLiteral("Umbenennen: a.[31m..Umbenennen: b.jpg ---> N1.jpg"));
    // One block means the line feed started no second visible line.
    EXPECT_EQ(mForm3.Memo1->blockCount(), 1);
    EXPECT_EQ(mForm3.Runner().Lines(), QStringList{line}) << "the log file keeps the name as it is";
}

// The runner calls the pending messages hook while the job runs. On its first call the hook tries
// the close box and Escape, checking after each that the window is still shown, then clicks
// Abbrechen (Button2) and reads whether Schließen is enabled at that moment.
TEST_F(JobWindowTest, NeitherCloseBoxNorEscapeCloseTheWindowWhileAJobRuns) {
    bool visibleAfterClose = false;
    bool visibleAfterEscape = false;
    bool closeButtonEnabled = true;
    bool abortClicked = false;
    whenShown([&] {
        mForm3.Runner().SetPendingMessagesHook([&] {
            // Later calls return at once, so the close attempts and the abort click happen a
            // single time.
            if (abortClicked) {
                return;
            }
            mForm3.close();
            visibleAfterClose = mForm3.isVisible();
            QTest::keyClick(&mForm3, Qt::Key_Escape);
            visibleAfterEscape = mForm3.isVisible();
            mForm3.Button2->click();
            abortClicked = true;
            closeButtonEnabled = mForm3.Button3->isEnabled();
        });
        // Start returns after the aborted job has stopped; only then does the Schließen click end
        // the modal loop of OpenForJob.
        mForm3.Button1->click();
        mForm3.Button3->click();
    });
    mForm3.OpenForJob(JobRequest(SortOptions{}));

    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_FALSE(closeButtonEnabled) << "Schließen usable before the job stopped";
    EXPECT_FALSE(mForm3.isVisible());
    // No override cursor may be left set once the job has stopped.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// AutoSave is on and the log folder "fehlt" was never created, so saving the log after the job
// fails.
TEST_F(JobWindowTest, FailedLogSaveShowsTheErrorAndLeavesTheWindowUsable) {
    TJobSettings settings;
    settings.AutoSave = true;
    mForm3.Runner().SetSettings(settings);
    mForm3.Runner().SetLogFolder(mDir.filePath(QStringLiteral("fehlt")));
    bool closeEnabled = false;
    // A non-null sentinel that is never dereferenced: the nullptr check can pass only if the
    // lambda ran and read the cursor.
    const QCursor* cursor = reinterpret_cast<const QCursor*>(1);
    whenShown([&] {
        mForm3.Button1->click();
        closeEnabled = mForm3.Button3->isEnabled();
        cursor = QApplication::overrideCursor();
        mForm3.Button3->click();
    });
    mForm3.OpenForJob(JobRequest(SortOptions{}));

    // Exactly one message, an error naming the log file built from the fixed clock.
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages.at(0).kind, TMsgKind::Error);
    EXPECT_TRUE(mDialogs.mMessages.at(0).text.contains(QStringLiteral("Log_1435_20091231.txt")));
    EXPECT_TRUE(closeEnabled);
    EXPECT_EQ(cursor, nullptr);
}

// Both saves get the same path; the first replace question is answered No and the second Yes,
// taken in order from mYesNoAnswers.
TEST_F(JobWindowTest, SaveAsAsksBeforeReplacingAFileAndStartsWhereItSavedLast) {
    mForm3.Runner().AddProtocolLine(QStringLiteral("Zeile"));
    const QString chosen = mDir.filePath(QStringLiteral("protokoll.txt"));
    writeAll(chosen, "alt");
    mDialogs.mPathAnswers = {chosen, chosen};
    mDialogs.mYesNoAnswers = {false, true};
    mForm3.Speichernunter1Click();
    // After No the old content is untouched.
    EXPECT_EQ(readAll(chosen), QByteArray("alt"));
    mForm3.Speichernunter1Click();
    // After Yes the file holds the protocol, each line ended by CR LF.
    EXPECT_EQ(readAll(chosen), QByteArray("Zeile\r\n"));
    ASSERT_EQ(mDialogs.mMessages.size(), 2);
    EXPECT_EQ(mDialogs.mMessages.at(0).kind, TMsgKind::Warning);
    ASSERT_EQ(mDialogs.mDialogFolders.size(), 2);
    // The second save dialog opens in the chosen file's folder, written with native separators.
    EXPECT_EQ(mDialogs.mDialogFolders.at(1), QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()));
}

// Three protocol lines, printed to a PDF and read back with pdfLines.
TEST_F(JobWindowTest, PrintingThreeLinesGivesThreeLinesAndCancelPrintsNothing) {
    for (const char* line :
         {"31.12.2009 14:35:07 : PC-01/anwender : Start der Verarbeitung",
          "Es wurden 2 Bilder erfolgreich sortiert.", "31.12.2009 14:35:09 : Ende der Verarbeitung"}) {
        mForm3.Runner().AddProtocolLine(QString::fromLatin1(line));
    }
    const QString pdf = mDir.filePath(QStringLiteral("protokoll.pdf"));
    QString title;
    // The question is handed the printer before printing. Here it records the document name, sends
    // the output to a PDF file and returns true to go ahead.
    mForm3.SetPrinterQuestion([&](QPrinter& printer) {
        title = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    mForm3.Drucken1Click();
    EXPECT_EQ(title, QStringLiteral("Lumora-Renamer Protokoll"));
    // The PDF read back gives the same three lines in order, so each protocol line is printed as
    // one line.
    EXPECT_EQ(pdfLines(pdf), mForm3.Runner().Lines());

    const QString cancelled = mDir.filePath(QStringLiteral("abgebrochen.pdf"));
    mForm3.SetPrinterQuestion([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(cancelled);
        // Returning false, as a cancelled print dialog does, must write no file and show no
        // message.
        return false;
    });
    mForm3.Drucken1Click();
    EXPECT_FALSE(QFile::exists(cancelled));
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

// A name with a folder part is refused before any folder question. A plain name leads to the
// folder question and to the export into that folder.
TEST_F(JobWindowTest, ExtractDialogRefusesANameWithAFolderAndExportsIntoTheChosenFolder) {
    TForm10 form10;
    handJobsToJobWindow(form10);
    form10.RadioAllInOne->setChecked(true);
    form10.RadioHtml->setChecked(true);
    // "../alle" holds a folder part and must be refused.
    form10.Edit1->setText(QStringLiteral("../alle"));
    form10.Button1Click();
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages.at(0).text,
              QStringLiteral("Bitte geben Sie einen gültigen Dateinamen an !"));
    EXPECT_TRUE(mDialogs.mDialogTitles.isEmpty()) << "no folder question after a refused name";

    const QString out = mDir.filePath(QStringLiteral("Export"));
    ASSERT_TRUE(QDir().mkpath(out));
    form10.Edit1->setText(QStringLiteral("alle"));
    // The answer to the folder question "Ordner auswählen".
    mDialogs.mPathAnswers = {out};
    whenShown([&] {
        mForm3.Button1->click();
        mForm3.Button3->click();
    });
    form10.Button1Click();
    EXPECT_EQ(mDialogs.mDialogTitles, QStringList{QStringLiteral("Ordner auswählen")});
    // The all-in-one HTML export writes a single file named after Edit1 plus .html.
    EXPECT_EQ(entriesOf(out), QStringList{QStringLiteral("alle.html")});
    EXPECT_TRUE(mForm3.Runner().Lines().contains(
        QStringLiteral(" --- EXIF-Informationen als HTML extrahieren --- ")));
}

// With a count of 0 neither dialog opens; each shows the same information message once.
TEST_F(JobWindowTest, DialogsRefuseAnEmptyList) {
    TImageListModel empty;
    TForm11 form11;
    form11.OpenSortDialog(empty.Count());
    TForm10 form10;
    form10.OpenExifExportDialog(empty.Count(), mDir.filePath(QStringLiteral("Namen.dat")));
    ASSERT_EQ(mDialogs.mMessages.size(), 2);
    for (const auto& message : mDialogs.mMessages) {
        EXPECT_EQ(message.kind, TMsgKind::Information);
        EXPECT_EQ(message.text, QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !"));
    }
}

} // namespace

namespace {

// There is no fixture here, so no scripted dialogs exist and showError opens a real QMessageBox.
// The queued lambda finds it as the active modal widget, records its text format and text, and
// accepts it so that showError returns.
TEST(MessageBoxes, ShowFileNamesAndImageTextAsPlainText) {
    // The real message box, not the scripted one: a name holding markup must not be rendered.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // format starts as Qt::RichText, so the check below fails if the box was never found.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        }
    });
    showError(QStringLiteral("Die Datei /bilder/<b>fett</b>.txt konnte nicht geschrieben werden"));
    // Plain text keeps "<b>fett</b>" as written instead of rendering it bold.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("Die Datei /bilder/<b>fett</b>.txt konnte nicht geschrieben werden"));
}

// The sort runs directly through the runner, without the job window. Then the menu action is
// triggered three times: answered No, answered Yes, and once more with nothing left to undo.
TEST_F(JobWindowTest, UndoFromTheMenuAsksThenTakesTheLastSortBackInANewProtocol) {
    const QString photos = mDir.filePath(QStringLiteral("Bilder"));
    const QStringList before = entriesOf(photos);
    // Start returns true when the job succeeded, and the folder listing must differ after the
    // sort.
    PrepareJob(mForm3.Runner(), JobRequest(SortOptions{}), SortHeaderLines(SortOptions{}));
    ASSERT_TRUE(mForm3.Runner().Start());
    ASSERT_NE(entriesOf(photos), before);
    const QStringList sorted = entriesOf(photos);

    mDialogs.mYesNoAnswers = {false, true};
    mForm3.Rueckgaengig1->trigger(); // "Nein"
    EXPECT_EQ(entriesOf(photos), sorted);
    mForm3.Rueckgaengig1->trigger(); // "Ja"
    // The Yes answer brings back the listing from before the sort.
    EXPECT_EQ(entriesOf(photos), before) << "the files and the date folder are gone back";
    const QString shown = mForm3.Memo1->toPlainText();
    EXPECT_TRUE(shown.contains(UndoText::Title)) << shown.toStdString();
    // The undo writes a protocol of its own, so the sort's header lines are no longer shown.
    EXPECT_FALSE(shown.contains(QStringLiteral("Bilder sortieren"))) << "a protocol of its own";
    EXPECT_TRUE(shown.contains(QStringLiteral("Rückgängig: ")));
    EXPECT_TRUE(shown.contains(UndoCountLine(3, 3))) << shown.toStdString();

    mForm3.Rueckgaengig1->trigger(); // nothing left to undo
    // Three messages: the two confirmations and the information that nothing is left to undo.
    ASSERT_EQ(mDialogs.mMessages.size(), 3);
    EXPECT_EQ(mDialogs.mMessages.at(0).kind, TMsgKind::Confirmation);
    EXPECT_EQ(mDialogs.mMessages.at(2).kind, TMsgKind::Information);
    EXPECT_EQ(mDialogs.mMessages.at(2).text, UndoText::NothingToUndo);
}

} // namespace
