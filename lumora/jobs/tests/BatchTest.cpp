// SPDX-License-Identifier: MIT
// lumora-batch end to end: the built program on copies of the test photos.
#include "lumora/jobs/tests/BatchRun.h"
#include "lumora/jobs/tests/RenameTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Three copies of test photos: one at the top and two in the subfolder Urlaub. Each test works on
// its own temporary folder.
class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mPhotos = mDir.filePath(QStringLiteral("Fotos"));
        copyPhoto(QStringLiteral("Canon_40D.jpg"), mPhotos);
        copyPhoto(QStringLiteral("Nikon_D70.jpg"), mPhotos + QStringLiteral("/Urlaub"));
        copyPhoto(QStringLiteral("Pentax_K10D.jpg"), mPhotos + QStringLiteral("/Urlaub"));
    }
    /// The three photos as PATHs in a fixed order (a folder lists in the file system's order).
    QStringList inListOrder() const {
        // When the photos are given as single paths, the job takes them in argument order. Rename
        // numbers are then predictable: Canon gets 1, Nikon 2, Pentax 3.
        return {mPhotos + QStringLiteral("/Canon_40D.jpg"), mPhotos + QStringLiteral("/Urlaub/Nikon_D70.jpg"),
                mPhotos + QStringLiteral("/Urlaub/Pentax_K10D.jpg")};
    }

    QTemporaryDir mDir;
    QString mPhotos;
};

// Without --by, sort uses the file date. "yyyymmdd" makes each photo's date folder "20091231"
// below the folder the photo is in, so the two Urlaub photos stay under Urlaub.
TEST_F(BatchTest, SortWritesTheProtocolAndMovesEveryImage) {
    const TRun run =
        runBatch({QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("yyyymmdd"), mPhotos});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(filesBelow(mPhotos), (QStringList{QStringLiteral("20091231/Canon_40D.jpg"),
                                                QStringLiteral("Urlaub/20091231/Nikon_D70.jpg"),
                                                QStringLiteral("Urlaub/20091231/Pentax_K10D.jpg")}));
    // Five protocol lines: the start stamp, the header, the count, an empty line and the end
    // stamp.
    ASSERT_EQ(run.out.size(), 5);
    // The start line is a dd.mm.yyyy date, a time, " : ", a text containing a slash, and then
    // "Start der Verarbeitung".
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d : .*/.* : Start der Verarbeitung$)"))
                    .match(run.out.at(0))
                    .hasMatch())
        << run.out.at(0).toStdString();
    EXPECT_EQ(run.out.mid(1, 3),
              (QStringList{QStringLiteral(" --- Bilder sortieren nach Dateidatum --- "),
                           QStringLiteral("Es wurden 3 Bilder erfolgreich sortiert."), QString()}));
    EXPECT_TRUE(run.out.at(4).endsWith(QStringLiteral(" : Ende der Verarbeitung")));
}

// The target of the Nikon photo is occupied by a file holding "belegt" before the run. The sort
// must leave it as it is, sort the other two and exit 1. A folder and a single photo are given
// together as operands.
TEST_F(BatchTest, SortByExifWithMakerAndModelFailsForATakenTargetAndExitsOne) {
    ASSERT_TRUE(QDir().mkpath(mPhotos + QStringLiteral("/Urlaub/NIKON CORPORATION/NIKON D70/15.03.2008")));
    writeAll(mPhotos + QStringLiteral("/Urlaub/NIKON CORPORATION/NIKON D70/15.03.2008/Nikon_D70.jpg"),
             "belegt");
    const TRun run = runBatch({QStringLiteral("sort"), QStringLiteral("--by"), QStringLiteral("exif"),
                               QStringLiteral("--maker-model-first"), mPhotos + QStringLiteral("/Urlaub"),
                               mPhotos + QStringLiteral("/Canon_40D.jpg")});
    EXPECT_EQ(run.exitCode, 1);
    // The failure line is followed by one line naming both paths and the reason.
    const qsizetype failure =
        run.out.indexOf(QStringLiteral("Es ist ein Fehler beim sortieren aufgetreten."));
    ASSERT_GE(failure, 0);
    EXPECT_EQ(run.out.value(failure + 1),
              QStringLiteral(
                  "Die Datei %1/Urlaub/Nikon_D70.jpg konnte nicht nach %1/Urlaub/NIKON CORPORATION/NIKON "
                  "D70/15.03.2008/Nikon_D70.jpg verschoben werden: Eine Datei dieses Namens ist schon "
                  "vorhanden")
                  .arg(mPhotos))
        << "the file and the reason follow";
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 2 Bilder erfolgreich sortiert.")));
    // With --maker-model-first the header names maker and model instead of the date kind.
    EXPECT_EQ(run.out.at(1), QStringLiteral(" --- Bilder sortieren Hersteller und Modell --- "));
    // The occupied target still holds "belegt", the Nikon photo stays in place, and Canon went
    // below maker, model and date.
    EXPECT_EQ(
        readAll(mPhotos + QStringLiteral("/Urlaub/NIKON CORPORATION/NIKON D70/15.03.2008/Nikon_D70.jpg")),
        QByteArray("belegt"));
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/Urlaub/Nikon_D70.jpg")));
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/Canon/Canon EOS 40D/30.05.2008/Canon_40D.jpg")));
}

// Without options, each photo gets a .txt report beside it. Its name is the photo's base name in
// lower case: Canon_40D.jpg gives canon_40d.txt.
TEST_F(BatchTest, ReportsNextToEachImageOrOneCombinedInTheOutputFolder) {
    TRun run = runBatch({QStringLiteral("report"), mPhotos});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/canon_40d.txt")));
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/Urlaub/nikon_d70.txt")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 3 Dateien mit Exif-Informationen erzeugt!")));

    const QString out = mDir.filePath(QStringLiteral("Berichte"));
    ASSERT_TRUE(QDir().mkpath(out));
    // --all-in-one with --output writes one combined file, named after the given "Alle" with the
    // .html ending, into the output folder. Nothing else appears there.
    run = runBatch({QStringLiteral("report"), QStringLiteral("--html"), QStringLiteral("--all-in-one"),
                    QStringLiteral("Alle"), QStringLiteral("--output"), out, mPhotos});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(entriesOf(out), QStringList{QStringLiteral("Alle.html")});
    const QByteArray html = readAll(out + QStringLiteral("/Alle.html"));
    // The HTML head begins with exactly these bytes, "\n\r" included. The count of 3 means one
    // EXIF block for each photo.
    EXPECT_TRUE(html.startsWith("<html>\n\r<head>"));
    EXPECT_EQ(html.count("<p><b>EXIF-Daten<br>"), 3);
    EXPECT_EQ(run.out.at(1), QStringLiteral(" --- EXIF-Informationen als HTML extrahieren --- "));
}

TEST_F(BatchTest, EveryJpegSpellingIsReadInFromFoldersAndAsSinglePaths) {
    const QString phone = mDir.filePath(QStringLiteral("Handy"));
    // .jpeg, .JPE and .Jpeg count as JPEG in any case of letters. "Kopie.jpg.bak" does not, so it
    // gets no report and the total stays 3.
    copyPhoto(QStringLiteral("Canon_40D.jpg"), phone, QStringLiteral("PXL_1.jpeg"));
    copyPhoto(QStringLiteral("Canon_40D.jpg"), phone, QStringLiteral("Scan.JPE"));
    copyPhoto(QStringLiteral("Canon_40D.jpg"), phone, QStringLiteral("Kopie.jpg.bak"));
    const QString single = copyPhoto(QStringLiteral("Nikon_D70.jpg"),
                                     mDir.filePath(QStringLiteral("Einzeln")), QStringLiteral("Export.Jpeg"));
    const TRun run = runBatch({QStringLiteral("report"), phone, single});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 3 Dateien mit Exif-Informationen erzeugt!")));
    // Each report name drops the ending and lowers the case: PXL_1.jpeg gives pxl_1.txt and
    // Scan.JPE gives scan.txt.
    EXPECT_EQ(filesBelow(phone), (QStringList{QStringLiteral("Kopie.jpg.bak"), QStringLiteral("PXL_1.jpeg"),
                                              QStringLiteral("Scan.JPE"), QStringLiteral("pxl_1.txt"),
                                              QStringLiteral("scan.txt")}));
    // A photo given as a single path gets its report beside it too.
    EXPECT_TRUE(QFile::exists(mDir.filePath(QStringLiteral("Einzeln/export.txt"))));
}

TEST_F(BatchTest, TheTypesChooseThePhotosReadInAndTheCacheIsUsedUnlessRefused) {
    const QString mixed = mDir.filePath(QStringLiteral("Gemischt"));
    copyPhoto(QStringLiteral("Canon_40D.jpg"), mixed, QStringLiteral("a.jpg"));
    copyPhoto(QStringLiteral("tiff/Arbitro.tiff"), mixed, QStringLiteral("a.NEF"));
    copyPhoto(QStringLiteral("tiff/BSG1.tiff"), mixed, QStringLiteral("d.tif"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(LUMORA_SOURCE_DIR "/lumora/metadata/tests/data/Canon_DIGITAL_IXUS_400.heic"),
        mixed + QStringLiteral("/c.heic")));
    // Runs a rename dry run with the given --types. It keeps the file name left of " ---> " in
    // each output line and returns the names sorted and space-joined, so the result does not
    // depend on folder order.
    const auto planned = [&](const QStringList& types) {
        const TRun run = runBatch(QStringList{QStringLiteral("rename"), QStringLiteral("--pattern"),
                                              QStringLiteral("Bild"), QStringLiteral("--dry-run")} +
                                  types + QStringList{mixed});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList names;
        for (const QString& line : run.out) {
            names << QFileInfo(line.section(QStringLiteral(" ---> "), 0, 0)).fileName();
        }
        names.sort();
        return names.join(QLatin1Char(' '));
    };
    // By default only JPEG is read in: a.jpg. The .heic, .tif and .NEF files are left out.
    EXPECT_EQ(planned({}), QStringLiteral("a.jpg"));
    // The raw file is the JPEG's companion, not a photo of its own.
    EXPECT_EQ(planned({QStringLiteral("--types"), QStringLiteral("raw,heic")}),
              QStringLiteral("a.jpg c.heic"));
    // With tiff added, d.tif appears. a.NEF never does, because it shares its base name with
    // a.jpg.
    EXPECT_EQ(planned({QStringLiteral("--types"), QStringLiteral("jpeg,raw,heic,tiff")}),
              QStringLiteral("a.jpg c.heic d.tif"));

    // XDG_CACHE_HOME points at a fresh folder, so the cache database can be looked for at one
    // known path.
    const QTemporaryDir cacheHome;
    const QByteArray cacheVariable = "XDG_CACHE_HOME=" + QFile::encodeName(cacheHome.path());
    const QString database = cacheHome.filePath(QStringLiteral("Brasko/LumoraTool/metadaten.sqlite"));
    const QList<QByteArray> report{"report", "--no-cache", QFile::encodeName(mixed)};
    // With --no-cache, no database is created. The same report without it creates the database.
    ASSERT_EQ(runBatchBytes(report, {cacheVariable}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(database));
    ASSERT_EQ(runBatchBytes({"report", QFile::encodeName(mixed)}, {cacheVariable}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(database));
}

// Each command line is refused: exit 2, "Aufruf:" on the error stream and nothing on standard
// output. The cases include a missing command, an unknown command, a bad format, an option without
// a value, a missing operand, a report name with "../", --all-in-one without --output, a missing
// path, a rename without a pattern, copy without a target, a password on the command line and
// conflicting options.
TEST_F(BatchTest, UsageErrorsExitTwoAndTouchNothing) {
    const QStringList before = filesBelow(mPhotos);
    const QList<QStringList> wrong{
        {},
        {QStringLiteral("sortieren"), mPhotos},
        {QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("dd/mm/yyyy"), mPhotos},
        {QStringLiteral("sort"), QStringLiteral("--by")},
        {QStringLiteral("sort")},
        {QStringLiteral("report"), QStringLiteral("--all-in-one"), QStringLiteral("../x"),
         QStringLiteral("--output"), mDir.path(), mPhotos},
        {QStringLiteral("report"), QStringLiteral("--all-in-one"), QStringLiteral("alle"), mPhotos},
        {QStringLiteral("report"), mDir.filePath(QStringLiteral("gibt-es-nicht"))},
        {QStringLiteral("rename"), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"), QStringLiteral("--mode"),
         QStringLiteral("copy"), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"),
         QStringLiteral("--password"), QStringLiteral("geheim"), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"), QStringLiteral("--zip"),
         QStringLiteral("../a"), QStringLiteral("--zip-folder"), mDir.path(), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"),
         QStringLiteral("--upper"), QStringLiteral("--lower"), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"),
         QStringLiteral("--time-offset"), QStringLiteral("1 Stunde"), mPhotos},
        {QStringLiteral("sort"), QStringLiteral("--time-offset"), QStringLiteral("25:00"), mPhotos},
        {QStringLiteral("report"), QStringLiteral("--types"), QStringLiteral("jpeg,png"), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"),
         QStringLiteral("--resize"), QStringLiteral("800"), QStringLiteral("--long-side"),
         QStringLiteral("1000"), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"),
         QStringLiteral("--long-side"), QStringLiteral("99"), mPhotos},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"), QStringLiteral("--zip"),
         QStringLiteral("a"), QStringLiteral("--zip-folder"), mDir.path(), QStringLiteral("--zip-encryption"),
         QStringLiteral("aes256"), mPhotos},
    };
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const TRun run = runBatch(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Aufruf:")));
        EXPECT_TRUE(run.out.isEmpty());
    }
    // No refused call changed the names below the photo folder.
    EXPECT_EQ(filesBelow(mPhotos), before);
    // --help is no error: it exits 0 and prints the usage, synopses included, on standard output.
    const TRun help = runBatch({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.join(QLatin1Char('\n')).contains(QStringLiteral("lumora-batch sort")));
}

/// The files below a folder with their contents, to see that nothing at all changed.
QList<QPair<QString, QByteArray>> contentsBelow(const QString& folder) {
    // Relative paths with their bytes, so a comparison also catches a changed file that kept its
    // name.
    QList<QPair<QString, QByteArray>> contents;
    for (const QString& file : filesBelow(folder)) {
        contents.append({file, readAll(folder + QLatin1Char('/') + file)});
    }
    return contents;
}

TEST_F(BatchTest, RenameInPlaceWritesTheDialogsProtocolAndPacksWithAPasswordFromAFile) {
    const QString zipFolder = mDir.filePath(QStringLiteral("Zip"));
    ASSERT_TRUE(QDir().mkpath(zipFolder));
    const QString passwordFile = mDir.filePath(QStringLiteral("passwort.txt"));
    writeAll(passwordFile, "Sonne und Meer 2009\r\nzweite Zeile\n");
    // Three digits with zero padding and "unterstrich" give "Urlaub_001.jpg". The photos keep
    // their folders. The archive is "Ferien.zip" in zipFolder, and its password is read from a
    // file.
    const TRun run = runBatch(
        QStringList{QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("Urlaub"),
                    QStringLiteral("--digits"), QStringLiteral("3"), QStringLiteral("--zero-pad"),
                    QStringLiteral("--separator"), QStringLiteral("unterstrich"), QStringLiteral("--zip"),
                    QStringLiteral("Ferien"), QStringLiteral("--zip-folder"), zipFolder,
                    QStringLiteral("--password-file"), passwordFile}
        << inListOrder());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(filesBelow(mPhotos),
              (QStringList{QStringLiteral("Urlaub/Urlaub_002.jpg"), QStringLiteral("Urlaub/Urlaub_003.jpg"),
                           QStringLiteral("Urlaub_001.jpg")}));
    // After the start line come an empty line, the options header, an empty line, the pattern line
    // and another empty line.
    EXPECT_EQ(run.out.mid(1, 5), (QStringList{QString(), QStringLiteral(" --- Optionen --- "), QString(),
                                              QStringLiteral("- Neuer Dateiname: Urlaub"), QString()}));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Anzahl Bilder zum umbenennen: 3")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Umbenennen: Canon_40D.jpg ---> Urlaub_001.jpg")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Zipdatei wurde erfolgreich erstellt !")));
    // The password never shows in the protocol.
    EXPECT_FALSE(run.out.join(QLatin1Char('\n')).contains(QStringLiteral("Sonne")));

    const QString archive = zipFolder + QStringLiteral("/Ferien.zip");
    int exitCode = -1;
    // 7z and unzip must both accept the first line of the password file. The second line as the
    // password must fail.
    runTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pSonne und Meer 2009"), archive},
            &exitCode);
    EXPECT_EQ(exitCode, 0) << "the first line of the file is the password, without its line end";
    runTool(QStringLiteral("unzip"),
            {QStringLiteral("-t"), QStringLiteral("-P"), QStringLiteral("Sonne und Meer 2009"), archive},
            &exitCode);
    EXPECT_EQ(exitCode, 0) << "without --zip-encryption every zip tool opens the archive";
    runTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pzweite Zeile"), archive},
            &exitCode);
    EXPECT_NE(exitCode, 0);
}

// --long-side 1000 shrinks the large photo so that its longer side is 1000. A photo that already
// fits is left as it is. Both entries of the archive use AES-256.
TEST_F(BatchTest, RenameFitsTheLongSideAndPacksWithTheChosenEncryption) {
    copyPhoto(QStringLiteral("Reconyx_HC500_Hyperfire.jpg"), mPhotos + QStringLiteral("/Gross"));
    const QString passwordFile = mDir.filePath(QStringLiteral("passwort.txt"));
    writeAll(passwordFile, "Sonne und Meer\n");
    const TRun run =
        runBatch({QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("Bild"),
                  QStringLiteral("--long-side"), QStringLiteral("1000"), QStringLiteral("--zip"),
                  QStringLiteral("Bilder"), QStringLiteral("--zip-folder"), mDir.path(),
                  QStringLiteral("--password-file"), passwordFile, QStringLiteral("--zip-encryption"),
                  QStringLiteral("aes256"), mPhotos + QStringLiteral("/Gross/Reconyx_HC500_Hyperfire.jpg"),
                  mPhotos + QStringLiteral("/Canon_40D.jpg")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    int exitCode = -1;
    const QString size =
        runTool(QStringLiteral("vipsheader"), {mPhotos + QStringLiteral("/Gross/Bild 1.jpg")}, &exitCode);
    // vipsheader prints "path: WxH …". The text after ": " up to the first space is the size.
    EXPECT_EQ(size.section(QStringLiteral(": "), 1).section(QLatin1Char(' '), 0, 0),
              QStringLiteral("1000x750"));
    // The Canon photo was renamed in place to "Bild 2.jpg" at the top, while the large one became
    // "Bild 1.jpg" in Gross. The numbering runs across all given photos.
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("Datei: ") + mPhotos +
                         QStringLiteral("/Bild 2.jpg passt schon in 1000x1000 und bleibt, wie sie ist.")))
        << str(run.out);
    const QString listing = runTool(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"),
                                                           mDir.filePath(QStringLiteral("Bilder.zip"))});
    EXPECT_EQ(listing.count(QStringLiteral("Method = AES-256 Deflate:Maximum")), 2) << listing.toStdString();
}

// Bild-2.jpg already stands in the target. The dry run must flag it on an indented line right
// after the planned move, exit 1 and change nothing anywhere.
TEST_F(BatchTest, RenameDryRunTouchesNothingAndReportsATakenTarget) {
    const QString target = mDir.filePath(QStringLiteral("Ziel"));
    copyPhoto(QStringLiteral("Canon_40D.jpg"), target, QStringLiteral("Bild-2.jpg"));
    const auto before = contentsBelow(mDir.path());
    const QStringList args =
        QStringList{QStringLiteral("rename"),      QStringLiteral("--pattern"), QStringLiteral("Bild"),
                    QStringLiteral("--separator"), QStringLiteral("strich"),    QStringLiteral("--mode"),
                    QStringLiteral("move"),        QStringLiteral("--target"),  target,
                    QStringLiteral("--dry-run")}
        << inListOrder();

    TRun run = runBatch(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(contentsBelow(mDir.path()), before);
    // The planned targets are printed with native separators.
    const QString moved = QDir::toNativeSeparators(target) + QLatin1Char('/');
    EXPECT_EQ(
        run.out,
        (QStringList{
            mPhotos + QStringLiteral("/Canon_40D.jpg ---> ") + moved + QStringLiteral("Bild-1.jpg"),
            mPhotos + QStringLiteral("/Urlaub/Nikon_D70.jpg ---> ") + moved + QStringLiteral("Bild-2.jpg"),
            QStringLiteral("    Das Ziel ist schon vorhanden: ") + moved + QStringLiteral("Bild-2.jpg"),
            mPhotos + QStringLiteral("/Urlaub/Pentax_K10D.jpg ---> ") + moved +
                QStringLiteral("Bild-3.jpg")}));

    // Without the clash the dry run exits 0, prints the three planned lines, and the target folder
    // stays empty.
    QFile::remove(target + QStringLiteral("/Bild-2.jpg"));
    run = runBatch(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.size(), 3);
    EXPECT_EQ(filesBelow(target), QStringList());
}

} // namespace

namespace {

/// A folder "draussen" beside the photos with a file that nothing of a job may touch.
QString outsideFile(const QTemporaryDir& dir) {
    // The file holds "geheim". Each test checks afterwards that these bytes are unchanged.
    EXPECT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("draussen"))));
    const QString file = dir.filePath(QStringLiteral("draussen/victim.conf"));
    writeAll(file, "geheim");
    return file;
}

// The copy target "N 1.jpg" is taken in two rounds, first by a plain file and then by a symbolic
// link to a file outside. Dry run and real run must both exit 1, and the source, the link or file,
// and the outside file must all stay as they were.
TEST_F(BatchTest, ACopyNeverReplacesAFileNorWritesThroughALinkAndTheDryRunAgrees) {
    const QString outside = outsideFile(mDir);
    const QString folder = mDir.filePath(QStringLiteral("A"));
    const QString photo = copyPhoto(QStringLiteral("Canon_40D.jpg"), folder, QStringLiteral("a.jpg"));
    const QString target = mDir.filePath(QStringLiteral("T"));
    ASSERT_TRUE(QDir().mkpath(target));
    const QString taken = target + QStringLiteral("/N 1.jpg");
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a file outside" : "a file");
        // Removed before each round, so that the link of the second round can take the name the
        // first round's file held.
        QFile::remove(taken);
        if (link) {
            ASSERT_TRUE(QFile::link(outside, taken));
        } else {
            writeAll(taken, "vorhanden");
        }
        const QStringList args{QStringLiteral("rename"),
                               QStringLiteral("--pattern"),
                               QStringLiteral("N"),
                               QStringLiteral("--mode"),
                               QStringLiteral("copy"),
                               QStringLiteral("--target"),
                               target,
                               folder};

        // The dry run goes first and touches nothing, so the real run meets the same state.
        const TRun dryRun = runBatch(QStringList(args) << QStringLiteral("--dry-run"));
        const TRun run = runBatch(args);

        EXPECT_EQ(dryRun.exitCode, 1);
        EXPECT_TRUE(dryRun.out.contains(QStringLiteral("    Das Ziel ist schon vorhanden: ") + taken))
            << dryRun.out.join(u'\n').toStdString();
        EXPECT_EQ(run.exitCode, 1);
        const qsizetype failure = run.out.indexOf(QStringLiteral("Datei: ") + folder +
                                                  QStringLiteral("/a.jpg konnte nicht kopiert werden !"));
        ASSERT_GE(failure, 0) << run.out.join(u'\n').toStdString();
        // The failure line sits between the planned copy line and a line with both paths and the
        // reason. The reason differs for a link and for a file.
        EXPECT_EQ(run.out.value(failure - 1), QStringLiteral("Kopieren: a.jpg ---> N 1.jpg"));
        EXPECT_EQ(
            run.out.value(failure + 1),
            QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden: %3")
                .arg(photo, taken,
                     link ? QStringLiteral("Dort steht eine symbolische Verknüpfung, der nicht gefolgt wird")
                          : QStringLiteral("Eine Datei dieses Namens ist schon vorhanden")));
        if (link) {
            EXPECT_EQ(QFileInfo(taken).symLinkTarget(), outside);
        } else {
            EXPECT_EQ(readAll(taken), QByteArray("vorhanden"));
        }
        EXPECT_EQ(readAll(outside), QByteArray("geheim"));
        EXPECT_EQ(readAll(photo), readAll(testPhotos() + QStringLiteral("Canon_40D.jpg")));
        // The target holds only the name that was already taken, so no copy went in under another
        // name.
        EXPECT_EQ(entriesOf(target), QStringList{QStringLiteral("N 1.jpg")});
    }
}

// img.txt, the name the report of img.jpg would get, is a relative link to the outside file. The
// report must exit 1, keep the link and leave the outside file untouched.
TEST_F(BatchTest, AReportNeverWritesThroughALinkPlantedInThePhotoFolder) {
    const QString outside = outsideFile(mDir);
    const QString photos = mDir.filePath(QStringLiteral("PHOTOS"));
    copyPhoto(QStringLiteral("Nikon_D70.jpg"), photos, QStringLiteral("img.jpg"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../draussen/victim.conf"), photos + QStringLiteral("/img.txt")));

    const TRun run = runBatch({QStringLiteral("report"), photos});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readAll(outside), QByteArray("geheim"));
    EXPECT_EQ(QFileInfo(photos + QStringLiteral("/img.txt")).symLinkTarget(), outside);
    const QString reason =
        QStringLiteral("Die Datei \"%1/img.txt\" konnte nicht geschrieben werden: Dort steht eine "
                       "symbolische Verknüpfung, der nicht gefolgt wird.")
            .arg(photos);
    EXPECT_TRUE(run.out.contains(reason)) << run.out.join(u'\n').toStdString();
}

// A linked folder below the photos is skipped by default, so only the three fixture photos are
// sorted and the linked one is left.
TEST_F(BatchTest, LinkedFoldersAreLeftOutUnlessAskedAndALinkedDateFolderIsNeverEntered) {
    const QString outside = mDir.filePath(QStringLiteral("draussen"));
    copyPhoto(QStringLiteral("Pentax_K10D.jpg"), outside, QStringLiteral("fremd.jpg"));
    ASSERT_TRUE(QFile::link(outside, mPhotos + QStringLiteral("/verknuepft")));
    const QStringList sort{QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("yyyymmdd")};

    TRun run = runBatch(QStringList(sort) << mPhotos);
    EXPECT_EQ(run.exitCode, 0) << run.out.join(u'\n').toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 3 Bilder erfolgreich sortiert.")));
    EXPECT_EQ(entriesOf(outside), QStringList{QStringLiteral("fremd.jpg")})
        << "the linked folder is left out";

    // Asked to, it follows the link as find -L does.
    const QString linkedOnly = mDir.filePath(QStringLiteral("NurVerweis"));
    ASSERT_TRUE(QDir().mkpath(linkedOnly));
    ASSERT_TRUE(QFile::link(outside, linkedOnly + QStringLiteral("/verknuepft")));
    // With --follow-links, the folder that holds only the link yields the one photo. Its date
    // folder is made in the folder the link leads to.
    run = runBatch(QStringList(sort) << QStringLiteral("--follow-links") << linkedOnly);
    EXPECT_EQ(run.exitCode, 0) << run.out.join(u'\n').toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 1 Bilder erfolgreich sortiert.")));
    EXPECT_EQ(filesBelow(outside), QStringList{QStringLiteral("20091231/fremd.jpg")});

    // A link planted under the name of the date folder of a photo: the photo stays where it is.
    const QString planted = mDir.filePath(QStringLiteral("Neu"));
    const QString photo = copyPhoto(QStringLiteral("Canon_40D.jpg"), planted);
    // The link takes the name of the date folder that the Canon photo would move into. The sort
    // refuses to move through it: it exits 1, the photo stays, and the outside folder keeps its
    // one sorted photo.
    ASSERT_TRUE(QFile::link(outside, planted + QStringLiteral("/20091231")));
    run = runBatch(QStringList(sort) << planted);
    EXPECT_EQ(run.exitCode, 1);
    const qsizetype failure =
        run.out.indexOf(QStringLiteral("Es ist ein Fehler beim sortieren aufgetreten."));
    ASSERT_GE(failure, 0) << run.out.join(u'\n').toStdString();
    EXPECT_EQ(
        run.out.value(failure + 1),
        QStringLiteral("Die Datei %1 wurde nicht verschoben: Der Ordner \"%2/20091231\" ist eine symbolische "
                       "Verknüpfung, der nicht gefolgt wird.")
            .arg(photo, planted));
    EXPECT_TRUE(QFile::exists(photo));
    EXPECT_EQ(filesBelow(outside), QStringList{QStringLiteral("20091231/fremd.jpg")});
}

TEST_F(BatchTest, TheDryRunFlagsANameLongerThanAFileSystemTakes) {
    // 251 characters plus " 1.jpg" make 257 bytes, two more than the 255 most file systems take
    // for a name.
    const QString pattern(251, u'x');
    const TRun run = runBatch({QStringLiteral("rename"), QStringLiteral("--pattern"), pattern,
                               QStringLiteral("--dry-run"), mPhotos + QStringLiteral("/Canon_40D.jpg")});
    EXPECT_EQ(run.exitCode, 1);
    // The flag is the second output line, right after the planned rename. The dry run leaves the
    // photo untouched.
    EXPECT_EQ(run.out.value(1), QStringLiteral("    Der Name ist zu lang (257 Bytes, höchstens 255): ") +
                                    pattern + QStringLiteral(" 1.jpg"));
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/Canon_40D.jpg")));
}

TEST_F(BatchTest, RotateTurnsAsAskedItsDryRunTouchesNothingAndUndoGivesEveryByteBack) {
    const auto before = contentsBelow(mPhotos);
    const QStringList photos = inListOrder();
    const QStringList rotate{QStringLiteral("rotate"), QStringLiteral("--right"), mPhotos};
    // A data folder of its own holds the journal, so the bare undo below finds this rotate's
    // journal as the newest one not yet undone.
    const QString dataHome = mDir.filePath(QStringLiteral("daten"));

    const TRun dryRun = runBatch(QStringList(rotate) << QStringLiteral("--dry-run"), dataHome);
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err.toStdString();
    EXPECT_EQ(contentsBelow(mPhotos), before);
    // A quarter turn clockwise brings the bottom edge to the left: a partial row of blocks there is cut
    // (100 x 68 and 100 x 66 in blocks of 8 pixels); 72 rows fill their blocks.
    QStringList planned = dryRun.out;
    // Sorted because the output order is not fixed. Only Pentax fills its blocks and has no note.
    planned.sort();
    EXPECT_EQ(
        planned,
        (QStringList{QStringLiteral("Würde gedreht: %1 (Randblöcke abgeschnitten: 4 Pixel in der Breite)")
                         .arg(photos.at(0)),
                     QStringLiteral("Würde gedreht: %1 (Randblöcke abgeschnitten: 2 Pixel in der Breite)")
                         .arg(photos.at(1)),
                     QStringLiteral("Würde gedreht: %1").arg(photos.at(2))}));

    const TRun run = runBatch(rotate, dataHome);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral(" --- Bilder rechts drehen --- ")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 3 Bilder gedreht.")))
        << run.out.join(u'\n').toStdString();
    // Rotation keeps every name and changes every file's bytes.
    const auto turned = contentsBelow(mPhotos);
    ASSERT_EQ(turned.size(), before.size());
    for (qsizetype i = 0; i < turned.size(); ++i) {
        EXPECT_EQ(turned.at(i).first, before.at(i).first);
        EXPECT_NE(turned.at(i).second, before.at(i).second) << turned.at(i).first.toStdString();
    }

    // undo without a journal name takes the newest journal in this data folder and must give every
    // byte of every photo back.
    const TRun undo = runBatch({QStringLiteral("undo")}, dataHome);
    EXPECT_EQ(undo.exitCode, 0) << undo.out.join(u'\n').toStdString();
    EXPECT_EQ(contentsBelow(mPhotos), before);
}

TEST_F(BatchTest, RotateRefusesWrongCallsAndNamesDamagedPhotos) {
    const auto before = contentsBelow(mPhotos);
    // Refused calls: no direction, two directions, no operand, and two turns at once. Each exits 2
    // with the usage and changes nothing.
    const QList<QStringList> wrong = {
        {QStringLiteral("rotate"), mPhotos},
        {QStringLiteral("rotate"), QStringLiteral("--left"), QStringLiteral("--right"), mPhotos},
        {QStringLiteral("rotate"), QStringLiteral("--auto")},
        {QStringLiteral("rotate"), QStringLiteral("--left"), QStringLiteral("--quarter"), mPhotos},
    };
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const TRun run = runBatch(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Aufruf:")));
    }
    EXPECT_EQ(contentsBelow(mPhotos), before);

    const QString damaged = mDir.filePath(QStringLiteral("kaputt.jpg"));
    writeAll(damaged, readAll(testPhotos() + QStringLiteral("corrupted.jpg")));
    const QByteArray damagedBytes = readAll(damaged);
    // A damaged photo is named exactly once in both dry run and real run, makes exit 1 and keeps
    // its bytes.
    for (const bool dryRun : {true, false}) {
        QStringList args{QStringLiteral("rotate"), QStringLiteral("--left"), damaged};
        if (dryRun) {
            args << QStringLiteral("--dry-run");
        }
        const TRun run = runBatch(args);
        EXPECT_EQ(run.exitCode, 1) << dryRun;
        EXPECT_EQ(
            run.out.filter(QStringLiteral("Die Datei \"%1\" kann nicht gedreht werden").arg(damaged)).size(),
            1)
            << run.out.join(u'\n').toStdString();
        EXPECT_EQ(readAll(damaged), damagedBytes);
    }
}

TEST_F(BatchTest, RotateLeavesWriteProtectedPhotosAndFoldersAsTheyAre) {
    // Permissions bind only an ordinary user: as the superuser the run goes to "nobody".
    const bool superuser = ::geteuid() == 0;
    const QString data = mDir.filePath(QStringLiteral("daten"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString protectedFile = copyPhoto(QStringLiteral("gps/DSCN0010.jpg"),
                                            mDir.filePath(QStringLiteral("Datei")), QStringLiteral("a.jpg"));
    const QString inProtectedFolder = copyPhoto(
        QStringLiteral("gps/DSCN0010.jpg"), mDir.filePath(QStringLiteral("Ordner")), QStringLiteral("b.jpg"));
    const QString writable = copyPhoto(QStringLiteral("gps/DSCN0010.jpg"),
                                       mDir.filePath(QStringLiteral("Frei")), QStringLiteral("c.jpg"));
    // The temporary folder and the folders of a.jpg, c.jpg and the data get every permission, so
    // the run can work there even as "nobody". a.jpg alone is read-only. b.jpg is writable, but
    // its folder Ordner can only be read and entered.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                     QFile::ExeOther;
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto enterable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    for (const QString& folder :
         {mDir.path(), data, mDir.filePath(QStringLiteral("Datei")), mDir.filePath(QStringLiteral("Frei"))}) {
        ASSERT_TRUE(QFile::setPermissions(folder, all));
    }
    ASSERT_TRUE(QFile::setPermissions(protectedFile, readable));
    ASSERT_TRUE(QFile::setPermissions(inProtectedFolder, all));
    ASSERT_TRUE(QFile::setPermissions(writable, all));
    ASSERT_TRUE(QFile::setPermissions(mDir.filePath(QStringLiteral("Ordner")), enterable));
    const auto before = contentsBelow(mDir.path());

    // The program path comes first. As the superuser, runuser runs it as "nobody" through env,
    // which sets XDG_DATA_HOME to the writable data folder for the journal. Otherwise takeFirst
    // removes the path and uses it as the program.
    QStringList command{QStringLiteral(LUMORA_BATCH),
                        QStringLiteral("rotate"),
                        QStringLiteral("--half"),
                        protectedFile,
                        inProtectedFolder,
                        writable};
    if (superuser) {
        command = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                              QStringLiteral("env"), QStringLiteral("XDG_DATA_HOME=") + data}
                  << command;
    }
    QProcess process;
    process.start(superuser ? QStringLiteral("runuser") : command.takeFirst(), command);
    // Waits up to 120 seconds.
    ASSERT_TRUE(process.waitForFinished(120000));
    const QStringList out = QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n');
    // Ordner gets its write permission back right after the run, so the temporary folder can be
    // removed.
    QFile::setPermissions(mDir.filePath(QStringLiteral("Ordner")), all);

    EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
    EXPECT_EQ(
        out.filter(QStringLiteral("Die Datei \"%1\" kann nicht gedreht werden: Sie ist schreibgeschützt.")
                       .arg(protectedFile))
            .size(),
        1)
        << out.join(u'\n').toStdString();
    // The photo in the protected folder is named once, whatever the reason given.
    EXPECT_EQ(out.filter(inProtectedFolder).size(), 1) << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Gedreht: ") + writable)) << out.join(u'\n').toStdString();
    // Only the writable photo changed; nothing else came into or left the folders.
    auto expected = before;
    const auto after = contentsBelow(mDir.path());
    // The expected state is the earlier one with the rotated bytes of c.jpg put in.
    for (auto& [name, bytes] : expected) {
        if (mDir.filePath(name) == writable) {
            bytes = readAll(writable);
        }
    }
    // The journal and the bytes kept for the undo lie in the data folder, apart from the photos.
    const auto photosOnly = [](QList<QPair<QString, QByteArray>> files) {
        files.removeIf([](const auto& file) { return file.first.startsWith(QStringLiteral("daten/")); });
        return files;
    };
    EXPECT_EQ(photosOnly(after), photosOnly(expected));
}

} // namespace
