// SPDX-License-Identifier: MIT
#include "lumora/viewer/ExifView.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/ListExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// The viewer's export format of `extension` ("doc").
const TExportFormat& viewerExport(const char* extension) {
    // The first format with this extension and the kViewerExport bit is returned. If none matches,
    // a non-fatal failure is recorded and the first format is returned, so the caller still gets a
    // reference and the test is marked failed.
    for (const TExportFormat& format : ExportFormats()) {
        if (qstrcmp(format.Extension, extension) == 0 && (format.Uses & kViewerExport) != 0) {
            return format;
        }
    }
    ADD_FAILURE() << "the viewer has no export " << extension;
    return ExportFormats().front();
}

/// A list row for a test photo, with a resolution cell that marks it as having EXIF data.
TImageRow photoRow(const QString& photo) {
    // The caption is the text after the last slash and the folder cell is the rest, trailing slash
    // included. For example, ".../photos/exif-org/nikon-e950.jpg" gives "nikon-e950.jpg" and
    // ".../photos/exif-org/".
    TImageRow row;
    const QString path = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/") + photo;
    row.Caption = path.section(QLatin1Char('/'), -1);
    row.Cells[CellFolder] = path.left(path.size() - row.Caption.size());
    // A resolution such as "1x1" lets BuildViewerContent build content; the cells tried in
    // RowWithoutExifShowsNothing give none.
    row.Cells[CellResolution] = QStringLiteral("1x1");
    row.File = TNativePath(NativePath(path));
    return row;
}

// Captions are kept in row order, so indexOf on the result is a row index.
QStringList captions(const QList<TViewerRow>& rows) {
    QStringList texts;
    for (const TViewerRow& row : rows) {
        texts << row.Caption;
    }
    return texts;
}

// A line is cut at its first "=", and both sides are trimmed. A line without "=" becomes a value
// with an empty caption.
TEST(ExifView, LinesSplitAtTheirFirstEqualsSign) {
    struct TCase {
        const char* line;
        const char* caption;
        const char* value;
    };
    const TCase cases[] = {
        {"Make = NIKON", "Make", "NIKON"},
        {"Software = a=b = c", "Software", "a=b = c"},
        {"=x", "", "x"}, // a negative cut would take the whole line as caption
        {" = leer", "", "leer"},
        {"Ohne Gleichheitszeichen ", "", "Ohne Gleichheitszeichen"},
        {"Keywords = tag", "Keywords", "tag"},
    };
    for (const TCase& c : cases) {
        const TViewerRow row = SplitViewerLine(QString::fromLatin1(c.line));
        EXPECT_EQ(row.Caption, QLatin1String(c.caption)) << c.line;
        EXPECT_EQ(row.Value, QLatin1String(c.value)) << c.line;
    }
}

// The rows start with Datei and Ordner, and a blank row stands before the general heading, so that
// heading is at index 3 or later. Make is two rows below it.
TEST(ExifView, RowsOfRealPhotos) {
    const auto nikon = BuildViewerContent(photoRow(QStringLiteral("exif-org/nikon-e950.jpg")));
    ASSERT_TRUE(nikon.has_value());
    ASSERT_GE(nikon->Rows.size(), 4);
    EXPECT_EQ(nikon->Rows.at(0).Caption, QStringLiteral("Datei"));
    EXPECT_EQ(nikon->Rows.at(0).Value, QStringLiteral("nikon-e950.jpg"));
    EXPECT_EQ(nikon->Rows.at(1).Caption, QStringLiteral("Ordner"));
    EXPECT_TRUE(nikon->Rows.at(1).Value.endsWith(QStringLiteral("/photos/exif-org/")));
    const QStringList nikonCaptions = captions(nikon->Rows);
    const qsizetype general = nikonCaptions.indexOf(QStringLiteral("Allgemeine-Informationen:"));
    const qsizetype maker = nikonCaptions.indexOf(QStringLiteral("Hersteller-Informationen:"));
    const qsizetype thumbnail = nikonCaptions.indexOf(QStringLiteral("Vorschaubild-Informationen:"));
    ASSERT_GE(general, 3);
    EXPECT_TRUE(nikon->Rows.at(general).IsHeading);
    EXPECT_EQ(nikon->Rows.at(general - 1).Caption + nikon->Rows.at(general - 1).Value, QString())
        << "blank row first";
    EXPECT_LT(general, maker);
    EXPECT_LT(maker, thumbnail);
    EXPECT_EQ(nikon->Rows.at(general + 2).Caption, QStringLiteral("Make"));
    EXPECT_EQ(nikon->Rows.at(general + 2).Value, QStringLiteral("NIKON"));
    EXPECT_TRUE(nikon->Summary.contains(QStringLiteral("Make (Model): NIKON (E950)")));

    // No maker table, no thumbnail directory: no headings for them.
    const auto reconyx = BuildViewerContent(photoRow(QStringLiteral("Reconyx_HC500_Hyperfire.jpg")));
    ASSERT_TRUE(reconyx.has_value());
    EXPECT_FALSE(captions(reconyx->Rows).contains(QStringLiteral("Hersteller-Informationen:")));
    EXPECT_FALSE(captions(reconyx->Rows).contains(QStringLiteral("Vorschaubild-Informationen:")));

    // Each IPTC keyword is a row of its own.
    const auto iptc = BuildViewerContent(photoRow(QStringLiteral("xmp/no_exif.jpg")));
    ASSERT_TRUE(iptc.has_value());
    const qsizetype iptcHeading = captions(iptc->Rows).indexOf(QStringLiteral("IPTC-Informationen:"));
    ASSERT_GE(iptcHeading, 0);
    // Only the rows from the IPTC heading on are searched, so a Keywords row in an earlier section
    // would not count.
    EXPECT_TRUE(captions(iptc->Rows.mid(iptcHeading)).contains(QStringLiteral("Keywords")));
}

TEST(ExifView, RowWithoutExifShowsNothing) {
    TImageRow row = photoRow(QStringLiteral("Canon_40D.jpg"));
    // Each of these cells, "-", " - " and empty, makes BuildViewerContent return no value for the
    // same photo.
    for (const char* cell : {"-", " - ", ""}) {
        row.Cells[CellResolution] = QString::fromLatin1(cell);
        EXPECT_FALSE(BuildViewerContent(row).has_value()) << '"' << cell << '"';
    }
}

class ViewerExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        // The texts hold what the exporters must carry through: a semicolon and quotes (the CSV
        // delimiter and quote), an umlaut (UTF-8), angle brackets, a comma, backslashes and
        // braces. There is also a blank row and a heading row.
        mRows = {{QStringLiteral("Datei"), QStringLiteral("Möwe; \"1\".jpg"), false},
                 {QString(), QString(), false},
                 {QStringLiteral("Allgemeine-Informationen:"), QString(), true},
                 {QStringLiteral("Model"), QStringLiteral("<Digimax i50 MP3, Samsung #1 MP3>"), false},
                 {QStringLiteral("Pfad"), QStringLiteral("C:\\Bilder\\{neu}"), false}};
    }
    QTemporaryDir mDir;
    QList<TViewerRow> mRows;
};

TEST_F(ViewerExportTest, CsvAndHtmlKeepEveryTextIntact) {
    // The list's own exporters write the two columns; the HTML header row is empty as the columns have no
    // captions.
    EXPECT_EQ(BuildTableCsv(ViewerTable(mRows), QLatin1Char(';')),
              QByteArray("Datei;\"M\xc3\xb6we; \"\"1\"\".jpg\"\r\n;\r\nAllgemeine-Informationen:;\r\n"
                         "Model;<Digimax i50 MP3, Samsung #1 MP3>\r\nPfad;C:\\Bilder\\{neu}\r\n"));
    const QByteArray html = BuildTableHtml({QString(), QString()}, ViewerTable(mRows));
    EXPECT_TRUE(html.contains("<td nowrap>&lt;Digimax i50 MP3, Samsung #1 MP3&gt;</td>\r\n"));
    EXPECT_TRUE(html.contains("<td nowrap>M\xc3\xb6we; &quot;1&quot;.jpg</td>"));
    // There are five data rows plus the empty header row, so six "<tr>" are expected.
    EXPECT_EQ(html.count("<tr>"), mRows.size() + 1);
}

TEST_F(ViewerExportTest, WordDocumentOpensInLibreOffice) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(office.isEmpty()) << "LibreOffice (soffice) is missing: run scripts/install-deps.sh";
    const QString doc = mDir.filePath(QStringLiteral("exif.doc"));
    QString error;
    ASSERT_TRUE(viewerExport("doc").Write(doc, ViewerExportTable(mRows), 1, &error)) << error.toStdString();

    QProcess convert;
    QStringList environment = QProcess::systemEnvironment();
    // HOME and UserInstallation both point into the temporary directory, so LibreOffice starts
    // with a fresh profile of its own.
    environment.append(QStringLiteral("HOME=") + mDir.path());
    convert.setEnvironment(environment);
    // The document is converted to UTF-8 text, which LibreOffice writes as out/exif.txt.
    convert.start(office,
                  {QStringLiteral("--headless"),
                   QStringLiteral("-env:UserInstallation=file://") + mDir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                   QStringLiteral("--outdir"), mDir.filePath(QStringLiteral("out")), doc});
    ASSERT_TRUE(convert.waitForFinished(180000));
    QFile text(mDir.filePath(QStringLiteral("out/exif.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
    const QString content = QString::fromUtf8(text.readAll());
    // Every caption and value must appear in the converted text; the blank row's empty strings are
    // always found.
    for (const TViewerRow& row : mRows) {
        EXPECT_TRUE(content.contains(row.Caption)) << row.Caption.toStdString();
        EXPECT_TRUE(content.contains(row.Value)) << row.Value.toStdString();
    }
    // Caption and value of a row stay in order, in two cells.
    EXPECT_LT(content.indexOf(QStringLiteral("Model")), content.indexOf(QStringLiteral("<Digimax")));
}

TEST_F(ViewerExportTest, ExcelFileReadsBackRowByRow) {
    const QString xls = mDir.filePath(QStringLiteral("exif.xls"));
    QString error;
    ASSERT_TRUE(viewerExport("xls").Write(xls, ViewerExportTable(mRows), 0, &error)) << error.toStdString();
    QProcess reader;
    // The Python script prints the workbook as JSON. Each row is an array of cells, and element 1
    // of a cell array is its text.
    reader.start(QStringLiteral(LUMORA_PYTHON3),
                 {QStringLiteral(LUMORA_READ_XLS_SCRIPT), QStringLiteral("workbook"), xls});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const QJsonArray rows = book.value(QStringLiteral("sheets"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("rows"))
                                .toArray();
    // The blank row must come back as a row too, so the counts match.
    ASSERT_EQ(rows.size(), mRows.size());
    for (qsizetype r = 0; r < mRows.size(); ++r) {
        const QJsonArray cells = rows.at(r).toArray();
        const QString caption = cells.at(0).toArray().at(1).toString();
        // A row read back with fewer than two cells counts as having an empty value.
        const QString value = cells.size() > 1 ? cells.at(1).toArray().at(1).toString() : QString();
        EXPECT_EQ(caption, mRows.at(r).Caption) << "row " << r;
        EXPECT_EQ(value, mRows.at(r).Value) << "row " << r;
    }
}

TEST_F(ViewerExportTest, AFailedWriteNamesTheFile) {
    // The folder "fehlt" is never created, so the write fails and its message must name the file.
    const QString csv = mDir.filePath(QStringLiteral("fehlt/exif.csv"));
    QString error;
    EXPECT_FALSE(viewerExport("csv").Write(csv, ViewerExportTable(mRows), 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("exif.csv")));
}

} // namespace
