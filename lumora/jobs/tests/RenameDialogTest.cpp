// SPDX-License-Identifier: MIT
// The rename dialog and the password dialog driven offscreen: what the user sees, what reaches the job.
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/RenameChecks.h"
#include "lumora/jobs/RenamePreviewModel.h"
#include "lumora/jobs/tests/JobTestSupport.h"
#include "lumora/jobs/ui/Passwort.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "support/FileWriter.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Each test gets five rows, IMG_0001.JPG to IMG_0005.JPG, in a temporary folder, and a shown
// rename dialog. A handler records the request, its option lines and whether the dialog was
// visible when it handed them over.
class RenameDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        QList<TImageRow> rows;
        for (int i = 0; i < 5; ++i) {
            TImageRow row;
            row.Caption = QStringLiteral("IMG_000%1.JPG").arg(i + 1);
            row.Cells[CellFolder] = mTemp.path() + QLatin1Char('/');
            // Only the row at index 2 has no resolution.
            row.Cells[CellResolution] = i == 2 ? QStringLiteral("-") : QStringLiteral("1536x2048");
            rows.append(row);
        }
        mRows.AppendRows(rows);
        // The handler replaces the earlier request each time, so a test that clicks Ok twice sees
        // the second request.
        QObject::connect(&mForm, &TForm2::JobRequested, &mForm,
                         [this](const JobRequest& request, const QStringList& lines) {
                             mRequest = request;
                             mLines = lines;
                             mVisibleAtHandOver = mForm.isVisible();
                         });
        mForm.show();
    }

    // Built first and destroyed last, so the scripted answers outlive both dialogs.
    TScriptedUserDialogs mDialogs;
    QTemporaryDir mTemp;
    TImageListModel mRows;
    // Declared before mForm, which is given its address.
    TForm6 mPassword;
    TForm2 mForm{mRows, &mPassword, nullptr};
    // Empty until the dialog hands over a job, so has_value() tells whether Ok went through.
    std::optional<JobRequest> mRequest;
    QStringList mLines;
    // Starts true, so the hidden-at-hand-over check can pass only if the handler ran.
    bool mVisibleAtHandOver = true;
};

} // namespace

// With no rows the dialog shows only the NoImages information and never becomes visible.
TEST_F(RenameDialogTest, EmptyListShowsTheInformationBoxAndNoDialog) {
    mForm.hide();
    mRows.Clear();
    mForm.OpenRenameDialog({});
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{RenameDialogText::NoImages});
    EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Information);
    EXPECT_FALSE(mForm.isVisible());
}

// Uses a names file with two CR LF lines, a quality and page left changed from before, and a setup
// with a standard target folder, zip folder and AES-256. The timer rejects the dialog once its
// loop runs, so OpenRenameDialog returns.
TEST_F(RenameDialogTest, OpeningPresetsTheFoldersShowsTheNamePageAndLoadsTheHistories) {
    mForm.hide();
    const QString names = mTemp.filePath(QStringLiteral("Namen.dat"));
    QFile file(names);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Urlaub\r\nFerien\r\n");
    file.close();
    // Changed beforehand so the checks below show that opening resets them.
    mForm.SliderQuality->setValue(20);
    mForm.Pages->setCurrentIndex(3);
    TRenameDialogSetup setup;
    setup.StdAusgabe = true;
    setup.StdOrdner = QStringLiteral("/ziel");
    setup.ZipOrdner = QStringLiteral("/zip");
    setup.NameHistoryFile = names;
    setup.FolderHistoryFile = mTemp.filePath(QStringLiteral("Ordner.dat"));
    setup.ZipEncryption = TZipEncryption::Aes256;
    bool shown = false;
    // Runs inside the dialog's modal loop: it records that the dialog is shown, then rejects it.
    QTimer::singleShot(0, &mForm, [&] {
        shown = mForm.isVisible();
        mForm.reject();
    });

    mForm.OpenRenameDialog(setup);

    EXPECT_TRUE(shown);
    EXPECT_EQ(mForm.EditTargetFolder->text(), QStringLiteral("/ziel"));
    // The zip folder stays empty because the setup leaves ZipAusgabe off.
    EXPECT_EQ(mForm.EditZipFolder->text(), QString()) << "ZipAusgabe is off";
    // Opening goes back to the first page, titled Name.
    EXPECT_EQ(mForm.Pages->currentIndex(), 0);
    EXPECT_EQ(mForm.TitleBar->text(), QStringLiteral("Name"));
    // Quality is set back to 100, and its label follows.
    EXPECT_EQ(mForm.SliderQuality->value(), 100);
    EXPECT_EQ(mForm.LabelQuality->text(), QStringLiteral("100"));
    // The zip name field's history comes from the names file, one entry per line in file order.
    EXPECT_EQ(mForm.EditZipName->HistoryEntries(),
              (QStringList{QStringLiteral("Urlaub"), QStringLiteral("Ferien")}));
    // The folder history file does not exist, so that history is empty.
    EXPECT_TRUE(mForm.EditTargetFolder->HistoryEntries().isEmpty());
    // The password dialog's encryption follows the setup.
    EXPECT_TRUE(mPassword.RadioSecure->isChecked()) << "the encryption in force comes from the settings";
    EXPECT_EQ(mPassword.Encryption(), TZipEncryption::Aes256);
}

// Ok with a checked separator box and no separator chosen stops at that message; the dialog stays
// open and nothing is handed over.
TEST_F(RenameDialogTest, OkReportsTheFirstFailureAndStaysOpen) {
    mForm.EditPattern->setText(QStringLiteral("Urlaub"));
    mForm.CheckSeparator->setChecked(true);
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{QStringLiteral("Bitte geben Sie ein Trennzeichen an !")});
    EXPECT_TRUE(mForm.isVisible());
    EXPECT_FALSE(mRequest.has_value());

    mForm.CheckSeparator->setChecked(false);
    // An offset that is not a time gives TimeOffsetProblem as the second message.
    mForm.EditTimeOffset->setText(QStringLiteral("eine Stunde"));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    EXPECT_EQ(mDialogs.MessageTexts().value(1), TimeOffsetProblem);
    EXPECT_FALSE(mRequest.has_value());
    // A signed days.hours:minutes:seconds offset: -1.00:30:00 is -(86400 + 1800) = -88200 seconds.
    mForm.EditTimeOffset->setText(QStringLiteral("-1.00:30:00"));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    ASSERT_TRUE(mRequest.has_value());
    EXPECT_EQ(mRequest->Rename()->TimeOffsetSeconds, -(86400 + 1800));
}

// Every page is filled in. The two password fields differ by a trailing blank, but with the
// password box unchecked the job carries neither encryption nor password.
TEST_F(RenameDialogTest, OkHandsTheOptionsAndTheirLinesToTheJobWindow) {
    // The trailing blank of the pattern reaches the options as typed.
    mForm.EditPattern->setText(QStringLiteral("Urlaub "));
    mForm.CheckSeparator->setChecked(true);
    // Index 1 of the separator box is Unterstrich, as the options show below.
    mForm.ComboSeparator->setCurrentIndex(1);
    mForm.SpinStart->setValue(7);
    mForm.CheckZeroPad->setChecked(true);
    mForm.SpinDigits->setValue(3);
    // Choosing copy enables the target folder field.
    QTest::mouseClick(mForm.RadioCopy, Qt::LeftButton);
    EXPECT_TRUE(mForm.EditTargetFolder->isEnabled());
    mForm.EditTargetFolder->setText(mTemp.path());
    mForm.CheckPack->setChecked(true);
    mForm.EditZipFolder->setText(mTemp.path());
    mForm.EditZipName->setText(QStringLiteral("Urlaub"));
    mForm.CheckStorePaths->setChecked(true);
    mPassword.Edit1->setText(QStringLiteral("geheim"));
    mPassword.Edit2->setText(QStringLiteral("geheim "));
    mForm.CheckExif->setChecked(true);
    mForm.EditExifName->setText(QStringLiteral("exif"));

    QTest::mouseClick(mForm.Button1, Qt::LeftButton);

    EXPECT_TRUE(mDialogs.MessageTexts().isEmpty());
    EXPECT_FALSE(mVisibleAtHandOver) << "the dialog hides before the job window opens";
    ASSERT_TRUE(mRequest.has_value());
    const RenameOptions* options = mRequest->Rename();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->NamePattern, QStringLiteral("Urlaub "));
    EXPECT_EQ(options->Separator, QStringLiteral("Unterstrich"));
    EXPECT_EQ(options->CounterStart, 7);
    EXPECT_EQ(options->Mode, RenameMode::CopyTo);
    EXPECT_FALSE(options->Encrypt);
    EXPECT_TRUE(options->Password.isEmpty()) << "a job without encryption carries no password";
    // Joined and compared as std::string so a mismatch prints both lists. The zip line joins the
    // zip folder and name with .zip, and the count line counts all five rows.
    EXPECT_EQ(
        mLines.join(QLatin1Char('\n')).toStdString(),
        QStringList({QString(), QStringLiteral(" --- Optionen --- "), QString(),
                     QStringLiteral("- Neuer Dateiname: Urlaub "), QString(),
                     QStringLiteral("- Trennzeichen: Unterstrich"),
                     QStringLiteral("- EXIF-Datei für jedes Bild erstellen"),
                     QStringLiteral("- Dateien umbenennnen und kopieren"),
                     QStringLiteral("- Zielordner: ") + mTemp.path(),
                     QStringLiteral("- Pfadnamen der Dateien mitspeichern"),
                     QStringLiteral("- Dateien packen: ") + mTemp.path() + QStringLiteral("/Urlaub.zip"),
                     QString(), QStringLiteral("Anzahl Bilder zum umbenennen: 5")})
            .join(QLatin1Char('\n'))
            .toStdString());

    // With the password box checked the job gets the repeated field as typed, and the protocol only says so.
    mForm.show();
    // With the box checked, the second Ok hands over the repeated field's text with its trailing
    // blank, and ZipCrypto, the password dialog's first choice.
    mForm.CheckPassword->setChecked(true);
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    ASSERT_TRUE(mRequest->Rename() != nullptr);
    EXPECT_EQ(mRequest->Rename()->Password, QStringLiteral("geheim "));
    EXPECT_EQ(mRequest->Rename()->ZipEncryption, TZipEncryption::ZipCrypto) << "compatible at first";
    EXPECT_TRUE(mLines.contains(QStringLiteral("- Zip mit Passwort schützen")));
    // No protocol line contains the password text.
    EXPECT_FALSE(mLines.join(QString()).contains(QStringLiteral("geheim")));
}

// Separators carry the group names, shown here in brackets; each item shows its token first, with
// an & before its mnemonic letter.
TEST_F(RenameDialogTest, PlaceholderMenuShowsItsGroupsInOrder) {
    QStringList shown;
    // Items and separators are read in menu order.
    for (const QAction* action : mForm.ButtonPlaceholders->menu()->actions()) {
        shown << (action->isSeparator() ? QLatin1Char('[') + action->text() + QLatin1Char(']')
                                        : action->text());
    }
    // Each line with a mnemonic of its own, so that a key picks it from the open menu.
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("[Datum]"), QStringLiteral("%&DL (lang -> 01.01.2005)"),
                           QStringLiteral("%D&K (kurz -> 01.01.05)"), QStringLiteral("[Exif]"),
                           QStringLiteral("%&EXD (Aufnahmedatum)"), QStringLiteral("%E&XM (Hersteller)"),
                           QStringLiteral("%EX&L (Modell)"), QStringLiteral("%EX&A (Auflösung 800x600)"),
                           QStringLiteral("%EX&T (Aufnahmezeit 14-35-07)"),
                           QStringLiteral("%EX&I (Aufnahme 2009-12-31_14-35-07)"),
                           QStringLiteral("%EX&S (Sekundenbruchteile)")}));
}

TEST_F(RenameDialogTest, FieldRulesWhileTheDialogIsOpen) {
    // Upper and lower case exclude each other; the box just clicked is unchecked again.
    QTest::mouseClick(mForm.CheckUpper, Qt::LeftButton);
    mForm.Pages->setCurrentIndex(0);
    QTest::mouseClick(mForm.CheckLower, Qt::LeftButton);
    // Upper stays checked, the lower box just clicked is unchecked again, and CaseConflict is
    // shown.
    EXPECT_TRUE(mForm.CheckUpper->isChecked());
    EXPECT_FALSE(mForm.CheckLower->isChecked());
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{RenameDialogText::CaseConflict});

    // A placeholder goes to the end, wherever the cursor stands.
    mForm.EditPattern->setText(QStringLiteral("Urlaub "));
    // The cursor stands at the start, yet the token is appended after the text.
    mForm.EditPattern->setCursorPosition(0);
    for (QAction* action : mForm.ButtonPlaceholders->menu()->actions()) {
        // The action is found by its full text, mnemonic ampersand included.
        if (action->text() == QStringLiteral("%E&XM (Hersteller)")) {
            action->trigger();
        }
    }
    EXPECT_EQ(mForm.EditPattern->text(), QStringLiteral("Urlaub %EXM"));

    // The slider's label follows it; the first mode disables the target folder.
    mForm.SliderQuality->setValue(42);
    EXPECT_EQ(mForm.LabelQuality->text(), QStringLiteral("42"));
    // Moving enables the target folder; going back to the first mode disables the field and its
    // button again.
    QTest::mouseClick(mForm.RadioMove, Qt::LeftButton);
    QTest::mouseClick(mForm.RadioInPlace, Qt::LeftButton);
    EXPECT_FALSE(mForm.EditTargetFolder->isEnabled());
    EXPECT_FALSE(mForm.ButtonTargetFolder->isEnabled());

    // Leaving a name field: a colon passes, a vertical bar is refused and marked.
    mForm.EditPattern->setText(QStringLiteral("Bild %Z"));
    // NameFieldExit is what leaving the field calls; no new message is added, so the only message
    // is still the case conflict.
    mForm.NameFieldExit(mForm.EditPattern);
    EXPECT_EQ(mDialogs.mMessages.size(), 1);
    mForm.EditPattern->setText(QStringLiteral("a|b"));
    // The vertical bar gives InvalidFileName and sets the field's "invalid" property, which marks
    // it.
    mForm.NameFieldExit(mForm.EditPattern);
    EXPECT_EQ(mDialogs.MessageTexts().last(), RenameDialogText::InvalidFileName);
    EXPECT_TRUE(mForm.EditPattern->property("invalid").toBool());
}

// The size box offers three fixed sizes and a free long side. The long side's spin box is enabled
// only for that entry and takes 100 to 10000.
TEST_F(RenameDialogTest, SizeIsAFixedBoxOrAFreeLongSideKeptBetweenUses) {
    QStringList entries;
    for (int i = 0; i < mForm.ComboSize->count(); ++i) {
        entries << mForm.ComboSize->itemText(i);
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("640x480"), QStringLiteral("800x600"),
                                    QStringLiteral("1024x768"), QStringLiteral("Lange Seite:")}));
    // With no entry chosen, the options fall back to 1024x768.
    EXPECT_EQ(mForm.CurrentOptions().ResizeTo, TResizeChoice::Size1024x768) << "no entry chosen";
    EXPECT_FALSE(mForm.SpinLongSide->isEnabled());
    EXPECT_EQ(mForm.SpinLongSide->minimum(), 100);
    EXPECT_EQ(mForm.SpinLongSide->maximum(), 10000);

    // A fixed size leaves the spin box disabled.
    mForm.ComboSize->setCurrentIndex(1);
    EXPECT_EQ(mForm.CurrentOptions().ResizeTo, TResizeChoice::Size800x600);
    EXPECT_FALSE(mForm.SpinLongSide->isEnabled());

    // By keyboard, as a user would: the last entry, then the number.
    mForm.Pages->setCurrentIndex(2);
    mForm.ComboSize->setFocus();
    // End picks the last entry, Lange Seite:, which enables the spin box.
    QTest::keyClick(mForm.ComboSize, Qt::Key_End);
    ASSERT_TRUE(mForm.SpinLongSide->isEnabled());
    mForm.SpinLongSide->setFocus();
    // Selecting all first makes the typed 2500 replace the value instead of adding to it.
    mForm.SpinLongSide->selectAll();
    QTest::keyClicks(mForm.SpinLongSide, QStringLiteral("2500"));
    EXPECT_EQ(mForm.CurrentOptions().ResizeTo, TResizeChoice::LongSide);
    EXPECT_EQ(mForm.CurrentOptions().ResizeLongSide, 2500);

    TRenameDialogSetup setup;
    // Reopening with a default setup and rejecting at once shows that the size choice and the long
    // side are kept.
    QTimer::singleShot(0, &mForm, [this] { mForm.reject(); });
    mForm.OpenRenameDialog(setup);
    EXPECT_EQ(mForm.ComboSize->currentText(), QStringLiteral("Lange Seite:"));
    EXPECT_EQ(mForm.SpinLongSide->value(), 2500) << "kept for the next use, as every other choice";
}

// An existing file, the same path answered twice, and No then Yes to the replace question.
TEST_F(RenameDialogTest, SavingTheDescriptionAsksBeforeReplacingAFile) {
    const QString file = mTemp.filePath(QStringLiteral("Liesmich.txt"));
    ASSERT_TRUE(WriteWholeFile(file, QByteArrayLiteral("alter Text\r\n"), nullptr));
    mForm.MemoDescription->setPlainText(QStringLiteral("Urlaub 2009"));

    mDialogs.mPathAnswers = {file, file};
    mDialogs.mYesNoAnswers = {false, true};
    mForm.ButtonSaveText->click();
    // No leaves the old text.
    EXPECT_EQ(readAll(file), QByteArrayLiteral("alter Text\r\n")) << "No keeps the file";
    mForm.ButtonSaveText->click();
    // Yes writes the description with CR LF at its end.
    EXPECT_EQ(readAll(file), QByteArrayLiteral("Urlaub 2009\r\n"));
    // Two messages, the two replace questions.
    EXPECT_EQ(mDialogs.mMessages.size(), 2);
}

// Three real empty files. Ferien 2.jpg is left unmarked, so it stays out of the plan but still
// exists as a target.
TEST_F(RenameDialogTest, ThePreviewFollowsThePatternAndOkAsksBeforeAPlanWithProblems) {
    mRows.Clear();
    QList<TImageRow> rows;
    for (const QString& name :
         {QStringLiteral("a.JPG"), QStringLiteral("b.JPG"), QStringLiteral("Ferien 2.jpg")}) {
        QFile file(mTemp.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        TImageRow row;
        row.Caption = name;
        row.Cells[CellFolder] = mTemp.path() + QLatin1Char('/');
        row.Cells[CellResolution] = QStringLiteral("1536x2048");
        row.File = TNativePath(std::filesystem::path(mTemp.filePath(name).toStdString()));
        row.Marked = name != QStringLiteral("Ferien 2.jpg");
        rows.append(row);
    }
    mRows.AppendRows(rows);
    // The spy counts PreviewReady emissions; each wait below waits up to a minute for the next
    // preview.
    QSignalSpy ready(mForm.Previewer, &TRenamePreviewer::PreviewReady);
    const QAbstractItemModel* shown = mForm.ListPreview->model();
    // Column 1 of the preview holds the new name, column 2 the problem.
    const auto newName = [shown](int row) {
        return shown->index(row, 1).data().toString();
    };

    QTest::keyClicks(mForm.EditPattern, QStringLiteral("Urlaub"));
    ASSERT_TRUE(ready.wait(60000));
    ASSERT_EQ(shown->rowCount(), 2) << "the unchecked row is not part of the plan";
    // The counter starts at 1 after a blank and the extension is in lower case: a.JPG becomes
    // Urlaub 1.jpg.
    EXPECT_EQ(newName(0), QStringLiteral("Urlaub 1.jpg"));
    EXPECT_EQ(newName(1), QStringLiteral("Urlaub 2.jpg"));
    EXPECT_EQ(mForm.LabelPreviewSummary->text(), QStringLiteral("2 Bilder, keine Probleme"));

    mForm.EditPattern->clear();
    QTest::keyClicks(mForm.EditPattern, QStringLiteral("Ferien"));
    ASSERT_TRUE(ready.wait(60000));
    // Ferien 2.jpg is the unmarked file, so the second row's target already exists and is flagged.
    EXPECT_EQ(newName(1), QStringLiteral("Ferien 2.jpg"));
    EXPECT_EQ(shown->index(1, 2).data().toString(), QStringLiteral("Das Ziel ist schon vorhanden: ") +
                                                        mTemp.filePath(QStringLiteral("Ferien 2.jpg")));
    EXPECT_EQ(mForm.LabelPreviewSummary->text(), QStringLiteral("2 Bilder, 1 mit Problemen"));

    // "Nein" keeps the dialog open on the preview; "Ja" hands the job over.
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    // Ok asks the problem question for one row. With no answer queued it is taken as No: the
    // dialog stays open on the preview page and no request is made.
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Confirmation);
    EXPECT_EQ(mDialogs.mMessages[0].text, PreviewProblemQuestion(1));
    EXPECT_TRUE(mForm.isVisible());
    EXPECT_FALSE(mRequest.has_value());
    EXPECT_EQ(mForm.TitleBar->text(), QStringLiteral("Vorschau"));

    // Yes this time: the job is handed over despite the problem, and the dialog hides.
    mDialogs.mYesNoAnswers.push_back(true);
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    EXPECT_EQ(mDialogs.mMessages.size(), 2);
    ASSERT_TRUE(mRequest.has_value());
    EXPECT_EQ(mRequest->Rename()->NamePattern, QStringLiteral("Ferien"));
    EXPECT_FALSE(mForm.isVisible());

    // A pattern that reads the photos: Ok waits for the preview instead of reading them on the window's
    // thread, then goes on by itself.
    mRequest.reset();
    mForm.show();
    // %EXS reads the photos, so Ok disables itself and waits for the preview, then goes on by
    // itself when the preview arrives.
    mForm.EditPattern->setText(QStringLiteral("Urlaub %EXS"));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    EXPECT_FALSE(mRequest.has_value());
    EXPECT_FALSE(mForm.Button1->isEnabled());
    // Resets the spy's count before waiting for the preview of the new pattern.
    ready.clear();
    ASSERT_TRUE(ready.wait(60000));
    ASSERT_TRUE(mRequest.has_value());
    EXPECT_EQ(mRequest->Rename()->NamePattern, QStringLiteral("Urlaub %EXS"));
    EXPECT_TRUE(mForm.Button1->isEnabled());
    // No problem rows, so no question is added.
    EXPECT_EQ(mDialogs.mMessages.size(), 2) << "no problem rows, no question";
}

// Echo mode hides both fields, and a mismatch is an error that keeps the dialog open.
TEST(PasswordDialogTest, ChecksKeepTheDialogOpenAndTheFieldsTakeUpTo128Characters) {
    TScriptedUserDialogs dialogs;
    TForm6 form;
    form.show();
    EXPECT_EQ(form.Edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Edit2->echoMode(), QLineEdit::Password);

    form.Edit1->setText(QStringLiteral("abcd"));
    form.Edit2->setText(QStringLiteral("abce"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(dialogs.mMessages.size(), 1);
    EXPECT_EQ(dialogs.mMessages[0].kind, TMsgKind::Error);
    EXPECT_TRUE(form.isVisible());

    // 200 characters are typed into each field, and both stop at MaxPasswordLength.
    const QString longest(200, u'x');
    QTest::keyClicks(form.Edit1, longest);
    // Edit1 is cleared and typed again so it holds only x's, like Edit2.
    form.Edit1->setText(QString());
    QTest::keyClicks(form.Edit1, longest);
    form.Edit2->setText(QString());
    QTest::keyClicks(form.Edit2, longest);
    EXPECT_EQ(form.Edit1->text().size(), MaxPasswordLength);
    // Two equal fields of that length pass: no new message, the dialog hides, and Password() gives
    // that many x's.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs.mMessages.size(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Password(), QString(MaxPasswordLength, u'x'));

    // "Abbrechen" leaves both fields as they are.
    form.show();
    form.Edit2->setText(QStringLiteral("anders"));
    // Abbrechen keeps the fields, and Password() returns the repeated field's text.
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(form.Password(), QStringLiteral("anders"));
}

// The encryption starts as ZipCrypto and changes only through an Ok that passes the checks.
TEST(PasswordDialogTest, EncryptionIsCompatibleAtFirstAndOnlyOkKeepsAnotherChoice) {
    TScriptedUserDialogs dialogs;
    TForm6 form;
    QSignalSpy chosen(&form, &TForm6::EncryptionChosen);
    EXPECT_EQ(form.RadioCompatible->text(), QStringLiteral("kompatibel (ZipCrypto, schwach)"));
    EXPECT_EQ(form.RadioSecure->text(), QStringLiteral("sicher (AES-256, z. B. mit 7-Zip zu öffnen)"));
    EXPECT_TRUE(form.RadioCompatible->isChecked());
    EXPECT_EQ(form.Encryption(), TZipEncryption::ZipCrypto);

    // "Abbrechen" puts the encryption in force back, the fields stay.
    form.show();
    form.Edit1->setText(QStringLiteral("geheim"));
    form.Edit2->setText(QStringLiteral("geheim"));
    QTest::mouseClick(form.RadioSecure, Qt::LeftButton);
    // Escape cancels: the compatible radio is checked again and the typed fields stay.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.RadioCompatible->isChecked());
    EXPECT_EQ(form.Encryption(), TZipEncryption::ZipCrypto);
    EXPECT_EQ(form.Password(), QStringLiteral("geheim"));

    // "Ok" that fails a check keeps nothing; one that passes keeps the new choice once.
    form.show();
    QTest::mouseClick(form.RadioSecure, Qt::LeftButton);
    form.Edit2->setText(QStringLiteral("anders"));
    // Fields that differ fail the check, so there is no EncryptionChosen and the encryption is
    // unchanged.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(form.Encryption(), TZipEncryption::ZipCrypto);
    form.Edit2->setText(QStringLiteral("geheim"));
    // A passing Ok emits EncryptionChosen once, with Aes256.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<TZipEncryption>(), TZipEncryption::Aes256);
    EXPECT_EQ(form.Encryption(), TZipEncryption::Aes256);
    form.show();
    // Ok with the same choice again emits nothing.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 1) << "the same choice again is nothing new to keep";

    // SetEncryption checks the matching radio button.
    form.SetEncryption(TZipEncryption::ZipCrypto);
    EXPECT_TRUE(form.RadioCompatible->isChecked());
}
