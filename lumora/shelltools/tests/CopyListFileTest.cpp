// SPDX-License-Identifier: MIT
#include "lumora/shelltools/CopyListFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The path is never opened by the parsing tests; it only appears inside the expected error text.
const QString kPath = QStringLiteral("/home/anna/auswahl.lst");

// Format as expected here: a line "columns,rows", then "cw column,width", then one
// "column,row,-1,text" line for each non-empty row. Empty row 1 gets no line, and a CR LF inside a
// path is written as tab and backspace.
TEST(CopyListFile, WritesTheListFormatByteForByte) {
    const QByteArrayList rows{"/home/anna/Urlaub 2009/IMG 1.jpg", "", "/home/anna/<Entwurf> a,b.jpg",
                              "/mnt/alt/M\xfcnchen.jpg", "/tmp/zwei\r\nzeilen.jpg"};
    // Row 1 has no text and no line; angle brackets, commas and bytes that are not UTF-8 stay as they are.
    EXPECT_EQ(CopyListFileBytes(rows, 250), QByteArray("1,5\r\n"
                                                       "cw 0,250\r\n"
                                                       "0,0,-1,/home/anna/Urlaub 2009/IMG 1.jpg\r\n"
                                                       "0,2,-1,/home/anna/<Entwurf> a,b.jpg\r\n"
                                                       "0,3,-1,/mnt/alt/M\xfcnchen.jpg\r\n"
                                                       "0,4,-1,/tmp/zwei\t\bzeilen.jpg\r\n"));
    // An empty list still writes the header and the column width.
    EXPECT_EQ(CopyListFileBytes({}, 120), QByteArray("1,0\r\ncw 0,120\r\n"));
}

TEST(CopyListFile, ReadsBackWhatItWrote) {
    const QByteArrayList rows{"/home/anna/Urlaub 2009/IMG 1.jpg", "",
                              "/home/anna/<Entwurf> a,b.jpg",     "/mnt/alt/M\xfcnchen.jpg",
                              "/tmp/zwei\r\nzeilen.jpg",          "/home/anna/IMG 1.jpg"};
    TCopyListFile read;
    QString error;
    // The width of 317 must come back as column 0's width. The CR LF path must come back
    // unchanged, so tab and backspace are turned back on reading.
    ASSERT_TRUE(ParseCopyListFile(CopyListFileBytes(rows, 317), kPath, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.ColumnCount, 1);
    EXPECT_EQ(read.Rows, rows);
    EXPECT_EQ(read.ColumnWidths, (QMap<int, int>{{0, 317}}));
}

TEST(CopyListFile, AListWithMoreEmptyRowsThanLinesReadsBackAfterSaving) {
    // Found by fuzzing: a list of four rows with one path, loaded and saved again, could not be loaded
    // any more, as its file then had fewer lines than rows.
    const QByteArray loaded = "3,4\r\ncw 0,300\r\ncw 1,80\r\n0,0,2,/a.jpg\r\n1,0,2,30.05.2008\r\n";
    TCopyListFile read;
    QString error;
    ASSERT_TRUE(ParseCopyListFile(loaded, kPath, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.Rows, (QByteArrayList{"/a.jpg", "", "", ""}));
    TCopyListFile again;
    ASSERT_TRUE(ParseCopyListFile(CopyListFileBytes(read.Rows, 300), kPath, &again, &error))
        << error.toStdString();
    EXPECT_EQ(again.Rows, read.Rows);
}

TEST(CopyListFile, ReadsListsOfOtherShapes) {
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArrayList rows;
    } cases[] = {
        {"rows without a line stay empty", "1,3\r\ncw 0,250\r\n0,2,-1,/c.jpg\r\n", {"", "", "/c.jpg"}},
        {"line feeds alone end lines too",
         "1,2\ncw 0,90\n0,0,-1,/a.jpg\n0,1,-1,/b.jpg\n",
         {"/a.jpg", "/b.jpg"}},
        {"further commas belong to the text", "1,1\r\n0,0,-1,/a,b,,c.jpg\r\n", {"/a,b,,c.jpg"}},
        {"other columns and blank lines are passed over",
         "2,1\r\n\r\n1,0,-1,/x.jpg\r\n0,0,-1,/a.jpg\r\n",
         {"/a.jpg"}},
        {"a later line for the same row wins", "1,1\r\n0,0,-1,/a.jpg\r\n0,0,-1,/b.jpg\r\n", {"/b.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCopyListFile read;
        QString error;
        ASSERT_TRUE(ParseCopyListFile(c.bytes, kPath, &read, &error)) << error.toStdString();
        EXPECT_EQ(read.Rows, c.rows);
    }
}

// Every case here is refused with the same message and leaves the row list it was given as it was.
TEST(CopyListFile, RefusesCorruptListsAndChangesNothing) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", ""},
        {"no data", "0,0\r\n"},
        {"no columns", "0,3\r\n0,0,-1,/a.jpg\r\n"},
        {"no rows", "1,0\r\n"},
        {"no comma", "13\r\n"},
        {"not numbers", "eins,zwei\r\n"},
        {"negative rows", "1,-2\r\n"},
        {"negative columns", "-1,1\r\n0,0,-1,/a.jpg\r\n"},
        {"more rows than any list holds", "1,2000000000\r\n0,0,-1,/a.jpg\r\n"},
        {"a million and one rows in a file of two lines", "1,1000001\r\n0,0,-1,/a.jpg\r\n"},
        {"row number beyond the rows", "1,2\r\n0,2,-1,/a.jpg\r\n"},
        {"negative row number", "1,2\r\n0,-1,-1,/a.jpg\r\n"},
        {"row line with too few commas", "1,2\r\n0,1,/a.jpg\r\n"},
        {"row number not a number", "1,2\r\n0,x,-1,/a.jpg\r\n"},
        {"width not a number", "1,1\r\ncw 0,breit\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCopyListFile read;
        read.Rows = {"vorher"};
        QString error;
        EXPECT_FALSE(ParseCopyListFile(c.bytes, kPath, &read, &error));
        EXPECT_EQ(error, QStringLiteral("File contains no data or corrupt file /home/anna/auswahl.lst"));
        EXPECT_EQ(read.Rows, QByteArrayList{"vorher"});
    }
}

TEST(CopyListFile, AFileThatCannotBeOpenedIsNotFound) {
    const QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.lst"));
    TCopyListFile read;
    QString error;
    EXPECT_FALSE(ReadCopyListFile(missing, &read, &error));
    // A file that cannot be opened gets its own message, "File <path> not found", unlike the
    // corrupt-file message above.
    EXPECT_EQ(error, QStringLiteral("File ") + missing + QStringLiteral(" not found"));
    // Opening a folder as a list must fail too.
    EXPECT_FALSE(ReadCopyListFile(dir.path(), &read, &error)) << "a folder is no list file";
}

} // namespace
