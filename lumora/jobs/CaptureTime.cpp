// SPDX-License-Identifier: MIT
#include "lumora/jobs/CaptureTime.h"

#include "lumora/catalogue/ImageRow.h"

#include <QRegularExpression>
#include <cstdlib>

// Without a days part the empty capture gives 0 from toLongLong. Hours reach 99, and minutes and
// seconds reach 59. Example: " -1.02:03:04 " is trimmed, matches, and gives ((1*24+2)*60+3)*60+4 =
// 93784 seconds, returned as -93784. "1:2:3" fails because minutes need two digits.
std::optional<qint64> ParseTimeOffset(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return 0;
    }
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?)(?:(\d{1,4})\.)?(\d{1,2}):([0-5]\d):([0-5]\d)$)"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const qint64 days = match.captured(2).toLongLong();
    const qint64 hours = match.captured(3).toLongLong();
    const qint64 seconds =
        ((days * 24 + hours) * 60 + match.captured(4).toLongLong()) * 60 + match.captured(5).toLongLong();
    return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
}

// Splits the absolute value into days and a clock below 24 hours, so the text reads back through
// ParseTimeOffset to the same number: 93784 gives "+1.02:03:04", and 0 gives "+00:00:00".
QString TimeOffsetText(qint64 seconds) {
    const QChar sign = seconds < 0 ? u'-' : u'+';
    qint64 rest = std::llabs(seconds);
    const qint64 days = rest / 86400;
    rest %= 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                              .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    return days > 0 ? QString(sign) + QString::number(days) + u'.' + clock : QString(sign) + clock;
}

std::optional<QDateTime> RecordedDateTime(const TImageRow& row, qint64 offsetSeconds) {
    const QDate date = QDate::fromString(row.Cells[CellExifDate].trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid()) {
        return std::nullopt;
    }
    // A missing or unreadable time still gives a result, at midnight of the date; only the date
    // decides whether there is one.
    QTime time = QTime::fromString(row.Cells[CellExifTime].trimmed(), QStringLiteral("hh:mm:ss"));
    if (!time.isValid()) {
        time = QTime(0, 0);
    }
    // UTC only as a zone without summer time: a wall-clock time moved by whole hours must never fall into
    // a gap or fold of the local zone.
    return QDateTime(date, time, Qt::UTC).addSecs(offsetSeconds);
}
