// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ExifCells.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageListOrder.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/catalogue/SearchTool.h"
#include "lumora/catalogue/tests/TestFiles.h"
#include "support/SystemPlatform.h"
#include "support/eFileTools.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <thread>

namespace {

const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");

/// Copies photos (paths below the photo folder) into `folder` under their own names.
void copyPhotos(const QString& folder, const QStringList& names) {
    // Each copy keeps only its file name, so photos from subfolders land flat in `folder`.
    for (const QString& name : names) {
        const QString target = folder + QFileInfo(name).fileName();
        ASSERT_TRUE(QFile::copy(photos + name, target)) << name.toStdString();
        // The owner may read and write the copy, so tests can later set its file times and rename
        // it.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A row made by hand without a file: caption, a fixed folder, a file date and the mark; every
// other cell stays empty.
TImageRow makeRow(const QString& caption, const QString& fileDate, bool marked = true) {
    TImageRow row;
    row.Caption = caption;
    row.Cells[CellFolder] = QStringLiteral("/bilder/");
    row.Cells[CellFileDate] = fileDate;
    row.Marked = marked;
    return row;
}

TEST(ExifCells, RealPhotos) {
    // Values written down once from the files' Exif directories (read with a few lines of Python).
    struct Case {
        const char* file;
        TExifCells cells;
    };
    // The cells are listed in the order resolution, date, time, model, maker.
    const Case cases[] = {
        {"Canon_40D.jpg", {"68x100", "30.05.2008", " 15:56:01", "Canon EOS 40D", "Canon"}},
        // 2048 wide, 1536 high: height first; no recording date gives two dots and an empty time.
        {"Reconyx_HC500_Hyperfire.jpg", {"1536x2048", "..", "", "", ""}},
        // Model and maker are stored padded with blanks.
        {"Pentax_K10D.jpg", {"72x100", "04.05.2008", " 16:47:24", "PENTAX K10D", "PENTAX Corporation"}},
        // Size tags holding two values each: the cell shows the first of each (once "78, 0x100, 0").
        {"Kodak_CX7530.jpg",
         {"78x100", "13.08.2005", " 09:47:23", "KODAK CX7530 ZOOM DIGITAL CAMERA", "EASTMAN KODAK COMPANY"}},
        // Exif data without the two size tags.
        {"exif-org/kodak-dc210.jpg",
         {"x", "26.10.2000", " 16:46:51", "DC210 Zoom (V05.00)", "Eastman Kodak Company"}},
        // No Exif segment at all.
        {"exif-org/olympus-d320l.jpg", {"-", "-", "-", "-", "-"}},
        // An APP1 segment without an Exif header counts as EXIF data with no tags.
        {"invalid/image00971.jpg", {"x", "..", "", "", ""}},
    };
    for (const Case& c : cases) {
        const TExifCells cells = ReadExifCells(photos + QString::fromUtf8(c.file));
        EXPECT_EQ(cells.Resolution, c.cells.Resolution) << c.file;
        EXPECT_EQ(cells.Date, c.cells.Date) << c.file;
        EXPECT_EQ(cells.Time, c.cells.Time) << c.file;
        EXPECT_EQ(cells.Model, c.cells.Model) << c.file;
        EXPECT_EQ(cells.Maker, c.cells.Maker) << c.file;
    }
}

TEST(ExifCells, CuttingDateAndTime) {
    struct Case {
        const char* exif;
        const char* date;
        const char* time;
    };
    // The date is taken apart by position from "yyyy:MM:dd" into "dd.MM.yyyy", and missing pieces
    // stay empty: "2009:08" gives ".08.2009", an empty text "..". The time gets a leading blank,
    // is empty when absent, and anything after it is dropped.
    const Case cases[] = {{"2009:08:15 14:23:05", "15.08.2009", " 14:23:05"},
                          {"2009:08:15 14:23:05 trailing", "15.08.2009", " 14:23:05"},
                          {"2009:08", ".08.2009", ""},
                          {"", "..", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(CutExifDate(QString::fromLatin1(c.exif)), QString::fromLatin1(c.date)) << c.exif;
        EXPECT_EQ(CutExifTime(QString::fromLatin1(c.exif)), QString::fromLatin1(c.time)) << c.exif;
    }
}

TEST(MetadataText, Utf8WhenValidElseWindows1252) {
    struct Case {
        std::string bytes;
        QString text;
    };
    // Valid UTF-8 is read as UTF-8, anything else byte by byte as Windows-1252, so 0x80 becomes €.
    // The text ends at the first NUL byte. A lone lead byte is no valid UTF-8 and is read as
    // Windows-1252.
    const Case cases[] = {{"Canon", QStringLiteral("Canon")},
                          {"K\xC3\xB6ln", QStringLiteral("Köln")},
                          {"K\xF6ln", QStringLiteral("Köln")},
                          {"\x80 5", QStringLiteral("€ 5")},
                          {std::string("ab\0cd", 5), QStringLiteral("ab")},
                          {"\xC3", QStringLiteral("Ã")}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeMetadataText(c.bytes), c.text) << c.bytes;
    }
}

class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mFolder = mTemp.path() + QLatin1Char('/');
    }

    QTemporaryDir mTemp;
    QString mFolder;
    TImageListModel mModel;
    // Checks the model's signals and indices on every change and stops the test at the first
    // violation.
    QAbstractItemModelTester mTester{&mModel, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ImageListTest, FolderRowsShowTheFileDateAsGetFileDateTimeGivesIt) {
    // Odd and even seconds, milliseconds, both daylight-saving changes in Berlin (02:00:01 twice in
    // October), the epoch itself (Qt: unknown) and a time before it.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    const qint64 instants[] = {
        1729987201000, 1729990801000, 1729990799500, 1711846799000, 1711846801999, 1260000001000, 0, 1,
        2000,          -86399000};
    QStringList names;
    for (std::size_t i = 0; i < std::size(instants); ++i) {
        // The names are numbered with two digits, bild00.jpg to bild09.jpg, so they sort in the
        // order of the instants.
        const QString name = QStringLiteral("bild%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        copyPhotos(mFolder, {QStringLiteral("Canon_40D.jpg")});
        ASSERT_TRUE(QFile::rename(mFolder + QStringLiteral("Canon_40D.jpg"), mFolder + name));
        QFile file(mFolder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Each instant is set in UTC; the cells must show it in local Berlin time.
        ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(instants[i], Qt::UTC),
                                     QFileDevice::FileModificationTime));
        names.append(name);
    }
    std::atomic<bool> abort = false;
    TReadInObserver quiet;
    ASSERT_EQ(AddFolderImages(mModel, mFolder, abort, quiet), static_cast<int>(std::size(instants)));
    for (int i = 0; i < mModel.Count(); ++i) {
        const TImageRow& row = mModel.Row(i);
        SCOPED_TRACE(row.Caption.toStdString());
        // The expected value comes from GetFileDateTime itself, so the cells must agree with it
        // exactly; an invalid result gives empty date and time cells.
        const QDateTime expected = GetFileDateTime(row.DisplayPath());
        EXPECT_EQ(row.Cells[CellFileDate],
                  expected.isValid() ? expected.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        EXPECT_EQ(row.Cells[CellFileTime],
                  expected.isValid() ? expected.toString(QStringLiteral("hh:mm:ss")) : QString());
    }
    if (hadZone) {
        qputenv("TZ", oldZone);
    } else {
        qunsetenv("TZ");
    }
    // Picks up the restored TZ value for the rest of the run.
    platformReloadTimeZone();
}

TEST_F(ImageListTest, SingleFileRowHoldsFileDataAndExifCells) {
    copyPhotos(mFolder, {QStringLiteral("Canon_40D.jpg")});
    const QString path = mFolder + QStringLiteral("Canon_40D.jpg");
    // A local time, so no zone conversion changes the date shown.
    const QDateTime written(QDate(2009, 12, 1), QTime(7, 8, 9));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(AddImageFile(mModel, path));
    ASSERT_EQ(mModel.Count(), 1);
    const TImageRow& row = mModel.Row(0);
    EXPECT_EQ(row.Caption, QStringLiteral("Canon_40D.jpg"));
    EXPECT_EQ(row.Cells[CellFolder], mFolder);
    EXPECT_EQ(row.DisplayPath(), path);
    EXPECT_EQ(row.Cells[CellFileDate], QStringLiteral("01.12.2009"));
    EXPECT_EQ(row.Cells[CellFileTime], QStringLiteral("07:08:08")); // even seconds
    EXPECT_EQ(row.Cells[CellType], QStringLiteral("JPEG-Datei"));
    EXPECT_EQ(row.Cells[CellResolution], QStringLiteral("68x100"));
    EXPECT_EQ(row.Cells[CellExifTime], QStringLiteral(" 15:56:01"));
    EXPECT_TRUE(row.Marked);
    EXPECT_EQ(mModel.data(mModel.index(0, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(mModel.data(mModel.index(0, 2)).toString(), QStringLiteral("01.12.2009"));
}

TEST_F(ImageListTest, EveryJpegSpellingIsListedAndNothingElse) {
    // The same photo under every spelling that cameras, phones and export tools write, and under names
    // that only look alike.
    const QStringList jpegs{QStringLiteral("a.jpg"),  QStringLiteral("b.JPG"), QStringLiteral("c.jpeg"),
                            QStringLiteral("d.JPEG"), QStringLiteral("e.Jpg"), QStringLiteral("f.jpe"),
                            QStringLiteral("g.JPE")};
    // Names that only look like JPEG: a longer or shorter extension, "jpg" without a dot, a second
    // extension behind it, a name that is only ".jpg", and a PNG name over JPEG bytes.
    const QStringList others{QStringLiteral("h.jpgx"),    QStringLiteral("i.jp"), QStringLiteral("jpg"),
                             QStringLiteral("k.jpg.bak"), QStringLiteral(".jpg"), QStringLiteral("l.png")};
    for (const QString& name : jpegs + others) {
        ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), mFolder + name))
            << name.toStdString();
    }
    // A folder with a JPEG name, which must not be listed.
    ASSERT_TRUE(QDir(mFolder).mkdir(QStringLiteral("ordner.jpeg")));
    QFile text(mFolder + QStringLiteral("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();

    // A folder read-in.
    std::atomic<bool> abort = false;
    TReadInObserver quiet;
    // Exactly the seven JPEG spellings are listed. The name decides, not the content: the other
    // names hold the same JPEG bytes.
    ASSERT_EQ(AddFolderImages(mModel, mFolder, abort, quiet), jpegs.size());
    QStringList listed;
    for (const TImageRow& row : mModel.Rows()) {
        listed.append(row.Caption);
        EXPECT_EQ(row.Cells[CellType], QStringLiteral("JPEG-Datei")) << row.Caption.toStdString();
        // Each listed spelling was really read by the EXIF reader.
        EXPECT_EQ(row.Cells[CellModel], QStringLiteral("Canon EOS 40D"))
            << "the reader read " << row.Caption.toStdString();
    }
    listed.sort();
    EXPECT_EQ(listed, jpegs);

    // Single files, as chosen in the picture dialog, dropped, or named on lumora-batch's command line.
    mModel.Clear();
    for (const QString& name : jpegs) {
        EXPECT_TRUE(AddImageFile(mModel, mFolder + name)) << name.toStdString();
    }
    for (const QString& name :
         others + QStringList{QStringLiteral("missing.jpg"), QStringLiteral("ordner.jpeg"),
                              QStringLiteral("notes.txt")}) {
        // For every one of these AddImageFile returns false and adds no row: a wrong name, a
        // missing file, a folder, a text file.
        EXPECT_FALSE(AddImageFile(mModel, mFolder + name)) << name.toStdString();
    }
    EXPECT_EQ(mModel.Count(), jpegs.size());
    EXPECT_EQ(ImageOpenFilter(), QStringLiteral("JPEG-Grafikdatei (*.jpg *.jpeg *.jpe)"));
}

/// Aborts once a given number of rows is in the list, as "Ordner einlesen abbrechen" would from an event.
class TAbortAfter final : public TReadInObserver {
public:
    TAbortAfter(std::atomic<bool>& flag, int rows) : mFlag(flag), mRows(rows) {}
    // Called with the number of rows added so far. Once that reaches mRows it sets the abort flag,
    // and the read-in must then stop with exactly that many rows.
    void ProcessEvents(int rowsAdded) override {
        if (rowsAdded == mRows) {
            mFlag.store(true);
        }
    }
    // Keeps the count that the read-in reports at its end; -1 means it never reported one.
    void Finished(int rowsAdded) override { mFinished = rowsAdded; }
    int mFinished = -1;

private:
    std::atomic<bool>& mFlag;
    int mRows;
};

TEST_F(ImageListTest, AbortedReadInKeepsCompleteMarkedRows) {
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Canon_40D.jpg"),
                                mFolder + QStringLiteral("p%1.jpg").arg(i)));
    }
    // Once on one thread and once with four workers; both must stop at the same row count.
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        mModel.Clear();
        mModel.AppendRows({makeRow(QStringLiteral("before.jpg"), QString())});
        std::atomic<bool> abort = true; // a stale request from before does not stop the new read-in
        TAbortAfter observer(abort, 10);
        const int added =
            AddFolderImages(mModel, mFolder, abort, observer, {0, 0, workers, true, {}, nullptr});
        // Ten rows were added and Finished reports the same ten; with the hand-made row that makes
        // 1 + 10 = 11.
        EXPECT_EQ(added, 10);
        EXPECT_EQ(observer.mFinished, 10);
        ASSERT_EQ(mModel.Count(), 11);
        // Starting at 1 skips the hand-made row; every row that made it in is complete, marked and
        // read.
        for (int i = 1; i < mModel.Count(); ++i) {
            const TImageRow& row = mModel.Row(i);
            EXPECT_TRUE(row.Marked);
            EXPECT_EQ(row.Cells[CellType], QStringLiteral("JPEG-Datei"));
            EXPECT_EQ(row.Cells[CellMaker], QStringLiteral("Canon"));
        }
    }
}

/// Notes on which thread the read-in calls it and the model tells of new rows.
class TThreadWatch final : public TReadInObserver {
public:
    explicit TThreadWatch(const QAbstractItemModel& model) {
        // Also counts the model's rowsInserted signals, so rows inserted off the calling thread
        // would show too.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { note(); });
    }
    void ProcessEvents(int) override { note(); }
    void SearchFinished(int) override { note(); }
    void RowsAdded(int) override { note(); }
    void Finished(int) override { note(); }
    bool mElsewhere = false;
    int mCalls = 0;

private:
    void note() {
        ++mCalls;
        // Any call on another thread sets the flag, and it stays set.
        mElsewhere = mElsewhere || std::this_thread::get_id() != mOwn;
    }
    // The id of the thread that built the watch, which is the test's own thread.
    std::thread::id mOwn = std::this_thread::get_id();
};

TEST_F(ImageListTest, FilesReadOnSeveralThreadsGiveTheRowsOfOneThreadInFileOrder) {
    // Every test photo under a name of its own, so that each row differs from its neighbours.
    QDirIterator files(photos, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    int copied = 0;
    while (files.hasNext()) {
        const QString source = files.next();
        // A running number before each name keeps files apart that share a name in different
        // subfolders.
        ASSERT_TRUE(QFile::copy(source, mFolder + QStringLiteral("%1_").arg(copied++) +
                                            QFileInfo(source).fileName()));
    }
    // Enough files that four workers all get something to do.
    ASSERT_GT(copied, 50);
    std::atomic<bool> abort = false;
    TReadInObserver quiet;
    TImageListModel oneThread;
    // A read-in on one thread with short batch intervals is the reference.
    ASSERT_EQ(AddFolderImages(oneThread, mFolder, abort, quiet, {20, 33, 1, true, {}, nullptr}), copied);
    TThreadWatch watch(mModel);
    ASSERT_EQ(AddFolderImages(mModel, mFolder, abort, watch, {0, 0, 4, true, {}, nullptr}), copied);
    EXPECT_FALSE(watch.mElsewhere) << "the list and the observer are only touched on the calling thread";
    // More calls than files: reports and row insertions together outnumber the rows.
    EXPECT_GT(watch.mCalls, copied);
    TSearchTool scanner;
    // The search gives the file order, and row i must be file i.
    scanner.Search(mFolder, QStringLiteral("*.jpg"), true);
    for (int i = 0; i < copied; ++i) {
        SCOPED_TRACE(i);
        const TImageRow& row = mModel.Row(i);
        EXPECT_EQ(row.RealPath(), scanner.FoundFile(i)) << "file order";
        EXPECT_EQ(row.Caption, oneThread.Row(i).Caption);
        EXPECT_EQ(row.Cells, oneThread.Row(i).Cells);
        EXPECT_EQ(row.IconIndex, oneThread.Row(i).IconIndex);
    }
}

TEST_F(ImageListTest, ReadInAddsInBatchesAndKeepsDuplicates) {
    ASSERT_TRUE(QDir(mFolder).mkdir(QStringLiteral("sub")));
    copyPhotos(mFolder, {QStringLiteral("Canon_40D.jpg"), QStringLiteral("Nikon_D70.jpg")});
    copyPhotos(mFolder + QStringLiteral("sub/"), {QStringLiteral("gps/DSCN0010.jpg")});
    const QSignalSpy inserted(&mModel, &QAbstractItemModel::rowsInserted);
    std::atomic<bool> abort = false;
    TReadInObserver quiet;
    // A long batch interval puts the whole read-in into one insertion: one repaint, not one per row.
    EXPECT_EQ(AddFolderImages(mModel, QStringLiteral("  ") + mFolder + QStringLiteral(" "), abort, quiet,
                              {60'000, 60'000, 0, true, {}, nullptr}),
              3);
    EXPECT_EQ(inserted.count(), 1);
    // A second read-in of the same folder appends the three files again instead of skipping them;
    // the folder given with blanks around it above was read just the same.
    EXPECT_EQ(AddFolderImages(mModel, mFolder, abort, quiet), 3);
    ASSERT_EQ(mModel.Count(), 6);
    for (int i = 0; i < 3; ++i) {
        // Rows i and i + 3 name the same file.
        EXPECT_EQ(mModel.Row(i).DisplayPath(), mModel.Row(i + 3).DisplayPath());
    }
}

TEST_F(ImageListTest, ReadInKeepsNamesWithBlanksAsOnDisk) {
    // Trimming would name a file that does not exist: no dates, no EXIF cells, jobs failing on it.
    ASSERT_TRUE(
        QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), mFolder + QStringLiteral(" blank.jpg")));
    std::atomic<bool> abort = false;
    TReadInObserver quiet;
    ASSERT_EQ(AddFolderImages(mModel, mFolder, abort, quiet), 1);
    const TImageRow& row = mModel.Row(0);
    EXPECT_EQ(row.Caption, QStringLiteral(" blank.jpg"));
    EXPECT_TRUE(QFileInfo::exists(row.DisplayPath()));
    // A file date is only there because the real name reached the file.
    EXPECT_FALSE(row.Cells[CellFileDate].isEmpty());
    EXPECT_EQ(row.Cells[CellModel], QStringLiteral("Canon EOS 40D"));
}

TEST_F(ImageListTest, ControlCharactersOfANameAreShownAsDotsAndKeptInTheRow) {
    // An escape sequence, a line break and a Latin-1 byte that reads as the C1 control U+009D.
    namespace fs = std::filesystem;
    // An escape sequence, a line break and a byte that is no UTF-8, all inside one file name.
    const fs::path file = fs::path(mFolder.toStdString()) / "rot\x1b[31m\nzwei\x9d.jpg";
    const TRemoveTree cleanUp{file};
    fs::copy_file((photos + QStringLiteral("Canon_40D.jpg")).toStdString(), file);
    ASSERT_TRUE(AddImageFile(mModel, file));
    // In the display each control character, U+009D included, becomes one dot.
    EXPECT_EQ(mModel.data(mModel.index(0, 0), Qt::DisplayRole).toString(),
              QStringLiteral("rot.[31m.zwei..jpg"));
    EXPECT_EQ(mModel.Row(0).Caption, QStringLiteral("rot\x1b[31m\nzwei\u009d.jpg"))
        << "the row keeps the name";
    // RealPath keeps the name's own bytes, so the file can still be reached.
    EXPECT_EQ(mModel.Row(0).RealPath(), file);
}

TEST_F(ImageListTest, NamesThatAreNoUtf8ShowReadableAndKeepTheirRealPath) {
    namespace fs = std::filesystem;
    // The bytes of this folder name are not UTF-8.
    const fs::path folder = fs::path(mFolder.toStdString()) / "Urlaub_M\xfcnchen";
    const TRemoveTree cleanUp{folder};
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path latin = folder / "bad\xff\xfename.jpg";
    const fs::path utf8 = folder / "K\xc3\xb6ln.jpg";
    const QDateTime written(QDate(2009, 12, 1), QTime(7, 8, 9));
    for (const fs::path& target : {latin, utf8}) {
        fs::copy_file((photos + QStringLiteral("Canon_40D.jpg")).toStdString(), target);
        // The modification time is set through std::filesystem, which takes the byte paths as they
        // stand.
        fs::last_write_time(target, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                        std::chrono::seconds(written.toSecsSinceEpoch()))));
    }
    std::atomic<bool> abort = false;
    TReadInObserver quiet;
    // The read-in finds both files, and the Latin-1 file is then added once more by its path:
    // three rows.
    ASSERT_EQ(AddFolderImages(mModel, mFolder, abort, quiet), 2);
    ASSERT_TRUE(AddImageFile(mModel, latin));
    const QString shownFolder = mFolder + QStringLiteral("Urlaub_München/");
    QStringList captions;
    for (const TImageRow& row : mModel.Rows()) {
        SCOPED_TRACE(row.Caption.toStdString());
        captions.append(row.Caption);
        // The folder cell shows the folder name decoded, ending in a slash.
        EXPECT_EQ(row.Cells[CellFolder], shownFolder);
        EXPECT_TRUE(fs::is_regular_file(row.RealPath()));
        EXPECT_EQ(row.Cells[CellModel], QStringLiteral("Canon EOS 40D")) << "the reader reached the file";
        EXPECT_EQ(row.Cells[CellFileDate], QStringLiteral("01.12.2009"));
        // Nine seconds are shown as 08.
        EXPECT_EQ(row.Cells[CellFileTime], QStringLiteral("07:08:08"));
    }
    captions.sort();
    // The bytes that are no UTF-8 are decoded as Windows-1252; the Latin-1 file appears twice.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Köln.jpg"), QStringLiteral("badÿþname.jpg"),
                                     QStringLiteral("badÿþname.jpg")}));
    for (const TImageRow& row : mModel.Rows()) {
        // Each row leads back to its own byte path.
        EXPECT_EQ(row.RealPath(), row.Caption == QStringLiteral("Köln.jpg") ? utf8 : latin);
    }

    // A job's write-back points the row at the file's new place.
    const fs::path renamed = folder / "neu\xe4.jpg";
    fs::rename(latin, renamed);
    // SetRowFile takes the real path, the caption and the folder cell from the new path.
    mModel.SetRowFile(2, renamed);
    EXPECT_EQ(mModel.Row(2).RealPath(), renamed);
    EXPECT_EQ(mModel.Row(2).Caption, QStringLiteral("neuä.jpg"));
    EXPECT_EQ(mModel.Row(2).Cells[CellFolder], shownFolder);
}

TEST_F(ImageListTest, TextColumnsSortCharacterByCharacterWithCaseAndReverse) {
    mModel.AppendRows({makeRow(QStringLiteral("b.jpg"), QStringLiteral("02.01.2009")),
                       makeRow(QStringLiteral("a.jpg"), QStringLiteral("01.12.2009")),
                       makeRow(QStringLiteral("C.jpg"), QStringLiteral("15.03.2008"))});
    const auto captions = [this] {
        QStringList result;
        for (const TImageRow& row : mModel.Rows()) {
            result.append(row.Caption);
        }
        return result;
    };
    // Upper case sorts before lower case.
    mModel.sort(0, Qt::AscendingOrder);
    // Sorting goes by character code, so "C" comes before "a".
    EXPECT_EQ(captions(),
              (QStringList{QStringLiteral("C.jpg"), QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    // Only the sorted column carries the ▲ or ▼ mark.
    EXPECT_EQ(mModel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("▲ Datei"));
    mModel.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(captions(),
              (QStringList{QStringLiteral("b.jpg"), QStringLiteral("a.jpg"), QStringLiteral("C.jpg")}));
    EXPECT_EQ(mModel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("▼ Datei"));
    // Cell columns are shifted by one behind the caption column.
    const int datum = 1 + CellFileDate;
    mModel.sort(datum, Qt::AscendingOrder);
    EXPECT_EQ(mModel.headerData(datum, Qt::Horizontal).toString(), QStringLiteral("▲ Datum"));
    // Sorting by another column takes the mark off the first one.
    EXPECT_EQ(mModel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datei"));
}

TEST(ImageListOrder, ReadsDatesTimesAndResolutions) {
    const struct {
        const char* text;
        std::optional<int> date;
        std::optional<int> time;
        std::optional<qint64> pixels;
    } cases[] = {
        {"15.08.2009", 20090815, std::nullopt, std::nullopt},
        {"29.02.2008", 20080229, std::nullopt, std::nullopt},
        {"29.02.2009", std::nullopt, std::nullopt, std::nullopt}, // no such day
        {"00.00.0000", std::nullopt, std::nullopt, std::nullopt}, // what some cameras write without a clock
        {"..", std::nullopt, std::nullopt, std::nullopt},         // an EXIF block without a date
        {"5.8.2009", std::nullopt, std::nullopt, std::nullopt},
        {"15.08.2009x", std::nullopt, std::nullopt, std::nullopt},
        {" 14:23:05", std::nullopt, 14 * 3600 + 23 * 60 + 5, std::nullopt},
        {"00:00:00", std::nullopt, 0, std::nullopt},
        {"24:00:00", std::nullopt, std::nullopt, std::nullopt},
        {" 14:23", std::nullopt, std::nullopt, std::nullopt},
        {"1536x2048", std::nullopt, std::nullopt, 1536 * 2048},
        {"68x100", std::nullopt, std::nullopt, 6800},
        {"x", std::nullopt, std::nullopt, std::nullopt}, // EXIF without the size tags
        {"0x0", std::nullopt, std::nullopt, std::nullopt},
        {"1536x", std::nullopt, std::nullopt, std::nullopt},
        {"999999999x999999999", std::nullopt, std::nullopt, 999999999LL * 999999999LL},
        {"9999999999x2", std::nullopt, std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    // Each text is tried as a date, a time and a resolution, and only the matching reader gives a
    // value. The date key is yyyyMMdd as a number (15.08.2009 gives 20090815), the time key is
    // seconds since midnight (14:23:05 gives 51785), the pixel count is width times height. "0x0",
    // a missing half and a width too large give no value.
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ListDateKey(text), c.date) << c.text;
        EXPECT_EQ(ListTimeKey(text), c.time) << c.text;
        EXPECT_EQ(ListPixelCount(text), c.pixels) << c.text;
    }
}

TEST_F(ImageListTest, DatesTimesAndResolutionsSortByValueWithRowsWithoutOneLast) {
    struct TCells {
        const char* caption;
        const char* fileDate;
        const char* fileTime;
        const char* resolution;
        const char* exifDate;
        const char* exifTime;
    };
    const TCells table[] = {
        {"a", "01.12.2009", "07:08:08", "1536x2048", "15.08.2009", " 14:23:05"},
        {"b", "02.01.2009", "12:00:00", "68x100", "15.08.2009", " 09:00:00"},
        {"c", "01.12.2009", "06:00:00", "x", "..", ""},
        {"d", "15.03.2008", "23:59:58", "-", "-", "-"},
        {"e", "", "", "2000x1000", "00.00.0000", " 00:00:00"},
        {"f", "31.12.2010", "00:00:00", "480x640", "01.02.2004", " 10:00:00"},
        {"g", "29.02.2008", "10:00:00", "0x0", "01.05.2001", " 10:00:00"},
        {"h", "31.02.2009", "10:00:00", "3000x2000", "15.08.2009", ""},
    };
    QList<TImageRow> rows;
    for (const TCells& cells : table) {
        // The file date goes through makeRow; the other four cells are set below.
        TImageRow row = makeRow(QString::fromLatin1(cells.caption), QString::fromLatin1(cells.fileDate));
        row.Cells[CellFileTime] = QString::fromLatin1(cells.fileTime);
        row.Cells[CellResolution] = QString::fromLatin1(cells.resolution);
        row.Cells[CellExifDate] = QString::fromLatin1(cells.exifDate);
        row.Cells[CellExifTime] = QString::fromLatin1(cells.exifTime);
        rows.append(row);
    }
    mModel.AppendRows(rows);
    const auto order = [this] {
        QString result;
        for (const TImageRow& row : mModel.Rows()) {
            result += row.Caption;
        }
        return result;
    };
    const struct {
        TImageCell cell;
        const char* ascending;
        const char* descending;
    } expected[] = {
        // By day, then by time ("c" before "a" on 01.12.2009); "e" has no date, "h" no real one (31.02.).
        {CellFileDate, "gdbcafeh", "facbdgeh"},
        {CellFileTime, "fcaghbde", "dbghacfe"},
        // By pixels: 6800, 307200, 2000000, 3145728, 6000000; "x", "-" and "0x0" last.
        {CellResolution, "bfeahcdg", "haefbcdg"},
        // 01.05.2001 before 01.02.2004; on 15.08.2009 by time, the row without a time after the others.
        {CellExifDate, "gfbahcde", "abhfgcde"},
        {CellExifTime, "ebfgacdh", "afgbecdh"},
    };
    for (const auto& e : expected) {
        // The trace names the column; captions are indexed by column, hence cell + 1.
        SCOPED_TRACE(ImageListColumnCaptions()[static_cast<std::size_t>(e.cell + 1)].toStdString());
        // From the same start each time: rows of equal value keep their order.
        mModel.Clear();
        // Every sort starts from the table order, so rows of equal value keep that order.
        mModel.AppendRows(rows);
        mModel.sort(e.cell + 1, Qt::AscendingOrder);
        EXPECT_EQ(order(), QString::fromLatin1(e.ascending));
        mModel.Clear();
        mModel.AppendRows(rows);
        // Rows without a value stay last in table order in both directions: "cdg" ends both
        // resolution orders, "eh" both file-date orders. Equal values are not reversed either: g
        // and h, both at 10:00:00, stay "gh" in the descending file-time order "dbghacfe".
        mModel.sort(e.cell + 1, Qt::DescendingOrder);
        EXPECT_EQ(order(), QString::fromLatin1(e.descending));
    }
}

TEST_F(ImageListTest, NewRowsOrAnEmptiedListShowNoSortMark) {
    mModel.AppendRows({makeRow(QStringLiteral("b.jpg"), QStringLiteral("02.01.2009")),
                       makeRow(QStringLiteral("a.jpg"), QStringLiteral("01.12.2009"))});
    const int datum = 1 + CellFileDate;
    const QSignalSpy headerChanged(&mModel, &QAbstractItemModel::headerDataChanged);
    // Sorting changes the header mark; that is the first headerDataChanged.
    mModel.sort(datum, Qt::DescendingOrder);
    // Removing a row keeps the sort column.
    mModel.RemoveRow(0);
    EXPECT_EQ(mModel.SortColumn(), datum) << "removing a row keeps the order";
    // Appending rows drops the sort column to -1 and draws the header again, which is the second
    // headerDataChanged.
    mModel.AppendRows({makeRow(QStringLiteral("c.jpg"), QStringLiteral("03.01.2009"))});
    EXPECT_EQ(mModel.SortColumn(), -1);
    EXPECT_EQ(mModel.headerData(datum, Qt::Horizontal).toString(), QStringLiteral("Datum"));
    EXPECT_EQ(headerChanged.count(), 2) << "the header is drawn again without its mark";

    mModel.sort(0, Qt::AscendingOrder);
    // Clear drops the sort mark as well.
    mModel.Clear();
    EXPECT_EQ(mModel.SortColumn(), -1);
    EXPECT_EQ(mModel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datei"));

    // A job that renames a row takes it out of the order of the file names, not out of that of the dates.
    mModel.AppendRows({makeRow(QStringLiteral("b.jpg"), QStringLiteral("02.01.2009")),
                       makeRow(QStringLiteral("a.jpg"), QStringLiteral("01.12.2009"))});
    mModel.sort(datum, Qt::AscendingOrder);
    // Renaming changes only the caption and the folder, so an order by date stays.
    mModel.SetRowFile(0, "/bilder/z.jpg");
    EXPECT_EQ(mModel.SortColumn(), datum);
    mModel.sort(0, Qt::AscendingOrder);
    // Sorted by file name, a rename can break that order, so the sort column is dropped.
    mModel.SetRowFile(0, "/bilder/z.jpg");
    EXPECT_EQ(mModel.SortColumn(), -1);
}

TEST_F(ImageListTest, MarkCommandsTouchEveryRow) {
    QList<TImageRow> rows;
    for (int i = 0; i < 4; ++i) {
        // Rows with an even index are marked: 1.jpg and 3.jpg.
        rows.append(makeRow(QStringLiteral("%1.jpg").arg(i + 1), QString(), i % 2 == 0));
    }
    mModel.AppendRows(rows);
    const auto marks = [this] {
        QList<bool> result;
        for (const TImageRow& row : mModel.Rows()) {
            result.append(row.Marked);
        }
        return result;
    };
    // Inverting turns true, false, true, false into false, true, false, true.
    mModel.InvertMarks();
    EXPECT_EQ(marks(), (QList<bool>{false, true, false, true}));
    mModel.MarkAll();
    EXPECT_EQ(marks(), (QList<bool>{true, true, true, true}));
    mModel.UnmarkAll();
    EXPECT_EQ(marks(), (QList<bool>{false, false, false, false}));
    // setData with CheckStateRole reports success and marks only row 2.
    EXPECT_TRUE(mModel.setData(mModel.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(marks(), (QList<bool>{false, false, true, false}));
}

TEST_F(ImageListTest, RowShadingAndNortonColours) {
    mModel.AppendRows({makeRow(QStringLiteral("a.jpg"), {}), makeRow(QStringLiteral("b.jpg"), {})});
    // Rows alternate between white and light grey.
    EXPECT_EQ(mModel.data(mModel.index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(mModel.data(mModel.index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(242, 242, 242));
    EXPECT_EQ(mModel.data(mModel.index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    // Once SetNortonLook(true) is on, every row has the same background and text colour, without
    // alternate shading.
    mModel.SetNortonLook(true);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(mModel.data(mModel.index(row, 3), Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 128));
        EXPECT_EQ(mModel.data(mModel.index(row, 3), Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 255));
    }
    // Removing and clearing still work with that look switched on.
    mModel.RemoveRow(0);
    mModel.Clear();
    EXPECT_EQ(mModel.Count(), 0);
}

} // namespace

namespace {

TEST(ExifCells, AgreeWithTheMetadataToolOnEveryTestPhoto) {
    // lumora-exif --cells prints the cells 4 to 8 as the metadata side builds them: path, TAB, five cells.
    QDirIterator files(photos, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext()) {
        paths.append(files.next());
    }
    ASSERT_GT(paths.size(), 50);
    for (const QString& path : paths) {
        QProcess tool;
        // The tool's path comes from the build definition LUMORA_EXIF_TOOL.
        tool.start(QStringLiteral(LUMORA_EXIF_TOOL), {QStringLiteral("--cells"), path});
        ASSERT_TRUE(tool.waitForFinished(10'000)) << path.toStdString();
        QByteArray line = tool.readAllStandardOutput();
        // Strips the line end, whether CR, LF or both.
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        // Six fields: the path, then the five cells.
        const QList<QByteArray> fields = line.split('\t');
        ASSERT_EQ(fields.size(), 6) << path.toStdString() << ": " << line.constData();
        const TExifCells cells = ReadExifCells(path);
        const QStringList mine{cells.Resolution, cells.Date, cells.Time, cells.Model, cells.Maker};
        for (int i = 0; i < 5; ++i) {
            // The tool's bytes are decoded the same way as metadata text before the comparison;
            // cells 4 to 8 use the tool's numbering.
            EXPECT_EQ(mine[i], DecodeMetadataText(fields[i + 1].toStdString()))
                << path.toStdString() << " cell " << i + 4;
        }
    }
}

TEST(ExifCells, TheMetadataToolShowsControlCharactersOfAFileNameAsDots) {
    // An escape sequence (ESC and the one-character CSI U+009B) and a line break in a file name.
    QTemporaryDir folder;
    // The name holds ESC, the one-character CSI U+009B and a line break.
    const QString path = folder.filePath(QStringLiteral("a\x1b[2J\u009b31m\nb.jpg"));
    ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), path));
    // In the shown path each of these control characters becomes one dot.
    const QString shown = folder.path() + QStringLiteral("/a.[2J.31m.b.jpg");
    // Runs the tool once on its own and once with --cells.
    for (const QStringList& arguments : {QStringList{path}, QStringList{QStringLiteral("--cells"), path}}) {
        QProcess tool;
        tool.start(QStringLiteral(LUMORA_EXIF_TOOL), arguments);
        ASSERT_TRUE(tool.waitForFinished(10'000));
        const QByteArray output = tool.readAllStandardOutput();
        EXPECT_FALSE(output.contains('\x1b'));
        // Neither ESC nor U+009B in its UTF-8 form reaches the output.
        EXPECT_FALSE(output.contains("\xc2\x9b"));
        const QString firstLine = QString::fromUtf8(output.left(output.indexOf('\n')));
        // Without --cells the first line starts with "== " before the path; with --cells it starts
        // with the path. Either way the text runs up to the first tab.
        EXPECT_EQ(firstLine.left(firstLine.indexOf(u'\t')),
                  arguments.size() == 1 ? QStringLiteral("== ") + shown : shown);
    }
}

} // namespace
