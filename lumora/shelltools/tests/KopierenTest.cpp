// SPDX-License-Identifier: MIT
#include "lumora/shelltools/Kopieren.h"

#include "lumora/catalogue/History.h"
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/shelltools/CopyList.h"
#include "lumora/shelltools/tests/ShellTestFiles.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

/// The window over a compilation of three images in a folder with a blank in its name.
class KopierenTest : public ::testing::Test {
protected:
    // Each image's bytes are "Bild " followed by its own name, so a copy can later be told apart
    // from the file that was already in the target. The rows are appended after the window already
    // exists, because members are built before SetUp runs.
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mPhotos = mTemp.path() + QStringLiteral("/Urlaub 2009/");
        mTarget = mTemp.path() + QStringLiteral("/Ziel");
        ASSERT_TRUE(QDir().mkpath(mPhotos));
        ASSERT_TRUE(QDir().mkpath(mTarget));
        for (const char* name : {"IMG 1.jpg", "IMG 2.jpg", "IMG 3.jpg"}) {
            writeBytes(mPhotos + QLatin1String(name), QByteArray("Bild ") + name);
            mCompilation.Append(mPhotos + QLatin1String(name));
        }
        mHistoryFile = mTemp.path() + QStringLiteral("/Ordner.dat");
    }

    // Declared first so that it is built before mWindow, whose initializer reads mTemp.path(). The
    // model, the abort flag and the scripted dialogs are likewise declared before the window that
    // receives them.
    QTemporaryDir mTemp;
    QString mPhotos;
    QString mTarget;
    QString mHistoryFile;
    TScriptedUserDialogs mDialogs;
    TCopyListModel mCompilation;
    std::atomic<bool> mAbort = false;
    // The history path is spelt out here instead of using mHistoryFile, because SetUp fills that
    // string only after this member has been constructed. Both strings name the same file.
    TfrmKopieren mWindow{&mCompilation, mTemp.path() + QStringLiteral("/Ordner.dat"), &mAbort};
};

// Saving is first tested with no existing file, then against an existing file with No as the
// answer, and finally the saved list is loaded back.
TEST_F(KopierenTest, SavesTheListFileAndLoadsItBack) {
    EXPECT_EQ(mWindow.windowTitle(), QStringLiteral("Kopieren von Bildern"));
    // A width other than the default, so that the "cw 0,250" line and its later restore can be
    // seen.
    mWindow.ListView1->setColumnWidth(0, 250);
    mDialogs.mPathAnswers = {mTemp.path() + QStringLiteral("/liste")};
    mWindow.ButtonSpeichernClick();
    const QString file = mTemp.path() + QStringLiteral("/liste.lst");
    const QByteArray folder = QFile::encodeName(mPhotos);
    // Lines end in CR LF and the folders are written in file-system encoding. The second number of
    // the first line is the row count (3), which the corrupt-file test also relies on. Each row
    // line has three numbers, the second of which counts 0, 1, 2, followed by the full path.
    const QByteArray bytes = "1,3\r\ncw 0,250\r\n0,0,-1," + folder + "IMG 1.jpg\r\n0,1,-1," + folder +
                             "IMG 2.jpg\r\n0,2,-1," + folder + "IMG 3.jpg\r\n";
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());

    // Saving again asks first; No leaves the file as it is.
    mCompilation.RemoveRow(1);
    mDialogs.mPathAnswers = {file};
    mDialogs.mYesNoAnswers = {false};
    mWindow.ButtonSpeichernClick();
    EXPECT_EQ(mDialogs.MessageTexts(),
              QStringList{QStringLiteral(
                  "Die angegebene Datei existiert bereits ! \r\n\r\nWollen sie die Datei wirklich "
                  "überschreiben ?")});
    EXPECT_EQ(mDialogs.mMessages.front().kind, TMsgKind::Warning);
    EXPECT_EQ(readBytes(file), bytes);

    mCompilation.Clear();
    // The width is changed away from 250 so that loading has to restore it from the "cw" line.
    mWindow.ListView1->setColumnWidth(0, 100);
    mDialogs.mPathAnswers = {file};
    mWindow.ButtonLadenClick();
    EXPECT_EQ(mCompilation.Paths(),
              (QStringList{mPhotos + QStringLiteral("IMG 1.jpg"), mPhotos + QStringLiteral("IMG 2.jpg"),
                           mPhotos + QStringLiteral("IMG 3.jpg")}));
    EXPECT_EQ(mWindow.ListView1->columnWidth(0), 250);
    EXPECT_EQ(mWindow.LabelAnzahl->text(), QStringLiteral("Ausgewählte Dateien: 3"));
}

// After each refused file the count stays at SetUp's 3, which shows that the list was not cleared
// before the file was checked.
TEST_F(KopierenTest, CorruptListFilesAreRefusedAndChangeNothing) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"no data", "0,0\r\n"}, {"a count beyond the file", "1,2000000000\r\n0,0,-1,/a.jpg\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = mTemp.path() + QStringLiteral("/kaputt.lst");
        writeBytes(file, c.bytes);
        mDialogs.mMessages.clear();
        mDialogs.mPathAnswers = {file};
        mWindow.ButtonLadenClick();
        EXPECT_EQ(mDialogs.MessageTexts(),
                  QStringList{QStringLiteral("File contains no data or corrupt file ") + file});
        EXPECT_EQ(mCompilation.Count(), 3);
    }
    // A missing file gets its own message, with the path placed between "File " and " not found".
    mDialogs.mMessages.clear();
    mDialogs.mPathAnswers = {mTemp.path() + QStringLiteral("/fehlt.lst")};
    mWindow.ButtonLadenClick();
    EXPECT_EQ(mDialogs.MessageTexts(),
              QStringList{QStringLiteral("File ") + mTemp.path() + QStringLiteral("/fehlt.lst not found")});
    EXPECT_EQ(mCompilation.Count(), 3);
}

TEST_F(KopierenTest, CopiesIntoAFolderHoldingOneOfTheImagesWithoutReplacingIt) {
    // The target already holds an IMG 2.jpg with other bytes, so copying counts only two images
    // and reports the third by its source path.
    writeBytes(mTarget + QStringLiteral("/IMG 2.jpg"), "schon da");
    mWindow.EditZiel->setText(mTarget);
    mWindow.CheckBoxLeeren->setChecked(true);
    QList<int> percents;
    // Every change of the bar's value is recorded.
    QObject::connect(mWindow.ProgressBar1, &QProgressBar::valueChanged,
                     [&percents](int value) { percents.append(value); });
    mWindow.ButtonKopierenClick();

    EXPECT_EQ(mDialogs.MessageTexts(),
              QStringList{QStringLiteral("Es wurden 2 Bilder erfolgreich kopiert.\n\n") + mPhotos +
                          QStringLiteral("IMG 2.jpg: Eine Datei dieses Namens ist schon vorhanden")});
    EXPECT_EQ(mDialogs.mMessages.front().kind, TMsgKind::Information);
    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 1.jpg")), "Bild IMG 1.jpg");
    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 2.jpg")), "schon da");
    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 3.jpg")), "Bild IMG 3.jpg");
    // With three rows the test expects the bar to be set before each row: 0, then 100·1/3 cut to
    // 33, then 100·2/3 cut to 66.
    EXPECT_EQ(percents, (QList<int>{0, 33, 66})) << "the bar shows the share of rows done";
    // isVisibleTo is used because the window is never shown. It checks that the progress panel is
    // hidden again and the remove button is back.
    EXPECT_FALSE(mWindow.PanelFortschritt->isVisibleTo(&mWindow));
    EXPECT_TRUE(mWindow.ButtonEntfernen->isVisibleTo(&mWindow));
    EXPECT_EQ(mCompilation.Count(), 0) << "emptied after copying, as the box asks";
}

TEST_F(KopierenTest, AMissingTargetIsCreatedOnYesOnly) {
    const QString target = mTarget + QStringLiteral("/neu/tief");
    const QString question =
        QStringLiteral("Der angegebene Ordner existiert nicht !\n\r\n\rWollen Sie den Ordner erstellen ?");
    // The blanks around the path are expected to be dropped, since the folder is later checked at
    // the bare path.
    mWindow.EditZiel->setText(QStringLiteral(" ") + target + QStringLiteral(" "));
    mDialogs.mYesNoAnswers = {false};
    mWindow.ButtonKopierenClick();
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{question});
    // The question whether to create the folder is expected as an error-kind message, not a
    // warning.
    EXPECT_EQ(mDialogs.mMessages.front().kind, TMsgKind::Error);
    // With No, not even the first missing level is created.
    EXPECT_FALSE(QFileInfo::exists(mTarget + QStringLiteral("/neu")));

    mDialogs.mMessages.clear();
    mDialogs.mYesNoAnswers = {true};
    mWindow.ButtonKopierenClick();
    EXPECT_EQ(mDialogs.MessageTexts(),
              (QStringList{question, QStringLiteral("Es wurden 3 Bilder erfolgreich kopiert.")}));
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 3);
    // CheckBoxLeeren was never ticked here, so the three rows stay.
    EXPECT_EQ(mCompilation.Count(), 3) << "the box to empty the list is off";

    // A folder that cannot be made: a file stands where a parent folder would be.
    writeBytes(mTarget + QStringLiteral("/datei"), "x");
    mWindow.EditZiel->setText(mTarget + QStringLiteral("/datei/unter"));
    mDialogs.mMessages.clear();
    mDialogs.mYesNoAnswers = {true};
    mWindow.ButtonKopierenClick();
    // The first message is the creation question and the second is the failure.
    ASSERT_EQ(mDialogs.mMessages.size(), 2);
    EXPECT_TRUE(mDialogs.mMessages[1].text.startsWith(
        QStringLiteral("Der angegebene Ordner konnten nicht erstellt werden !\n\r\n\r")));
    // The fixed prefix is 57 characters long, so more than 60 requires at least four characters of
    // reason to follow it.
    EXPECT_GT(mDialogs.mMessages[1].text.size(), 60) << "with the system's reason";
}

// Seven missing sources give 8 lines: the summary, an empty line from "\n\n", five failures, and
// one line for the 7 − 5 = 2 failures left out.
TEST_F(KopierenTest, ALongListOfImagesNotCopiedIsCutAfterFive) {
    mCompilation.Clear();
    for (int i = 1; i <= 7; ++i) {
        mCompilation.Append(mPhotos + QStringLiteral("fehlt %1.jpg").arg(i));
    }
    mWindow.EditZiel->setText(mTarget);
    mWindow.ButtonKopierenClick();

    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    const QStringList lines = mDialogs.mMessages.front().text.split(u'\n');
    ASSERT_EQ(lines.size(), 8) << mDialogs.mMessages.front().text.toStdString();
    EXPECT_EQ(lines.front(), QStringLiteral("Es wurden 0 Bilder erfolgreich kopiert."));
    EXPECT_EQ(lines.at(2),
              mPhotos + QStringLiteral("fehlt 1.jpg: Die Datei oder der Ordner wurde nicht gefunden"));
    EXPECT_TRUE(lines.at(6).startsWith(mPhotos + QStringLiteral("fehlt 5.jpg: ")));
    EXPECT_EQ(lines.last(), QStringLiteral("... und 2 weitere Bilder wurden nicht kopiert."));
}

// The blank target is reported before the list is looked at; the empty list is reported only once
// a target is set. The messages therefore come in this order.
TEST_F(KopierenTest, NothingToCopyOrNoTargetIsAnError) {
    mWindow.EditZiel->setText(QStringLiteral("   "));
    mWindow.ButtonKopierenClick();
    mCompilation.Clear();
    mWindow.EditZiel->setText(mTarget);
    mWindow.ButtonKopierenClick();
    EXPECT_EQ(
        mDialogs.MessageTexts(),
        (QStringList{QStringLiteral("Bitte geben Sie eine Zielordner für die Bilder an !"),
                     QStringLiteral("Die Liste mit den zu kopierenden Bildern ist leer.\r\nBitte wählen Sie "
                                    "zuerst Bilder zum Kopieren aus.")}));
    EXPECT_TRUE(QDir(mTarget).entryList(QDir::Files).isEmpty());
}

// The first click gets No and the second gets Yes, so only the second click removes the selected
// row 1 (IMG 2.jpg).
TEST_F(KopierenTest, RemovesTheSelectedImageOnYes) {
    mWindow.ListView1->selectionModel()->select(mCompilation.index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    mDialogs.mYesNoAnswers = {false, true};
    mWindow.ButtonEntfernenClick();
    EXPECT_EQ(mCompilation.Count(), 3);
    mWindow.ButtonEntfernenClick();
    EXPECT_EQ(mCompilation.Paths(),
              (QStringList{mPhotos + QStringLiteral("IMG 1.jpg"), mPhotos + QStringLiteral("IMG 3.jpg")}));
    EXPECT_EQ(mDialogs.MessageTexts().last(),
              QStringLiteral("Wollen Sie wirklich das Bild aus der Liste entfernen ?"));
}

// The history file is written before LoadHistory reads it. RememberAndSave then appends the new
// target after the existing entry.
TEST_F(KopierenTest, TheTargetFieldKeepsTheFolderHistory) {
    ASSERT_TRUE(
        WriteHistoryEntries(mHistoryFile, {THistoryEntry{QStringLiteral("/home/anna/Bilder"), {}}}, nullptr));
    mWindow.EditZiel->LoadHistory();
    EXPECT_EQ(mWindow.EditZiel->HistoryEntries(), QStringList{QStringLiteral("/home/anna/Bilder")});
    mWindow.EditZiel->setText(mTarget);
    mWindow.EditZiel->RememberAndSave();
    EXPECT_EQ(ReadHistoryFile(mHistoryFile), (QStringList{QStringLiteral("/home/anna/Bilder"), mTarget}));

    mDialogs.mPathAnswers = {mTemp.path()};
    // The chosen folder is expected in the field with native separators, and the dialog with its
    // title "Ordner auswählen ...".
    mWindow.ButtonOrdnerClick();
    EXPECT_EQ(mDialogs.mDialogTitles.last(), QStringLiteral("Ordner auswählen ..."));
    EXPECT_EQ(mWindow.EditZiel->text(), QDir::toNativeSeparators(mTemp.path()));
}

} // namespace
