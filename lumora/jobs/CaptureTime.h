// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

struct TImageRow;

// The recording time of a photo as the jobs use it in names and date folders: the list's date and time
// cells, shifted by a correction for a camera whose clock was wrong or left on another time zone. The
// file's own metadata is never rewritten.

/// A clock correction "[+|-][D.]hh:mm:ss" (days optional, minutes and seconds below 60) in seconds;
/// nothing for any other text. An empty text is no correction (0).
std::optional<qint64> ParseTimeOffset(const QString& text);

/// The field's hint and the message for a correction that cannot be read.
inline const QString TimeOffsetHint = QStringLiteral("+hh:mm:ss");
inline const QString TimeOffsetProblem =
    QStringLiteral("Bitte geben Sie die Zeitkorrektur als [+|-][Tage.]hh:mm:ss an !");

/// The correction as "+D.hh:mm:ss" or "-hh:mm:ss" (days only when there are any), for protocol lines.
QString TimeOffsetText(qint64 seconds);

/// The row's recording date and time from its cells "dd.mm.yyyy" and " hh:mm:ss", moved by `offsetSeconds`
/// (across days, months, years and 29 February as the calendar has them); nothing without a readable
/// date. The result carries no time zone: it is the camera's wall-clock time.
std::optional<QDateTime> RecordedDateTime(const TImageRow& row, qint64 offsetSeconds);
