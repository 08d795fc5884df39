// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/ProtocolSink.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>

struct TImageRow;

/// The line the rotate command writes below the start line: how the photos are turned.
QStringList RotateHeaderLines(const TRotateOptions& options);

/// The folder beside the journal `journal` in which a rotate job keeps the bytes of its photos from
/// before they were turned, for the undo: the journal's name with "-vorher" in place of ".undo".
std::filesystem::path RotateOriginalsFolder(const std::filesystem::path& journal);

/// Turns every checked photo (or only options.OnlyFile) losslessly as `options` say (RotateJpeg,
/// lumora/imaging): every metadata segment kept, the EXIF orientation 1, the embedded thumbnail turned too,
/// written through the safe writer with the file's permissions and modification time. Where edge blocks had
/// to be cut, its protocol line says by how many pixels. A photo that already lies as it is seen (automatic
/// turn of an upright photo) stays untouched and is skipped. With a journal (context.Files and
/// context.Journal) the photo's bytes from before are written into RotateOriginalsFolder first, each step
/// goes into the journal, and an undo gives every photo back byte for byte (also where edges were cut). A
/// turned row's EXIF cells are read again. A photo that cannot be read, is write-protected or damaged fails
/// with a protocol line and stays as it is; the rest goes on.
TJobResult RunRotateJob(const TRotateOptions& options, TJobContext& context);

/// What the job would do with the checked `rows`, one line per photo, nothing written (lumora-batch
/// rotate --dry-run). `problem` is set when a photo could not be turned.
QStringList RotatePlanLines(const TRotateOptions& options, const QList<TImageRow>& rows, bool* problem);

/// Protocol texts of the rotate job.
namespace RotateText {
inline const QString Turned = QStringLiteral("Gedreht: ");
inline const QString AlreadyUpright = QStringLiteral("Unverändert (steht bereits richtig): ");
inline const QString WouldTurn = QStringLiteral("Würde gedreht: ");
inline const QString Failure = QStringLiteral("Das folgende Bild wurde nicht gedreht:");
} // namespace RotateText

/// " (Randblöcke abgeschnitten: 8 Pixel in der Breite, 16 Pixel in der Höhe)" for the pixels a turn cut;
/// empty when it cut none.
QString TrimmedEdgesText(int trimmedWidth, int trimmedHeight);
/// "Es wurden N Bilder gedreht."
QString RotateCountLine(int turned);
