// SPDX-License-Identifier: MIT
#include "support/NameRules.h"

#include <gtest/gtest.h>

// NamePartFault classifies one part of a name. StaysInItsFolder must agree with it, so it is true
// exactly for the rows whose fault is None.
TEST(NameRules, TextThatCouldLeadAPathAwayNamesNoEntry) {
    struct TCase {
        QString name;
        TNamePartFault fault;
    };
    // Empty covers "", "." and ".." alike, while "a..b" and "..." are ordinary names. The control
    // characters include DEL 0x7f and the C1 character U+0085. The no-break space U+00A0 and
    // characters that Windows reserves pass here, because this check only cares about leaving the
    // folder.
    const TCase cases[] = {
        {QString(), TNamePartFault::Empty},
        {QStringLiteral("."), TNamePartFault::Empty},
        {QStringLiteral(".."), TNamePartFault::Empty},
        {QStringLiteral("../x"), TNamePartFault::Separator},
        {QStringLiteral("a/b"), TNamePartFault::Separator},
        {QStringLiteral("a\\b"), TNamePartFault::Separator},
        {QStringLiteral("tab\there"), TNamePartFault::ControlCharacter},
        {QStringLiteral("nl\nx"), TNamePartFault::ControlCharacter},
        {QStringLiteral("del\x7f"), TNamePartFault::ControlCharacter},
        {QString::fromUtf16(u"c1\u0085x"), TNamePartFault::ControlCharacter},
        // Separators count first: "../x\n" is refused as leading away, whatever else it holds.
        {QStringLiteral("\n../x"), TNamePartFault::Separator},
        {QStringLiteral("-"), TNamePartFault::None},
        {QStringLiteral("KODAK CX7530 ZOOM DIGITAL CAMERA"), TNamePartFault::None},
        {QStringLiteral("a..b"), TNamePartFault::None},
        {QStringLiteral("..."), TNamePartFault::None},
        {QStringLiteral("<x>: \"y\"?"), TNamePartFault::None},
        {QString::fromUtf16(u"Größe \u00a0"), TNamePartFault::None},
    };
    for (const TCase& c : cases) {
        // The name goes into the failure text, so a failing row shows which input it was.
        EXPECT_EQ(NamePartFault(c.name), c.fault) << c.name.toStdString();
        EXPECT_EQ(StaysInItsFolder(c.name), c.fault == TNamePartFault::None) << c.name.toStdString();
    }
}

// NamesAnEntry judges a name read from a folder listing rather than one a user typed. Only "", "."
// and ".." are refused. A newline, bytes that are not valid UTF-8 and a leading dot all still name
// a real entry.
TEST(NameRules, AListedNameIsTheUsersOwnAndOnlyTheFolderNamesAreRefused) {
    for (const char* entry : {"", ".", ".."}) {
        EXPECT_FALSE(NamesAnEntry(entry)) << entry;
    }
    for (const char* entry : {"a\nb.jpg", "\xff\xfe.jpg", "...", ".hidden.jpg"}) {
        EXPECT_TRUE(NamesAnEntry(entry)) << entry;
    }
}

// The reserved set is exactly the seven characters in the first string. '/' and '\\' are not
// reserved here; they count as NamePartFault's Separator case instead.
TEST(NameRules, ReservedCharactersAreThoseWindowsRefuses) {
    for (const QChar c : QStringLiteral(":*?\"<>|")) {
        EXPECT_TRUE(IsReservedNameCharacter(c)) << int(c.unicode());
    }
    for (const QChar c : QStringLiteral("a.-_ %&'()[]{}#~/\\")) {
        EXPECT_FALSE(IsReservedNameCharacter(c)) << int(c.unicode());
    }
}
