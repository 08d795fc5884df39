// SPDX-License-Identifier: MIT
// Packing into zip archives, each archive opened by other programs (bsdtar, 7z, unzip) to see what it holds.
#include "lumora/jobs/ZipPacker.h"

#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/tests/RenameTestSupport.h"

#include <QFileInfo>
#include <QMap>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

/// The entry names as bsdtar lists them, in archive order.
QStringList entriesByBsdtar(const QString& archive) {
    // Starts at -1, so the check below fails if runTool leaves the code unset.
    int exitCode = -1;
    const QString output = runTool(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline, so the list holds exactly one
    // name per listed entry.
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// One value per entry from 7z's technical listing ("Method", "Encrypted", ...).
QStringList sevenZipValues(const QString& archive, const QString& key) {
    const QString output =
        runTool(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), archive});
    // Values are collected in listing order, one per entry block, so tests can compare them joined
    // with "|" as in "Deflate:Maximum|Store".
    QStringList values;
    bool inEntries = false;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        // Latches on the first line that begins with ten dashes. Any "Method = " or "Encrypted = "
        // line printed before it is not counted as an entry.
        inEntries = inEntries || line.startsWith(QStringLiteral("----------"));
        if (inEntries && line.startsWith(key + QStringLiteral(" = "))) {
            // Skips the key and the three characters of " = ". For example, with key "Method" (6
            // characters), "Method = Store" yields mid(9), which is "Store". trimmed() also strips
            // a trailing carriage return.
            values.append(line.mid(key.size() + 3).trimmed());
        }
    }
    return values;
}

/// Exit code of bsdtar unpacking the archive into a fresh folder with the password.
int bsdtarExtract(const QString& archive, const QString& password) {
    // The folder and everything bsdtar wrote into it are removed when this returns, so only the
    // exit code is kept.
    QTemporaryDir into;
    int exitCode = -1;
    runTool(QStringLiteral("bsdtar"),
            {QStringLiteral("-xf"), archive, QStringLiteral("-C"), into.path(),
             QStringLiteral("--passphrase"), password},
            &exitCode);
    return exitCode;
}

/// Exit code of "7z t" with the password (never one typed on a command line of the program itself).
int sevenZipTest(const QString& archive, const QString& password) {
    int exitCode = -1;
    // The password goes into the same argument as -p, so blanks and umlauts in it reach 7z as part
    // of a single argument.
    runTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-p") + password, archive}, &exitCode);
    return exitCode;
}

/// What an unpacking program left in a fresh folder: its exit code and the files with their contents.
struct TUnpacked {
    int ExitCode = -1;
    QMap<QString, QByteArray> Files;
};

/// Unpacks the archive with "unzip" or "7z" and the password.
TUnpacked unpack(const QString& tool, const QString& archive, const QString& password) {
    // Unpacks into a fresh folder per call, so files from an earlier unpack cannot show up in this
    // result.
    QTemporaryDir into;
    // unzip takes the password as a separate argument after -P and the target after -d. For 7z, -p
    // and -o are attached to their values, and -y answers any prompt so the run never waits for
    // input.
    const QStringList arguments =
        tool == QLatin1String("unzip")
            ? QStringList{QStringLiteral("-P"), password, archive, QStringLiteral("-d"), into.path()}
            : QStringList{QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p") + password,
                          QStringLiteral("-o") + into.path(), archive};
    TUnpacked result;
    runTool(tool, arguments, &result.ExitCode);
    // The contents are read into the map before into goes out of scope and deletes the folder.
    for (const QString& name : entriesOf(into.path())) {
        result.Files.insert(name, readAll(into.filePath(name)));
    }
    return result;
}

// Each test gets its own temporary folder. Input files go into its Bilder subfolder and the
// archive Urlaub.zip sits beside it, so entriesOf(mFolder) counts only the input files.
class ZipPackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mFolder = mTemp.path() + QStringLiteral("/Bilder/");
        ASSERT_TRUE(QDir().mkpath(mFolder));
        mArchive = mTemp.path() + QStringLiteral("/Urlaub.zip");
    }

    // Empty bytes mean "copy the test photo", so this helper cannot create a zero-byte file.
    QString addFile(const QString& name, const QByteArray& bytes = {}) {
        const QString path = mFolder + name;
        writeAll(path, bytes.isEmpty() ? readAll(testPhoto(QStringLiteral("Canon_40D.jpg"))) : bytes);
        return path;
    }

    // Encrypt is derived from the password being non-empty, so callers only pass a password.
    // Progress percents pile up in mPercents across calls, and Cancel reads mCancel at the moment
    // it is asked, so a test can flip mCancel between packs.
    TPackResult pack(const QStringList& files, bool moveIntoZip = false, const QString& password = {},
                     bool storePaths = false, TZipEncryption encryption = TZipEncryption::ZipCrypto) {
        TPackRequest request;
        request.Archive = NativePath(mArchive);
        for (const QString& file : files) {
            request.Files.push_back(NativePath(file));
        }
        request.MoveIntoZip = moveIntoZip;
        request.StorePaths = storePaths;
        request.Encrypt = !password.isEmpty();
        request.Password = password;
        request.Encryption = encryption;
        TPackProgress progress;
        progress.Progress = [this](int percent) {
            mPercents.append(percent);
        };
        progress.Cancel = [this] {
            return mCancel;
        };
        return PackFiles(request, mActions, progress);
    }

    QTemporaryDir mTemp;
    QString mFolder;
    QString mArchive;
    TFileActions mActions;
    QList<int> mPercents;
    bool mCancel = false;
};

} // namespace

// Entries keep the caller's order (b.jpg before a.jpg, not sorted). Only the .PNG file is stored,
// which shows the extension check ignores case. Even 5000 identical bytes are not compressed when
// the kind says store.
TEST_F(ZipPackerTest, EntriesInListOrderCompressedOrStoredByKind) {
    const QStringList files{addFile(QStringLiteral("Liesmich.txt"), "Urlaub 2009\r\n"),
                            addFile(QStringLiteral("b.jpg")), addFile(QStringLiteral("a.jpg")),
                            addFile(QStringLiteral("bild.PNG"), QByteArray(5000, 'p'))};

    const TPackResult result = pack(files);

    ASSERT_EQ(result.Outcome, TPackOutcome::Packed) << result.Error.toStdString();
    EXPECT_EQ(entriesByBsdtar(mArchive), (QStringList{QStringLiteral("Liesmich.txt"), QStringLiteral("b.jpg"),
                                                      QStringLiteral("a.jpg"), QStringLiteral("bild.PNG")}));
    EXPECT_EQ(str(sevenZipValues(mArchive, QStringLiteral("Method"))),
              "Deflate:Maximum|Deflate:Maximum|Deflate:Maximum|Store");
    // With an empty password the test succeeds, which shows the archive is not encrypted.
    EXPECT_EQ(sevenZipTest(mArchive, QString()), 0);
    // value() on an empty list returns 0, so missing progress fails the check instead of crashing.
    EXPECT_EQ(mPercents.value(mPercents.size() - 1), 100);
    EXPECT_EQ(entriesOf(mFolder).size(), 4) << "nothing deleted without MoveIntoZip";
}

TEST_F(ZipPackerTest, EachEncryptionOpensInItsToolsWithTheRightPasswordOnly) {
    const QMap<QString, QByteArray> photos{
        {QStringLiteral("a.jpg"), readAll(testPhoto(QStringLiteral("Canon_40D.jpg")))},
        {QStringLiteral("b.jpg"), readAll(testPhoto(QStringLiteral("Nikon_D70.jpg")))}};
    const QStringList files{addFile(QStringLiteral("a.jpg"), photos[QStringLiteral("a.jpg")]),
                            addFile(QStringLiteral("b.jpg"), photos[QStringLiteral("b.jpg")])};
    // Blanks and umlauts belong to the password.
    const QString password = QStringLiteral("Geheim äöü ");
    // Per encryption kind: the method 7z must report for both entries, and the tools that must
    // open the archive.
    struct TCase {
        const char* name;
        TZipEncryption encryption;
        const char* method;
        QStringList tools;
    };
    const TCase cases[] = {
        {"compatible",
         TZipEncryption::ZipCrypto,
         "ZipCrypto Deflate:Maximum|ZipCrypto Deflate:Maximum",
         {QStringLiteral("unzip"), QStringLiteral("7z")}},
        {"secure",
         TZipEncryption::Aes256,
         "AES-256 Deflate:Maximum|AES-256 Deflate:Maximum",
         {QStringLiteral("7z")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own archive, so the second case never adds to the first one's
        // entries.
        mArchive = mTemp.path() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".zip");
        ASSERT_EQ(pack(files, false, password, false, c.encryption).Outcome, TPackOutcome::Packed);
        EXPECT_EQ(str(sevenZipValues(mArchive, QStringLiteral("Method"))), c.method);
        for (const QString& tool : c.tools) {
            SCOPED_TRACE(tool.toStdString());
            const TUnpacked right = unpack(tool, mArchive, password);
            EXPECT_EQ(right.ExitCode, 0);
            // Compares names and bytes of every unpacked file with the originals.
            EXPECT_TRUE(right.Files == photos) << "every photo comes out whole";

            // The wrong password is the right one without its trailing blank, so it differs by a
            // single character.
            const TUnpacked wrong = unpack(tool, mArchive, QStringLiteral("Geheim äöü"));
            EXPECT_NE(wrong.ExitCode, 0);
            // Mostly the password check stops the tool before it writes anything. One wrong password in
            // 256 passes ZipCrypto's one check byte; the data it then decrypts is garbage that no tool
            // unpacks, and at most an empty or broken stub of a file is left.
            for (auto file = wrong.Files.cbegin(); file != wrong.Files.cend(); ++file) {
                // Checked against the contents, whatever name the leftover file has.
                EXPECT_FALSE(photos.values().contains(file.value())) << file.key().toStdString();
            }
        }
    }
}

TEST_F(ZipPackerTest, PasswordGivesAes256ThatOnlyTheRightPasswordOpens) {
    const QStringList files{addFile(QStringLiteral("a.jpg")), addFile(QStringLiteral("b.jpg"))};
    // Blanks belong to the password.
    const QString password = QStringLiteral("Geheim äöü ");

    ASSERT_EQ(pack(files, false, password, false, TZipEncryption::Aes256).Outcome, TPackOutcome::Packed);

    EXPECT_EQ(str(sevenZipValues(mArchive, QStringLiteral("Method"))),
              "AES-256 Deflate:Maximum|AES-256 Deflate:Maximum");
    // The two 7z checks differ only by the trailing blank, and the two bsdtar checks only by the
    // case of the first letter. Both must be taken exactly.
    EXPECT_EQ(sevenZipTest(mArchive, password), 0);
    EXPECT_NE(sevenZipTest(mArchive, QStringLiteral("Geheim äöü")), 0);
    EXPECT_EQ(bsdtarExtract(mArchive, password), 0);
    EXPECT_NE(bsdtarExtract(mArchive, QStringLiteral("geheim äöü ")), 0);

    // Up to 128 characters are taken (7-Zip itself reads at most 99; bsdtar reads them all).
    const QString longest(128, u'x');
    mArchive = mTemp.path() + QStringLiteral("/Lang.zip");
    ASSERT_EQ(pack(files, false, longest, false, TZipEncryption::Aes256).Outcome, TPackOutcome::Packed);
    EXPECT_EQ(bsdtarExtract(mArchive, longest), 0);
    // Dropping the last of the 128 characters must fail, so the 128th character is really part of
    // the key.
    EXPECT_NE(bsdtarExtract(mArchive, longest.left(127)), 0);

    // The next archive without a password is not encrypted.
    mArchive = mTemp.path() + QStringLiteral("/Offen.zip");
    // No password, so Encrypt is false. 7z reports "-" for Encrypted on each of the two entries.
    ASSERT_EQ(pack(files).Outcome, TPackOutcome::Packed);
    EXPECT_EQ(sevenZipValues(mArchive, QStringLiteral("Encrypted")),
              (QStringList{QStringLiteral("-"), QStringLiteral("-")}));
}

// Packing with MoveIntoZip empties the folder. A later pack into the same path appends c.jpg after
// the existing entries instead of replacing the archive.
TEST_F(ZipPackerTest, MoveIntoZipDeletesOnlyWhatTheClosedArchiveHolds) {
    const QStringList first{addFile(QStringLiteral("a.jpg")), addFile(QStringLiteral("b.jpg"))};
    ASSERT_EQ(pack(first, true).Outcome, TPackOutcome::Packed);
    EXPECT_EQ(entriesOf(mFolder), QStringList());

    // The next job without it: its files stay, and the archive is added to.
    const QStringList second{addFile(QStringLiteral("c.jpg"))};
    ASSERT_EQ(pack(second).Outcome, TPackOutcome::Packed);
    EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("c.jpg")});
    EXPECT_EQ(entriesByBsdtar(mArchive),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
}

// The first pack creates the archive, and its bytes are kept as the reference every failure must
// leave untouched.
TEST_F(ZipPackerTest, FailuresDeleteNothingAndLeaveTheArchiveAsItWas) {
    const QString a = addFile(QStringLiteral("a.jpg"));
    ASSERT_EQ(pack({a}).Outcome, TPackOutcome::Packed);
    const QByteArray archive = readAll(mArchive);
    ASSERT_TRUE(QDir().mkpath(mFolder + QStringLiteral("anders")));
    const QString b = addFile(QStringLiteral("b.jpg"));
    const QString sameNameElsewhere = addFile(QStringLiteral("anders/b.jpg"));

    struct TCase {
        const char* what;
        QStringList files;
    };
    // Each case pairs b.jpg with one bad file. The whole job fails, and b.jpg is kept even though
    // MoveIntoZip is set.
    const TCase cases[] = {
        {"a missing file", {b, mFolder + QStringLiteral("fehlt.jpg")}},
        {"two entries of one name", {b, sameNameElsewhere}},
        {"a name the archive holds already", {b, a}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // MoveIntoZip is on, so the existence check below shows that a failure deletes no input.
        const TPackResult result = pack(c.files, true);
        EXPECT_EQ(result.Outcome, TPackOutcome::Failed);
        EXPECT_FALSE(result.Error.isEmpty());
        EXPECT_EQ(readAll(mArchive), archive);
        EXPECT_TRUE(QFile::exists(a) && QFile::exists(b) && QFile::exists(sameNameElsewhere));
    }
    {
        // The limit object exists only inside this block. The pack done while it exists must fail,
        // and the checks after the block show nothing changed and no extra file stayed in the
        // temporary root.
        const TFileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.Active());
        EXPECT_EQ(pack({b}, true).Outcome, TPackOutcome::Failed);
    }
    EXPECT_EQ(readAll(mArchive), archive);
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_EQ(entriesOf(mTemp.path()), (QStringList{QStringLiteral("Bilder"), QStringLiteral("Urlaub.zip")}))
        << "no temporary file of libzip left";

    // A file of the archive's name that is no zip archive is neither replaced nor added to.
    writeAll(mArchive, "kein Archiv");
    EXPECT_EQ(pack({b}, true).Outcome, TPackOutcome::Failed);
    EXPECT_EQ(readAll(mArchive), QByteArray("kein Archiv"));
}

TEST_F(ZipPackerTest, ALinkAtTheArchivesNameIsNeitherFollowedNorReplaced) {
    const QString a = addFile(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QDir().mkpath(mTemp.path() + QStringLiteral("/draussen")));
    // Behind the link an archive, which would be added to, and a file that is none.
    const QString outsideArchive = mTemp.path() + QStringLiteral("/draussen/fremd.zip");
    const QString outsideFile = mTemp.path() + QStringLiteral("/draussen/victim.conf");
    writeAll(outsideFile, "geheim");
    // A real archive is made and then moved out, so one link target is a valid zip that could be
    // appended to.
    ASSERT_EQ(pack({addFile(QStringLiteral("x.jpg"))}).Outcome, TPackOutcome::Packed);
    ASSERT_TRUE(QFile::rename(mArchive, outsideArchive));
    const QByteArray archive = readAll(outsideArchive);
    for (const QString& outside : {outsideArchive, outsideFile}) {
        SCOPED_TRACE(outside.toStdString());
        QFile::remove(mArchive);
        // The archive path becomes a symbolic link to a file outside the test folder.
        ASSERT_TRUE(QFile::link(outside, mArchive));

        const TPackResult result = pack({a}, true);

        EXPECT_EQ(result.Outcome, TPackOutcome::Failed);
        // The error text must name the symbolic link. The check is against the German wording the
        // packer produces.
        EXPECT_TRUE(result.Error.contains(QStringLiteral("symbolische Verknüpfung")))
            << result.Error.toStdString();
        // The path is still the same link with the same target, not a regular file put in its
        // place.
        EXPECT_EQ(QFileInfo(mArchive).symLinkTarget(), outside);
        EXPECT_TRUE(QFile::exists(a)) << "nothing was moved into a zip";
    }
    // Neither link target changed, byte for byte.
    EXPECT_EQ(readAll(outsideArchive), archive);
    EXPECT_EQ(readAll(outsideFile), QByteArray("geheim"));
}

TEST_F(ZipPackerTest, CancelLeavesNoPartialArchive) {
    const QStringList files{addFile(QStringLiteral("a.jpg")), addFile(QStringLiteral("b.jpg"))};
    // Cancel answers true from the start. No archive file and no temporary file may appear, and
    // both inputs stay although MoveIntoZip is set.
    mCancel = true;
    EXPECT_EQ(pack(files, true).Outcome, TPackOutcome::Cancelled);
    EXPECT_EQ(entriesOf(mTemp.path()), QStringList{QStringLiteral("Bilder")});
    EXPECT_EQ(entriesOf(mFolder).size(), 2);

    mCancel = false;
    ASSERT_EQ(pack({files[0]}).Outcome, TPackOutcome::Packed);
    const QByteArray archive = readAll(mArchive);
    mCancel = true;
    // A cancelled append leaves the earlier archive byte-identical and leaves no temporary file
    // beside it.
    EXPECT_EQ(pack({files[1]}).Outcome, TPackOutcome::Cancelled);
    EXPECT_EQ(readAll(mArchive), archive);
    EXPECT_EQ(entriesOf(mTemp.path()), (QStringList{QStringLiteral("Bilder"), QStringLiteral("Urlaub.zip")}));
}

TEST_F(ZipPackerTest, StoredPathsAreRelativeAndUnpackBelowTheTargetFolder) {
    const QString file = addFile(QStringLiteral("a.jpg"));
    ASSERT_EQ(pack({file}, false, {}, true).Outcome, TPackOutcome::Packed);

    // The stored name is the file's absolute path without its leading slash. For example, with
    // mFolder "/tmp/q/Bilder/" it is "tmp/q/Bilder/a.jpg".
    const QString expected = QDir(mFolder).absoluteFilePath(QStringLiteral("a.jpg")).mid(1);
    EXPECT_EQ(entriesByBsdtar(mArchive), QStringList{expected});
    const QString unpacked = mTemp.path() + QStringLiteral("/aus");
    ASSERT_TRUE(QDir().mkpath(unpacked));
    int exitCode = -1;
    runTool(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), mArchive, QStringLiteral("-C"), unpacked},
            &exitCode);
    EXPECT_EQ(exitCode, 0);
    // The file unpacks under the target folder at that relative path, with its original contents.
    EXPECT_EQ(readAll(unpacked + QLatin1Char('/') + expected), readAll(file));
}

TEST_F(ZipPackerTest, ArchiveTakesTheTimeOfItsNewestEntry) {
    const QString older = addFile(QStringLiteral("a.jpg"));
    const QString newer = addFile(QStringLiteral("b.jpg"));
    const QDateTime newest(QDate(2009, 12, 31), QTime(14, 35, 6));
    for (const auto& [path, time] :
         {std::pair{older, QDateTime(QDate(2009, 8, 15), QTime(10, 0, 0))}, std::pair{newer, newest}}) {
        QFile file(path);
        // QFile::setFileTime works only on an open file, so each file is opened before its
        // modification time is set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    ASSERT_EQ(pack({older, newer}).Outcome, TPackOutcome::Packed);
    // The archive's modification time becomes the latest entry time (31.12.2009 14:35:06), not the
    // time it was packed.
    EXPECT_EQ(QFileInfo(mArchive).lastModified(), newest);
}

TEST(ZipNames, ArchivePathAndEntryNames) {
    // ArchivePath trims blanks from folder and name, avoids a doubled slash when the folder ends
    // in one, and appends ".zip".
    RenameOptions options;
    options.ZipFolder = QStringLiteral(" /archiv ");
    options.ZipName = QStringLiteral(" Urlaub ");
    EXPECT_EQ(ArchivePath(options), QStringLiteral("/archiv/Urlaub.zip"));
    options.ZipFolder = QStringLiteral("/archiv/");
    EXPECT_EQ(ArchivePath(options), QStringLiteral("/archiv/Urlaub.zip"));
    // With stored paths, "." and ".." segments are resolved and the leading slash dropped. Without
    // them, only the file name remains.
    EXPECT_EQ(ZipEntryName("/bilder/./2009/../a.jpg", true), "bilder/a.jpg");
    EXPECT_EQ(ZipEntryName("/bilder/a.jpg", false), "a.jpg");
    for (const char* stored : {"a.gif", "a.PNG", "a.zip", "a.tgz", "a.gzip", "a.jar", "a.z"}) {
        EXPECT_TRUE(IsStoredUncompressed(stored)) << stored;
    }
    // "gif" has no dot and "a.zipx" only begins with a stored extension, so both are compressed.
    // The whole suffix after the dot must match.
    for (const char* compressed : {"a.jpg", "a.txt", "gif", "a.zipx"}) {
        EXPECT_FALSE(IsStoredUncompressed(compressed)) << compressed;
    }
}
