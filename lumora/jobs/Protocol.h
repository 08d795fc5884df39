// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The shapes of the job protocol: stamped lines, the start line, the status texts and the log file.
// Dates and times are written digit by digit here: in Qt's format strings "mm" means minutes, so a date
// format such as "dd.mm.yyyy" must never reach QDate::toString.

/// Status texts of the job window's first panel, in the status bar's mini markup.
inline const QString StatusRenaming = QStringLiteral("<B><FONT color=\"clBlue\">Umbenennnen</B></FONT>");
inline const QString StatusPacking = QStringLiteral("<B><FONT color=\"clBlue\">Packen</B></FONT>");
inline const QString StatusFinished = QStringLiteral("<B><FONT color=\"clBlue\">Fertig !</B></FONT>");
inline const QString StatusAborted = QStringLiteral("<B><FONT color=\"clRed\">Abbruch !</B></FONT>");

/// Messages of the stamped lines every job shares.
inline const QString EndOfJobMessage = QStringLiteral("Ende der Verarbeitung");
inline const QString ManualAbortMessage = QStringLiteral("Manueller Abbruch der Verarbeitung !");
/// Stamped after a journal line that could not be written.
inline const QString JournalStopMessage = QStringLiteral(
    "Abbruch der Verarbeitung: ohne Journal ließe sich keine weitere Änderung rückgängig machen !");
/// Before the path of a temporary file that a killed job left and a later job or undo removed.
inline const QString LeftoverRemovedPrefix =
    QStringLiteral("Zwischendatei eines abgebrochenen Auftrags entfernt: ");

/// `value` with at least `digits` digits, zeros in front.
QString ZeroPadded(int value, int digits);

/// "dd.mm.yyyy".
QString DottedDate(const QDate& date);
/// "hh:mm:ss" (24 hours; the colon is the time separator on every system this program runs on).
QString ColonTime(const QTime& time);

/// "dd.mm.yyyy hh:mm:ss : " followed by the message.
QString StampedLine(const QDateTime& now, const QString& message);

/// The first line of every job's protocol: computer "/" user " : Start der Verarbeitung", stamped.
QString StartLine(const QDateTime& now, const QString& computerName, const QString& userName);

/// "Log_hhmm_yyyymmdd.txt" for the first log file of that minute; "Log_hhmm_yyyymmdd_2.txt",
/// "..._3.txt" for further ones (`sequence` 2, 3, ...).
QString LogFileName(const QDateTime& now, int sequence = 1);

/// The protocol as a text file: every line ended by CR LF, in the local 8-bit encoding.
QByteArray ProtocolFileBytes(const QStringList& lines);
