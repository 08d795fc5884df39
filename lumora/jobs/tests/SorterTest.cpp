// SPDX-License-Identifier: MIT
#include "lumora/jobs/Sorter.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/SafeNamePart.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/tests/JobTestSupport.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// `mm` is the month here, not minutes. Each entry of SortDateFormats must give the matching
// expected name, in the same order. A pattern outside that list, here one with slashes, gives an
// empty name.
TEST(Sorter, EveryDateFormatAsTheDialogListsIt) {
    const QDate newYearsEve(2009, 12, 31);
    const QStringList expected{QStringLiteral("31.12.2009"), QStringLiteral("31.12.09"),
                               QStringLiteral("31122009"),   QStringLiteral("311209"),
                               QStringLiteral("2009.12.31"), QStringLiteral("09.12.31"),
                               QStringLiteral("20091231"),   QStringLiteral("091231"),
                               QStringLiteral("20093112"),   QStringLiteral("093112")};
    // Checking the sizes first keeps the index loop from running past either list.
    ASSERT_EQ(SortDateFormats().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(DateFolderName(newYearsEve, SortDateFormats().at(i)), expected.at(i))
            << SortDateFormats().at(i).toStdString();
    }
    // Day 05 comes before month 03 because the pattern puts dd ahead of mm.
    EXPECT_EQ(DateFolderName(QDate(2010, 3, 5), QStringLiteral("yyyyddmm")), QStringLiteral("20100503"));
    EXPECT_EQ(DateFolderName(QDate(2005, 1, 2), QStringLiteral("yy.mm.dd")), QStringLiteral("05.01.02"));
    EXPECT_TRUE(DateFolderName(newYearsEve, QStringLiteral("dd/mm/yyyy")).isEmpty());
}

// Only day.month.year with four-digit years is accepted, after surrounding blanks are trimmed. The
// "-" placeholder, other separators, month 13, a day the month lacks and non-digits all give an
// invalid QDate.
TEST(Sorter, DateCellsAreReadAsDayMonthYearOnly) {
    struct TCase {
        const char* cell;
        QDate date;
    };
    const TCase cases[] = {{"31.12.2009", QDate(2009, 12, 31)},
                           {" 05.03.2010 ", QDate(2010, 3, 5)},
                           {"-", QDate()},
                           {"..", QDate()},
                           {"31.13.2009", QDate()},
                           {"2009:12:31", QDate()},
                           {"31.12.20x9", QDate()},
                           {"30.02.2009", QDate()}};
    for (const TCase& c : cases) {
        EXPECT_EQ(ParseCellDate(QLatin1String(c.cell)), c.date) << c.cell;
    }
}

// Empty, blank or dot-only text becomes "Unbekannt". Slashes, backslashes, control characters and
// `: * ? " < > |` each become '_'. Leading and trailing blanks and dots are dropped, while inner
// dots, umlauts and '&' stay.
TEST(SafeNamePart, ImageTextBecomesOneHarmlessPartOfAName) {
    struct TCase {
        const char* text;
        const char* part;
    };
    const TCase cases[] = {
        {"Canon", "Canon"},
        {"NIKON CORPORATION", "NIKON CORPORATION"},
        {"-", "-"},
        {"", "Unbekannt"},
        {"   ", "Unbekannt"},
        {".", "Unbekannt"},
        {"..", "Unbekannt"},
        {"...", "Unbekannt"},
        {"/", "_"},
        {"../x", "_x"},
        {"AC/DC", "AC_DC"},
        {"a\\b", "a_b"},
        {"OLYMPUS IMAGING CORP.  ", "OLYMPUS IMAGING CORP"},
        {" .hidden", "hidden"},
        {"tab\there", "tab_here"},
        {"nl\n", "nl_"},
        {"wer: * ? \" < > |", "wer_ _ _ _ _ _ _"},
        {"Äpfel & Birnen", "Äpfel & Birnen"},
        {"a..b", "a..b"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SafeNamePart(QString::fromUtf8(c.text)), QString::fromUtf8(c.part)) << c.text;
    }
}

/// Sorting on copies of real photos, run through the job runner as the window runs it.
class SortJobTest : public ::testing::Test {
protected:
    // The runner writes the job's journal into the log folder, so the folder must exist before
    // Start. Registering the standard jobs makes the sort requests below runnable.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        // The log folder exists, as the program makes sure at its start: the job's journal goes there.
        ASSERT_TRUE(QDir().mkpath(mDir.filePath(QStringLiteral("Logdat"))));
        mRunner.SetLogFolder(mDir.filePath(QStringLiteral("Logdat")));
        RegisterStandardJobs(mRunner);
    }

    /// Adds a row for a copy of `photo` in `folder` (below the temporary folder) with the file date fixed.
    int addRow(const QString& photo, const QString& folder,
               const QString& fileDate = QStringLiteral("31.12.2009")) {
        // The row's cells come from reading the copied file. Only the file-date cell is
        // overwritten, so file-date sorting does not depend on when the copy was made.
        const QString path = copyPhoto(photo, mDir.filePath(folder));
        EXPECT_TRUE(AddImageFile(mRows, path));
        const int index = mRows.Count() - 1;
        TImageRow row = mRows.Row(index);
        row.Cells[CellFileDate] = fileDate;
        replaceRow(index, row);
        return index;
    }

    // Rebuilds the model from a copy of its rows with one row swapped. Order is kept, so every
    // index stays valid.
    void replaceRow(int index, const TImageRow& row) {
        QList<TImageRow> rows = mRows.Rows();
        rows[index] = row;
        mRows.Clear();
        mRows.AppendRows(rows);
    }

    // The protocol is cleared so Lines() holds only this run. Callers read the results right after
    // this returns, so the job has finished by the time Start returns.
    void sort(const SortOptions& options) {
        mRunner.ClearProtocol();
        mRunner.SetRequest(JobRequest(options));
        ASSERT_TRUE(mRunner.Start());
    }

    QString path(const QString& relative) const { return mDir.filePath(relative); }
    bool protocolHas(const QString& line) const { return mRunner.Lines().contains(line); }
    static std::string str(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

    QTemporaryDir mDir;
    TFixedClock mClock{QDateTime(QDate(2009, 12, 31), QTime(14, 35, 7))};
    TImageListModel mRows;
    std::atomic<bool> mAbort = false;
    TJobRunner mRunner{mClock, mRows, mAbort};
};

// The three option fields, as the tests use them: sort by EXIF date instead of file date, the
// folder date pattern, and maker/model folders first. Each image goes into a date folder under its
// own folder, not a shared target. The folder cell follows with a trailing slash, and the caption
// is unchanged.
TEST_F(SortJobTest, ByFileDateBelowEachImagesOwnFolder) {
    addRow(QStringLiteral("Canon_40D.jpg"), QStringLiteral("Bilder"));
    addRow(QStringLiteral("Nikon_D70.jpg"), QStringLiteral("Bilder"), QStringLiteral("05.03.2010"));
    addRow(QStringLiteral("Pentax_K10D.jpg"), QStringLiteral("Andere/Tiefer"));
    sort({false, QStringLiteral("yyyymmdd"), false});

    EXPECT_EQ(filesBelow(mDir.path()).filter(QStringLiteral(".jpg")),
              (QStringList{QStringLiteral("Andere/Tiefer/20091231/Pentax_K10D.jpg"),
                           QStringLiteral("Bilder/20091231/Canon_40D.jpg"),
                           QStringLiteral("Bilder/20100305/Nikon_D70.jpg")}));
    EXPECT_EQ(mRows.Row(0).Cells[CellFolder], path(QStringLiteral("Bilder/20091231/")));
    EXPECT_EQ(mRows.Row(2).Cells[CellFolder], path(QStringLiteral("Andere/Tiefer/20091231/")));
    EXPECT_EQ(mRows.Row(0).Caption, QStringLiteral("Canon_40D.jpg"));
    EXPECT_TRUE(protocolHas(QStringLiteral("Es wurden 3 Bilder erfolgreich sortiert.")));
    EXPECT_FALSE(protocolHas(SortFailureLine));
    // Protocol lines carry the fixed clock's time, so the closing line can be compared exactly.
    EXPECT_EQ(mRunner.Lines().last(), QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung"));
}

TEST_F(SortJobTest, NamesThatAreNotValidTextAreSortedUnderTheirRealFolder) {
    // A folder and a file named in Latin-1, as copied from an old Windows disk.
    const std::string latin1Folder = std::string("B\xe4") + "der"; // "\xe4d" would be one escape
    // The names are built as raw bytes through std::filesystem, because these bytes are not valid
    // UTF-8 and a QString could not hold them losslessly.
    const std::filesystem::path folder = std::filesystem::path(mDir.path().toStdString()) / latin1Folder;
    const std::filesystem::path photo = folder / "Urlaub\xe9.jpg";
    const TRemoveTreeAtEnd removeFolder{folder};
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(
        copyPhoto(QStringLiteral("Canon_40D.jpg"), path(QStringLiteral("quelle"))).toStdString(), photo);
    // The row is added from the raw path, so the sorter has to move the real bytes. RealPath
    // returns the moved path, while Caption shows the decoded text.
    ASSERT_TRUE(AddImageFile(mRows, photo));
    TImageRow row = mRows.Row(0);
    row.Cells[CellFileDate] = QStringLiteral("31.12.2009");
    replaceRow(0, row);
    sort({false, QStringLiteral("yyyymmdd"), false});

    const std::filesystem::path sorted = folder / "20091231" / "Urlaub\xe9.jpg";
    EXPECT_TRUE(std::filesystem::is_regular_file(sorted));
    EXPECT_FALSE(std::filesystem::exists(photo));
    EXPECT_EQ(mRows.Row(0).RealPath(), sorted);
    EXPECT_EQ(mRows.Row(0).Caption, QStringLiteral("Urlaub\u00e9.jpg"));
    EXPECT_TRUE(protocolHas(QStringLiteral("Es wurden 1 Bilder erfolgreich sortiert.")));
}

TEST_F(SortJobTest, AClockCorrectionMovesTheRecordingDateAcrossMidnight) {
    // Nikon_D70.jpg was taken on 15.03.2008 at 09:52:01 by its own clock.
    addRow(QStringLiteral("Nikon_D70.jpg"), QStringLiteral("Bilder"));
    SortOptions options{true, QStringLiteral("yyyymmdd"), false};
    // -(9*3600 + 53*60) = -35580 s. 09:52:01 minus 09:53:00 lands at 23:59:01 the previous day, so
    // the folder is one day before the recorded date.
    options.TimeOffsetSeconds = -(9 * 3600 + 53 * 60);
    sort(options);

    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Bilder/20080314/Nikon_D70.jpg"))));
    // The header spells the offset as signed hh:mm:ss.
    EXPECT_EQ(SortHeaderLines(options),
              (QStringList{QStringLiteral(" --- Bilder sortieren nach Exifdatum --- "),
                           QStringLiteral(" --- Zeitkorrektur: -09:53:00 --- ")}));
}

// With maker/model first, the path is maker/model/date/file. Model folders use the model cell read
// from the file, such as "Canon EOS 40D", not the file name.
TEST_F(SortJobTest, MakerAndModelFirstUseTheRealCells) {
    addRow(QStringLiteral("Canon_40D.jpg"), QStringLiteral("Bilder"));
    addRow(QStringLiteral("Canon_DIGITAL_IXUS_400.jpg"), QStringLiteral("Bilder"));
    sort({true, QStringLiteral("dd.mm.yyyy"), true});

    EXPECT_EQ(
        filesBelow(path(QStringLiteral("Bilder"))),
        (QStringList{QStringLiteral("Canon/Canon DIGITAL IXUS 400/27.08.2004/Canon_DIGITAL_IXUS_400.jpg"),
                     QStringLiteral("Canon/Canon EOS 40D/30.05.2008/Canon_40D.jpg")}));
    // The maker folder shared by both rows was created once.
    EXPECT_EQ(mRunner.LastResult().CreatedFolders.count(path(QStringLiteral("Bilder/Canon"))), 1);
}

TEST_F(SortJobTest, ExifDateOfAnImageWithoutExifFailsAndTheRestGoesOn) {
    addRow(QStringLiteral("Canon_40D.jpg"), QStringLiteral("Bilder"));
    const QString bare = path(QStringLiteral("Bilder/ohne.jpg"));
    // The stripped copy reads as "-" in the EXIF-date cell, which ParseCellDate rejects, so this
    // row fails by itself.
    writeAll(bare, withoutExif(readAll(testPhotos() + QStringLiteral("Nikon_D70.jpg"))));
    ASSERT_TRUE(AddImageFile(mRows, bare));
    ASSERT_EQ(mRows.Row(1).Cells[CellExifDate], QStringLiteral("-"));
    addRow(QStringLiteral("Pentax_K10D.jpg"), QStringLiteral("Bilder"));
    sort({true, QStringLiteral("yyyy.mm.dd"), false});

    EXPECT_EQ(mRunner.Lines().count(SortFailureLine), 1);
    EXPECT_TRUE(protocolHas(QStringLiteral("Es wurden 2 Bilder erfolgreich sortiert.")));
    // A failed row leaves its file and its folder cell as they were, and the other two rows are
    // still sorted.
    EXPECT_TRUE(QFile::exists(bare));
    EXPECT_EQ(mRows.Row(1).Cells[CellFolder], path(QStringLiteral("Bilder/")));
    EXPECT_EQ(mRunner.LastResult().Count(TRowOutcome::Failed), 1);
}

// A file already at the target is neither overwritten nor replaced. The source stays byte for
// byte, and the row counts as a failure with 0 sorted.
TEST_F(SortJobTest, AnExistingTargetIsLeftIntactAndTheImageStays) {
    addRow(QStringLiteral("Canon_40D.jpg"), QStringLiteral("Bilder"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Bilder/20091231"))));
    writeAll(path(QStringLiteral("Bilder/20091231/Canon_40D.jpg")), "schon da");
    const QByteArray original = readAll(path(QStringLiteral("Bilder/Canon_40D.jpg")));
    sort({false, QStringLiteral("yyyymmdd"), false});

    EXPECT_TRUE(protocolHas(SortFailureLine));
    EXPECT_TRUE(protocolHas(QStringLiteral("Es wurden 0 Bilder erfolgreich sortiert.")));
    EXPECT_EQ(readAll(path(QStringLiteral("Bilder/20091231/Canon_40D.jpg"))), QByteArray("schon da"));
    EXPECT_EQ(readAll(path(QStringLiteral("Bilder/Canon_40D.jpg"))), original);
    EXPECT_EQ(mRows.Row(0).Cells[CellFolder], path(QStringLiteral("Bilder/")));
}

TEST_F(SortJobTest, PhotosWithoutAUsableMakerAreSortedIntoSafeFolders) {
    // Copies of a real photo (model "Canon EOS 40D", taken 30.05.2008) with the maker written over.
    struct TCase {
        QByteArray maker;
        const char* file;
        const char* sorted;
    };
    // Each maker goes through SafeNamePart: empty and ".." become "Unbekannt", "/" becomes "_",
    // and "../x" becomes "_x", so no maker can climb out of Bilder or split into nested folders.
    const TCase cases[] = {
        {"", "leer.jpg", "Unbekannt/Canon EOS 40D/20080530/leer.jpg"},
        {"/", "trenner.jpg", "_/Canon EOS 40D/20080530/trenner.jpg"},
        {"..", "punkte.jpg", "Unbekannt/Canon EOS 40D/20080530/punkte.jpg"},
        {"../x", "hinauf.jpg", "_x/Canon EOS 40D/20080530/hinauf.jpg"},
        {"AC/DC", "band.jpg", "AC_DC/Canon EOS 40D/20080530/band.jpg"},
    };
    const QByteArray photo = readAll(testPhotos() + QStringLiteral("Canon_40D.jpg"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Bilder"))));
    QStringList expected;
    for (const TCase& c : cases) {
        const QString file = path(QStringLiteral("Bilder/") + QLatin1String(c.file));
        writeAll(file, withMaker(photo, c.maker));
        ASSERT_TRUE(AddImageFile(mRows, file)) << c.file;
        // This confirms the maker was read back exactly as written, so any difference later comes
        // from the naming, not the reading.
        ASSERT_EQ(mRows.Row(mRows.Count() - 1).Cells[CellMaker], QString::fromLatin1(c.maker)) << c.file;
        expected << QLatin1String(c.sorted);
    }
    // The top-level listing is taken before the run so a folder created outside Bilder would show
    // up as a difference.
    const QStringList foldersBefore = QDir(mDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    sort({true, QStringLiteral("yyyymmdd"), true});

    // Sorted because the listing it is compared with comes back in sorted order, as the other
    // tests' expectations show.
    expected.sort();
    EXPECT_EQ(filesBelow(path(QStringLiteral("Bilder"))), expected);
    EXPECT_FALSE(protocolHas(SortFailureLine)) << str(mRunner.Lines());
    EXPECT_TRUE(protocolHas(SortCountLine(5)));
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), foldersBefore)
        << "nothing was created outside the photos' folder";
    // Row 1 is the "/" maker, so its folder cell holds the "_" folder.
    EXPECT_EQ(mRows.Row(1).Cells[CellFolder], path(QStringLiteral("Bilder/_/Canon EOS 40D/20080530/")));
}

// The four failures arrive in row order: no readable date, target taken, date folder is a link,
// source removed.
TEST_F(SortJobTest, EveryFailureNamesItsFileAndTheReason) {
    // Each row fails for its own reason; the sorter writes its line and then the file and why.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Datum"))));
    const QString bare = path(QStringLiteral("Datum/ohne.jpg"));
    writeAll(bare, withoutExif(readAll(testPhotos() + QStringLiteral("Nikon_D70.jpg"))));
    ASSERT_TRUE(AddImageFile(mRows, bare));
    addRow(QStringLiteral("Nikon_D70.jpg"), QStringLiteral("Belegt"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Belegt/20080315"))));
    writeAll(path(QStringLiteral("Belegt/20080315/Nikon_D70.jpg")), "schon da");
    const int linked = addRow(QStringLiteral("Pentax_K10D.jpg"), QStringLiteral("Verweis"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("draussen"))));
    // A link planted under the date folder's name, into a folder outside the tree.
    const QString dateFolder =
        QStringLiteral("Verweis/") +
        DateFolderName(ParseCellDate(mRows.Row(linked).Cells[CellExifDate]), QStringLiteral("yyyymmdd"));
    // The link carries the exact name the sorter will compute for this row's date, so the sorter
    // meets it instead of creating a folder there.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("draussen")), path(dateFolder)));
    const QString vanished = path(QStringLiteral("Weg/Sony_HDR-HC3.jpg"));
    addRow(QStringLiteral("Sony_HDR-HC3.jpg"), QStringLiteral("Weg"));
    // The row is added first and the file deleted afterwards, so the row exists while its file is
    // gone.
    ASSERT_TRUE(QFile::remove(vanished));

    sort({true, QStringLiteral("yyyymmdd"), false});

    const QStringList lines = mRunner.Lines();
    // For failure n it searches n+1 times, each time starting after the previous hit, and returns
    // the line that follows. For example, failure 1 skips the first failure line and takes the
    // line after the second. If there are too few hits, it gives an empty string.
    const auto reasonAfterFailure = [&lines](int failure) {
        qsizetype at = -1;
        for (int i = 0; i <= failure; ++i) {
            at = lines.indexOf(SortFailureLine, at + 1);
        }
        return at >= 0 ? lines.value(at + 1) : QString();
    };
    EXPECT_EQ(lines.count(SortFailureLine), 4) << str(lines);
    EXPECT_EQ(reasonAfterFailure(0), QStringLiteral("Die Datei ") + bare +
                                         QStringLiteral(" hat kein lesbares Aufnahmedatum (\"-\")."));
    EXPECT_EQ(
        reasonAfterFailure(1),
        QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden: Eine Datei dieses Namens ist "
                       "schon vorhanden")
            .arg(path(QStringLiteral("Belegt/Nikon_D70.jpg")),
                 path(QStringLiteral("Belegt/20080315/Nikon_D70.jpg"))));
    EXPECT_EQ(reasonAfterFailure(2),
              QStringLiteral("Die Datei %1 wurde nicht verschoben: Der Ordner \"%2\" ist eine symbolische "
                             "Verknüpfung, der nicht gefolgt wird.")
                  .arg(path(QStringLiteral("Verweis/Pentax_K10D.jpg")), path(dateFolder)));
    // Only the start and end of this reason are fixed, so the text in between is not compared.
    EXPECT_TRUE(reasonAfterFailure(3).startsWith(QStringLiteral("Die Datei ") + vanished))
        << reasonAfterFailure(3).toStdString();
    EXPECT_TRUE(reasonAfterFailure(3).endsWith(QStringLiteral("wurde nicht gefunden")))
        << reasonAfterFailure(3).toStdString();
    EXPECT_TRUE(protocolHas(SortCountLine(0)));

    // An empty outside folder shows that nothing was moved through the link.
    EXPECT_TRUE(entriesOf(path(QStringLiteral("draussen"))).isEmpty()) << "nothing went through the link";
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Verweis/Pentax_K10D.jpg"))));
    EXPECT_EQ(readAll(path(QStringLiteral("Belegt/20080315/Nikon_D70.jpg"))), QByteArray("schon da"));
    EXPECT_EQ(mRunner.LastResult().Count(TRowOutcome::Failed), 4);
}

// Row 0 is unmarked, so stop checks run only before rows 1, 2 and 3. The third check, before row
// 3, aborts, so rows 1 and 2 are sorted with "ddmmyy" and rows 0 and 3 stay put.
TEST_F(SortJobTest, UncheckedRowsStayAndAnAbortStopsBetweenImages) {
    addRow(QStringLiteral("Canon_40D.jpg"), QStringLiteral("Bilder"));
    addRow(QStringLiteral("Nikon_D70.jpg"), QStringLiteral("Bilder"));
    addRow(QStringLiteral("Pentax_K10D.jpg"), QStringLiteral("Bilder"));
    addRow(QStringLiteral("Sony_HDR-HC3.jpg"), QStringLiteral("Bilder"));
    QList<TImageRow> rows = mRows.Rows();
    rows[0].Marked = false;
    mRows.Clear();
    mRows.AppendRows(rows);
    int checks = 0;
    // "Abbrechen" arrives while the sorter lets messages be handled before its third checked row.
    mRunner.SetPendingMessagesHook([&] {
        if (++checks == 3) {
            // The abort goes through the runner rather than setting mAbort directly.
            mRunner.Abort();
        }
    });
    sort({false, QStringLiteral("ddmmyy"), false});

    EXPECT_EQ(filesBelow(path(QStringLiteral("Bilder"))),
              (QStringList{QStringLiteral("311209/Nikon_D70.jpg"), QStringLiteral("311209/Pentax_K10D.jpg"),
                           QStringLiteral("Canon_40D.jpg"), QStringLiteral("Sony_HDR-HC3.jpg")}));
    const QStringList lines = mRunner.Lines();
    // After an abort the count line is left out, and the abort line is followed by the usual
    // closing line and the finished status.
    EXPECT_FALSE(lines.filter(QStringLiteral("erfolgreich sortiert")).size() > 0)
        << "no count line after an abort";
    const qsizetype abortLine =
        lines.indexOf(QStringLiteral("31.12.2009 14:35:07 : Manueller Abbruch der Verarbeitung !"));
    ASSERT_GE(abortLine, 0);
    EXPECT_EQ(lines.last(), QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung"));
    EXPECT_EQ(mRunner.StatusText(), StatusFinished);
}

} // namespace
