// SPDX-License-Identifier: MIT
#include "support/NameRules.h"

#include <algorithm>

// Checks follow the order of the enum, so "a/\x01" reports Separator. Only the whole name "." or
// ".." counts as empty; "..." passes.
TNamePartFault NamePartFault(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") {
        return TNamePartFault::Empty;
    }
    if (std::any_of(name.begin(), name.end(), IsNameSeparator)) {
        return TNamePartFault::Separator;
    }
    if (std::any_of(name.begin(), name.end(), IsNameControlCharacter)) {
        return TNamePartFault::ControlCharacter;
    }
    return TNamePartFault::None;
}

bool NamesAnEntry(const std::filesystem::path& name) {
    return !name.empty() && name != "." && name != "..";
}

bool IsNameSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

bool IsNameControlCharacter(QChar c) {
    const char16_t code = c.unicode();
    // Each UTF-16 unit is checked on its own: C0 controls below 0x20, DEL at 0x7F, and C1 controls
    // 0x80 to 0x9F.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool IsReservedNameCharacter(QChar c) {
    return c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}
