// SPDX-License-Identifier: MIT
// The rotate job and its undo, end to end on copies of real photos, run as the job window runs them.
#include "lumora/jobs/RotateJob.h"

#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/imaging/PictureTransform.h"
#include "lumora/imaging/ThumbnailCache.h"
#include "lumora/imaging/UprightDecoder.h"
#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/UndoJournal.h"
#include "lumora/jobs/tests/RenameTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Converted to RGB888 so each scan line holds 3 bytes per pixel, which `meanDifference` relies on.
QImage decodedStored(const QByteArray& jpeg) {
    QImage picture;
    EXPECT_TRUE(DecodeStoredJpeg(std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size())),
                                 {}, &picture, nullptr));
    return picture.convertToFormat(QImage::Format_RGB888);
}

/// The mean difference per colour value of two pictures of one size; a large value for different sizes.
double meanDifference(const QImage& a, const QImage& b) {
    // 255 is the largest difference one colour value can have, so a size mismatch fails any
    // threshold below it. Two null pictures of equal size also end here.
    if (a.size() != b.size() || a.isNull()) {
        return 255;
    }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        // Only `width * 3` bytes are read per line, skipping any padding at the end of a scan
        // line. Example: 2x1 pictures whose values differ by 12 in total give 12 / 6 = 2.0.
        for (int x = 0; x < a.width() * 3; ++x) {
            sum += std::abs(rowA[x] - rowB[x]);
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

/// What the metadata reader shows of a photo, without what a turn changes: orientation, the picture's
/// sides and what follows from them, the thumbnail's length and the file's size.
QStringList metadataApartFromTurn(const fs::path& photo) {
    // Lines are dropped when they merely contain one of these parts, so every line that names one
    // of these fields goes with it.
    static const QStringList kChangedByTurn = {
        QStringLiteral("Orientation"),  QStringLiteral("Image Width"),
        QStringLiteral("Image Length"), QStringLiteral("Dimensions"),
        QStringLiteral("35mm"),         QStringLiteral("JPEGInterchange Format Length"),
        QStringLiteral("File Size")};
    QStringList lines;
    for (const QString& line : ImageReportLines(photo, TReportFormat::Text)) {
        if (std::none_of(kChangedByTurn.begin(), kChangedByTurn.end(),
                         [&line](const QString& part) { return line.contains(part); })) {
            lines << line;
        }
    }
    return lines;
}

/// Sets the EXIF orientation of a copy with exiftool, keeping its modification time.
void setOrientation(const QString& photo, int orientation) {
    // -n writes the number, -P keeps the modification time and -overwrite_original leaves no
    // backup copy, which the folder listings in the tests depend on.
    ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"),
                                {QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-P"),
                                 QStringLiteral("-overwrite_original"),
                                 QStringLiteral("-IFD0:Orientation=%1").arg(orientation), photo}),
              0);
}

// The standard jobs are registered on the fixture's runner, so rotate and undo run through it
// exactly as the rename job does.
class RotateJobTest : public RenameJobFixture {
protected:
    void SetUp() override {
        RenameJobFixture::SetUp();
        RegisterStandardJobs(mRunner);
    }

    /// Runs a rotate job over the rows on a fresh protocol; the journal it wrote (empty when none).
    fs::path rotate(TRotation rotation) {
        // An empty photo path turns the checked rows; a path turns only that photo, as the
        // viewer's turn below shows.
        const TRotateOptions options{rotation, {}};
        PrepareJob(mRunner, JobRequest(options), RotateHeaderLines(options));
        EXPECT_TRUE(mRunner.Start());
        return mRunner.JournalPath();
    }

    QStringList undo(const fs::path& journal) {
        // The undo is given the journal and the log folder, where the copies kept for it lie.
        const TUndoOptions options{journal, NativePath(logFolder())};
        PrepareJob(mRunner, JobRequest(options), UndoHeaderLines(options));
        EXPECT_TRUE(mRunner.Start());
        return mRunner.Lines();
    }

    QString logFolder() const { return mTemp.path() + QStringLiteral("/Logdat"); }
};

// Each case fixes the photo's time and permissions and records its bytes and metadata; it then
// turns the photo, checks pixels, metadata, time, permissions and protocol, undoes the turn and
// expects every byte back.
TEST_F(RotateJobTest, TurnsThePixelsKeepsTheMetadataAndUndoGivesBackEveryByte) {
    struct TCase {
        const char* name;
        const char* photo;
        int orientation; ///< set before the job; 0 leaves the photo's own
        TRotation rotation;
        bool trimmed; ///< edge blocks are cut
    };
    const TCase cases[] = {
        {"RightWithoutCut", "gps/DSCN0010.jpg", 0, TRotation::Right, false},
        {"LeftWithoutCut", "exif-org/nikon-e950.jpg", 0, TRotation::Left, false},
        {"HalfWithCut", "Canon_40D.jpg", 0, TRotation::Half, true},
        {"RightWithCut", "Nikon_D70.jpg", 0, TRotation::Right, true},
        {"AutoOfALyingPhoto", "gps/DSCN0010.jpg", 6, TRotation::Auto, false},
        {"AutoOfAMirroredPhoto", "exif-org/nikon-e950.jpg", 7, TRotation::Auto, false},
    };
    // Unusual permissions, so that keeping them is proved rather than met by chance.
    constexpr fs::perms kPermissions = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        mRows.Clear();
        const QString photo =
            addPhoto(QString::fromLatin1(c.name) + QStringLiteral(".jpg"), QString::fromLatin1(c.photo));
        if (c.orientation != 0) {
            setOrientation(photo, c.orientation);
        }
        // The fixed time comes after `setOrientation`, so the time compared below is the one that
        // was set.
        setFixedFileTime(photo);
        fs::permissions(NativePath(photo), kPermissions);
        const QByteArray before = readAll(photo);
        const QDateTime time = QFileInfo(photo).lastModified();
        const QStringList metadata = metadataApartFromTurn(NativePath(photo));

        const fs::path journal = rotate(c.rotation);
        ASSERT_FALSE(journal.empty());
        const QByteArray after = readAll(photo);
        TJpegFacts facts;
        ASSERT_TRUE(ReadJpegFacts(after.toStdString(), &facts));
        // Every turn, Auto included, leaves the photo standing as stored, tagged orientation 1.
        EXPECT_EQ(facts.Orientation, 1);

        // The pixels: the photo as stored, its cut edges (right and bottom as stored) left out, moved as
        // the turn of what the user saw asks.
        const TPictureTransform step =
            RotationStep(c.rotation, JpegOrientation(std::string_view(before.constData(), before.size())));
        const QImage turned = decodedStored(after);
        // Sides are swapped back for a quarter turn so they compare with the original's stored
        // sides.
        const QSize keptStored = step.SwapsSides() ? turned.size().transposed() : turned.size();
        const QImage original = decodedStored(before);
        EXPECT_EQ(keptStored.width() < original.width() || keptStored.height() < original.height(),
                  c.trimmed);
        // A cut takes at most 15 pixels from either side.
        EXPECT_LE(original.width() - keptStored.width(), 15);
        EXPECT_LE(original.height() - keptStored.height(), 15);
        // The reference turns the kept top-left part of the original in memory, giving what the
        // lossless turn should produce.
        const QImage reference = TransformedPicture(original.copy(QRect(QPoint(0, 0), keptStored)), step);
        // Up to the rounding of the colour planes' upsampling, which runs along the other side after a turn.
        EXPECT_LT(meanDifference(turned, reference), 1.0);

        EXPECT_EQ(metadataApartFromTurn(NativePath(photo)), metadata);
        EXPECT_EQ(QFileInfo(photo).lastModified(), time);
        EXPECT_EQ(fs::status(NativePath(photo)).permissions(), kPermissions);
        // `value(0)` gives an empty text when no line matches, so the check fails with a message
        // instead of reading out of range.
        const QString turnedLine = mRunner.Lines().filter(RotateText::Turned).value(0);
        EXPECT_TRUE(turnedLine.startsWith(RotateText::Turned + photo)) << turnedLine.toStdString();
        EXPECT_EQ(turnedLine.contains(QStringLiteral("Randblöcke abgeschnitten")), c.trimmed)
            << turnedLine.toStdString();
        EXPECT_TRUE(mRunner.Lines().contains(RotateCountLine(1)));
        // The copies kept for the undo are for the user's eyes only.
        EXPECT_EQ(fs::status(RotateOriginalsFolder(journal)).permissions(), fs::perms::owner_all);

        // The undo gets the journal written by this case's turn, not by an earlier one.
        const QStringList undone = undo(journal);
        EXPECT_TRUE(undone.contains(QStringLiteral("Zurückgedreht: ") + photo))
            << undone.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(readAll(photo) == before);
        EXPECT_EQ(QFileInfo(photo).lastModified(), time);
        EXPECT_EQ(fs::status(NativePath(photo)).permissions(), kPermissions);
        // The bytes from before went with the undo; the log folder holds journals and logs only.
        EXPECT_FALSE(fs::exists(RotateOriginalsFolder(journal)));
        for (const QString& name : entriesOf(logFolder())) {
            EXPECT_TRUE(name.endsWith(QStringLiteral(".undo")) || name.endsWith(QStringLiteral(".txt")))
                << name.toStdString();
        }
    }
}

// Auto on a photo that already stands writes nothing, is no failure and counts 0 turns; the
// returned journal path names no file.
TEST_F(RotateJobTest, APhotoThatAlreadyStandsIsNotWrittenAndLeavesNoJournal) {
    const QString photo = addPhoto(QStringLiteral("aufrecht.jpg"), QStringLiteral("gps/DSCN0010.jpg"));
    const QByteArray before = readAll(photo);
    const fs::path journal = rotate(TRotation::Auto);
    EXPECT_TRUE(readAll(photo) == before);
    EXPECT_TRUE(mRunner.Lines().contains(RotateText::AlreadyUpright + photo))
        << mRunner.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mRunner.Lines().contains(RotateCountLine(0)));
    EXPECT_FALSE(mRunner.LastResult().AnyFailed());
    EXPECT_FALSE(fs::exists(journal));
}

// Rows in order: 0 damaged, 1 cut short, 2 vanished, 3 unchecked, 4 good, 5 raw. The vanished
// photo is deleted after it is listed, so its row remains.
TEST_F(RotateJobTest, DamagedVanishedAndUncheckedPhotosStayAsTheyAreAndTheRestIsTurned) {
    const QString damaged = mFolder + QStringLiteral("kaputt.jpg");
    const QByteArray damagedBytes = readAll(testPhotos() + QStringLiteral("corrupted.jpg"));
    writeAll(damaged, damagedBytes);
    ASSERT_TRUE(AddImageFile(mRows, damaged));
    const QString cutShort = mFolder + QStringLiteral("abgeschnitten.jpg");
    const QByteArray cutBytes = readAll(testPhotos() + QStringLiteral("gps/DSCN0010.jpg")).chopped(5000);
    writeAll(cutShort, cutBytes);
    ASSERT_TRUE(AddImageFile(mRows, cutShort));
    const QString vanished = addPhoto(QStringLiteral("weg.jpg"));
    const QString unchecked = addPhoto(QStringLiteral("nicht-markiert.jpg"));
    // Row 3 is the unchecked photo, which the job skips entirely.
    mRows.setData(mRows.index(3, 0), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_FALSE(mRows.Row(3).Marked);
    const QByteArray uncheckedBytes = readAll(unchecked);
    const QString good = addPhoto(QStringLiteral("gut.jpg"), QStringLiteral("gps/DSCN0010.jpg"));
    const QByteArray goodBytes = readAll(good);
    // A raw photo, listed when raw files are chosen, is never read for a turn.
    const QString raw = mFolder + QStringLiteral("roh.NEF");
    // TIFF bytes under a .NEF name, listed through the raw file type.
    const QByteArray rawBytes = readAll(testPhotos() + QStringLiteral("tiff/Arbitro.tiff"));
    writeAll(raw, rawBytes);
    ASSERT_TRUE(AddImageFile(mRows, raw, *TListedTypes::Parse("raw")));
    ASSERT_TRUE(QFile::remove(vanished));

    const fs::path journal = rotate(TRotation::Right);
    const QStringList lines = mRunner.Lines();
    EXPECT_TRUE(readAll(damaged) == damagedBytes);
    EXPECT_TRUE(readAll(cutShort) == cutBytes);
    EXPECT_FALSE(QFile::exists(vanished));
    EXPECT_TRUE(readAll(unchecked) == uncheckedBytes);
    EXPECT_FALSE(readAll(good) == goodBytes);
    EXPECT_TRUE(readAll(raw) == rawBytes);
    // The four failures are damaged, cut short, vanished and raw; the unchecked row is neither
    // touched nor counted.
    EXPECT_EQ(lines.filter(RotateText::Failure).size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("verlustfrei drehen lassen sich nur JPEG-Dateien")).size(), 1);
    // Each failing photo is named exactly once in the protocol.
    for (const QString& name : {damaged, cutShort, vanished, raw}) {
        EXPECT_EQ(lines.filter(name).size(), 1)
            << name.toStdString() << lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(lines.contains(RotateText::Turned + good)) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(RotateCountLine(1)));
    EXPECT_EQ(mRunner.LastResult().Count(TRowOutcome::Failed), 4);
    // Nothing but the photos is left in their folder (no temporary file of the safe writer).
    EXPECT_EQ(entriesOf(mFolder),
              QStringList({QStringLiteral("abgeschnitten.jpg"), QStringLiteral("gut.jpg"),
                           QStringLiteral("kaputt.jpg"), QStringLiteral("nicht-markiert.jpg"),
                           QStringLiteral("roh.NEF")}));
    // Only the good photo was turned, so undoing the journal restores just its bytes.
    undo(journal);
    EXPECT_TRUE(readAll(good) == goodBytes);
}

/// "480x640" as "640x480".
QString swappedSides(const QString& resolution) {
    // Returns an empty text unless the cell has exactly two sides, which the asserts below catch;
    // a square size would equal itself, hence the second assert.
    const QStringList sides = resolution.split(QLatin1Char('x'));
    return sides.size() == 2 ? sides[1] + QLatin1Char('x') + sides[0] : QString();
}

TEST_F(RotateJobTest, TheViewersTurnTakesOnlyItsPhotoAndTheResolutionCellFollowsTurnAndUndo) {
    const QString other = addPhoto(QStringLiteral("andere.jpg"), QStringLiteral("gps/DSCN0010.jpg"));
    const QString shown = addPhoto(QStringLiteral("gezeigt.jpg"), QStringLiteral("gps/DSCN0010.jpg"));
    // The viewer turns the photo it shows, checked or not.
    mRows.setData(mRows.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    const QByteArray otherBytes = readAll(other);
    const QString resolution = mRows.Row(1).Cells[CellResolution];
    ASSERT_FALSE(swappedSides(resolution).isEmpty()) << resolution.toStdString();
    ASSERT_NE(swappedSides(resolution), resolution);
    QSignalSpy changed(&mRows, &QAbstractItemModel::dataChanged);
    QSignalSpy pictures(&mRows, &TImageListModel::PictureChanged);

    TRotateOptions options{TRotation::Right, NativePath(shown)};
    PrepareJob(mRunner, JobRequest(options), RotateHeaderLines(options));
    ASSERT_TRUE(mRunner.Start());
    EXPECT_TRUE(readAll(other) == otherBytes) << "the checked row that is not shown stays";
    EXPECT_TRUE(mRunner.Lines().contains(RotateText::Turned + shown));
    EXPECT_TRUE(mRunner.Lines().contains(RotateCountLine(1)));
    EXPECT_EQ(mRows.Row(1).Cells[CellResolution], swappedSides(resolution));
    EXPECT_EQ(mRows.Row(0).Cells[CellResolution], resolution);
    ASSERT_FALSE(changed.isEmpty()) << "the list shows the new cell";
    // The last change signal is for row 1, the turned photo's resolution cell.
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
    ASSERT_EQ(pictures.count(), 1) << "pictures made of the photo are out of date";
    // `PictureChanged` is sent once, carrying the row number 1.
    EXPECT_EQ(pictures.at(0).at(0).toInt(), 1);

    // The undo swaps the resolution cell back as well.
    undo(mRunner.JournalPath());
    EXPECT_EQ(mRows.Row(1).Cells[CellResolution], resolution);
}

TEST_F(RotateJobTest, TheDesktopsThumbnailsOfATurnedPhotoAreRemovedOnTurnAndUndo) {
    // A turn keeps the modification time, by which the shared thumbnails are judged current.
    const QString photo = addPhoto(QStringLiteral("bild.jpg"), QStringLiteral("gps/DSCN0010.jpg"));
    const QTemporaryDir cacheHome;
    const QByteArray oldCacheHome = qgetenv("XDG_CACHE_HOME");
    // The cache is built only after the variable is set, so `UserRoot` resolves into the temporary
    // directory and the user's real thumbnails stay untouched.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    const TThumbnailCache cache(TThumbnailCache::UserRoot());
    ASSERT_TRUE(QDir().mkpath(cacheHome.filePath(QStringLiteral("thumbnails/normal"))));
    ASSERT_TRUE(QDir().mkpath(cacheHome.filePath(QStringLiteral("thumbnails/large"))));
    // Fake thumbnails are placed at the exact paths the cache computes for the photo, in both the
    // normal and large folders.
    const auto plantThumbnails = [&] {
        for (const TThumbnailFolder folder : {TThumbnailFolder::Normal, TThumbnailFolder::Large}) {
            writeAll(PathDisplayText(cache.ThumbnailPath(NativePath(photo), folder)), "alt");
        }
    };
    const auto thumbnailsLeft = [&] {
        int left = 0;
        for (const TThumbnailFolder folder : {TThumbnailFolder::Normal, TThumbnailFolder::Large}) {
            left += std::filesystem::exists(cache.ThumbnailPath(NativePath(photo), folder)) ? 1 : 0;
        }
        return left;
    };
    const QString unrelated = cacheHome.filePath(QStringLiteral("thumbnails/normal/fremd.png"));
    plantThumbnails();
    writeAll(unrelated, "fremd");

    TRotateOptions options{TRotation::Right, {}};
    PrepareJob(mRunner, JobRequest(options), RotateHeaderLines(options));
    ASSERT_TRUE(mRunner.Start());
    ASSERT_TRUE(mRunner.Lines().contains(RotateText::Turned + photo));
    EXPECT_EQ(thumbnailsLeft(), 0);
    EXPECT_TRUE(QFile::exists(unrelated)) << "only the turned photo's thumbnails go";

    // New thumbnails are planted before the undo to show that the undo removes them too.
    plantThumbnails();
    undo(mRunner.JournalPath());
    EXPECT_EQ(thumbnailsLeft(), 0);
    // The earlier value is restored, or the variable removed if it was not set before.
    if (oldCacheHome.isNull()) {
        qunsetenv("XDG_CACHE_HOME");
    } else {
        qputenv("XDG_CACHE_HOME", oldCacheHome);
    }
}

TEST_F(RotateJobTest, APhotoChangedAfterTheTurnIsNotTakenBackAndItsOldBytesStay) {
    const QString photo = addPhoto(QStringLiteral("bearbeitet.jpg"), QStringLiteral("gps/DSCN0010.jpg"));
    const QByteArray before = readAll(photo);
    const fs::path journal = rotate(TRotation::Left);
    // Edited afterwards by another program.
    setOrientation(photo, 3);
    const QByteArray edited = readAll(photo);
    const QStringList lines = undo(journal);
    EXPECT_TRUE(readAll(photo) == edited);
    EXPECT_EQ(lines.filter(QStringLiteral("Datei wurde seitdem verändert")).size(), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    // The photo's bytes from before are still there for the user, named in the protocol.
    const QStringList kept = entriesOf(QString::fromStdString(RotateOriginalsFolder(journal).string()));
    // The one kept copy holds the bytes from before the turn, and the refused undo makes the job a
    // failure.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(readAll(RotateOriginalsFolder(journal) / kept.first().toStdString()) == before);
    EXPECT_TRUE(mRunner.LastResult().AnyFailed());
}

TEST_F(RotateJobTest, ATurnCutShortByAKillIsReadFromThePhoto) {
    // The journal of a job killed after the turn began: its outcome line never came.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "killed after writing" : "killed before writing");
        mRows.Clear();
        const QString photo = addPhoto(written ? QStringLiteral("nach.jpg") : QStringLiteral("vor.jpg"),
                                       QStringLiteral("gps/DSCN0010.jpg"));
        const QByteArray before = readAll(photo);
        const fs::path journal = rotate(TRotation::Right);
        QByteArray lines = readAll(journal);
        // The last "\r\nrotate\t" starts the outcome line; truncating at `outcome + 2` keeps the
        // line break before it and removes that line.
        const qsizetype outcome = lines.lastIndexOf("\r\nrotate\t");
        ASSERT_GT(outcome, 0);
        lines.truncate(outcome + 2);
        writeAll(QString::fromStdString(journal.string()), lines);
        if (!written) {
            writeAll(photo, before);
        }

        // With no outcome line, the undo reads the photo itself: a turned photo is taken back, an
        // unchanged one is reported as not done, and neither case is a failure.
        const QStringList undone = undo(journal);
        EXPECT_TRUE(readAll(photo) == before);
        EXPECT_EQ(
            undone.filter(written ? QStringLiteral("Zurückgedreht: ") : QStringLiteral("Nicht ausgeführt: "))
                .size(),
            1)
            << undone.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(fs::exists(RotateOriginalsFolder(journal)));
        EXPECT_FALSE(mRunner.LastResult().AnyFailed()) << undone.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
