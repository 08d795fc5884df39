// SPDX-License-Identifier: MIT
#include "lumora/imaging/JpegRotation.h"
#include "lumora/imaging/UprightDecoder.h"
#include "lumora/imaging/tests/ImagingTestFiles.h"
#include "lumora/metadata/ImageInfo.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegSegments.h"
#include "lumora/metadata/tests/MpfBuilder.h"
#include "support/NativePath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace imagingtest;

// Chroma layouts 4:4:4, 4:2:2, 4:2:2 standing and 4:2:0, sizes with and without partial blocks at the
// edges, maker notes of Canon, Nikon and Fujifilm, IPTC, Adobe, ICC, XMP and comment segments, a restart
// interval, a progressive file.
const char* const kPhotosToTurn[] = {
    "gps/DSCN0010.jpg",       "exif-org/nikon-e950.jpg", "exif-org/fujifilm-finepix40i.jpg",
    "tests/28-hex_value.jpg", "Canon_40D.jpg",           "Nikon_D70.jpg",
    "xmp/BlueSquare.jpg",     "tests/33-type_error.jpg", "tests/32-lens_data.jpeg",
};

/// jpegtran's result for `photo` with `operation` ("-rotate 90", "-transpose", ...), edges trimmed.
std::string jpegtran(const fs::path& photo, const QString& operation, const fs::path& folder) {
    // jpegtran always writes the same file in the folder, overwriting it, which is why namesIn
    // later expects "jpegtran.jpg". With -trim it drops partial edge blocks, and with -copy none
    // it keeps no metadata, so only its pixels are compared.
    const fs::path out = folder / "jpegtran.jpg";
    QStringList arguments = {QStringLiteral("-trim"), QStringLiteral("-copy"), QStringLiteral("none")};
    arguments << operation.split(QLatin1Char(' ')) << QStringLiteral("-outfile") << Arg(out) << Arg(photo);
    // A failed run is reported but the test goes on, reading whatever is in the output file.
    EXPECT_EQ(RunProgram(QStringLiteral("jpegtran"), arguments), 0) << photo;
    return ReadBytes(out);
}

QSize pictureSize(const std::string& jpeg) {
    int width = 0;
    int height = 0;
    // The size comes from the stream's frame header, without decoding.
    EXPECT_TRUE(TJpegImage::StreamSize(jpeg, &width, &height));
    return {width, height};
}

/// The APP segments (but JFIF's APP0, which the encoder writes itself) and comments, in stream order.
std::vector<std::pair<int, std::string>> extraSegments(const std::string& jpeg) {
    std::vector<std::pair<int, std::string>> segments;
    for (const TJpegSegment& segment : JpegSegmentsUpToScan(jpeg)) {
        const std::string payload(segment.Payload(jpeg));
        // Markers 0xE1 to 0xEF are the APPn segments and 0xFE is the comment. APP0 is kept only
        // when its payload does not start with "JFIF"; rfind(..., 0) == 0 is a prefix test.
        if ((segment.Marker > 0xE0 && segment.Marker <= 0xEF) || segment.Marker == 0xFE ||
            (segment.Marker == 0xE0 && payload.rfind("JFIF", 0) != 0)) {
            segments.emplace_back(segment.Marker, payload);
        }
    }
    return segments;
}

bool isExifOrXmp(const std::pair<int, std::string>& segment) {
    // Exif is recognised by its identifier with two NUL bytes and XMP by its namespace prefix. The
    // turn rewrites orientation and sizes inside both, so callers exempt them from byte
    // comparison.
    return segment.first == 0xE1 && (segment.second.rfind(std::string("Exif\0\0", 6), 0) == 0 ||
                                     segment.second.rfind("http://ns.adobe", 0) == 0);
}

/// Every tag exiftool reads from the files, by group and name, as numbers where they are numbers.
std::vector<std::map<QString, QString>> exiftoolTags(const std::vector<fs::path>& files) {
    // The options ask for JSON output (-j), duplicate tags (-a), group names at family 1 (-G1),
    // numeric values (-n) and unknown tags (-u).
    QStringList arguments = {QStringLiteral("-j"), QStringLiteral("-a"), QStringLiteral("-G1"),
                             QStringLiteral("-n"), QStringLiteral("-u")};
    for (const fs::path& file : files) {
        arguments << Arg(file);
    }
    QByteArray output;
    // All files go through one exiftool run, and the JSON array comes back in argument order, one
    // object per file.
    RunProgram(QStringLiteral("exiftool"), arguments, &output);
    std::vector<std::map<QString, QString>> result;
    for (const QJsonValue& entry : QJsonDocument::fromJson(output).array()) {
        std::map<QString, QString> tags;
        const QJsonObject object = entry.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            tags[it.key()] =
                QString::fromUtf8(QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact));
        }
        result.push_back(std::move(tags));
    }
    return result;
}

/// The tags a turn may change: file facts, exiftool's own notes and what it computes from sizes, the
/// orientation, the sizes and the thumbnail's length.
bool mayChange(const QString& key) {
    static const QStringList kGroups = {QStringLiteral("SourceFile"), QStringLiteral("File:"),
                                        QStringLiteral("System:"), QStringLiteral("ExifTool:"),
                                        QStringLiteral("Composite:")};
    static const QStringList kTags = {
        QStringLiteral("IFD0:Orientation"),        QStringLiteral("IFD1:Orientation"),
        QStringLiteral("XMP-tiff:Orientation"),    QStringLiteral("IFD0:ImageWidth"),
        QStringLiteral("IFD0:ImageHeight"),        QStringLiteral("ExifIFD:ExifImageWidth"),
        QStringLiteral("ExifIFD:ExifImageHeight"), QStringLiteral("IFD1:ThumbnailLength"),
        QStringLiteral("IFD1:ThumbnailImage")};
    // A key may change if it is one of the listed tags or starts with one of the listed group
    // prefixes.
    return kTags.contains(key) || std::any_of(kGroups.begin(), kGroups.end(),
                                              [&](const QString& group) { return key.startsWith(group); });
}

/// The maker tags our own reader shows for a file.
std::vector<std::string> makerTags(const fs::path& file) {
    TimgData data;
    data.ReadImageFile(file.string());
    std::vector<std::string> tags;
    if (data.Exif != nullptr && data.Exif->HasMakerNote) {
        const TTagList& list = data.Exif->Tags;
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (list.GroupAt(index) == 1) {
                const TTagEntry& entry = list[index];
                // Names and displayed values are kept in list order, so any changed value, lost
                // tag or reordering makes the vectors differ.
                tags.push_back(std::string(entry.Name) + "=" + entry.Display);
            }
        }
    }
    return tags;
}

/// Sets a file's modification time to a fixed day in the past, so that keeping it is seen.
fs::file_time_type pastTime(const fs::path& file) {
    // The time is moved 400 days back and written back. A later exact comparison then shows
    // whether the rotation kept the file's time rather than setting it to now.
    const fs::file_time_type past = fs::last_write_time(file) - std::chrono::hours(24 * 400);
    fs::last_write_time(file, past);
    return past;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted because directory_iterator gives no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(JpegRotation, TurnsAsJpegtranDoesAndKeepsEveryOtherSegment) {
    const TTestFolder folder;
    const struct {
        TRotation rotation;
        const char* operation;
    } turns[] = {
        {TRotation::Right, "-rotate 90"},
        {TRotation::Left, "-rotate 270"},
        {TRotation::Half, "-rotate 180"},
    };
    // Each photo is turned three ways. Each turn starts from a fresh copy, and the reference is
    // made from the untouched original.
    for (const char* photo : kPhotosToTurn) {
        const fs::path original = kPhotos / photo;
        const std::string before = ReadBytes(original);
        for (const auto& turn : turns) {
            SCOPED_TRACE(std::string(photo) + " " + turn.operation);
            const fs::path copy = CopyPhoto(photo, folder.Path(), "turned.jpg");
            const fs::file_time_type past = pastTime(copy);
            TRotationOutcome outcome;
            QString error;
            ASSERT_TRUE(RotateJpegFile(copy, turn.rotation, &outcome, &error)) << error.toStdString();
            const std::string after = ReadBytes(copy);
            const std::string expected =
                jpegtran(original, QString::fromLatin1(turn.operation), folder.Path());

            // The same blocks in the same places: decoded, every pixel is equal.
            EXPECT_TRUE(SamePixels(ReferencePixels(after), ReferencePixels(expected)));
            EXPECT_TRUE(outcome.Changed);
            EXPECT_EQ(outcome.Size, pictureSize(expected));
            // Quarter turns swap the sides and the half turn keeps them. The trimmed amounts are
            // what this turned size loses to whole blocks, and blocks are at most 16 pixels, so at
            // most 15 are lost.
            const QSize turned =
                turn.rotation == TRotation::Half ? pictureSize(before) : pictureSize(before).transposed();
            EXPECT_EQ(outcome.TrimmedWidth, turned.width() - outcome.Size.width());
            EXPECT_EQ(outcome.TrimmedHeight, turned.height() - outcome.Size.height());
            EXPECT_LE(std::max(outcome.TrimmedWidth, outcome.TrimmedHeight), 15);
            EXPECT_EQ(fs::last_write_time(copy), past);
            // The turn keeps the coding mode: a progressive file stays progressive and a baseline
            // file stays baseline.
            EXPECT_EQ(IsProgressiveJpeg(after), IsProgressiveJpeg(before));

            // Every APP segment and comment is there, in its order; all but Exif and XMP byte for byte.
            std::vector<std::pair<int, std::string>> kept = extraSegments(after);
            std::vector<std::pair<int, std::string>> source = extraSegments(before);
            // The counts must match before the segments are compared index by index.
            ASSERT_EQ(kept.size(), source.size());
            for (std::size_t i = 0; i < kept.size(); ++i) {
                EXPECT_EQ(kept[i].first, source[i].first) << i;
                if (!isExifOrXmp(source[i])) {
                    EXPECT_TRUE(kept[i].second == source[i].second) << i;
                }
            }
        }
        // After all three turns only the reference output and the copy remain, so no temporary
        // file is left behind.
        EXPECT_EQ(namesIn(folder.Path()), (std::vector<std::string>{"jpegtran.jpg", "turned.jpg"}));
    }
}

TEST(JpegRotation, AnotherReaderSeesEveryTagButOrientationAndSizesUnchanged) {
    const TTestFolder folder;
    std::vector<fs::path> files;
    for (const char* photo : kPhotosToTurn) {
        const fs::path copy = CopyPhoto(photo, folder.Path(), fs::path(photo).filename().string());
        files.push_back(copy);
    }
    // The tags before turning are read from fresh copies, and the same copies are turned in place.
    // before[i], after[i] and files[i] therefore describe the same photo.
    const std::vector<std::map<QString, QString>> before = exiftoolTags(files);
    std::vector<std::vector<std::string>> makerBefore;
    for (const fs::path& file : files) {
        makerBefore.push_back(makerTags(file));
        TRotationOutcome outcome;
        // The error pointer may be null when the caller wants no text.
        ASSERT_TRUE(RotateJpegFile(file, TRotation::Right, &outcome, nullptr)) << file;
    }
    const std::vector<std::map<QString, QString>> after = exiftoolTags(files);
    ASSERT_EQ(before.size(), files.size());
    ASSERT_EQ(after.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        for (const auto& [key, value] : before[i]) {
            if (!mayChange(key)) {
                // A tag that vanished is compared as a placeholder string, so it shows as a
                // mismatch instead of making at() throw.
                EXPECT_EQ(after[i].count(key) != 0 ? after[i].at(key) : QStringLiteral("<fehlt>"), value)
                    << key.toStdString();
            }
        }
        for (const auto& [key, value] : after[i]) {
            // Any tag present only after the turn must be one a turn may change.
            EXPECT_TRUE(before[i].count(key) != 0 || mayChange(key)) << "new tag " << key.toStdString();
        }
        // The orientation is upright, the sizes follow the picture where they gave its size.
        if (after[i].count(QStringLiteral("IFD0:Orientation")) != 0) {
            EXPECT_EQ(after[i].at(QStringLiteral("IFD0:Orientation")), QStringLiteral("[1]"));
        }
        const auto swapped = [&](const QString& width, const QString& height) {
            if (before[i].count(width) != 0 && before[i].count(height) != 0) {
                EXPECT_EQ(after[i].at(width), before[i].at(height)) << width.toStdString();
            }
        };
        // The Exif sizes are checked only when the decoded width after the turn equals the height
        // before, that is, when no block was trimmed along that side. The lambda skips files that
        // lack either Exif size.
        if (after[i].at(QStringLiteral("File:ImageWidth")) ==
            before[i].at(QStringLiteral("File:ImageHeight"))) {
            swapped(QStringLiteral("ExifIFD:ExifImageWidth"), QStringLiteral("ExifIFD:ExifImageHeight"));
        }
        // Our reader still finds and reads the maker notes.
        EXPECT_EQ(makerTags(files[i]), makerBefore[i]);
    }
}

TEST(JpegRotation, TheEmbeddedThumbnailTurnsWithThePhoto) {
    const TTestFolder folder;
    const struct {
        const char* photo;
        bool lossless; ///< the thumbnail's sides are multiples of its blocks for a quarter turn left
    } cases[] = {
        {"gps/DSCN0010.jpg", true},        // 160 x 120, 4:2:2
        {"tests/28-hex_value.jpg", false}, // 120 x 160, 4:2:0
        {"Canon_40D.jpg", false},          // 68 x 46
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        const fs::path copy = CopyPhoto(c.photo, folder.Path(), "turned.jpg");
        const fs::path thumbnail = folder / "thumbnail.jpg";
        QByteArray bytes;
        ASSERT_EQ(RunProgram(QStringLiteral("exiftool"),
                             {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), Arg(copy)}, &bytes),
                  0);
        // The extracted thumbnail is also written to a file so jpegtran can turn it as a
        // reference.
        WriteBytes(thumbnail, bytes.toStdString());
        const QImage before = ReferencePixels(bytes.toStdString());
        TRotationOutcome outcome;
        ASSERT_TRUE(RotateJpegFile(copy, TRotation::Left, &outcome, nullptr));
        EXPECT_TRUE(outcome.ThumbnailTurned);
        ASSERT_EQ(RunProgram(QStringLiteral("exiftool"),
                             {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), Arg(copy)}, &bytes),
                  0);
        const QImage after = ReferencePixels(bytes.toStdString());
        // A lossless thumbnail must match jpegtran's 270-degree turn pixel for pixel. The others
        // are re-encoded, so they are compared on average with the stored pixels stood up as
        // orientation 8, a quarter turn left.
        if (c.lossless) {
            EXPECT_TRUE(SamePixels(
                after, ReferencePixels(jpegtran(thumbnail, QStringLiteral("-rotate 270"), folder.Path()))));
        } else {
            // Turned whole, not cut at an edge: encoded again, close to the turned pixels.
            EXPECT_LT(MeanDifference(after, UprightByDefinition(before, 8)), 3.0);
        }
    }
}

TEST(JpegRotation, AutomaticTurnStandsUpEachOrientationAsTheViewerShowsIt) {
    const TTestFolder folder;
    // The operations are indexed by orientation, and each one undoes that orientation in
    // jpegtran's terms. Index 0 is unused and index 1 needs no operation.
    const char* const operations[] = {
        "",           "",           "-flip horizontal", "-rotate 180", "-flip vertical",
        "-transpose", "-rotate 90", "-transverse",      "-rotate 270"};
    for (const char* photo : {"gps/DSCN0010.jpg", "exif-org/fujifilm-finepix40i.jpg"}) {
        std::vector<std::pair<fs::path, int>> copies;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            copies.emplace_back(CopyPhoto(photo, folder.Path(), std::to_string(orientation) + ".jpg"),
                                orientation);
        }
        // All eight copies get their orientations in one call before any is turned.
        SetOrientations(copies);
        for (const auto& [copy, orientation] : copies) {
            SCOPED_TRACE(std::string(photo) + " orientation " + std::to_string(orientation));
            const std::string before = ReadBytes(copy);
            // An orientation of 1 expects the file unchanged, so the copy itself is the reference.
            const std::string expected =
                orientation == 1
                    ? before
                    : jpegtran(copy, QString::fromLatin1(operations[orientation]), folder.Path());
            QImage shown;
            // The picture the viewer shows is taken from the tagged file before the turn, with its
            // orientation applied during decoding.
            ASSERT_TRUE(DecodeUprightJpeg(before, {}, &shown, nullptr));
            const fs::file_time_type past = pastTime(copy);
            TRotationOutcome outcome;
            ASSERT_TRUE(RotateJpegFile(copy, TRotation::Auto, &outcome, nullptr));
            const std::string after = ReadBytes(copy);
            EXPECT_EQ(fs::last_write_time(copy), past);
            EXPECT_EQ(JpegOrientation(after), 1);
            // Auto changes the file only when its orientation is not already upright.
            EXPECT_EQ(outcome.Changed, orientation != 1);
            if (orientation == 1) {
                EXPECT_TRUE(after == before); // nothing to do, nothing written
            }
            EXPECT_TRUE(SamePixels(ReferencePixels(after), ReferencePixels(expected)));
            // Where no edge was cut, the turned file shows what the viewer showed of the tagged one (up to
            // the rounding of the colour planes' upsampling, which runs along the other side after a turn).
            if (outcome.TrimmedWidth == 0 && outcome.TrimmedHeight == 0) {
                // A trimmed edge shifts the picture, so the comparison with what the viewer showed
                // holds only when nothing was cut.
                EXPECT_LT(MeanDifference(ReferencePixels(after), shown), 1.0);
            }
        }
    }
}

TEST(JpegRotation, RightThenLeftGivesBackThePhoto) {
    const TTestFolder folder;
    // Photos whose sides are multiples of their blocks: nothing is cut.
    for (const char* photo : {"gps/DSCN0010.jpg", "exif-org/nikon-e950.jpg", "tests/28-hex_value.jpg"}) {
        SCOPED_TRACE(photo);
        const fs::path copy = CopyPhoto(photo, folder.Path(), "turned.jpg");
        const std::string original = ReadBytes(copy);
        TRotationOutcome outcome;
        ASSERT_TRUE(RotateJpegFile(copy, TRotation::Right, &outcome, nullptr));
        const std::string right = ReadBytes(copy);
        ASSERT_TRUE(RotateJpegFile(copy, TRotation::Left, &outcome, nullptr));
        const std::string back = ReadBytes(copy);
        EXPECT_EQ(outcome.TrimmedWidth + outcome.TrimmedHeight, 0);
        // The same pixels and the same metadata; the bytes differ where the camera coded its blocks with its
        // own Huffman tables or restart markers, which the first turn replaces by the standard ones.
        EXPECT_TRUE(SamePixels(ReferencePixels(back), ReferencePixels(original)));
        EXPECT_EQ(extraSegments(back).size(), extraSegments(original).size());
        // From then on every turn back gives the exact bytes.
        ASSERT_TRUE(RotateJpegFile(copy, TRotation::Right, &outcome, nullptr));
        EXPECT_TRUE(ReadBytes(copy) == right);
        ASSERT_TRUE(RotateJpegFile(copy, TRotation::Left, &outcome, nullptr));
        EXPECT_TRUE(ReadBytes(copy) == back);
    }
}

TEST(JpegRotation, TurningATaggedPhotoTurnsWhatTheUserSees) {
    const TTestFolder folder;
    // Shown turned clockwise (orientation 6): "right" turns the shown picture once more.
    const fs::path right = CopyPhoto("gps/DSCN0010.jpg", folder.Path(), "right.jpg");
    const fs::path left = CopyPhoto("gps/DSCN0010.jpg", folder.Path(), "left.jpg");
    // Both copies are tagged with orientation 6, so the viewer already shows them turned
    // clockwise.
    SetOrientations({{right, 6}, {left, 6}});
    TRotationOutcome outcome;
    // Orientation 6 plus one more clockwise turn equals a half turn of the stored picture, which
    // becomes the new stored picture with orientation 1.
    ASSERT_TRUE(RotateJpegFile(right, TRotation::Right, &outcome, nullptr));
    EXPECT_TRUE(SamePixels(ReferencePixels(ReadBytes(right)),
                           ReferencePixels(jpegtran(kPhotos / "gps/DSCN0010.jpg",
                                                    QStringLiteral("-rotate 180"), folder.Path()))));
    EXPECT_EQ(JpegOrientation(ReadBytes(right)), 1);
    // "Left" brings it back to how it is stored: only the orientation changes, every other byte stays.
    const std::string before = ReadBytes(left);
    ASSERT_TRUE(RotateJpegFile(left, TRotation::Left, &outcome, nullptr));
    const std::string after = ReadBytes(left);
    EXPECT_TRUE(outcome.Changed);
    // The stored 640 x 480 stays as it is, because only the tag changes.
    EXPECT_EQ(outcome.Size, QSize(640, 480));
    ASSERT_EQ(after.size(), before.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The sizes are asserted equal first, so the loop can compare the files byte by byte.
        differences += after[i] != before[i] ? 1 : 0;
    }
    EXPECT_EQ(differences, 1u); // 6 became 1
    EXPECT_EQ(JpegOrientation(after), 1);
}

TEST(JpegRotation, AnOrientationInTheXmpDataIsStoodUpToo) {
    const TTestFolder folder;
    const fs::path photo = CopyPhoto("xmp/BlueSquare.jpg", folder.Path());
    // exiftool writes orientation 8 both into Exif and into XMP, so the turn has to stand up both
    // records.
    ASSERT_EQ(RunProgram(QStringLiteral("exiftool"),
                         {QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-overwrite_original"),
                          QStringLiteral("-EXIF:Orientation=8"), QStringLiteral("-XMP-tiff:Orientation=8"),
                          Arg(photo)}),
              0);
    ASSERT_EQ(ExiftoolValue(photo, QStringLiteral("XMP-tiff:Orientation")), QStringLiteral("8"));
    TRotationOutcome outcome;
    ASSERT_TRUE(RotateJpegFile(photo, TRotation::Auto, &outcome, nullptr));
    EXPECT_EQ(ExiftoolValue(photo, QStringLiteral("XMP-tiff:Orientation")), QStringLiteral("1"));
    EXPECT_EQ(ExiftoolValue(photo, QStringLiteral("IFD0:Orientation")), QStringLiteral("1"));
    // Stored at 360 x 216, the photo turns a quarter to 216 wide and 360 tall. 4:2:0 blocks are 16
    // pixels and 360 = 22 x 16 + 8, so 8 rows are trimmed and the height becomes 352.
    EXPECT_EQ(outcome.Size, QSize(216, 360 - outcome.TrimmedHeight));
    EXPECT_EQ(outcome.TrimmedHeight, 8); // 4:2:0 blocks of 16 pixels
}

/// Runs `work` in a child process as the unprivileged user "nobody", so that permissions apply although
/// the tests run as the superuser; its result and error text. Without the superuser it runs here.
std::pair<bool, std::string> asUnprivileged(const std::function<bool(QString*)>& work) {
    // Without the superuser, the file modes already apply to the current user, so the work runs in
    // this process.
    if (::geteuid() != 0) {
        QString error;
        const bool ok = work(&error);
        return {ok, error.toStdString()};
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        // A failure to set up is reported as success with a note, so the caller's EXPECT_FALSE(ok)
        // fails instead of passing without having tested anything.
        return {true, "no pipe"};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The group is set before the user, because after setuid the process could no longer
        // change its group. Exit code 3 marks that failure.
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(3);
        }
        QString error;
        const bool ok = work(&error);
        const QByteArray text = error.toUtf8();
        // The child sends its error text through the pipe and exits 0 only when the work succeeded
        // and the write did not fail.
        const ssize_t written = ::write(channel[1], text.constData(), static_cast<std::size_t>(text.size()));
        ::_exit(ok && written >= 0 ? 0 : 1);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[512];
    // The parent closed its own write end first, so read reaches end of file once the child exits.
    // Otherwise the loop would never end.
    for (ssize_t got = 0; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    // Only exit codes 0 and 1 carry the work's result. A failed fork, a signal or code 3 count as
    // the child failing and, as above, come back as true.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        return {true, "child failed"};
    }
    return {WEXITSTATUS(status) == 0, text};
}

TEST(JpegRotation, WriteProtectedFilesAndFoldersAreLeftAsTheyAre) {
    const TTestFolder base;
    // The base folder is opened to everyone so that the unprivileged child can reach the case
    // folders inside it.
    fs::permissions(base.Path(), fs::perms::all);
    const struct {
        const char* name;
        fs::perms folder;
        fs::perms file;
        const char* reason;
    } cases[] = {
        {"ProtectedFile", fs::perms::all,
         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, "schreibgeschützt"},
        {"ProtectedFolder",
         fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
             fs::perms::others_exec,
         fs::perms::all, "konnte nicht geschrieben werden"},
    };
    for (const auto& c : cases) {
        const fs::path folder = base / c.name;
        fs::create_directory(folder);
        const fs::path photo = CopyPhoto("gps/DSCN0010.jpg", folder);
        fs::permissions(photo, c.file);
        fs::permissions(folder, c.folder);
        const std::string before = ReadBytes(photo);
        const fs::file_time_type time = fs::last_write_time(photo);
        const auto [ok, error] = asUnprivileged([&](QString* text) {
            TRotationOutcome outcome;
            return RotateJpegFile(photo, TRotation::Right, &outcome, text);
        });
        // Each failure must leave the bytes, the modification time and the folder's contents as
        // they were, with the file's path in the error.
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(PathDisplayText(photo).toStdString()), std::string::npos) << error;
        EXPECT_TRUE(ReadBytes(photo) == before) << c.name;
        EXPECT_EQ(fs::last_write_time(photo), time) << c.name;
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"DSCN0010.jpg"}) << c.name;
        // The folder's mode is reset after each case, since the restricted mode would otherwise
        // stay on it.
        fs::permissions(folder, fs::perms::owner_all);
    }
}

TEST(JpegRotation, DamagedPhotosAreRefusedAndLeftByteForByte) {
    const TTestFolder folder;
    const std::string photo = ReadBytes(kPhotos / "gps/DSCN0010.jpg");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CutShort", photo.substr(0, photo.size() - 5000)},
        {"CorruptBlocks", ReadBytes(kPhotos / "corrupted.jpg")},
        {"NoPicture", "Dies ist kein Bild.\r\n"},
        {"Empty", ""},
    };
    for (const auto& c : cases) {
        const fs::path file = folder / "foto.jpg";
        WriteBytes(file, c.bytes);
        const fs::file_time_type past = pastTime(file);
        // Auto may succeed without change on a file in which no orientation to undo is found. Only
        // a real turn has to refuse the damaged data.
        for (const TRotation rotation : {TRotation::Right, TRotation::Auto}) {
            TRotationOutcome outcome;
            QString error;
            const bool turned = RotateJpegFile(file, rotation, &outcome, &error);
            if (rotation == TRotation::Auto && turned) {
                EXPECT_FALSE(outcome.Changed) << c.name; // upright already: nothing to read or write
                continue;
            }
            EXPECT_FALSE(turned) << c.name;
            EXPECT_TRUE(error.contains(QStringLiteral("foto.jpg"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("beschädigt"))) << error.toStdString();
        }
        EXPECT_TRUE(ReadBytes(file) == c.bytes) << c.name;
        EXPECT_EQ(fs::last_write_time(file), past) << c.name;
        EXPECT_EQ(namesIn(folder.Path()), std::vector<std::string>{"foto.jpg"}) << c.name;
        // The file is removed before the next case, so each case's folder listing holds just its
        // own file.
        fs::remove(file);
    }
}

TEST(JpegRotation, APreviewAppendedBehindThePhotoTurnsWithItAndStaysFound) {
    const TTestFolder folder;
    const fs::path photo = folder / "mpf.jpg";
    const std::string preview = ReadBytes(kPhotos / "exif-org/nikon-e950.jpg");
    // The builder appends the preview behind the photo and lists it in an MPF index, then adds an
    // 8-byte trailer.
    WriteBytes(photo, exiftest::WithMpfIndex(ReadBytes(kPhotos / "gps/DSCN0010.jpg"), {preview}, "TRAILER!"));
    WriteBytes(folder / "preview.jpg", preview);
    QByteArray extracted;
    ASSERT_EQ(RunProgram(QStringLiteral("exiftool"),
                         {QStringLiteral("-b"), QStringLiteral("-MPImage2:PreviewImage"), Arg(photo)},
                         &extracted),
              0);
    // exiftool is used to check the fixture itself before the rotation is tested against it.
    ASSERT_TRUE(extracted.toStdString() == preview) << "the fixture's index is readable";

    TRotationOutcome outcome;
    QString error;
    ASSERT_TRUE(RotateJpegFile(photo, TRotation::Right, &outcome, &error)) << error.toStdString();
    const std::string after = ReadBytes(photo);
    EXPECT_TRUE(SamePixels(ReferencePixels(after),
                           ReferencePixels(jpegtran(kPhotos / "gps/DSCN0010.jpg",
                                                    QStringLiteral("-rotate 90"), folder.Path()))));
    // exiftool finds the preview by the index written anew, turned as the photo.
    ASSERT_EQ(RunProgram(QStringLiteral("exiftool"),
                         {QStringLiteral("-b"), QStringLiteral("-MPImage2:PreviewImage"), Arg(photo)},
                         &extracted),
              0);
    EXPECT_TRUE(SamePixels(
        ReferencePixels(extracted.toStdString()),
        ReferencePixels(jpegtran(folder / "preview.jpg", QStringLiteral("-rotate 90"), folder.Path()))));
    EXPECT_EQ(JpegOrientation(extracted.toStdString()), 1);
    // The trailer must still be the file's last 8 bytes, and exiftool must raise no warning about
    // the rewritten index.
    EXPECT_EQ(after.substr(after.size() - 8), "TRAILER!");
    EXPECT_EQ(ExiftoolValue(photo, QStringLiteral("ExifTool:Warning")), QString());
}

TEST(JpegRotation, ABrokenPreviewIndexIsRefusedUntouched) {
    const TTestFolder folder;
    const fs::path photo = folder / "mpf.jpg";
    const std::string preview = ReadBytes(kPhotos / "exif-org/nikon-e950.jpg");
    // The index says the preview is larger than what follows the photo.
    std::string bytes = exiftest::WithMpfIndex(ReadBytes(kPhotos / "gps/DSCN0010.jpg"), {preview});
    // Cutting 100 bytes off the end leaves the index pointing past the end of the file.
    bytes.resize(bytes.size() - 100);
    WriteBytes(photo, bytes);
    TRotationOutcome outcome;
    QString error;
    EXPECT_FALSE(RotateJpegFile(photo, TRotation::Left, &outcome, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("MPF"))) << error.toStdString();
    EXPECT_TRUE(ReadBytes(photo) == bytes);
    // Turning upright by the orientation alone moves nothing and stays possible.
    SetOrientation(photo, 6);
    bytes = ReadBytes(photo);
    ASSERT_TRUE(RotateJpegFile(photo, TRotation::Left, &outcome, &error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(photo).size(), bytes.size());
}

} // namespace
