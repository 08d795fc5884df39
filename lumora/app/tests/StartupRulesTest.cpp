// SPDX-License-Identifier: MIT
#include "lumora/app/StartupRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests call the free functions of StartupRules with hand-set TProgramSettings values and
// temporary folders, with no window involved. MissingFolderWarnings is checked on a table of
// start, output and zip folder values, InsertKeyCommand on every pairing of the Insert flag with
// InsOption values in and out of range, and PrepareDataFolder on creating its data folder and on
// the German error text it gives when a folder cannot be made. The warning texts are written out
// in full, CR LF pairs included, because the lists are compared exactly.
const QString kStartWarning = QStringLiteral(
    "Der angegebene Startordner wurde nicht gefunden !\r\n\r\nBitte überprüfen Sie Ihre Einstellungen !");
const QString kOutputWarning = QStringLiteral(
    "Der angegebene Ausgabeordner wurde nicht gefunden !\r\n\r\nBitte überprüfen Sie Ihre Einstellungen !");
const QString kZipWarning = QStringLiteral(
    "Der angegebene Zipordner wurde nicht gefunden !\r\n\r\nBitte überprüfen Sie Ihre Einstellungen !");

// The warnings always come in the order start, output, zip; an empty or blank-only value counts as
// not set and gives none, and a path naming a file counts as missing.
TEST(StartupRules, MissingFolderWarningsInOrderWhateverTheOptions) {
    QTemporaryDir dir;
    const QString there = dir.path();
    const QString missing = dir.filePath(QStringLiteral("fehlt"));
    struct TCase {
        const char* name;
        QString start, output, zip;
        QStringList expected;
    };
    const TCase cases[] = {
        {"nothing set", {}, {}, {}, {}},
        {"blanks only", QStringLiteral("   "), QStringLiteral(" "), {}, {}},
        {"all exist", there, there, there, {}},
        {"all missing", missing, missing, missing, {kStartWarning, kOutputWarning, kZipWarning}},
        {"zip missing", there, {}, missing, {kZipWarning}},
        {"a file is no folder", {}, dir.filePath(QStringLiteral("datei.txt")), {}, {kOutputWarning}},
    };
    // The file is made before the loop so the "a file is no folder" case names an existing path
    // that is not a folder.
    QFile file(dir.filePath(QStringLiteral("datei.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const auto& c : cases) {
        TProgramSettings s; // Start, StdAusgabe and ZipAusgabe stay off: the check ignores them
        s.StartOrdner = c.start;
        s.StdOrdner = c.output;
        s.ZipOrdner = c.zip;
        // The case name in the message shows which row of the table failed.
        EXPECT_EQ(MissingFolderWarnings(s), c.expected) << c.name;
    }
}

// With Insert off the option is ignored; with it on, 0, 1 and 2 choose a command and any other
// value, such as 3 or -1, gives None.
TEST(StartupRules, InsertKeyChoices) {
    struct TCase {
        bool insert;
        int option;
        TInsertCommand expected;
    };
    const TCase cases[] = {
        {false, 0, TInsertCommand::None},        {false, 1, TInsertCommand::None},
        {true, 0, TInsertCommand::ChooseFolder}, {true, 1, TInsertCommand::AddImages},
        {true, 2, TInsertCommand::AddFolder},    {true, 3, TInsertCommand::None},
        {true, -1, TInsertCommand::None},
    };
    for (const auto& c : cases) {
        TProgramSettings s;
        s.Insert = c.insert;
        s.InsOption = c.option;
        EXPECT_EQ(InsertKeyCommand(s), c.expected) << "Insert=" << c.insert << " InsOption=" << c.option;
    }
}

TEST(StartupRules, DataFolderIsCreatedBelowAppData) {
    QTemporaryDir dir;
    QString dataFolder;
    // The folder is made below the given root and returned with native separators and a trailing
    // separator.
    ASSERT_TRUE(PrepareDataFolder(dir.path(), dataFolder));
    EXPECT_EQ(dataFolder, QDir::toNativeSeparators(dir.path() + QStringLiteral("/Brasko/LumoraTool/")));
    EXPECT_TRUE(QDir(dataFolder).exists());
    // A second call on the same root finds the folder present and still succeeds.
    EXPECT_TRUE(PrepareDataFolder(dir.path(), dataFolder)) << "existing folders are fine";

    // This root does not exist yet; the call makes it together with the data folder.
    const QString newAccount = dir.path() + QStringLiteral("/home/.local/share");
    ASSERT_TRUE(PrepareDataFolder(newAccount, dataFolder)) << "a missing data folder is created first";
    EXPECT_TRUE(QDir(dataFolder).exists());

    QFile file(dir.filePath(QStringLiteral("datei")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString error;
    // A root that is a file fails, and the error text is filled through the optional pointer.
    EXPECT_FALSE(PrepareDataFolder(file.fileName(), dataFolder, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(StartupRules, AFolderThatCannotBeMadeIsReportedInGermanWithItsPath) {
    QTemporaryDir dir;
    const QString file = QDir::toNativeSeparators(dir.filePath(QStringLiteral("datei")));
    {
        // The inner block closes the file again, leaving only its name on disk in the way.
        QFile blocker(file);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // A 300-character name is longer than the usual 255-character file name limit, so the folder
    // cannot be made.
    const QString tooLong = QDir::toNativeSeparators(dir.filePath(QString(300, u'x')));
    const struct {
        const char* name;
        QString appData;
        QString failing; ///< the folder the text names
        const char* reason;
    } cases[] = {
        {"a file where the folder belongs", file, file, "Eine Datei dieses Namens ist schon vorhanden"},
        {"a file in the path", file + QStringLiteral("/share"), file + QStringLiteral("/share"),
         "Ein Teil des Pfades ist kein Ordner"},
        {"a name too long", tooLong, tooLong, "Der Name ist zu lang"},
    };
    for (const auto& c : cases) {
        // The trace names the case in every failure inside this loop pass.
        SCOPED_TRACE(c.name);
        QString dataFolder;
        QString error;
        EXPECT_FALSE(PrepareDataFolder(c.appData, dataFolder, &error));
        // The text names the folder that failed, in native separators, and ends with the reason
        // and a full stop.
        EXPECT_EQ(error, QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden: %2.")
                             .arg(c.failing, QString::fromUtf8(c.reason)));
    }
}

} // namespace
