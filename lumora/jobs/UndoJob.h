// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/ProtocolSink.h"

#include <QString>
#include <QStringList>

/// The lines an undo writes below the start line: its title and the journal it takes back.
QStringList UndoHeaderLines(const TUndoOptions& options);

/// The undo of a rename, sort or rotate job from its journal: takes the steps back in reverse order. Only a
/// journal in the log folder is read (CheckJournalPlace). Every step is checked before it touches a file:
/// its paths must be absolute and of the kinds a job writes (photos renamed within their folder, moved or
/// copied; other files only beside the photos the job placed). A rename or move goes back only while the
/// file at its target has the size and time the job left it with, and without replacing anything; a
/// copied or written file is deleted only while it is still the file the job wrote (size, time and
/// content); a turned photo gets its bytes from before back (through the safe writer, its modification
/// time kept) only while it is still as turned and the bytes kept for it are unchanged, else both stay; a
/// created folder is removed only when empty. A step the job began but never finished (it
/// was killed) is read from the files: a file that never left stays, one that arrived with the size and
/// time it left with goes back, a copy that came out whole goes. A step that cannot be taken back, whose
/// file is gone or changed, or whose old name is taken meanwhile is skipped with a protocol line, and the
/// rest goes on. Temporary files a killed job left in the step's folders are removed. Rows of the image
/// list that name a file it moved back get the old path. At the end the journal is marked undone, so it
/// is never taken back twice. Skipped and failed steps count as FailedSteps; a journal that cannot be
/// read, lies elsewhere or was undone already makes Refused true.
TJobResult RunUndoJob(const TUndoOptions& options, TJobContext& context);

/// Protocol texts of the undo.
namespace UndoText {
inline const QString Title = QStringLiteral(" --- Auftrag rückgängig machen --- ");
inline const QString JournalPrefix = QStringLiteral("- Journal: ");
inline const QString Status = QStringLiteral("<B><FONT color=\"clBlue\">Rückgängig</B></FONT>");
inline const QString AlreadyUndone = QStringLiteral("Dieser Auftrag wurde bereits rückgängig gemacht !");
inline const QString CutOff = QStringLiteral(
    "Die letzte Zeile des Journals ist unvollständig (der Auftrag wurde unterbrochen) und wird übergangen.");
inline const QString NothingToUndo =
    QStringLiteral("Es gibt keinen Auftrag, der rückgängig gemacht werden kann.");
} // namespace UndoText

/// "Es wurden N von M Schritten rückgängig gemacht."
QString UndoCountLine(int undone, int steps);
