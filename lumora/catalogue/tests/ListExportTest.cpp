// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ListExport.h"

#include "lumora/catalogue/tests/TestFiles.h"
#include "support/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Builds a row from a caption and a full cell array; callers that pass {} get every cell empty.
TImageRow makeRow(const QString& caption, const std::array<QString, ImageRowCellCount>& cells) {
    TImageRow row;
    row.Caption = caption;
    row.Cells = cells;
    return row;
}

// Built once on first call and shared by every test. The first row puts quotes and a comma in the
// model cell and a leading blank in a time cell. The second row has an empty model cell and "-"
// placeholders. Tests pick rows by index, so the order matters.
const QList<TImageRow>& sampleRows() {
    static const QList<TImageRow> rows = {
        makeRow(QStringLiteral("Möwe.jpg"),
                {QStringLiteral("/fotos/urlaub/"), QStringLiteral("15.08.2009"), QStringLiteral("14:23:06"),
                 QStringLiteral("JPEG-Datei"), QStringLiteral("1536x2048"), QStringLiteral("15.08.2009"),
                 QStringLiteral(" 14:23:05"), QStringLiteral("DMC-FZ8, \"Lumix\""),
                 QStringLiteral("Panasonic")}),
        makeRow(QStringLiteral("scan.jpg"),
                {QStringLiteral("/fotos/"), QStringLiteral("01.12.2009"), QStringLiteral("08:00:00"),
                 QStringLiteral("JPEG-Datei"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                 QString(), QStringLiteral("-")}),
    };
    return rows;
}

// Each case pairs a delimiter setting with the character BuildListCsv must put between fields.
TEST(ListExport, CsvSeparatorFollowsTheSetting) {
    struct TCase {
        int delimeter;
        const char* separator;
    };
    // Settings 0, 1 and 2 give comma, semicolon and tab; 3 and -1 are outside that range and
    // expect the semicolon, the same as 1.
    const TCase cases[] = {{0, ","}, {1, ";"}, {2, "\t"}, {3, ";"}, {-1, ";"}};
    for (const TCase& c : cases) {
        const QByteArray s = c.separator;
        // The model name holds quotes, so it is quoted with every separator.
        const QByteArray expected = "M\xc3\xb6we.jpg" + s + "/fotos/urlaub/" + s + "15.08.2009" + s +
                                    "14:23:06" + s + "JPEG-Datei" + s + "1536x2048" + s + "15.08.2009" + s +
                                    " 14:23:05" + s + "\"DMC-FZ8, \"\"Lumix\"\"\"" + s + "Panasonic\r\n" +
                                    "scan.jpg" + s + "/fotos/" + s + "01.12.2009" + s + "08:00:00" + s +
                                    "JPEG-Datei" + s + "-" + s + "-" + s + "-" + s + s + "-\r\n";
        // Every row ends in CRLF, and an empty cell still gets its separator. In the second row,
        // the empty model cell shows up as two separators in a row.
        EXPECT_EQ(BuildListCsv(sampleRows(), CsvSeparator(c.delimeter)), expected)
            << "Delimeter " << c.delimeter;
    }
}

// Each case pairs a model cell with the setting and the exact field text expected. Only the active
// separator, a double quote, CR or LF forces quoting; blanks are never trimmed.
TEST(ListExport, CsvQuotesAFieldOnlyWhenItHoldsTheSeparatorAQuoteOrALineBreak) {
    struct TCase {
        const char* name;
        const char* text;
        int delimeter;
        const char* field;
    };
    const TCase cases[] = {
        {"plain", "Canon EOS 40D", 0, "Canon EOS 40D"},
        {"comma with comma separator", "DMC-FZ8, Lumix", 0, "\"DMC-FZ8, Lumix\""},
        {"comma with semicolon separator", "DMC-FZ8, Lumix", 1, "DMC-FZ8, Lumix"},
        {"semicolon with semicolon separator", "a;b", 1, "\"a;b\""},
        {"tab with tab separator", "a\tb", 2, "\"a\tb\""},
        {"tab with comma separator", "a\tb", 0, "a\tb"},
        {"quotes", "Say \"cheese\"", 2, "\"Say \"\"cheese\"\"\""},
        {"line feed", "two\nlines", 1, "\"two\nlines\""},
        {"carriage return", "two\rlines", 1, "\"two\rlines\""},
        {"blanks kept", " 14:23:05 ", 0, " 14:23:05 "},
    };
    for (const TCase& c : cases) {
        // All other cells stay empty, so only the model cell can add quoting.
        TImageRow row = makeRow(QStringLiteral("a.jpg"), {});
        row.Cells[CellModel] = QString::fromUtf8(c.text);
        // The separator is one Latin-1 character, so a one-byte array can be repeated to build the
        // expected line.
        const QByteArray s(1, CsvSeparator(c.delimeter).toLatin1());
        // The expectation puts the model after the caption and seven empty cells, hence eight
        // separators. The trailing separator stands for the single empty cell after it.
        EXPECT_EQ(BuildListCsv({row}, CsvSeparator(c.delimeter)),
                  "a.jpg" + s.repeated(8) + c.field + s + "\r\n")
            << c.name;
    }
}

// Writes real files and parses them with Python's csv reader. A field-for-field match then shows
// that quoting and escaping round-trip, not just that the bytes match.
TEST(ListExport, CsvFilesReadBackFieldForFieldByAnIndependentReader) {
    // Python's csv module reads what a spreadsheet program would.
    QTemporaryDir dir;
    QList<TImageRow> rows = sampleRows();
    // The extra row puts every separator, quotes, an embedded CRLF and a lone quote into cells.
    // Each of the three delimiters therefore has to quote something.
    rows.append(makeRow(QStringLiteral("a;b,c\t\"d\".jpg"),
                        {QStringLiteral("/fotos/"), QString(), QString(), QString(), QStringLiteral("x"),
                         QString(), QString(), QStringLiteral("zwei\r\nZeilen"), QStringLiteral("\"")}));
    // Only the three settings with distinct separators are written; the fallback settings would
    // repeat the semicolon case.
    for (const int delimeter : {0, 1, 2}) {
        const QString file = dir.filePath(QStringLiteral("liste%1.csv").arg(delimeter));
        QString error;
        ASSERT_TRUE(writeListAs("csv", file, rows, delimeter, &error)) << error.toStdString();
        QProcess reader;
        // LUMORA_PYTHON3 is a build-time macro holding the interpreter path. newline='' lets the
        // csv module see line breaks inside quoted fields rather than splitting records on them.
        reader.start(QStringLiteral(LUMORA_PYTHON3),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
                      file, QString(CsvSeparator(delimeter))});
        // Waits up to 60 s; if the reader hangs, the ASSERT aborts this test instead of parsing
        // partial output.
        ASSERT_TRUE(reader.waitForFinished(60'000));
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        // Output that is not a JSON array yields an empty array, so the size check below fails
        // instead of indexing out of range.
        const QJsonArray lines = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        ASSERT_EQ(lines.size(), rows.size()) << "delimeter " << delimeter;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // CSV writes the caption first and then the cells in stored order; the expected list
            // is built the same way.
            QStringList expected{rows.at(r).Caption};
            for (const QString& cell : rows.at(r).Cells) {
                expected.append(cell);
            }
            QStringList read;
            for (const QJsonValue& field : lines.at(r).toArray()) {
                read.append(field.toString());
            }
            EXPECT_EQ(read, expected) << "delimeter " << delimeter << ", row " << r;
        }
    }
}

// The HTML starts with a header row of column titles in bold. It has one data row per image and
// ends with "</table><p>". Each line ends in CRLF, and every cell carries nowrap.
TEST(ListExport, HtmlTableLineByLine) {
    const QByteArray expected = "<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n"
                                "<tr>\r\n"
                                "<td nowrap><b>Datei</b></td>\r\n"
                                "<td nowrap><b>Ordner</b></td>\r\n"
                                "<td nowrap><b>Datum</b></td>\r\n"
                                "<td nowrap><b>Uhrzeit</b></td>\r\n"
                                "<td nowrap><b>Typ</b></td>\r\n"
                                "<td nowrap><b>Aufl\xc3\xb6sung</b></td>\r\n"
                                "<td nowrap><b>Aufnahmedatum</b></td>\r\n"
                                "<td nowrap><b>Aufnahmezeit</b></td>\r\n"
                                "<td nowrap><b>Model</b></td>\r\n"
                                "<td nowrap><b>Hersteller</b></td>\r\n"
                                "</tr>\r\n"
                                "<tr>\r\n"
                                "<td nowrap>scan.jpg</td>\r\n"
                                "<td nowrap>/fotos/</td>\r\n"
                                "<td nowrap>01.12.2009</td>\r\n"
                                "<td nowrap>08:00:00</td>\r\n"
                                "<td nowrap>JPEG-Datei</td>\r\n"
                                "<td nowrap>-</td>\r\n"
                                "<td nowrap>-</td>\r\n"
                                "<td nowrap>-</td>\r\n"
                                "<td nowrap><br></td>\r\n"
                                "<td nowrap>-</td>\r\n"
                                "</tr>\r\n"
                                "</table><p>\r\n";
    // Uses only the second sample row, whose empty model cell must come out as "<br>" so the table
    // cell is not empty.
    EXPECT_EQ(BuildListHtml({sampleRows().at(1)}, DefaultColumnOrder()), expected);
}

TEST(ListExport, HtmlRowsFollowTheShownColumnOrderAndMarkupCharactersAreEscaped) {
    // Copies the first sample row so its caption can be replaced with markup without touching the
    // shared static rows.
    TImageRow row = sampleRows().at(0);
    row.Caption = QStringLiteral("<b>M&ouml;we</b>.jpg");
    // Column 0 is the caption and column 8 the model, so {8, 0} asks for the model first and the
    // file name second. Only those two columns appear, in that order, in the header and in the
    // data row.
    const QByteArray html = BuildListHtml({row}, {8, 0});
    const QByteArray expected = "<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n"
                                "<tr>\r\n"
                                "<td nowrap><b>Model</b></td>\r\n"
                                "<td nowrap><b>Datei</b></td>\r\n"
                                "</tr>\r\n"
                                "<tr>\r\n"
                                "<td nowrap>DMC-FZ8, &quot;Lumix&quot;</td>\r\n"
                                "<td nowrap>&lt;b&gt;M&amp;ouml;we&lt;/b&gt;.jpg</td>\r\n"
                                "</tr>\r\n"
                                "</table><p>\r\n";
    EXPECT_EQ(html, expected);
}

TEST(ListExport, HtmlEscapingReplacesEveryMarkupCharacterAndKeepsTheRest) {
    struct TCase {
        QString text;
        QString escaped;
    };
    // The cases cover an empty string, non-ASCII text and a surrogate-pair emoji left unchanged,
    // and the four escaped characters. An existing entity gets its "&" escaped again, and single
    // quotes pass through untouched.
    const TCase cases[] = {
        {QString(), QString()},
        {QStringLiteral("Möwe 😀 ohne Zeichen"), QStringLiteral("Möwe 😀 ohne Zeichen")},
        {QStringLiteral("&"), QStringLiteral("&amp;")},
        {QStringLiteral("<b>"), QStringLiteral("&lt;b&gt;")},
        {QStringLiteral("a\"\"b"), QStringLiteral("a&quot;&quot;b")},
        {QStringLiteral("&amp; bleibt Text"), QStringLiteral("&amp;amp; bleibt Text")},
        {QStringLiteral("Ä<ü>ß&😀\""), QStringLiteral("Ä&lt;ü&gt;ß&amp;😀&quot;")},
        {QStringLiteral("'einfach'"), QStringLiteral("'einfach'")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(HtmlEscaped(c.text), c.escaped) << c.text.toStdString();
    }
}

/// CSV and HTML have their own error text; for the workbook the writer names the file and the reason.
QString expectedError(const char* extension, const QString& file, int reason) {
    // For "xls" the text comes from FileWriteErrorText with the errno value. For any other
    // extension the reason is ignored and the fixed prefix plus path is expected.
    return QLatin1String(extension) == QLatin1String("xls") ? FileWriteErrorText(file, reason)
                                                            : QStringLiteral("Cannot create file ") + file;
}

// An empty regular file serves as a parent "directory". Any path below it fails with ENOTDIR for
// each format.
TEST(ListExport, FilesAreWrittenOnlyForRowsAndFailuresNameTheFile) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("datei"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    using TWriter = bool (*)(const QString&, const QList<TImageRow>&, QString*);
    const std::pair<const char*, TWriter> writers[] = {
        {"csv",
         [](const QString& f, const QList<TImageRow>& r, QString* e) {
             return writeListAs("csv", f, r, 1, e);
         }},
        {"html",
         [](const QString& f, const QList<TImageRow>& r, QString* e) {
             return writeListAs("html", f, r, 0, e);
         }},
        {"xls",
         [](const QString& f, const QList<TImageRow>& r, QString* e) {
             return writeListAs("xls", f, r, 0, e);
         }},
    };
    for (const auto& [extension, write] : writers) {
        const QString target = dir.filePath(QStringLiteral("liste.") + QLatin1String(extension));

        QString error;
        // An empty row list counts as success, sets no error and creates no file.
        EXPECT_TRUE(write(target, {}, &error)) << extension;
        EXPECT_TRUE(error.isEmpty()) << extension;
        EXPECT_FALSE(QFile::exists(target)) << extension;

        // A path below a regular file cannot be created, even by root.
        const QString impossible = blocker + QStringLiteral("/liste.") + QLatin1String(extension);
        EXPECT_FALSE(write(impossible, sampleRows(), &error)) << extension;
        EXPECT_EQ(error, expectedError(extension, impossible, ENOTDIR)) << extension;

        // The failed call above filled the error, so it is cleared to check that a successful
        // write leaves it empty.
        error.clear();
        EXPECT_TRUE(write(target, sampleRows(), &error)) << extension;
        EXPECT_TRUE(error.isEmpty()) << extension;
        EXPECT_FALSE(readAll(target).isEmpty()) << extension;
    }
    // The CSV file holds exactly the built text, while the HTML file carries three extra leading
    // bytes before the built markup.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("liste.csv"))), BuildListCsv(sampleRows(), u';'));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("liste.html"))),
              "\xEF\xBB\xBF" + BuildListHtml(sampleRows(), DefaultColumnOrder()));
}

// Two hundred alternating sample rows make each format larger than the 1024-byte limit set below,
// so the write must fail part-way.
TEST(ListExport, AWriteCutShortByAFullDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    QList<TImageRow> rows;
    for (int i = 0; i < 200; ++i) {
        rows.append(sampleRows().at(i % 2));
    }
    // std::function is needed here because the lambdas capture rows and cannot convert to a
    // function pointer.
    const std::pair<const char*, std::function<bool(const QString&, QString*)>> writers[] = {
        {"csv",
         [&rows](const QString& f, QString* e) {
             return writeListAs("csv", f, rows, 0, e);
         }},
        {"html",
         [&rows](const QString& f, QString* e) {
             return writeListAs("html", f, rows, 0, e);
         }},
        {"xls",
         [&rows](const QString& f, QString* e) {
             return writeListAs("xls", f, rows, 0, e);
         }},
    };
    for (const auto& [extension, write] : writers) {
        const QString target = dir.filePath(QStringLiteral("liste.") + QLatin1String(extension));
        // Gives the target known old contents that must survive the failed write.
        writeAll(target, "alte Liste");
        // Running as root, permissions cannot stop the write; a file size limit makes it fail half-way.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default, SIGXFSZ ends the process when the limit is crossed; ignoring it makes the
        // write return EFBIG instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit is unchanged, so restoring the saved
        // values afterwards is allowed.
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = write(target, &error);
        // The limit and the handler are restored right after the write, so readAll and the next
        // iteration run without the cap.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_FALSE(written) << extension;
        EXPECT_EQ(error, expectedError(extension, target, EFBIG)) << extension;
        EXPECT_EQ(readAll(target), QByteArray("alte Liste")) << extension;
        // Exactly one file in the directory means any temporary file used for the write was
        // removed after the failure.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1)
            << extension << ": no temporary file left";
        // Removing the target keeps the count check at one for the next format.
        ASSERT_TRUE(QFile::remove(target));
    }
}

} // namespace

// Lists the formats in ExportFormats order and splits them by the Uses bit mask. A format may
// carry both bits; DOC carries only the viewer bit.
TEST(ListExport, EachWindowOffersItsFormatsWithTheirFiltersAndExtensions) {
    QStringList list;
    QStringList viewer;
    for (const TExportFormat& format : ExportFormats()) {
        const QString shown = QStringLiteral("%1 | %2 | %3")
                                  .arg(QString::fromUtf8(format.Caption), QString::fromUtf8(format.Filter),
                                       QString::fromUtf8(format.Extension));
        if ((format.Uses & kListExport) != 0) {
            list << shown;
        }
        if ((format.Uses & kViewerExport) != 0) {
            viewer << shown;
        }
    }
    EXPECT_EQ(list, (QStringList{QStringLiteral("CSV | CSV (*.csv) | csv"),
                                 QStringLiteral("HTML | HTML (*.html) | html"),
                                 QStringLiteral("XLS | Excel (*.xls) | xls")}));
    EXPECT_EQ(viewer, (QStringList{QStringLiteral("CSV | CSV (*.csv) | csv"),
                                   QStringLiteral("DOC | Word (*.doc) | doc"),
                                   QStringLiteral("HTML | HTML (*.html) | html"),
                                   QStringLiteral("XLS | Excel (*.xls) | xls")}));
}

// The shown column list changes only the HTML output. CSV written with the same list still matches
// a plain build with the comma from setting 0, so it keeps its fixed column order.
TEST(ListExport, HtmlFollowsTheShownColumnsWhileCsvKeepsTheirFixedOrder) {
    QTemporaryDir dir;
    const QList<int> shown{8, 0};
    const QString html = dir.filePath(QStringLiteral("liste.html"));
    const QString csv = dir.filePath(QStringLiteral("liste.csv"));
    QString error;
    ASSERT_TRUE(writeListAs("html", html, sampleRows(), 0, &error, shown)) << error.toStdString();
    ASSERT_TRUE(writeListAs("csv", csv, sampleRows(), 0, &error, shown)) << error.toStdString();
    EXPECT_EQ(readAll(html), "\xEF\xBB\xBF" + BuildListHtml(sampleRows(), shown));
    EXPECT_EQ(readAll(csv), BuildListCsv(sampleRows(), u','));
}
