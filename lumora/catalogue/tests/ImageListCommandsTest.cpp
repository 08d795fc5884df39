// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageListCommands.h"

#include "lumora/catalogue/Fortschritt.h"
#include "lumora/catalogue/History.h"
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageListView.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/tests/TestFiles.h"
#include "lumora/shelltools/CopyList.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The trailing slash lets names below the test photo folder be appended directly.
const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");

/// The main window's parts around the list, wired to the commands as the main window wires them.
class ImageListCommandsTest : public ::testing::Test {
protected:
    // Builds a data folder and a photo folder with three photos at its top and one in "Urlaub". A
    // recursive read-in of the photo folder finds four images; "Urlaub" alone finds one.
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mData = mTemp.path() + QStringLiteral("/data/");
        mPhotos = mTemp.path() + QStringLiteral("/Bilder");
        ASSERT_TRUE(QDir().mkpath(mData));
        ASSERT_TRUE(QDir().mkpath(mPhotos + QStringLiteral("/Urlaub")));
        // The olympus photo lies in a subfolder of the test data but is copied by its file name
        // only, into the top of the photo folder.
        for (const char* name : {"Canon_40D.jpg", "Nikon_D70.jpg", "exif-org/olympus-d320l.jpg"}) {
            ASSERT_TRUE(
                QFile::copy(photos + QString::fromLatin1(name),
                            mPhotos + QLatin1Char('/') + QFileInfo(QString::fromLatin1(name)).fileName()));
        }
        ASSERT_TRUE(QFile::copy(photos + QStringLiteral("gps/DSCN0010.jpg"),
                                mPhotos + QStringLiteral("/Urlaub/DSCN0010.jpg")));
        // The folder edit keeps its history in the data folder, so remembering a folder writes a
        // file inside the temporary folder.
        mFolderEdit.SetHistoryFile(HistoryFilePath(mData, FolderHistoryFileName));
        SetupImageListView(&mView, &mModel);
        // The count text and the message text are kept in members, so tests can check the last
        // text that was shown.
        QObject::connect(&mCommands, &TImageListCommands::CountTextChanged,
                         [this](const QString& text) { mCountText = text; });
        QObject::connect(&mCommands, &TImageListCommands::MessageTextChanged,
                         [this](const QString& text) { mMessageText = text; });
    }

    // Replaces the selection with whole rows at the given indices; an empty list leaves no row
    // selected.
    void selectRows(const QList<int>& rows) {
        mView.selectionModel()->clearSelection();
        for (const int row : rows) {
            mView.selectionModel()->select(mModel.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // File names of all rows, in the model's current order.
    QStringList captions() const {
        QStringList result;
        for (const TImageRow& row : mModel.Rows()) {
            result.append(row.Caption);
        }
        return result;
    }

    QTemporaryDir mTemp;
    QString mData;
    QString mPhotos;
    // Tests queue path, path-list and yes/no answers here, and read back the titles, start
    // folders, filters and messages of the dialogs that were shown.
    TScriptedUserDialogs mDialogs;
    QWidget mWindow;
    TImageListModel mModel;
    QTreeView mView{&mWindow};
    THistoryEdit mFolderEdit{&mWindow};
    TfrmFortschritt mBusy{&mWindow};
    TCopyListModel mCopyList;
    // The abort flag handed to the commands; it starts false.
    std::atomic<bool> mAbort = false;
    // The commands get the window, model, view, folder edit, progress window, copy list and abort
    // flag. They are declared after all of these, so they are built after them and destroyed
    // before them.
    TImageListCommands mCommands{{&mWindow, &mModel, &mView, &mFolderEdit, &mBusy, &mCopyList, &mAbort}};
    QString mCountText;
    // Starts as "stale" so that a test can see the commands really set the message text, for
    // example to empty.
    QString mMessageText = QStringLiteral("stale");
};

TEST_F(ImageListCommandsTest, EveryDialogStartsInTheFolderOfTheFolderEdit) {
    // One row is in the list, so the export gets as far as its save dialog.
    mModel.AppendRows({TImageRow{}});
    mFolderEdit.setText(mPhotos + QStringLiteral("/Urlaub"));
    // No path answers are queued, so each dialog is cancelled; only its title and start folder are
    // recorded.
    mCommands.ChooseFolder(true);
    mCommands.AddImages();
    mCommands.ExportList(exportFormat("csv"), 0, false);
    EXPECT_EQ(mDialogs.mDialogTitles,
              (QStringList{QStringLiteral("Ordner auswählen"), QStringLiteral("Bild hinzufügen"),
                           QStringLiteral("Speichern als ...")}));
    // All three dialogs open in the folder edit's folder, given in native separators.
    EXPECT_EQ(mDialogs.mDialogFolders,
              QStringList(3, QDir::toNativeSeparators(mPhotos + QStringLiteral("/Urlaub"))));
}

TEST_F(ImageListCommandsTest, ChooseFolderFillsTheListAndRemembersTheFolder) {
    mModel.AppendRows({TImageRow{}});
    QList<bool> running;
    // Records each change of the read-in state; one read-in must switch it on and then off.
    QObject::connect(&mCommands, &TImageListCommands::ReadInRunningChanged,
                     [&running](bool on) { running.append(on); });
    mDialogs.mPathAnswers.push_back(mPhotos);
    // true replaces the list: the empty row from above is gone, and the four photos found
    // recursively take its place.
    mCommands.ChooseFolder(true);

    EXPECT_EQ(mDialogs.mDialogTitles, QStringList{QStringLiteral("Ordner auswählen")});
    ASSERT_EQ(mModel.Count(), 4);
    QStringList sorted = captions();
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("Canon_40D.jpg"), QStringLiteral("DSCN0010.jpg"),
                                   QStringLiteral("Nikon_D70.jpg"), QStringLiteral("olympus-d320l.jpg")}));
    for (const TImageRow& row : mModel.Rows()) {
        EXPECT_TRUE(QFileInfo::exists(row.DisplayPath())) << row.DisplayPath().toStdString();
        // Every row from a read-in starts out marked.
        EXPECT_TRUE(row.Marked);
    }
    EXPECT_EQ(mCountText, QStringLiteral("Dateien: 4, markiert: 4"));
    EXPECT_EQ(mMessageText, QString());
    EXPECT_EQ(running, (QList<bool>{true, false}));
    EXPECT_FALSE(mBusy.isVisible());
    // The progress window is hidden again afterwards but still holds the text of the folder
    // read-in.
    EXPECT_EQ(mBusy.Text(), QStringLiteral("Ordner werden eingelesen. Bitte warten ..."));
    // The chosen folder goes into the folder edit and into its history file.
    EXPECT_EQ(mFolderEdit.text(), mPhotos);
    EXPECT_EQ(ReadHistoryFile(mFolderEdit.HistoryFile()), QStringList{mPhotos});

    // "Weiteren Ordner hinzufügen" keeps the rows and lists the images again.
    mDialogs.mPathAnswers.push_back(mPhotos + QStringLiteral("/Urlaub"));
    // false keeps the rows, so the photo in "Urlaub" is listed a second time: 4 + 1 = 5 rows.
    mCommands.ChooseFolder(false);
    EXPECT_EQ(mModel.Count(), 5);
    EXPECT_EQ(mCountText, QStringLiteral("Dateien: 5, markiert: 5"));
}

TEST_F(ImageListCommandsTest, FolderEditEnterChecksTheFolder) {
    struct Case {
        QString text;
        QString error; // empty: read in
        int rows;
    };
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("Bitte geben Sie einen Ordner an !"), 0},
        {mPhotos + QStringLiteral("/fehlt"), QStringLiteral("Der angegebene Ordner existiert nicht !"), 0},
        {mPhotos + QStringLiteral("/Urlaub"), QString(), 1}};
    // The cases run in order on the same model, so the row count is cumulative; only the last case
    // adds a row.
    for (const Case& c : cases) {
        mDialogs.mMessages.clear();
        mFolderEdit.setText(c.text);
        mCommands.FolderEditEnter();
        EXPECT_EQ(mModel.Count(), c.rows) << c.text.toStdString();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(mDialogs.mMessages.isEmpty());
            // After a successful read-in the folder edit is emptied.
            EXPECT_EQ(mFolderEdit.text(), QString());
        } else {
            ASSERT_EQ(mDialogs.mMessages.size(), 1);
            EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Error);
            EXPECT_EQ(mDialogs.mMessages[0].text, c.error);
        }
    }
}

TEST_F(ImageListCommandsTest, DroppedFoldersAreReadInAndOtherFilesSkipped) {
    // An empty text file that is no image.
    QFile text(mPhotos + QStringLiteral("/notiz.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    ASSERT_TRUE(
        QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), mPhotos + QStringLiteral("/Handy.JPEG")));
    // Files come in the given order, then the images found in the dropped folder. The text file is
    // skipped, and the upper-case ".JPEG" is accepted.
    mCommands.DropPaths({mPhotos + QStringLiteral("/Canon_40D.jpg"), mPhotos + QStringLiteral("/notiz.txt"),
                         mPhotos + QStringLiteral("/Handy.JPEG"), mPhotos + QStringLiteral("/Urlaub")});
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Canon_40D.jpg"), QStringLiteral("Handy.JPEG"),
                                       QStringLiteral("DSCN0010.jpg")}));
    EXPECT_EQ(mCountText, QStringLiteral("Dateien: 3, markiert: 3"));
}

TEST_F(ImageListCommandsTest, ThePictureDialogOffersEveryJpegSpelling) {
    for (const QString& name : {QStringLiteral("Handy.jpeg"), QStringLiteral("Scan.Jpe")}) {
        ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), mPhotos + QLatin1Char('/') + name));
    }
    mDialogs.mPathListAnswers.push_back(
        {mPhotos + QStringLiteral("/Handy.jpeg"), mPhotos + QStringLiteral("/Scan.Jpe")});
    mCommands.AddImages();
    // The picture dialog has one filter that lists the three JPEG extensions.
    EXPECT_EQ(mDialogs.mDialogFilters, QStringList{QStringLiteral("JPEG-Grafikdatei (*.jpg *.jpeg *.jpe)")});
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Handy.jpeg"), QStringLiteral("Scan.Jpe")}));
}

TEST_F(ImageListCommandsTest, DeleteKeyRemovesSelectedRowsOnlyWhenSwitchedOnAndConfirmed) {
    mDialogs.mPathListAnswers.push_back({mPhotos + QStringLiteral("/Canon_40D.jpg"),
                                         mPhotos + QStringLiteral("/Nikon_D70.jpg"),
                                         mPhotos + QStringLiteral("/olympus-d320l.jpg")});
    mCommands.AddImages();
    ASSERT_EQ(mModel.Count(), 3);
    selectRows({0, 2});

    // With false, deleting by key is switched off: nothing is asked and nothing is removed.
    mCommands.ListKeyPressed(Qt::Key_Delete, false);
    EXPECT_EQ(mModel.Count(), 3);
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
    EXPECT_EQ(mCountText, QStringLiteral("Dateien: 3, markiert: 3"));

    // The first answer, No, keeps all rows; the second, Yes, removes the selected rows 0 and 2 and
    // leaves the Nikon row.
    mDialogs.mYesNoAnswers = {false, true};
    mCommands.ListKeyPressed(Qt::Key_Delete, true);
    EXPECT_EQ(mModel.Count(), 3);
    mCommands.ListKeyPressed(Qt::Key_Delete, true);
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Nikon_D70.jpg")});
    EXPECT_EQ(mCountText, QStringLiteral("Dateien: 1, markiert: 1"));
    // Both questions are recorded as messages; the second one is checked for its text.
    ASSERT_EQ(mDialogs.mMessages.size(), 2);
    EXPECT_EQ(mDialogs.mMessages[1].text,
              QStringLiteral("Wollen Sie wirklich die markierten Einträge aus der Liste entfernen ?"));

    // Without a selection nothing is asked.
    selectRows({});
    mCommands.ListKeyPressed(Qt::Key_Delete, true);
    // No selection, so no new question was added.
    EXPECT_EQ(mDialogs.mMessages.size(), 2);

    // "Auswahl löschen" empties only on Yes and leaves the count without a number.
    mDialogs.mYesNoAnswers = {false, true};
    // ClearList asks first; the first answer, No, keeps the one row that is left.
    mCommands.ClearList();
    EXPECT_EQ(mModel.Count(), 1);
    mCommands.ClearList();
    EXPECT_EQ(mModel.Count(), 0);
    // An empty list shows "Dateien:" without any numbers.
    EXPECT_EQ(mCountText, QStringLiteral("Dateien:"));
}

TEST_F(ImageListCommandsTest, TheCountFollowsEveryMarkChange) {
    // Before any count is shown (the start's bare "Dateien: ") a mark change adds none.
    mModel.AppendRows({TImageRow{}});
    mModel.UnmarkAll();
    // A count appears only after a read-in, so a mark change on a row appended directly leaves the
    // text empty.
    EXPECT_EQ(mCountText, QString());

    mDialogs.mPathAnswers.push_back(mPhotos);
    mCommands.ChooseFolder(true);
    ASSERT_EQ(mModel.Count(), 4);
    EXPECT_EQ(mCountText, QStringLiteral("Dateien: 4, markiert: 4"));

    struct Step {
        const char* name;
        std::function<void()> change;
        const char* shown;
    };
    // The steps run in order on the same four rows, each count following from the one before: 4
    // marked, uncheck row 1 gives 3, invert gives 1, mark all 4, unmark all 0, check row 3 gives
    // 1.
    const Step steps[] = {
        {"uncheck one row", [this] { mModel.setData(mModel.index(1, 0), Qt::Unchecked, Qt::CheckStateRole); },
         "Dateien: 4, markiert: 3"},
        {"invert", [this] { mCommands.InvertMarks(); }, "Dateien: 4, markiert: 1"},
        {"mark all", [this] { mCommands.MarkAll(); }, "Dateien: 4, markiert: 4"},
        {"unmark all", [this] { mCommands.UnmarkAll(); }, "Dateien: 4, markiert: 0"},
        {"check one row", [this] { mModel.setData(mModel.index(3, 0), Qt::Checked, Qt::CheckStateRole); },
         "Dateien: 4, markiert: 1"},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(mCountText, QString::fromUtf8(step.shown)) << step.name;
    }

    // Emptying the list shows the count without a number; a later mark change brings none back.
    mDialogs.mYesNoAnswers = {true};
    mCommands.ClearList();
    EXPECT_EQ(mCountText, QStringLiteral("Dateien:"));
    mCommands.MarkAll();
    // Once the list has been emptied, a mark command does not bring the numbers back.
    EXPECT_EQ(mCountText, QStringLiteral("Dateien:"));
}

TEST_F(ImageListCommandsTest, RememberImageAndTheMiniPreviewTakeTheSelectedRowsRealPath) {
    // A name in Latin-1, as copied from an old Windows disk: shown decoded, reached by its own bytes.
    const std::filesystem::path latin = std::filesystem::path(mPhotos.toStdString()) / "M\xfcller.jpg";
    // Removes the whole temporary tree when the test ends.
    const TRemoveTree cleanUp{mTemp.path().toStdString()};
    std::filesystem::copy_file((photos + QStringLiteral("Canon_40D.jpg")).toStdString(), latin);
    mCommands.DropPaths({mPhotos + QStringLiteral("/Canon_40D.jpg")});
    // Added by its byte path, as the second row behind the dropped Canon photo.
    ASSERT_TRUE(AddImageFile(mModel, latin));
    // No row is selected, so RememberImage adds nothing to the copy list.
    mCommands.RememberImage();
    EXPECT_TRUE(mCopyList.Paths().isEmpty());
    selectRows({1});
    mCommands.RememberImage();
    // Remembering the same row twice lists it twice: the copy list keeps duplicates.
    mCommands.RememberImage();
    const QString shown = mPhotos + QStringLiteral("/Müller.jpg");
    EXPECT_EQ(mCopyList.Paths(), (QStringList{shown, shown}));
    // The copy list shows the decoded path but keeps the real byte path of the row.
    EXPECT_EQ(mCopyList.RealPath(1), latin);

    std::filesystem::path previewed;
    QObject::connect(&mCommands, &TImageListCommands::MiniPreviewRequested,
                     [&previewed](const std::filesystem::path& path) { previewed = path; });
    // false closes the mini preview, which is sent as an empty path.
    mCommands.ListClicked(false);
    EXPECT_TRUE(previewed.empty()) << "the mini preview is closed";
    mCommands.ListClicked(true);
    // true sends the selected row's real path, and the message text becomes its shown path.
    EXPECT_EQ(previewed, latin);
    EXPECT_EQ(mMessageText, shown);
}

TEST_F(ImageListCommandsTest, HeaderClicksSortAndReverse) {
    mCommands.DropPaths(
        {mPhotos + QStringLiteral("/Nikon_D70.jpg"), mPhotos + QStringLiteral("/Canon_40D.jpg")});
    // The first click on a column sorts it ascending and the second reverses it; the header then
    // shows the ▼ mark.
    emit mView.header()->sectionClicked(0);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Canon_40D.jpg"), QStringLiteral("Nikon_D70.jpg")}));
    emit mView.header()->sectionClicked(0);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Nikon_D70.jpg"), QStringLiteral("Canon_40D.jpg")}));
    EXPECT_EQ(mModel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("▼ Datei"));

    // A new read-in leaves no mark from before; the next click sorts ascending again.
    mCommands.DropPaths({mPhotos + QStringLiteral("/Urlaub")});
    EXPECT_EQ(mModel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datei"));
    // The list now holds the two dropped photos plus the one from "Urlaub"; the first click sorts
    // ascending again.
    emit mView.header()->sectionClicked(0);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Canon_40D.jpg"), QStringLiteral("DSCN0010.jpg"),
                                       QStringLiteral("Nikon_D70.jpg")}));
    EXPECT_EQ(mModel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("▲ Datei"));

    // "Aufnahmedatum" orders by the day taken, not by the day of the month: the Nikon photo is of
    // 15.03.2008, the Canon photo of 30.05.2008, the GPS photo of 22.10.2008.
    emit mView.header()->sectionClicked(1 + CellExifDate);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Nikon_D70.jpg"), QStringLiteral("Canon_40D.jpg"),
                                       QStringLiteral("DSCN0010.jpg")}));
}

TEST_F(ImageListCommandsTest, ExportWritesTheFileAndAsksBeforeOverwriting) {
    mCommands.DropPaths({mPhotos + QStringLiteral("/Canon_40D.jpg")});
    const QString base = mTemp.path() + QStringLiteral("/liste");
    const QString csv = base + QStringLiteral(".csv");

    mDialogs.mPathAnswers.push_back(base);
    // With 2 as the second argument the fields are separated by tabs; with 0, below, by commas.
    // The ".csv" extension is added to the chosen base name.
    mCommands.ExportList(exportFormat("csv"), 2, false);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    EXPECT_TRUE(written.startsWith("Canon_40D.jpg\t")) << written.constData();
    EXPECT_TRUE(written.endsWith("\r\n"));
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());

    // An existing file: No leaves it untouched, Yes writes it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("alt");
    file.close();
    // Two exports, each with its own dialog answer: the first is answered No at the overwrite
    // question, the second Yes.
    mDialogs.mPathAnswers = {csv, csv};
    mDialogs.mYesNoAnswers = {false, true};
    mCommands.ExportList(exportFormat("csv"), 0, false);
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Warning);
    EXPECT_EQ(mDialogs.mMessages[0].text,
              QStringLiteral("Die angegebene Datei existiert bereits ! \r\n\r\nWollen sie die Datei wirklich "
                             "überschreiben ?"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No left the old content in place.
    EXPECT_EQ(file.readAll(), QByteArray("alt"));
    file.close();
    mCommands.ExportList(exportFormat("csv"), 0, false);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Canon_40D.jpg,"));
    file.close();

    // A folder that cannot hold the file: the error box, nothing else.
    mDialogs.mMessages.clear();
    // The path puts a file below the CSV file, which is no folder, so the export cannot write it.
    mDialogs.mPathAnswers.push_back(csv + QStringLiteral("/unter.html"));
    mCommands.ExportList(exportFormat("html"), 0, false);
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    // Only the error box appears; there is no overwrite question.
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Error);
}

} // namespace
