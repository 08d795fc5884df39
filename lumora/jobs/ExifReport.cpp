// SPDX-License-Identifier: MIT
#include "lumora/jobs/ExifReport.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/ListExport.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/RowWalk.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"

#include <QStringEncoder>
#include <filesystem>

namespace {

// Frame of a plain-text report: title, file line and rule per image. The summary heading is used
// in both formats.
const QString TextTitle = QStringLiteral("----- EXIF-Daten -----");
const QString TextRule = QStringLiteral("----------------------");
const QString FilePrefix = QStringLiteral("Datei: ");
const QString SummaryHeading = QStringLiteral("Zusammenfassung:");

// The fixed HTML lines with their own "\n\r" breaks; %1 stands for the image's path (escaped).
const QString HtmlDocumentHead =
    QStringLiteral("<html>\n\r<head>\n\r<title>Lumora EXIF-Informationen</title>\n\r<body>");
// Head of a single-image HTML report, joined to HtmlDocumentHead in the same line. It rules off
// the title and the file line, where HtmlPartHead, used per image in a combined report, keeps only
// the leading rule.
const QString HtmlImageHead = QStringLiteral("\n\r<hr>\n\r<p><b>EXIF-Daten<br>\n\r<hr>\n\r</b><br>\n\rDatei: "
                                             "<a href=\" %1 \">%1<a>\n\r<br>\n\r<hr>\n\r</p>");
const QString HtmlPartHead =
    QStringLiteral("<hr>\n\r<p><b>EXIF-Daten<br>\n\r</b><br>\n\rDatei: <a href=\" %1 \">%1<a>"
                   "\n\r<br>\n\r</p>");
// Closes a single-image report and, written once after all parts, the combined one.
const QString HtmlFoot = QStringLiteral("</body>\n\r<br>\n\r<hr>\n\r"
                                        "Erstellt mit Lumora, dem Werkzeug für digitale Fotos."
                                        "\n\r</html>");
const QString HtmlBreak = QStringLiteral("<br>");

// A kind outside the switch gives an empty heading.
QString textHeading(TSectionKind kind) {
    switch (kind) {
    case TSectionKind::General:
        return QStringLiteral("Allgemeine-Informationen:");
    case TSectionKind::Maker:
        return QStringLiteral("Hersteller-Informationen:");
    case TSectionKind::Thumbnail:
        return QStringLiteral("Vorschau-Informationen:");
    case TSectionKind::Comment:
        return QStringLiteral("Kommentar:");
    case TSectionKind::Iptc:
        return QStringLiteral("IPTC:");
    }
    return {};
}

QString htmlHeading(const QString& heading) {
    return QStringLiteral("<strong>") + heading + QStringLiteral("</strong><br>");
}

// Short headings change only the General and Maker sections; every other kind gets its text
// heading in bold.
QString htmlHeading(TSectionKind kind, TReportHeadings headings) {
    if (headings == TReportHeadings::Short && kind == TSectionKind::General) {
        return htmlHeading(QStringLiteral("Allgemein:"));
    }
    if (headings == TReportHeadings::Short && kind == TSectionKind::Maker) {
        return htmlHeading(QStringLiteral("Hersteller:"));
    }
    return htmlHeading(textHeading(kind));
}

/// One section as the report shows it: its heading and its entries (image text, not yet escaped).
struct TReportSection {
    // Kind picks the heading unless IsSummary is set; for the summary both append functions use
    // SummaryHeading and never read Kind.
    TSectionKind Kind;
    bool IsSummary;
    QStringList Entries;
};

/// Reads the image and gives its present sections, the summary last (always there).
QList<TReportSection> readSections(const std::filesystem::path& imageFile) {
    // Sections appear in the order MetadataSections yields them, and each raw line is decoded to a
    // QString.
    TimgData image(255);
    image.ReadImageFile(imageFile.native());
    QList<TReportSection> sections;
    for (const TMetadataSection& section : MetadataSections(image)) {
        TReportSection entry{section.Kind, false, {}};
        for (const std::string& line : section.Lines) {
            entry.Entries.append(DecodeMetadataText(line));
        }
        sections.append(entry);
    }
    // The summary is appended even when its text is empty, so every report ends with it, after
    // whatever sections were found.
    sections.append({TSectionKind::General, true, {DecodeMetadataText(SummaryText(image))}});
    return sections;
}

// Five lines: title, blank, the file line, blank, rule.
void appendTextHeader(QStringList& lines, const QString& imagePath) {
    lines << TextTitle << QString() << FilePrefix + imagePath << QString() << TextRule;
}

// Each section is opened by a blank line, its heading and another blank line; entries follow as
// they are, unescaped.
void appendTextSections(QStringList& lines, const QList<TReportSection>& sections) {
    for (const TReportSection& section : sections) {
        lines << QString() << (section.IsSummary ? SummaryHeading : textHeading(section.Kind)) << QString();
        lines << section.Entries;
    }
}

// Mirrors appendTextSections with <br> lines around the heading. Each entry is HTML-escaped and
// carries its own <br>, so it stays one line.
void appendHtmlSections(QStringList& lines, const QList<TReportSection>& sections, TReportHeadings headings) {
    for (const TReportSection& section : sections) {
        lines << HtmlBreak
              << (section.IsSummary ? htmlHeading(SummaryHeading) : htmlHeading(section.Kind, headings))
              << HtmlBreak;
        for (const QString& entry : section.Entries) {
            lines << HtmlEscaped(entry) + HtmlBreak;
        }
    }
}

} // namespace

QString CombinedReportHead() {
    return HtmlDocumentHead;
}

QString ReportFootLine() {
    return HtmlFoot;
}

// Reads the image anew on each call. HTML gives one self-contained document: document head and
// image head share the first line, so no CR LF falls between them, and the foot is the last line.
// Text has no foot.
QStringList ImageReportLines(const std::filesystem::path& image, TReportFormat format,
                             TReportHeadings headings) {
    const QList<TReportSection> sections = readSections(image);
    const QString imagePath = PathDisplayText(image);
    QStringList lines;
    if (format == TReportFormat::Html) {
        lines << HtmlDocumentHead + HtmlImageHead.arg(HtmlEscaped(imagePath));
        appendHtmlSections(lines, sections, headings);
        lines << HtmlFoot;
    } else {
        appendTextHeader(lines, imagePath);
        appendTextSections(lines, sections);
    }
    return lines;
}

// Unlike ImageReportLines this adds neither document head nor foot, which the combined writer
// writes once, and always uses the long headings.
void AppendImageReport(const std::filesystem::path& image, QStringList& combined, TReportFormat format) {
    const QList<TReportSection> sections = readSections(image);
    const QString imagePath = PathDisplayText(image);
    if (format == TReportFormat::Html) {
        combined << HtmlPartHead.arg(HtmlEscaped(imagePath));
        appendHtmlSections(combined, sections, TReportHeadings::Long);
    } else {
        appendTextHeader(combined, imagePath);
        appendTextSections(combined, sections);
    }
    // The empty line closes each part, giving a blank CR LF line between images in either format.
    combined << QString();
}

// Example: "Bild.Neu.JPG" as HTML gives "bild.neu.html". The dot must lie past the first
// character, so ".profil" keeps all of it and gives ".profil.txt".
QString ImageReportFileName(const QString& imagePath, TReportFormat format) {
    const QString name = GetFileNamePart(imagePath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return base.toLower() +
           (format == TReportFormat::Html ? QStringLiteral(".html") : QStringLiteral(".txt"));
}

QByteArray ReportBytes(const QStringList& lines) {
    // Every line encoded as toLocal8Bit() does, but straight into one buffer instead of an array per line.
    // Stateless: a line that ends in half a character pair is closed there, as on its own.
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    qsizetype most = 0;
    for (const QString& line : lines) {
        // requiredSpace is an upper bound, so the writes below never pass the buffer's end; the 2
        // makes room for each CR LF.
        most += encoder.requiredSpace(line.size()) + 2;
    }
    QByteArray bytes(most, Qt::Uninitialized);
    char* end = bytes.data();
    for (const QString& line : lines) {
        // appendToBuffer returns the position just past the bytes it wrote, where the line break
        // goes.
        end = encoder.appendToBuffer(end, line);
        *end++ = '\r';
        *end++ = '\n';
    }
    // Cuts the upper-bound size down to the bytes actually written; an empty list gives an empty
    // array.
    bytes.truncate(end - bytes.constData());
    return bytes;
}

// The path is filled in before writing, so a failed write still tells the caller which file was
// meant; the per-image export puts it into the row outcome.
bool WriteImageReport(const std::filesystem::path& image, const std::filesystem::path& targetFolder,
                      TReportFormat format, TReportHeadings headings, TExisting existing, QString* error,
                      QString* writtenPath) {
    // The name is built from the image's display text and turned back into a native path below the
    // target folder.
    const std::filesystem::path path =
        targetFolder / NativePath(ImageReportFileName(PathDisplayText(image), format));
    if (writtenPath != nullptr) {
        *writtenPath = PathDisplayText(path);
    }
    // The whole report is built in memory and handed to WriteJobFile in one piece.
    return WriteJobFile(path, ReportBytes(ImageReportLines(image, format, headings)), existing, error);
}

// Trimmed first, so spaces around the typed name never end up in the file name.
QString CombinedReportFileName(const QString& name) {
    return AddDefaultExtension(name.trimmed(), QStringLiteral("html"));
}

namespace {

const QString ExtractLinePrefix = QStringLiteral("Extrahiere Exif für Datei: ");

// Each checked row with EXIF data gets a protocol line and its own report file. written counts
// only the successful reports, for the closing line.
TJobResult exportPerImage(const ExifExportOptions& options, TJobContext& context) {
    TJobResult result;
    TProtocolSink& sink = context.Sink;
    int written = 0;
    const auto writeReport = [&](int index) -> TRowStep {
        const TImageRow& row = context.Rows.Row(index);
        const QString path = row.DisplayPath();
        sink.AddProtocolLine(ExtractLinePrefix + path);
        QString error;
        QString report;
        // Without an output folder each report lands next to its image.
        const std::filesystem::path folder =
            options.OutputFolder.isEmpty() ? row.RealPath().parent_path() : NativePath(options.OutputFolder);
        // Long headings and ReplaceNoFollow: an older report of the same name is replaced, and a
        // link in its place is not followed.
        if (!WriteImageReport(row.RealPath(), folder, ReportFormat(options.Html), TReportHeadings::Long,
                              TExisting::ReplaceNoFollow, &error, &report)) {
            // The reports written so far stay; the job ends here with the error box.
            sink.AddProtocolLine(error);
            sink.ReportError(error);
            // Failed still carries the intended report path, so the row shows where its report
            // would have gone.
            return {{index, TRowOutcome::Failed, path, report}, TRowEnd::EndsJob};
        }
        ++written;
        return {{index, TRowOutcome::Done, path, report}};
    };
    // An abort or a failed row leaves the job without the count and without FinishJob; a failure
    // was already reported inside writeReport.
    if (WalkRows(context, result, RowCheckedWithExif, writeReport) != TWalkEnd::Walked) {
        return result;
    }
    sink.AddProtocolLine(QStringLiteral("Es wurden %1 Dateien mit Exif-Informationen erzeugt!").arg(written));
    sink.FinishJob();
    return result;
}

// Writes one file for all checked rows with EXIF data: head (HTML only), one part per image, foot
// (HTML only), then Commit.
TJobResult exportAllInOne(const ExifExportOptions& options, TJobContext& context) {
    TJobResult result;
    TProtocolSink& sink = context.Sink;
    const QString target =
        AddBackslash(options.OutputFolder) + CombinedReportFileName(options.CombinedFileName);
    // Streamed: one image's part at a time goes to the file, which appears only when complete.
    TJobFileWriter writer;
    QString error;
    // Every failure path ends here: the text in error goes to the protocol and the error box, and
    // the result so far is returned.
    const auto fail = [&]() {
        sink.AddProtocolLine(error);
        sink.ReportError(error);
        return result;
    };
    // Opening comes before any row, so a target that cannot be created stops the job before the
    // first image is read.
    if (!writer.Open(target, TExisting::ReplaceNoFollow, &error)) {
        return fail();
    }
    // Text reports get no head or foot line.
    if (options.Html && !writer.Write(ReportBytes({CombinedReportHead()}), &error)) {
        return fail();
    }
    QStringList part;
    const auto appendPart = [&](int index) -> TRowStep {
        const TImageRow& row = context.Rows.Row(index);
        const QString path = row.DisplayPath();
        sink.AddProtocolLine(ExtractLinePrefix + path);
        // part is reused and cleared per row, so each Write carries exactly one image's lines.
        part.clear();
        AppendImageReport(row.RealPath(), part, ReportFormat(options.Html));
        // A failed Write only sets error and ends the walk; fail() below reports it once.
        if (!writer.Write(ReportBytes(part), &error)) {
            return {{index, TRowOutcome::Failed, path, target}, TRowEnd::EndsJob};
        }
        return {{index, TRowOutcome::Done, path, target}};
    };
    // An abort returns with no error and without Commit, so the half-written file never appears. A
    // row that ended the walk brings its write error to fail().
    switch (WalkRows(context, result, RowCheckedWithExif, appendPart)) {
    case TWalkEnd::Aborted:
        return result;
    case TWalkEnd::EndedByRow:
        return fail();
    case TWalkEnd::Walked:
        break;
    }
    // The foot is written only for HTML, and the || stops before Commit when the foot cannot be
    // written.
    if ((options.Html && !writer.Write(ReportBytes({ReportFootLine()}), &error)) || !writer.Commit(&error)) {
        return fail();
    }
    sink.AddProtocolLine(QStringLiteral("Die Exif-Informationen wurden in folgende Datei geschrieben:"));
    sink.AddProtocolLine(target);
    sink.FinishJob();
    return result;
}

} // namespace

TJobResult RunExifExport(const ExifExportOptions& options, TJobContext& context) {
    // Clears an abort left over from an earlier job, so it cannot stop this one before its first
    // row.
    context.Sink.ClearAbortRequested();
    return options.AllInOne ? exportAllInOne(options, context) : exportPerImage(options, context);
}
