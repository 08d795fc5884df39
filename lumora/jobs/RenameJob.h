// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/ProtocolSink.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

class TFileActions;

/// What the rename job needs from outside the job core: the EXIF report writers for its follow-up steps
/// and the error box. The window and the command line give the same ones.
struct TRenameJobParts {
    /// Writes one image's report next to it in `folder` (short HTML headings). False with a text.
    std::function<bool(const std::filesystem::path& image, const std::filesystem::path& folder,
                       TReportFormat format, QString* error)>
        WriteImageReport;
    /// Appends one image's part to a combined report.
    std::function<void(const std::filesystem::path& image, QStringList& combined, TReportFormat format)>
        AppendImageReport;
    /// Shows an error box (packing failures); may be empty where nobody can see a box.
    std::function<void(const QString& text)> ShowError;
    /// Where the file operations go (a journal may watch them); the context's when nullptr.
    TFileActions* Files = nullptr;
};

/// The option block the rename dialog writes below the start line, from " --- Optionen --- " to the
/// count line "Anzahl Bilder zum umbenennen: " with `checkedRows`.
QStringList RenameOptionLines(const RenameOptions& options, int checkedRows);

/// The rename job: walks the rows first to last, renames, copies or moves every checked row with EXIF
/// data under its new name, writes the row's new name back as soon as that succeeded, runs the follow-up
/// steps (resize, EXIF report), then the combined report, the description file, the packing, clears or
/// unchecks the list and runs FinishJob. Stops between images on an abort, without closing lines. A
/// renumbering (a row's new name is the present name of a row below it, in chains and cycles) goes
/// through temporary names in the files' own folders (see PlanRename); after an abort no photo keeps a
/// temporary name: it goes back to its own, or, where a row took that already, on to its new one.
TJobResult RunRenameJob(const RenameOptions& options, TJobContext& context, const TRenameJobParts& parts);

/// Protocol texts of the rename job.
namespace RenameText {
inline const QString Processing = QStringLiteral(" --- Verarbeitung --- ");
inline const QString PackingStarts = QStringLiteral("Dateien werden nun gepackt. Bitte warten...");
inline const QString ArchivePrefix = QStringLiteral("Zipdatei: ");
inline const QString Packed = QStringLiteral("Zipdatei wurde erfolgreich erstellt !");
inline const QString PackingFailed =
    QStringLiteral("Es ist ein Fehler beim packen der Dateien aufgetreten !");
inline const QString ExtractPrefix = QStringLiteral("Extrahiere EXIF für Datei: ");
/// A picture that fits the size already: %1 the file, %2 the size (ResizeBoxText).
inline const QString SmallEnough = QStringLiteral("Datei: %1 passt schon in %2 und bleibt, wie sie ist.");
/// A raw or HEIF photo resized: %1 the photo, %2 the new JPEG file.
inline const QString ResizedIntoJpeg =
    QStringLiteral("Datei: %1 wurde verkleinert als JPEG-Datei %2 gespeichert.");
/// A raw or HEIF photo whose resize in place is refused: %1 the photo.
inline const QString NotReplacedByJpeg = QStringLiteral(
    "Datei: %1 ist kein JPEG-Bild (RAW oder HEIC/HEIF/AVIF) und wird nicht durch ein verkleinertes "
    "JPEG ersetzt. Verkleinerte JPEG-Dateien davon entstehen beim Kopieren oder Verschieben.");
/// Before the rows of a renumbering: how many files first went to a temporary name.
inline const QString SteppedAside =
    QStringLiteral("%1 Bild(er) gehen über einen Zwischennamen, da ein Bild weiter oben ihren Namen erhält.");
/// A file that could get neither its new nor its old name back: its old path and where it is.
inline const QString LeftUnderTemporaryName =
    QStringLiteral("Die Datei %1 liegt jetzt unter dem Namen %2 (mit \"Rückgängig\" zurückzuholen).");
} // namespace RenameText

/// "Umbenennen: ", "Kopieren: " or "Verschieben: ".
QString RenameVerb(RenameMode mode);
/// "Datei: " + folder + caption + " konnte nicht umbenannt/kopiert/verschoben werden !".
QString RenameFailureLine(RenameMode mode, const QString& folder, const QString& caption);
