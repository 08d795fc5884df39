// SPDX-License-Identifier: MIT
// lumora-batch's command line as a script hands it over: option values, exit codes, paths that are not
// UTF-8, names with control characters. The built program on copies of the test photos.
#include "lumora/jobs/tests/BatchRun.h"
#include "lumora/jobs/tests/JobTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class BatchCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mPhotos = mDir.filePath(QStringLiteral("Fotos"));
        copyPhoto(QStringLiteral("Canon_40D.jpg"), mPhotos);
        copyPhoto(QStringLiteral("Nikon_D70.jpg"), mPhotos);
    }

    /// Every file below the test folder with its contents, to see that nothing changed.
    QList<QPair<QString, QByteArray>> everything() const {
        QList<QPair<QString, QByteArray>> contents;
        for (const QString& file : filesBelow(mDir.path())) {
            contents.append({file, readAll(mDir.filePath(file))});
        }
        return contents;
    }

    QTemporaryDir mDir;
    QString mPhotos;
};

TEST_F(BatchCommandLineTest, AValueThatStartsWithTwoDashesIsTakenOnlyAfterAnEqualsSign) {
    const QString rename = QStringLiteral("rename");
    const QString dryRun = QStringLiteral("--dry-run");
    struct TCase {
        const char* name;
        QStringList args;
        int exitCode;
        QString shown; ///< a text of the output (exit 0) or of the error (exit 2)
    };
    const TCase cases[] = {
        // A script's empty variable: "--pattern $NAME --dry-run" must not rename everything to "--dry-run".
        {"value lost",
         {rename, QStringLiteral("--pattern"), dryRun, mPhotos},
         2,
         QStringLiteral("--pattern=WERT")},
        {"value given with =",
         {rename, QStringLiteral("--pattern=--Entwurf"), dryRun, mPhotos},
         0,
         QStringLiteral("/--Entwurf 1.jpg")},
        // A value is the next argument as it is, even where it looks like a request for help.
        {"a value that reads like -h",
         {rename, QStringLiteral("--pattern"), QStringLiteral("-h"), dryRun, mPhotos},
         0,
         QStringLiteral("/-h 1.jpg")},
        {"every option takes =",
         {rename, QStringLiteral("--pattern=N"), QStringLiteral("--digits=3"), QStringLiteral("--zero-pad"),
          QStringLiteral("--separator=strich"), dryRun, mPhotos},
         0,
         QStringLiteral("/N-001.jpg")},
        {"an empty value given with =",
         {rename, QStringLiteral("--pattern="), dryRun, mPhotos},
         2,
         QStringLiteral("Aufruf:")},
        {"an option without value given one",
         {rename, QStringLiteral("--pattern"), QStringLiteral("N"), QStringLiteral("--dry-run=ja"), mPhotos},
         2,
         QStringLiteral("--dry-run erwartet keinen Wert")},
        {"a target that is the next option",
         {rename, QStringLiteral("--pattern"), QStringLiteral("N"), QStringLiteral("--mode"),
          QStringLiteral("copy"), QStringLiteral("--target"), dryRun, mPhotos},
         2,
         QStringLiteral("--target=WERT")},
        {"sort",
         {QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("--by"), mPhotos},
         2,
         {}},
        {"report",
         {QStringLiteral("report"), QStringLiteral("--all-in-one"), QStringLiteral("--html"),
          QStringLiteral("--output"), mDir.path(), mPhotos},
         2,
         {}},
    };
    const auto before = everything();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = runBatch(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        const QString shown = c.exitCode == 0 ? run.out.join(QLatin1Char('\n')) : run.err;
        EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
        EXPECT_EQ(everything(), before) << "a dry run or a refused command line touches nothing";
    }
}

TEST_F(BatchCommandLineTest, APhotoSkippedForWantOfExifDataEndsEveryCommandWithOne) {
    struct TCase {
        const char* name;
        QStringList args;
    };
    const TCase cases[] = {
        {"rename", {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("N")}},
        {"rename --dry-run",
         {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("N"),
          QStringLiteral("--dry-run")}},
        {"report", {QStringLiteral("report")}},
        {"sort by EXIF date", {QStringLiteral("sort"), QStringLiteral("--by"), QStringLiteral("exif")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = mDir.filePath(QString::fromUtf8(c.name).replace(u' ', u'_'));
        copyPhoto(QStringLiteral("Canon_40D.jpg"), folder);
        writeAll(folder + QStringLiteral("/ohne-exif.jpg"),
                 withoutExif(readAll(testPhotos() + QStringLiteral("Nikon_D70.jpg"))));
        const TRun run = runBatch(QStringList(c.args) << folder);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ohne-exif.jpg"))) << "the skipped photo stays";
        // The output names the photo that made the exit code, on either stream.
        EXPECT_TRUE((run.out.join(u'\n') + run.err).contains(folder + QStringLiteral("/ohne-exif.jpg")))
            << run.out.join(u'\n').toStdString() << run.err.toStdString();
    }
    // The photo with EXIF data was renamed (its number depends on the folder's order): only the skipped
    // one made the exit code.
    const QStringList renamed = entriesOf(mDir.filePath(QStringLiteral("rename")));
    ASSERT_EQ(renamed.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^N [12]\\.jpg$")).match(renamed[0]).hasMatch())
        << renamed[0].toStdString();
    EXPECT_EQ(renamed[1], QStringLiteral("ohne-exif.jpg"));
}

TEST_F(BatchCommandLineTest, APathThatIsNotUtf8IsTakenAsTheBytesItIs) {
    // "München" as an old Windows disk names it: Latin-1, no valid UTF-8.
    const fs::path folder = fs::path(mPhotos.toStdString()) / "M\xfc"
                                                              "nchen";
    fs::create_directories(folder);
    const TRemoveTreeAtEnd removeAtEnd{folder};
    fs::copy_file(fs::path(mPhotos.toStdString()) / "Canon_40D.jpg", folder / "Canon_40D.jpg");
    const QByteArray path = QByteArray::fromStdString(folder.native());

    TRun run = runBatchBytes({"rename", "--pattern", "Urlaub", "--dry-run", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.out.size(), 1);
    EXPECT_TRUE(run.out[0].contains(QStringLiteral("/München/Canon_40D.jpg ---> ")))
        << run.out[0].toStdString();

    run = runBatchBytes({"rename", "--pattern", "Urlaub", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(fs::exists(folder / "Urlaub 1.jpg"));
    EXPECT_FALSE(fs::exists(folder / "Canon_40D.jpg"));

    // An option's value is text: bytes that are none are refused rather than read as another folder.
    const auto before = everything();
    run = runBatchBytes({"rename", "--pattern", "N", "--mode", "copy", "--target", path, path});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Der Wert von --target ist kein gültiger Text")))
        << run.err.toStdString();
    EXPECT_EQ(everything(), before);
}

TEST_F(BatchCommandLineTest, ControlCharactersOfANameReachTheTerminalAsDots) {
    // An escape sequence, a C1 control (CSI) and a line break, which would fake a protocol line.
    const QByteArray name = "rot\x1b[31m\xc2\x9b"
                            "2J\nUmbenennen: x";
    const fs::path photo = fs::path(mPhotos.toStdString()) / (name.toStdString() + ".jpg");
    fs::copy_file(fs::path(mPhotos.toStdString()) / "Canon_40D.jpg", photo);
    fs::remove(fs::path(mPhotos.toStdString()) / "Canon_40D.jpg");
    fs::remove(fs::path(mPhotos.toStdString()) / "Nikon_D70.jpg");
    const QString shown = QStringLiteral("rot.[31m.2J.Umbenennen: x.jpg");

    const auto expectNoControlCharacters = [](const QByteArray& bytes) {
        for (const char c : bytes) {
            EXPECT_FALSE(c != '\n' && static_cast<unsigned char>(c) < 0x20) << int(c);
        }
        EXPECT_FALSE(bytes.contains("\xc2\x9b"));
    };
    TRun run = runBatchBytes({"rename", "--pattern", "N", "--dry-run", QFile::encodeName(mPhotos)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    expectNoControlCharacters(run.outBytes);
    EXPECT_EQ(run.out, QStringList{mPhotos + u'/' + shown + QStringLiteral(" ---> ") + mPhotos +
                                   QStringLiteral("/N 1.jpg")});

    run = runBatchBytes({"rename", "--pattern", "N", QFile::encodeName(mPhotos)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    expectNoControlCharacters(run.outBytes);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Umbenennen: ") + shown + QStringLiteral(" ---> N 1.jpg")))
        << run.out.join(u'\n').toStdString();

    // Also the errors: a name that is no photo is shown as it would be shown in the protocol.
    run = runBatchBytes({"report", QFile::encodeName(mPhotos) + "/\x1b]0;Titel\x07.jpg"});
    EXPECT_EQ(run.exitCode, 2);
    expectNoControlCharacters(run.err.toUtf8());
    EXPECT_TRUE(run.err.contains(QStringLiteral("/.]0;Titel..jpg"))) << run.err.toStdString();
}

} // namespace
