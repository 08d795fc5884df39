// SPDX-License-Identifier: MIT
#include "lumora/jobs/ExifReport.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/ListExport.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/tests/JobTestSupport.h"
#include "support/NativePath.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

/// The expected report of the reviewed golden file `name`, with the image path put in for "@PATH@".
QByteArray golden(const QString& name, const QString& imagePath, const QString& secondPath = {}) {
    // An empty read is flagged with the file's name, so a comparison against nothing cannot pass
    // unnoticed.
    QByteArray bytes = readAll(QStringLiteral(LUMORA_JOBS_TESTDATA_DIR "/") + name);
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    // Paths go in as local 8-bit bytes, the same encoding the reports use. "@PATH@" never matches
    // inside "@PATH2@", so the order of the two replacements does not matter. An empty second path
    // simply deletes any "@PATH2@".
    bytes.replace("@PATH@", imagePath.toLocal8Bit());
    bytes.replace("@PATH2@", secondPath.toLocal8Bit());
    return bytes;
}

/// Rewrites a golden file from what the code writes now (LUMORA_WRITE_GOLDEN=1); review the diff by eye.
void maybeWriteGolden(const QString& name, QByteArray bytes, const QString& imagePath,
                      const QString& secondPath = {}) {
    // The golden file is rewritten before the comparison that follows each call, so in this mode
    // every golden check passes by construction; only the diff shows whether the output is right.
    if (qEnvironmentVariableIsSet("LUMORA_WRITE_GOLDEN")) {
        if (!secondPath.isEmpty()) {
            // The second path is swapped out first, so that if the first path were a prefix of it,
            // its tail would not be left behind after an "@PATH@". An empty second path is
            // skipped, as there is nothing of it to swap back.
            bytes.replace(secondPath.toLocal8Bit(), "@PATH2@");
        }
        bytes.replace(imagePath.toLocal8Bit(), "@PATH@");
        writeAll(QStringLiteral(LUMORA_JOBS_TESTDATA_DIR "/") + name, bytes);
    }
}

// Each line is encoded on its own with toLocal8Bit and ends in CRLF. The cases include an empty
// line, a lone high half at a line end followed by a lone low half at the next line's start, a
// proper pair next to a reversed one, and a leading NUL, so the output must not stop at a zero. An
// empty list gives empty bytes with no trailing CRLF.
TEST(ExifReport, ReportBytesEncodeEachLineOnItsOwnWithCrLf) {
    // Texts from images may hold broken character pairs; a pair's half at the end of one line must not
    // join the next line, and each line reads as the system encoding writes it alone.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QStringList lines = {QStringLiteral("Möwe"),
                               QString(),
                               QStringLiteral("Ende ") + high,
                               QString(low) + QStringLiteral(" Anfang"),
                               QStringLiteral("Paar ") + high + low + QStringLiteral(" und ") + low + high,
                               QString(QChar(0)) + QStringLiteral("nach Null"),
                               QString(high)};
    QByteArray expected;
    for (const QString& line : lines) {
        expected += line.toLocal8Bit() + "\r\n";
    }
    EXPECT_EQ(ReportBytes(lines), expected);
    EXPECT_EQ(ReportBytes({}), QByteArray());
}

TEST(ExifReport, FileNamesCutAtTheLastDot) {
    struct TCase {
        const char* image;
        bool html;
        const char* report;
    };
    // The part after the last dot is replaced by the format's extension and the name is
    // lowercased. A name without a dot gets the extension added. "/x/.jpg" becomes ".jpg.txt", so
    // a dot at the start of the name is not treated as a cut point.
    const TCase cases[] = {
        {"/x/IMG_0815.JPG", false, "img_0815.txt"},
        {"/x/IMG_0815.JPG", true, "img_0815.html"},
        {"/x/bild.neu.jpg", false, "bild.neu.txt"},
        {"/x/IMG.0001.jpg", false, "img.0001.txt"},
        {"/x/IMG.0002.jpg", false, "img.0002.txt"},
        {"/x/ohnepunkt", true, "ohnepunkt.html"},
        {"/x/.jpg", false, ".jpg.txt"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ImageReportFileName(QString::fromLatin1(c.image), ReportFormat(c.html)),
                  QLatin1String(c.report))
            << c.image;
    }
    // Combined names are trimmed and keep their case. A name without an extension gets ".html",
    // while "Urlaub.txt" keeps its own extension.
    EXPECT_EQ(CombinedReportFileName(QStringLiteral(" Urlaub ")), QStringLiteral("Urlaub.html"));
    EXPECT_EQ(CombinedReportFileName(QStringLiteral("Urlaub.txt")), QStringLiteral("Urlaub.txt"));
}

// mDir is declared first and so destroyed last, after the runner. mClock, mRows and mAbort come
// before mRunner, which takes references to them, so member order builds them first.
class ExifReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        // Reports written by `write` go into this folder. Export jobs use it only when their
        // options name it.
        mOut = mDir.filePath(QStringLiteral("Export"));
        ASSERT_TRUE(QDir().mkpath(mOut));
        // The log folder is set and the standard jobs are registered before any test calls Start.
        mRunner.SetLogFolder(mDir.filePath(QStringLiteral("Logdat")));
        RegisterStandardJobs(mRunner);
    }

    QString copy(const QString& photo, const QString& name = {}) {
        // Photos are copied into "Bilder", optionally under a new name, so tests never write next
        // to the shared test photos.
        return copyPhoto(photo, mDir.filePath(QStringLiteral("Bilder")), name);
    }

    /// A copy of a photo with a comment whose Exif segment was taken out.
    QString bareImage() {
        const QString path = mDir.filePath(QStringLiteral("Bilder/ohne_exif.jpg"));
        QDir().mkpath(mDir.filePath(QStringLiteral("Bilder")));
        // The photo is stored with its Exif segment taken out, and its file time is pinned so that
        // reports read the same on each run.
        writeAll(path, withoutExif(readAll(testPhotos() + QStringLiteral("Nikon_D70.jpg"))));
        setFixedFileTime(path);
        return path;
    }

    QString write(const QString& image, bool html, TReportHeadings headings = TReportHeadings::Long) {
        QString error;
        QString written;
        // ReplaceNoFollow lets an existing report file be overwritten. A failure prints the error
        // text, and the written path comes back for reading.
        EXPECT_TRUE(WriteImageReport(NativePath(image), NativePath(mOut), ReportFormat(html), headings,
                                     TExisting::ReplaceNoFollow, &error, &written))
            << error.toStdString();
        return written;
    }

    void runExport(const ExifExportOptions& options) {
        // The protocol is cleared first, so Lines() afterwards holds only this run. The tests read
        // results right after the call, so they rely on Start finishing the job before it returns.
        mRunner.ClearProtocol();
        mRunner.SetRequest(JobRequest(options));
        // ASSERT only leaves this helper, not the calling test.
        ASSERT_TRUE(mRunner.Start());
    }

    QTemporaryDir mDir;
    QString mOut;
    // The fixed clock makes each protocol time stamp read "31.12.2009 14:35:07".
    TFixedClock mClock{QDateTime(QDate(2009, 12, 31), QTime(14, 35, 7))};
    TImageListModel mRows;
    std::atomic<bool> mAbort = false;
    TJobRunner mRunner{mClock, mRows, mAbort};
};

TEST_F(ExifReportTest, PerImageReportsByteForByte) {
    struct TCase {
        const char* photo;
        bool html;
        TReportHeadings headings;
        const char* goldenFile;
        const char* reportName;
    };
    // The last case uses short headings and its own golden file, while the report keeps the
    // image-derived name "sanyo-vpcsx550.html".
    const TCase cases[] = {
        {"exif-org/nikon-e950.jpg", false, TReportHeadings::Long, "nikon-e950.txt", "nikon-e950.txt"},
        {"exif-org/nikon-e950.jpg", true, TReportHeadings::Long, "nikon-e950.html", "nikon-e950.html"},
        {"exif-org/sanyo-vpcsx550.jpg", false, TReportHeadings::Long, "sanyo-vpcsx550.txt",
         "sanyo-vpcsx550.txt"},
        {"exif-org/sanyo-vpcsx550.jpg", true, TReportHeadings::Short, "sanyo-vpcsx550-short.html",
         "sanyo-vpcsx550.html"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.goldenFile);
        const QString image = copy(QLatin1String(c.photo));
        const QString written = write(image, c.html, c.headings);
        EXPECT_EQ(written, QDir(mOut).filePath(QLatin1String(c.reportName)));
        maybeWriteGolden(QLatin1String(c.goldenFile), readAll(written), image);
        // golden() puts the temporary image path back in for "@PATH@", so the golden files hold no
        // machine-specific paths.
        EXPECT_EQ(readAll(written), golden(QLatin1String(c.goldenFile), image));
    }
}

TEST_F(ExifReportTest, SectionsAppearOnlyWhenTheImageHasThem) {
    struct TCase {
        const char* photo;
        QStringList present;
        QStringList absent;
    };
    const QString general = QStringLiteral("Allgemeine-Informationen:");
    const QString maker = QStringLiteral("Hersteller-Informationen:");
    const QString thumbnail = QStringLiteral("Vorschau-Informationen:");
    const QString comment = QStringLiteral("Kommentar:");
    const QString iptc = QStringLiteral("IPTC:");
    const QString summary = QStringLiteral("Zusammenfassung:");
    // A null photo stands for the Exif-less copy from bareImage: it keeps only its comment section
    // and the summary. Each present heading must appear exactly once.
    const TCase cases[] = {
        {"exif-org/nikon-e950.jpg", {general, maker, thumbnail, iptc, summary}, {comment}},
        {"Reconyx_HC500_Hyperfire.jpg", {general, summary}, {maker, thumbnail, comment, iptc}},
        {nullptr, {comment, summary}, {general, maker, thumbnail, iptc}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.photo ? c.photo : "Nikon_D70.jpg without Exif");
        const QStringList lines = ImageReportLines(
            NativePath(c.photo ? copy(QLatin1String(c.photo)) : bareImage()), TReportFormat::Text);
        for (const QString& heading : c.present) {
            EXPECT_EQ(lines.count(heading), 1) << heading.toStdString();
        }
        for (const QString& heading : c.absent) {
            EXPECT_FALSE(lines.contains(heading)) << heading.toStdString();
        }
    }
    // A file the reader cannot find keeps the header and the summary.
    const QStringList gone =
        ImageReportLines(NativePath(mDir.filePath(QStringLiteral("weg.jpg"))), TReportFormat::Text);
    // For an unreadable file, the first five lines are the header block with the file path, and
    // the summary still follows later.
    EXPECT_EQ(gone.mid(0, 5),
              (QStringList{QStringLiteral("----- EXIF-Daten -----"), QString(),
                           QStringLiteral("Datei: ") + mDir.filePath(QStringLiteral("weg.jpg")), QString(),
                           QStringLiteral("----------------------")}));
    EXPECT_TRUE(gone.contains(summary));
}

TEST_F(ExifReportTest, ImageTextAndFileNamesAreEscapedInHtml) {
    // The Samsung's model reads "<Digimax i50 MP3, Samsung #1 MP3>"; the file name holds a quote.
    const QString image = copy(QStringLiteral("Samsung_Digimax_i50_MP3.jpg"), QStringLiteral("a\"b&c.jpg"));
    const QByteArray html = readAll(write(image, true));
    EXPECT_TRUE(html.contains("&lt;Digimax i50 MP3, Samsung #1 MP3&gt;"));
    EXPECT_FALSE(html.contains("<Digimax"));
    // The expected path is built with the same HtmlEscaped the report uses, and it is first
    // checked to contain the escaped forms.
    const QByteArray escapedPath = HtmlEscaped(image).toLocal8Bit();
    EXPECT_TRUE(escapedPath.contains("a&quot;b&amp;c.jpg"));
    EXPECT_TRUE(html.contains("<a href=\" " + escapedPath + " \">" + escapedPath + "<a>"));
    // No raw quoted fragment of the file name may be left anywhere in the HTML.
    EXPECT_FALSE(html.contains("a\"b"));
    // Text reports stay as the image has them.
    EXPECT_TRUE(readAll(write(image, false)).contains("<Digimax i50 MP3, Samsung #1 MP3>"));
}

// Rows are added in the order a, bare, b, unchecked. The fourth row is unchecked, so it is
// skipped. The bare image gets no report, no extract line and no count, which leaves a count of 2.
TEST_F(ExifReportTest, ExportJobOneReportPerImageCountsOnlyImagesWithExif) {
    const QString a = copy(QStringLiteral("exif-org/nikon-e950.jpg"));
    const QString b = copy(QStringLiteral("Canon_40D.jpg"));
    const QString bare = bareImage();
    const QString unchecked = copy(QStringLiteral("Pentax_K10D.jpg"));
    for (const QString& path : {a, bare, b, unchecked}) {
        ASSERT_TRUE(AddImageFile(mRows, path));
    }
    // Unchecking through the model's CheckStateRole must clear the row's Marked flag, which the
    // job reads.
    mRows.setData(mRows.index(3, 0), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_FALSE(mRows.Row(3).Marked);
    // Options {per image, text, no name, mOut} write one text report per marked image into mOut.
    runExport({false, false, QString(), mOut});

    EXPECT_EQ(entriesOf(mOut),
              (QStringList{QStringLiteral("canon_40d.txt"), QStringLiteral("nikon-e950.txt")}));
    const QStringList lines = mRunner.Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("Extrahiere Exif für Datei: ")),
              (QStringList{QStringLiteral("Extrahiere Exif für Datei: ") + a,
                           QStringLiteral("Extrahiere Exif für Datei: ") + b}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Es wurden 2 Dateien mit Exif-Informationen erzeugt!")));
    EXPECT_EQ(lines.last(), QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung"));
}

TEST_F(ExifReportTest, PhotosWhoseNamesAreNotValidTextAreReadAndReportedBesideThemselves) {
    // A folder and a file named in Latin-1, as copied from an old Windows disk.
    const std::filesystem::path folder = NativePath(mDir.path()) / "M\xfc"
                                                                   "nchen";
    const std::filesystem::path photo = folder / "Dom\xe9.jpg";
    // The raw-named folder is removed at the end of the test, even if an assertion fails.
    const TRemoveTreeAtEnd removeFolder{folder};
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(NativePath(copy(QStringLiteral("Canon_40D.jpg"))), photo);
    ASSERT_TRUE(AddImageFile(mRows, photo));
    // An empty output folder puts each report beside its photo.
    runExport({false, false, QString(), QString()});

    // The report is read from the photo's own folder under this byte name; a different derived
    // name would leave nothing to read.
    const QByteArray report = readAll(folder / "dom\xc3\xa9.txt");
    EXPECT_TRUE(report.contains("Canon EOS 40D")) << report.left(300).toStdString();
    // The protocol names the photo by the row's DisplayPath, not by its raw bytes.
    EXPECT_TRUE(
        mRunner.Lines().contains(QStringLiteral("Extrahiere Exif für Datei: ") + mRows.Row(0).DisplayPath()));

    QStringList combined;
    // The combined-report path shows the file as PathDisplayText and still reads the camera model.
    AppendImageReport(photo, combined, TReportFormat::Text);
    EXPECT_TRUE(combined.contains(QStringLiteral("Datei: ") + PathDisplayText(photo)));
    EXPECT_FALSE(combined.filter(QStringLiteral("Canon EOS 40D")).isEmpty());
}

TEST_F(ExifReportTest, CombinedReportsByteForByte) {
    const QString a = copy(QStringLiteral("exif-org/nikon-e950.jpg"));
    const QString b = copy(QStringLiteral("exif-org/sanyo-vpcsx550.jpg"));
    ASSERT_TRUE(AddImageFile(mRows, a));
    ASSERT_TRUE(AddImageFile(mRows, b));
    struct TCase {
        bool html;
        const char* name;
        const char* fileName;
        const char* goldenFile;
    };
    // A text export named "Urlaub" is still written as "Urlaub.html", since the combined name adds
    // ".html" whatever the format. "Urlaub.htm" keeps its own extension.
    const TCase cases[] = {{false, "Urlaub", "Urlaub.html", "combined-text.txt"},
                           {true, "Urlaub.htm", "Urlaub.htm", "combined.html"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.goldenFile);
        runExport({true, c.html, QLatin1String(c.name), mOut});
        const QString file = QDir(mOut).filePath(QLatin1String(c.fileName));
        // Both image paths are swapped for placeholders, because the combined report names both
        // files.
        maybeWriteGolden(QLatin1String(c.goldenFile), readAll(file), a, b);
        EXPECT_EQ(readAll(file), golden(QLatin1String(c.goldenFile), a, b));
        const QStringList lines = mRunner.Lines();
        ASSERT_GE(lines.size(), 4);
        // The protocol ends with a heading, then the file path, then two more lines, so the
        // heading and path are counted from the end.
        EXPECT_EQ(lines.at(lines.size() - 3), file);
        EXPECT_EQ(lines.at(lines.size() - 4),
                  QStringLiteral("Die Exif-Informationen wurden in folgende Datei geschrieben:"));
    }
}

TEST_F(ExifReportTest, AbortedCombinedExportWritesNoFile) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(
            AddImageFile(mRows, copy(QStringLiteral("Canon_40D.jpg"), QStringLiteral("bild%1.jpg").arg(i))));
    }
    int checks = 0;
    // The hook runs each time the runner checks pending messages. Aborting on the second check
    // stops the job partway through the three images.
    mRunner.SetPendingMessagesHook([&] {
        if (++checks == 2) {
            mRunner.Abort();
        }
    });
    runExport({true, true, QStringLiteral("alle"), mOut});
    // After an abort, the output folder holds no combined file at all, not even a partial one.
    EXPECT_TRUE(entriesOf(mOut).isEmpty());
    EXPECT_EQ(mRunner.Lines().last(),
              QStringLiteral("31.12.2009 14:35:07 : Manueller Abbruch der Verarbeitung !"));
}

TEST_F(ExifReportTest, AReportThatCannotBeWrittenEndsTheJobWithAnError) {
    ASSERT_TRUE(AddImageFile(mRows, copy(QStringLiteral("Canon_40D.jpg"))));
    ASSERT_TRUE(AddImageFile(mRows, copy(QStringLiteral("Nikon_D70.jpg"))));
    // A folder where the first report should go: the write cannot replace it.
    ASSERT_TRUE(QDir(mOut).mkdir(QStringLiteral("canon_40d.txt")));
    QSignalSpy errors(&mRunner, &TJobRunner::ErrorOccurred);
    runExport({false, false, QString(), mOut});

    // Exactly one error is raised, and it names the blocked report. The job stops there: the
    // second report is never written, no end line is logged and the runner is idle.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains(QStringLiteral("canon_40d.txt")));
    EXPECT_FALSE(QFile::exists(QDir(mOut).filePath(QStringLiteral("nikon_d70.txt"))));
    EXPECT_FALSE(mRunner.Lines().contains(QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung")));
    EXPECT_FALSE(mRunner.Running());
}

} // namespace

TEST_F(ExifReportTest, AReportReplacesAnOldReportButNeverWritesThroughALink) {
    // A file outside the photo folder is the target of both links. Its content must stay "geheim"
    // after both runs.
    const QString outside = mDir.filePath(QStringLiteral("draussen/victim.conf"));
    ASSERT_TRUE(QDir().mkpath(mDir.filePath(QStringLiteral("draussen"))));
    writeAll(outside, "geheim");
    ASSERT_TRUE(AddImageFile(mRows, copy(QStringLiteral("Canon_40D.jpg"), QStringLiteral("alt.jpg"))));
    ASSERT_TRUE(AddImageFile(mRows, copy(QStringLiteral("Nikon_D70.jpg"), QStringLiteral("img.jpg"))));
    // An old report of the same name as the first photo's report must be overwritten.
    writeAll(mDir.filePath(QStringLiteral("Bilder/alt.txt")), "alter Bericht");
    const QString planted = mDir.filePath(QStringLiteral("Bilder/img.txt"));
    // The link stands where the second photo's report would go, with a relative target.
    ASSERT_TRUE(QFile::link(QStringLiteral("../draussen/victim.conf"), planted));
    QSignalSpy errors(&mRunner, &TJobRunner::ErrorOccurred);

    // Reports beside the photos, and one combined report whose name is taken by a link.
    runExport({false, false, QString(), QString()});
    const QStringList besideLines = mRunner.Lines();
    const QString combined = mOut + QStringLiteral("/alle.html");
    // The link is created only after the first run, taking the combined report's name with an
    // absolute target.
    ASSERT_TRUE(QFile::link(outside, combined));
    runExport({true, true, QStringLiteral("alle"), mOut});
    const QStringList combinedLines = mRunner.Lines();

    EXPECT_TRUE(readAll(mDir.filePath(QStringLiteral("Bilder/alt.txt"))).startsWith("----- EXIF-Daten -----"))
        << "an old report of the same name is replaced";
    // Each run raises one error: the first from the beside-photo run, the second from the combined
    // run. alt.txt was written before the first error, since its row comes first.
    ASSERT_EQ(errors.size(), 2);
    for (const QString& link : {planted, combined}) {
        // Both links still point at the outside file, so neither run replaced or followed them.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), outside) << link.toStdString();
    }
    const QString besideError = errors.at(0).at(0).toString();
    const QString combinedError = errors.at(1).at(0).toString();
    EXPECT_TRUE(besideError.contains(planted)) << besideError.toStdString();
    EXPECT_TRUE(combinedError.contains(combined)) << combinedError.toStdString();
    // Each error text names the link path and says it is a symbolic link. Each one also appears in
    // its own run's protocol.
    for (const QString& text : {besideError, combinedError}) {
        EXPECT_TRUE(text.contains(QStringLiteral("symbolische Verknüpfung"))) << text.toStdString();
    }
    EXPECT_TRUE(besideLines.contains(besideError)) << "named in the protocol";
    EXPECT_TRUE(combinedLines.contains(combinedError)) << "named in the protocol";
    EXPECT_EQ(readAll(outside), QByteArray("geheim"));
}
