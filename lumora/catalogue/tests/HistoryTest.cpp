// SPDX-License-Identifier: MIT
#include "lumora/catalogue/History.h"

#include "lumora/catalogue/tests/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HistoryTest : public ::testing::Test {
protected:
    QTemporaryDir mDir;
    // Initialised after mDir, because members are built in declaration order and the path needs
    // mDir.path(); the file itself does not exist until a test writes it.
    QString mFile = HistoryFilePath(mDir.path(), FolderHistoryFileName);
};

TEST_F(HistoryTest, FilesLiveInTheDataFolder) {
    // HistoryFilePath joins folder and file name with exactly one slash, whether or not the folder
    // already ends in one.
    EXPECT_EQ(HistoryFilePath(QStringLiteral("/data/"), FolderHistoryFileName),
              QStringLiteral("/data/Ordner.dat"));
    EXPECT_EQ(HistoryFilePath(QStringLiteral("/data"), NameHistoryFileName),
              QStringLiteral("/data/Namen.dat"));
}

TEST_F(HistoryTest, ReadingAcceptsEveryLineEndAndKeepsLinesAsTheyStand) {
    // CR LF, a lone CR and a lone LF each end a line, and blanks inside a line are kept. The
    // "\r\n" after "last\n" ends one more, empty line, so five entries come back and the last one
    // is empty.
    writeAll(mFile, "C:\\Bilder\r\n/home/J\xc3\xb6rg\r  blank  \nlast\n\r\n");
    EXPECT_EQ(ReadHistoryFile(mFile),
              (QStringList{QStringLiteral("C:\\Bilder"), QStringLiteral("/home/Jörg"),
                           QStringLiteral("  blank  "), QStringLiteral("last"), QString()}));
    // A last line without any line end still counts as an entry.
    writeAll(mFile, "ohne Zeilenende");
    EXPECT_EQ(ReadHistoryFile(mFile), QStringList{QStringLiteral("ohne Zeilenende")});
    // A file that does not exist reads as an empty list, not as an error.
    EXPECT_TRUE(ReadHistoryFile(mDir.filePath(QStringLiteral("fehlt.dat"))).isEmpty());
}

TEST_F(HistoryTest, RememberAddsNewTextsOnceIgnoringCaseAndAlwaysRewritesTheFile) {
    THistoryList history(mFile);
    history.Load();
    // mFile has not been written yet, so Load finds nothing.
    EXPECT_TRUE(history.Entries().isEmpty());

    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("C:\\Bilder"), nullptr));
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("/home/jörg"), nullptr));
    // Each entry is written as UTF-8 with CR LF behind it, in the order in which it was
    // remembered.
    EXPECT_EQ(readAll(mFile), QByteArray("C:\\Bilder\r\n/home/j\xc3\xb6rg\r\n"));

    // Known text in another case, or blanks: nothing added, but the file is written again, so content
    // changed by someone else since is replaced.
    writeAll(mFile, "fremd\n");
    // The file is written from the list held in memory, so the outside line "fremd" is gone even
    // though nothing new was added.
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("c:\\bilder"), nullptr));
    EXPECT_EQ(readAll(mFile), QByteArray("C:\\Bilder\r\n/home/j\xc3\xb6rg\r\n"));
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("/HOME/JÖRG"), nullptr));
    // A text of blanks only is empty once trimmed, so it adds nothing, just like the empty text
    // below.
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("   "), nullptr));
    ASSERT_TRUE(history.RememberAndSave(QString(), nullptr));
    EXPECT_EQ(history.Entries(), (QStringList{QStringLiteral("C:\\Bilder"), QStringLiteral("/home/jörg")}));

    // Surrounding blanks neither make a text new nor go into the file.
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("  C:\\BILDER "), nullptr));
    // " /neu " is trimmed to "/neu" before the case-blind check and before it is stored, so the
    // file gets "/neu" without blanks.
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral(" /neu "), nullptr));
    EXPECT_EQ(readAll(mFile), QByteArray("C:\\Bilder\r\n/home/j\xc3\xb6rg\r\n/neu\r\n"));

    THistoryList reloaded(mFile);
    reloaded.Load();
    // A fresh list loaded from the written file holds the same texts, so what RememberAndSave
    // writes reads back unchanged.
    EXPECT_EQ(reloaded.Entries(), history.Entries());
}

TEST_F(HistoryTest, LoadReplacesTheListAndAMissingFileEmptiesIt) {
    writeAll(mFile, "a\r\nb\r\n");
    THistoryList history(mFile);
    history.SetEntries({QStringLiteral("alt")});
    // Load throws away what SetEntries put in and does not merge it with the file.
    history.Load();
    EXPECT_EQ(history.Entries(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    history.SetFilePath(mDir.filePath(QStringLiteral("fehlt.dat")));
    // A path to a missing file empties the list on Load.
    history.Load();
    EXPECT_TRUE(history.Entries().isEmpty());
}

TEST_F(HistoryTest, ALatin1LineIsShownReadableAndWrittenBackAsItsOwnBytes) {
    // Lines an older program wrote in Latin-1 between UTF-8 lines.
    const QByteArray before = "C:\\Bilder\\M\xfcnchen\r\n/home/J\xc3\xb6rg\nStra\xdf"
                              "e\r\n";
    writeAll(mFile, before);
    THistoryList history(mFile);
    history.Load();
    // Each line is decoded on its own: valid UTF-8 as UTF-8, anything else as Windows-1252.
    // Latin-1 and UTF-8 lines can therefore share one file.
    EXPECT_EQ(history.Entries(), (QStringList{QStringLiteral("C:\\Bilder\\München"),
                                              QStringLiteral("/home/Jörg"), QStringLiteral("Straße")}));
    // Known in another case: nothing added, every line kept byte for byte (line ends become CR LF).
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("c:\\bilder\\MÜNCHEN"), nullptr));
    // Old entries are written back with the bytes they were read with, not encoded again; only
    // their line ends change to CR LF.
    EXPECT_EQ(readAll(mFile), QByteArray("C:\\Bilder\\M\xfcnchen\r\n/home/J\xc3\xb6rg\r\nStra\xdf"
                                         "e\r\n"));
    // A new entry is written in UTF-8 behind them.
    ASSERT_TRUE(history.RememberAndSave(QStringLiteral("/neu/Köln"), nullptr));
    EXPECT_EQ(readAll(mFile), QByteArray("C:\\Bilder\\M\xfcnchen\r\n/home/J\xc3\xb6rg\r\nStra\xdf"
                                         "e\r\n/neu/K\xc3\xb6ln\r\n"));
    // Setting the list again keeps the bytes of the texts it already held.
    history.SetEntries({QStringLiteral("Straße"), QStringLiteral("C:\\Bilder\\München")});
    // An empty text adds nothing, but the list as set is still written in its new order, and the
    // texts it already held keep their file bytes.
    ASSERT_TRUE(history.RememberAndSave(QString(), nullptr));
    EXPECT_EQ(readAll(mFile), QByteArray("Stra\xdf"
                                         "e\r\nC:\\Bilder\\M\xfcnchen\r\n"));
}

TEST_F(HistoryTest, AFailedWriteReportsTheFileAndItsReasonAndKeepsTheOldContentByteForByte) {
    QByteArray old;
    // 300 lines make the old content long enough that the size limit below stops the rewrite
    // partway through.
    for (int i = 0; i < 300; ++i) {
        old += QByteArray("/bilder/M\xfcnchen/") + QByteArray::number(i) + "\r\n";
    }
    writeAll(mFile, old);
    THistoryList history(mFile);
    history.Load();
    QString error;
    {
        // A full disk: the new content does not fit.
        const TFileSizeLimit limit(static_cast<rlim_t>(old.size()));
        // The failure shows in both the return value and the error text.
        EXPECT_FALSE(history.RememberAndSave(QStringLiteral("/neu"), &error));
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Die Datei \"") + mFile + QStringLiteral("\"")))
        << error.toStdString();
    // The old file is left exactly as it was, even though the rewrite failed.
    EXPECT_EQ(readAll(mFile), old);
    // Afterwards the folder holds only the history file: nothing from the failed write is left
    // behind.
    EXPECT_EQ(namesIn(mDir.path()), QStringList{FolderHistoryFileName}) << "no temporary file left behind";
    // Saving failed, yet the list in memory keeps the new entry.
    EXPECT_TRUE(history.Entries().contains(QStringLiteral("/neu"))) << "the list keeps the new entry";

    // A folder where the file's folder should be.
    THistoryList below(mFile + QStringLiteral("/unter einer Datei.dat"));
    EXPECT_FALSE(below.RememberAndSave(QStringLiteral("neu"), &error));
    // The error text names the path that could not be written.
    EXPECT_TRUE(error.contains(below.FilePath())) << error.toStdString();
    EXPECT_EQ(readAll(mFile), old);

    // A list with no file path keeps what it remembers in memory only and reports success.
    THistoryList unbound;
    EXPECT_TRUE(unbound.RememberAndSave(QStringLiteral("nur im Speicher"), nullptr));
    EXPECT_EQ(unbound.Entries(), QStringList{QStringLiteral("nur im Speicher")});

    QString errorText;
    // Writing an empty list still creates the file, and leaves it empty.
    EXPECT_TRUE(WriteHistoryEntries(mFile, {}, &errorText));
    EXPECT_TRUE(QFile::exists(mFile));
    EXPECT_EQ(readAll(mFile), QByteArray());
}

} // namespace
