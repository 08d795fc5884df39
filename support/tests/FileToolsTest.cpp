// SPDX-License-Identifier: MIT
#include "support/SystemPlatform.h"
#include "support/eFileTools.h"
#include "support/eStrTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Test paths are written with backslashes and turned into the native form, so the cases read like the
/// paths users know and still test the native separator.
QString nat(const char* path) {
    QString text = QString::fromUtf8(path);
    // On a system whose separator is the backslash this changes nothing. Elsewhere each backslash
    // becomes the native separator, in expected values too.
    return text.replace(u'\\', QDir::separator());
}

// One input path and the expected result of each of the four helpers, all written with
// backslashes.
struct TPathCase {
    const char* path;
    const char* fileName;
    const char* folder;
    const char* extension;
    const char* baseName;
};

// The extension is the lowercased text after the last dot of the whole path, and the base name is
// the lowercased text from the last separator to the first dot. So "bild.neu.jpg" gives "jpg" and
// "bild". "C:\Bil.der\README" has no dot in its name, so its extension is "der\readme" and its
// base name is empty. A path without any dot returns the whole path lowercased as its extension.
TEST(PathHelpers, CutPathsAtTheRightSeparatorAndDot) {
    const TPathCase cases[] = {
        {"C:\\Bilder\\Urlaub\\IMG_0815.JPG", "IMG_0815.JPG", "C:\\Bilder\\Urlaub\\", "jpg", "img_0815"},
        {"C:\\Bilder\\bild.neu.jpg", "bild.neu.jpg", "C:\\Bilder\\", "jpg", "bild"},
        {"IMG_1.Jpeg", "IMG_1.Jpeg", "", "jpeg", "img_1"},
        {"C:\\Bilder\\README", "README", "C:\\Bilder\\", "c:\\bilder\\readme", ""},
        {"C:\\Bil.der\\README", "README", "C:\\Bil.der\\", "der\\readme", ""},
        {"C:\\Bilder\\.hidden", ".hidden", "C:\\Bilder\\", "hidden", ""},
        {"C:\\Bilder\\", "", "C:\\Bilder\\", "c:\\bilder\\", ""},
        {"", "", "", "", ""},
        {"Ä\\ÖL.TXT", "ÖL.TXT", "Ä\\", "txt", "öl"},
    };
    for (const TPathCase& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = nat(c.path);
        EXPECT_EQ(GetFileNamePart(path), nat(c.fileName));
        EXPECT_EQ(GetFolderPart(path), nat(c.folder));
        // Expected extensions are passed through nat as well, because some of them contain a
        // separator.
        EXPECT_EQ(GetExtensionLower(path), nat(c.extension));
        EXPECT_EQ(GetBaseNameLower(path), nat(c.baseName));
    }
}

// An empty path stays empty, and a path that already ends in a separator is left alone. Even
// "Bilder\\" keeps both separators instead of being reduced to one.
TEST(PathHelpers, AddBackslashAppendsOneNativeSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"C:\\", "C:\\"}, {"C:\\Bilder", "C:\\Bilder\\"}, {"Bilder\\\\", "Bilder\\\\"}};
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AddBackslash(nat(path)), nat(expected));
    }
    // Checks the native separator directly, independent of the nat conversion.
    EXPECT_EQ(AddBackslash(QStringLiteral("x")).back(), QDir::separator());
}

// Any dot in the path blocks the default extension, even one in a folder name such as
// "Ordner.alt". An empty name becomes ".lst".
TEST(PathHelpers, AddDefaultExtensionOnlyWhenNoDotAnywhere) {
    const std::pair<const char*, const char*> cases[] = {{"liste", "liste.lst"},
                                                         {"liste.txt", "liste.txt"},
                                                         {"C:\\Ordner.alt\\liste", "C:\\Ordner.alt\\liste"},
                                                         {"", ".lst"}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AddDefaultExtension(nat(name), QStringLiteral("lst")), nat(expected));
    }
}

// Only the pipe, the double quote, the angle brackets and the backslash are refused. Colon,
// question mark and star pass, and so does the empty name.
TEST(PathHelpers, IsValidFileNameRefusesExactlyTheReservedCharacters) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},       {"Urlaub 2024", true}, {"a:b", true},   {"wer?", true},
        {"stern*", true}, {"Ä-ö_ü.jpg", true},   {"a|b", false},  {"a\"b", false},
        {"a<b", false},   {"a>b", false},        {"a\\b", false},
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsValidFileName(QString::fromUtf8(name)), valid);
    }
    // A name holding the native separator would end up in another folder.
    EXPECT_FALSE(IsValidFileName(QStringLiteral("a") + QDir::separator() + QStringLiteral("b")));
}

TEST(StringHelpers, ReplaceAllReplacesEachOccurrenceOnce) {
    struct TCase {
        const char* text;
        const char* searched;
        const char* replacement;
        const char* expected;
    };
    const TCase cases[] = {
        {"a-b-c", "-", "--", "a--b--c"}, // replacement holds the searched text: ends, no re-scan
        {"aaa", "aa", "b", "ba"},        // scan goes on behind the replacement
        {"Bild BILD bild", "bild", "x", "Bild BILD x"}, // case-sensitive
        {"abc", "", "x", "abc"},                        // empty searched text changes nothing
        {"", "a", "b", ""},
        {"%EXD_%EXD", "%EXD", "", "_"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.searched),
                             QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected));
    }
}

class FileHelpers : public ::testing::Test {
protected:
    // The folder and every file made in it are removed when the fixture ends.
    QTemporaryDir mDir;

    // Writes a single byte. QFile's destructor closes the file when this returns, so the file is
    // complete before the test uses it.
    QString makeFile(const QString& name) const {
        const QString path = mDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
};

// The modification time is cut to even seconds, milliseconds dropped: 10:15:33 gives 10:15:32,
// 10:15:32.999 gives 10:15:32, and 23:59:59.500 gives 23:59:58. The result is in local time.
TEST_F(FileHelpers, GetFileDateTimeRoundsDownToEvenSecondsInLocalTime) {
    struct TCase {
        QTime written;
        QTime expected;
    };
    const TCase cases[] = {
        {QTime(10, 15, 33), QTime(10, 15, 32)}, {QTime(10, 15, 32, 999), QTime(10, 15, 32)},
        {QTime(10, 15, 34), QTime(10, 15, 34)}, {QTime(23, 59, 59, 500), QTime(23, 59, 58)},
        {QTime(0, 0, 1), QTime(0, 0, 0)},
    };
    const QString path = makeFile(QStringLiteral("bild.jpg"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.written.toString(QStringLiteral("hh:mm:ss.zzz")).toStdString());
        const QDateTime written(QDate(2023, 7, 14), c.written);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        // The file is closed before GetFileDateTime reads the time back.
        file.close();
        const QDateTime result = GetFileDateTime(path);
        EXPECT_EQ(result.date(), QDate(2023, 7, 14));
        EXPECT_EQ(result.time(), c.expected);
        EXPECT_EQ(result.timeSpec(), Qt::LocalTime);
    }
}

TEST_F(FileHelpers, GetFileDateTimeKeepsTheInstantAcrossDaylightSavingChanges) {
    // In Berlin the clock shows 02:00:01 twice on 27 October 2024: each file keeps its own hour. On 31 March
    // 2024 it jumps from 01:59:59 to 03:00:00.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Without a reload, the process would keep the zone it had loaded before TZ changed.
    platformReloadTimeZone();
    struct TCase {
        qint64 written; ///< seconds since the epoch
        qint64 expected;
        QTime local;
        int offset;
    };
    // Each written second is odd and each expected second is one less. The two "02:00:01" cases
    // are 3600 epoch seconds apart, yet both show 02:00:00, with offsets 7200 and 3600, so the
    // rounding keeps the instant rather than the clock reading.
    const TCase cases[] = {
        {1729987201, 1729987200, QTime(2, 0, 0), 7200}, // first 02:00:01, summer time
        {1729990801, 1729990800, QTime(2, 0, 0), 3600}, // second 02:00:01, winter time
        {1729990799, 1729990798, QTime(2, 59, 58), 7200}, {1711846799, 1711846798, QTime(1, 59, 58), 3600},
        {1711846801, 1711846800, QTime(3, 0, 0), 7200},
    };
    const QString path = makeFile(QStringLiteral("bild.jpg"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.written);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(c.written, Qt::UTC),
                                     QFileDevice::FileModificationTime));
        file.close();
        const QDateTime result = GetFileDateTime(path);
        EXPECT_EQ(result.toSecsSinceEpoch(), c.expected);
        EXPECT_EQ(result.time(), c.local);
        EXPECT_EQ(result.offsetFromUtc(), c.offset);
        EXPECT_EQ(result.timeSpec(), Qt::LocalTime);
    }
    // TZ is unset again if it was unset before, because an empty TZ is not the same as no TZ.
    if (hadZone) {
        qputenv("TZ", oldZone);
    } else {
        qunsetenv("TZ");
    }
    platformReloadTimeZone();
}

TEST_F(FileHelpers, GetFileDateTimeIsInvalidForFoldersAndMissingFiles) {
    // A folder gives an invalid time as well, not only a path that does not exist.
    EXPECT_FALSE(GetFileDateTime(mDir.path()).isValid());
    EXPECT_FALSE(GetFileDateTime(mDir.filePath(QStringLiteral("fehlt.jpg"))).isValid());
}

TEST_F(FileHelpers, FolderExistsOnlyForFolders) {
    const QString file = makeFile(QStringLiteral("datei.txt"));
    const QString folder = QDir::toNativeSeparators(mDir.path());
    // A trailing separator still counts as the folder. A plain file, a missing path and the empty
    // string do not.
    const std::pair<QString, bool> cases[] = {
        {folder, true},
        {AddBackslash(folder), true},
        {QDir::toNativeSeparators(file), false},
        {AddBackslash(folder) + QStringLiteral("fehlt"), false},
        {QString(), false},
    };
    for (const auto& [path, exists] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(FolderExists(path), exists);
    }
}

TEST_F(FileHelpers, TempDirEndsInSeparatorAndExists) {
    // TMPDIR points at the test folder, so GetTempDir can be checked against a known path.
    qputenv("TMPDIR", QDir::toNativeSeparators(mDir.path()).toLocal8Bit());
    const QString temp = TDirInfo().GetTempDir();
    qunsetenv("TMPDIR");
    // The result carries one trailing native separator.
    EXPECT_EQ(temp, AddBackslash(QDir::toNativeSeparators(mDir.path())));
    EXPECT_TRUE(FolderExists(temp));
}

TEST_F(FileHelpers, UserNameIsTheOwnerOfNewFiles) {
    // A file we create belongs to the user who runs the program: an independent source for the name.
    const QString file = makeFile(QStringLiteral("neu.txt"));
    EXPECT_EQ(GetCurrentUserName(), QFileInfo(file).owner());
    // The computer name is only checked for being non-empty, since there is no independent source
    // to compare it with.
    EXPECT_FALSE(GetLocalComputerName().isEmpty());
}

} // namespace
