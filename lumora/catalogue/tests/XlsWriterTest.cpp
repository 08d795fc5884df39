// SPDX-License-Identifier: MIT
// The Excel writer is checked by reading its files back with an independent reader (Python's xlrd).
#include "lumora/catalogue/XlsWriter.h"

#include "lumora/catalogue/CompoundFile.h"
#include "lumora/catalogue/ListExport.h"
#include "lumora/catalogue/tests/TestFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Runs the reader script and returns its JSON answer; fails the test when the reader does not run.
QJsonObject runReader(const QStringList& arguments) {
    // The reader is a Python interpreter running a script, both named by the build macros
    // LUMORA_PYTHON3 and LUMORA_READ_XLS_SCRIPT; the first argument picks the mode ("workbook" or
    // "stream") and the rest are its paths.
    QProcess reader;
    reader.start(QStringLiteral(LUMORA_PYTHON3),
                 QStringList{QStringLiteral(LUMORA_READ_XLS_SCRIPT)} + arguments);
    // The wait is two minutes at most; on a timeout `finished` is false and the expectation below
    // fails, but parsing still goes on with whatever output arrived.
    const bool finished = reader.waitForFinished(120000);
    const QByteArray output = reader.readAllStandardOutput();
    // EXPECT rather than ASSERT, so the function still returns an object and a failed run shows
    // both the reader's stderr here and the JSON complaint below.
    EXPECT_TRUE(finished && reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0)
        << "reader failed: " << reader.readAllStandardError().toStdString();
    const QJsonDocument document = QJsonDocument::fromJson(output);
    // Only the first 2000 bytes of a non-JSON answer are printed, so a long traceback or dump
    // stays readable in the test log.
    EXPECT_TRUE(document.isObject()) << output.left(2000).toStdString();
    return document.object();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when every byte went out: a short write counts as a failure, so the caller's
    // ASSERT catches a truncated fixture.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TImageRow makeRow(const QString& caption, const std::array<QString, ImageRowCellCount>& cells) {
    TImageRow row;
    row.Caption = caption;
    // Cells is a fixed-size array; passing {} as in the third small row leaves every one of its
    // ImageRowCellCount cells an empty string.
    row.Cells = cells;
    return row;
}

/// Compares every cell the reader found with the rows written: column A the caption, B to J the cells,
/// each a text cell (xlrd type 1), empty texts blank cells.
void expectSheetHolds(const QJsonObject& book, const QList<TImageRow>& rows) {
    // Any warning xlrd gives while parsing fails the test, even when the cells come out right.
    EXPECT_EQ(book.value("warnings").toString(), QString());
    EXPECT_EQ(book.value("biff_version").toInt(), 80);
    const QJsonArray sheets = book.value("sheets").toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets.at(0).toObject();
    EXPECT_EQ(sheet.value("name").toString(), QStringLiteral("Tabelle1"));
    const QJsonArray sheetRows = sheet.value("rows").toArray();
    // There is one sheet row per written row and no header row, so sheet row r is compared with
    // rows[r].
    ASSERT_EQ(sheetRows.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = sheetRows.at(r).toArray();
        for (int column = 0; column < ImageListColumnCount; ++column) {
            // ColumnText maps the column to its text, so the check follows the same mapping the
            // export uses instead of indexing Cells directly.
            const QString expected = rows.at(r).ColumnText(column);
            const QJsonArray cell = cells.at(column).toArray();
            ASSERT_EQ(cell.at(1).toString(), expected) << "row " << r << " column " << column;
            // For example, the second small row's empty time cell must come back as type 0 with
            // "", not as a text cell holding an empty string.
            ASSERT_EQ(cell.at(0).toInt(), expected.isEmpty() ? 0 : 1) << "row " << r << " column " << column;
        }
    }
}

TEST(XlsWriter, SmallListReadsBackCellByCell) {
    QTemporaryDir dir;
    const QList<TImageRow> rows = {
        makeRow(QStringLiteral("Überfahrt, Möwe.jpg"),
                {QStringLiteral("/home/jörg/Bilder/Größe/"), QStringLiteral("15.08.2009"),
                 QStringLiteral("14:23:06"), QStringLiteral("JPEG-Datei"), QStringLiteral("1536x2048"),
                 QStringLiteral("15.08.2009"), QStringLiteral(" 14:23:05"), QStringLiteral("DMC-FZ8"),
                 QStringLiteral("Panasonic")}),
        // Texts beyond Latin-1 go into the table as UTF-16; a row with empty cells keeps its columns.
        makeRow(QStringLiteral("Ελλάδα 東京 \"quoted\"; tab\there.jpg"),
                {QStringLiteral("/tmp/"), QStringLiteral("01.12.2009"), QString(),
                 QStringLiteral("JPEG-Datei"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral("-"), QStringLiteral("-")}),
        makeRow(QStringLiteral("Überfahrt, Möwe.jpg"), {}),
    };
    const QString path = dir.filePath(QStringLiteral("liste.xls"));
    QString error;
    // Delimiter 0 and the default column order are used; if writing fails, the writer's error text
    // is printed.
    ASSERT_TRUE(writeListAs("xls", path, rows, 0, &error)) << error.toStdString();
    expectSheetHolds(runReader({QStringLiteral("workbook"), path}), rows);
}

TEST(XlsWriter, LargeListSpansManySectorsAndContinueRecords) {
    QTemporaryDir dir;
    QList<TImageRow> rows;
    // 5000 rows with changing texts make the workbook stream large. Every seventh row gets an "Ω"
    // manufacturer, so one-byte and UTF-16 strings are mixed all through the file.
    for (int i = 0; i < 5000; ++i) {
        const QString n = QString::number(i);
        rows.append(
            makeRow(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')),
                    {QStringLiteral("/data/Fotos/Ordner %1/").arg(i / 100), QStringLiteral("15.08.2009"),
                     QStringLiteral("14:23:") + n.right(2), QStringLiteral("JPEG-Datei"),
                     QStringLiteral("%1x2048").arg(i), QStringLiteral("15.08.2009"),
                     QStringLiteral(" 14:23:05"), QStringLiteral("Modell äöü ") + n,
                     i % 7 == 0 ? QStringLiteral("Hersteller Ω ") + n : QStringLiteral("-")}));
    }
    // Texts longer than one record split across CONTINUE records, in both character widths.
    rows[10].Caption = QString(9000, QLatin1Char('a'));
    // 5000 copies of U+0416, a character outside Latin-1, must split in the two-byte form, while
    // row 10's 9000 'a's split in the one-byte form.
    rows[20].Cells[CellModel] = QString(5000, QChar(0x0416));
    const QString path = dir.filePath(QStringLiteral("gross.xls"));
    QString error;
    ASSERT_TRUE(writeListAs("xls", path, rows, 0, &error)) << error.toStdString();
    expectSheetHolds(runReader({QStringLiteral("workbook"), path}), rows);
}

// A spreadsheet program as a second, independent reader (the setup script installs LibreOffice Calc).
TEST(XlsWriter, OpensInLibreOffice) {
    // The test fails, not skips, when soffice is not on PATH.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(office.isEmpty()) << "LibreOffice (soffice) is missing: run scripts/install-deps.sh";
    QTemporaryDir dir;
    QList<TImageRow> rows;
    for (int i = 0; i < 300; ++i) {
        rows.append(
            makeRow(QStringLiteral("Möwe_%1.jpg").arg(i),
                    {QStringLiteral("/home/jörg/Größe/"), QStringLiteral("15.08.2009"),
                     QStringLiteral("14:23:06"), QStringLiteral("JPEG-Datei"), QStringLiteral("1536x2048"),
                     QStringLiteral("15.08.2009"), QStringLiteral(" 14:23:05"),
                     QStringLiteral("Ελλάδα %1").arg(i), i % 2 ? QString() : QStringLiteral("Panasonic")}));
    }
    const QString path = dir.filePath(QStringLiteral("liste.xls"));
    ASSERT_TRUE(writeListAs("xls", path, rows, 0, nullptr));

    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    QStringList environment = QProcess::systemEnvironment();
    // HOME and the UserInstallation profile below both point into the temporary folder, so the
    // conversion starts from a fresh profile and leaves the user's own settings alone.
    environment.append(QStringLiteral("HOME=") + dir.path());
    convert.setEnvironment(environment);
    // Tab-separated, no quote character, UTF-8.
    convert.start(office,
                  {QStringLiteral("--headless"),
                   QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):9,,76,1"),
                   QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), path});
    // The limit is three minutes, because a headless start with a new profile can be slow.
    ASSERT_TRUE(convert.waitForFinished(180000));
    QFile converted(dir.filePath(QStringLiteral("out/liste.csv")));
    // If no CSV appeared, LibreOffice's stderr is the only clue, so it is printed.
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(converted.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList expected{rows.at(r).Caption};
        for (const QString& cell : rows.at(r).Cells) {
            expected.append(cell);
        }
        // Trimming both sides means a trailing "\r" or the tab before an empty last cell (the odd
        // rows) does not decide the comparison.
        ASSERT_EQ(lines.at(r).trimmed() == expected.join(QLatin1Char('\t')).trimmed(), true)
            << "row " << r << ": " << lines.at(r).toStdString();
    }
}

TEST(XlsWriter, RefusesWhatTheFormatCannotHoldInsteadOfCuttingItOff) {
    QString errorText;
    QByteArray workbook;
    // XlsMaxRows + 1 single-cell rows are one too many. The call must fail, leave the output empty
    // and mention 65536 in its message.
    EXPECT_FALSE(BuildXlsWorkbook(QList<QStringList>(XlsMaxRows + 1, QStringList{QStringLiteral("x")}),
                                  &workbook, &errorText));
    EXPECT_TRUE(workbook.isEmpty());
    EXPECT_TRUE(errorText.contains(QStringLiteral("65536"))) << errorText.toStdString();

    errorText.clear();
    // A cell one character past XlsMaxCellText is refused too, and the workbook stays empty.
    EXPECT_FALSE(BuildXlsWorkbook({QStringList{QString(XlsMaxCellText + 1, QLatin1Char('x'))}}, &workbook,
                                  &errorText));
    EXPECT_TRUE(workbook.isEmpty());
    EXPECT_FALSE(errorText.isEmpty());

    errorText.clear();
    // Exactly XlsMaxCellText characters is still accepted, so the limit is inclusive; on success
    // no error text is set.
    EXPECT_TRUE(
        BuildXlsWorkbook({QStringList{QString(XlsMaxCellText, QLatin1Char('x'))}}, &workbook, &errorText));
    EXPECT_FALSE(workbook.isEmpty());
    EXPECT_TRUE(errorText.isEmpty());
}

TEST(CompoundFile, StreamsOfEverySizeReadBackWhole) {
    QTemporaryDir dir;
    // 4096 is the smallest size kept out of the mini stream; 4097 and 512-multiples test the last sector;
    // 8 MB needs more FAT sectors than the header can list (DIFAT sectors).
    const qsizetype sizes[] = {4096, 4097, 65536, 8 * 1024 * 1024 + 123};
    for (const qsizetype size : sizes) {
        QByteArray stream(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            // The pattern mixes i*131 with the sector number i/512, so equal bytes rarely line up
            // across sectors, and a misplaced or repeated sector changes the SHA-256 the reader
            // reports.
            stream[i] = static_cast<char>((i * 131 + i / 512) & 0xFF);
        }
        const QByteArray file = BuildCompoundFile(QStringLiteral("Workbook"), stream);
        ASSERT_FALSE(file.isEmpty()) << "size " << size;
        // The builder's output must be a whole number of 512-byte sectors.
        EXPECT_EQ(file.size() % 512, 0) << "size " << size;
        const QString path = dir.filePath(QStringLiteral("doc%1.cfb").arg(size));
        ASSERT_TRUE(writeBytes(path, file));
        const QJsonObject found = runReader({QStringLiteral("stream"), path, QStringLiteral("Workbook")});
        EXPECT_EQ(found.value("warnings").toString(), QString()) << "size " << size;
        EXPECT_TRUE(found.value("found").toBool()) << "size " << size;
        // Size and hash together show that the stream came back whole, with no padding from the
        // last sector and nothing missing.
        EXPECT_EQ(found.value("size").toInteger(), size);
        EXPECT_EQ(found.value("sha256").toString(),
                  QString::fromLatin1(QCryptographicHash::hash(stream, QCryptographicHash::Sha256).toHex()))
            << "size " << size;
    }
}

TEST(CompoundFile, RefusesWhatItCannotStore) {
    // 4095 bytes is below the smallest size kept out of the mini stream and is refused. A
    // 32-character name leaves no room for the terminating null in the 64-byte directory name
    // field, and an empty name is refused as well.
    EXPECT_TRUE(BuildCompoundFile(QStringLiteral("Workbook"), QByteArray(4095, 'x')).isEmpty());
    EXPECT_TRUE(BuildCompoundFile(QString(32, QLatin1Char('n')), QByteArray(4096, 'x')).isEmpty());
    EXPECT_TRUE(BuildCompoundFile(QString(), QByteArray(4096, 'x')).isEmpty());
}

} // namespace
