// SPDX-License-Identifier: MIT
#include "lumora/jobs/Protocol.h"

// Pads on the left with zeros to at least `digits` characters and never cuts a longer value: 7
// with 2 digits gives "07", and the year 12345 with 4 digits stays "12345".
QString ZeroPadded(int value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

QString DottedDate(const QDate& date) {
    return ZeroPadded(date.day(), 2) + QLatin1Char('.') + ZeroPadded(date.month(), 2) + QLatin1Char('.') +
           ZeroPadded(date.year(), 4);
}

QString ColonTime(const QTime& time) {
    return ZeroPadded(time.hour(), 2) + QLatin1Char(':') + ZeroPadded(time.minute(), 2) + QLatin1Char(':') +
           ZeroPadded(time.second(), 2);
}

// 5 March 2009 at 14:07:09 with "Ende" gives "05.03.2009 14:07:09 : Ende".
QString StampedLine(const QDateTime& now, const QString& message) {
    return DottedDate(now.date()) + QLatin1Char(' ') + ColonTime(now.time()) + QStringLiteral(" : ") +
           message;
}

QString StartLine(const QDateTime& now, const QString& computerName, const QString& userName) {
    return StampedLine(now, computerName + QLatin1Char('/') + userName +
                                QStringLiteral(" : Start der Verarbeitung"));
}

// 14:07 on 5 March 2009 gives "Log_1407_20090305.txt" for sequence 1 (or less) and
// "Log_1407_20090305_3.txt" for sequence 3.
QString LogFileName(const QDateTime& now, int sequence) {
    const QTime time = now.time();
    const QDate date = now.date();
    QString name = QStringLiteral("Log_") + ZeroPadded(time.hour(), 2) + ZeroPadded(time.minute(), 2) +
                   QLatin1Char('_') + ZeroPadded(date.year(), 4) + ZeroPadded(date.month(), 2) +
                   ZeroPadded(date.day(), 2);
    if (sequence > 1) {
        name += QLatin1Char('_') + QString::number(sequence);
    }
    return name + QStringLiteral(".txt");
}

// The last line also ends with CR LF, and an empty list gives an empty file.
QByteArray ProtocolFileBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    return bytes;
}
