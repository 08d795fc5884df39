// SPDX-License-Identifier: MIT
#include "support/eStrTools.h"

QString ReplaceAll(const QString& text, const QString& searched, const QString& replacement) {
    // QString::replace with an empty pattern would insert the replacement between all characters.
    if (searched.isEmpty()) {
        return text;
    }
    QString result = text;
    // QString::replace resumes behind each insertion, so a replacement holding the pattern is not looked at
    // again and the call always ends.
    result.replace(searched, replacement, Qt::CaseSensitive);
    return result;
}
