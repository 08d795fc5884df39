// SPDX-License-Identifier: MIT
#include "lumora/jobs/SafeNamePart.h"

#include "support/NameRules.h"

namespace {

/// Characters no name part may hold: they lead into another folder, break a protocol line, or are refused
/// by Windows file systems and memory cards.
bool unfit(QChar c) {
    return IsNameSeparator(c) || IsReservedNameCharacter(c) || IsNameControlCharacter(c);
}

/// Trailing dots and blanks vanish on Windows file systems, and leading ones hide a file here.
bool trimmed(QChar c) {
    return c == u'.' || c.isSpace();
}

} // namespace

QString SafeNamePart(const QString& text) {
    QString part = text;
    for (QChar& c : part) {
        if (unfit(c)) {
            c = u'_';
        }
    }
    qsizetype first = 0;
    qsizetype end = part.size();
    while (first < end && trimmed(part.at(first))) {
        ++first;
    }
    while (end > first && trimmed(part.at(end - 1))) {
        --end;
    }
    part = part.mid(first, end - first);
    return part.isEmpty() ? QStringLiteral("Unbekannt") : part;
}
