// SPDX-License-Identifier: MIT
// "Ordner anlegen" without its window: what is created where, and what is left alone.
#include "lumora/shelltools/NewFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// All entries are listed, files included, in name order. The test expectations show that this
// order is case-sensitive: capitals come before small letters.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(NewFolder, CapitalisesOnlyTheLettersAToZ) {
    EXPECT_EQ(UpperCaseAsciiLetters(QStringLiteral("Urlaub 2009")), QStringLiteral("URLAUB 2009"));
    // Only a to z change case, while ü, ß and é stay as they are, so the expected result is not
    // the same as a full Unicode upper-casing.
    EXPECT_EQ(UpperCaseAsciiLetters(QStringLiteral("münchen-ß_é")), QStringLiteral("MüNCHEN-ß_é"));
}

// The parent is given with native separators. The result path comes back in the same form with the
// name capitalised, and nothing appears anywhere except under the parent.
TEST(NewFolder, CreatesTheCapitalisedNameUnderTheParentAsItIsSpelt) {
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString parent = temp.path() + QStringLiteral("/bilder/ferien");
    ASSERT_TRUE(QDir().mkpath(parent));

    const TNewFolderResult result =
        CreateNewFolder(QDir::toNativeSeparators(parent), QStringLiteral("Urlaub 2009"));

    EXPECT_EQ(result.Outcome, TNewFolderOutcome::Created);
    EXPECT_EQ(result.Path, QDir::toNativeSeparators(parent + QStringLiteral("/URLAUB 2009")));
    EXPECT_EQ(entriesOf(parent), QStringList{QStringLiteral("URLAUB 2009")});
    EXPECT_EQ(entriesOf(temp.path()), QStringList{QStringLiteral("bilder")});
}

TEST(NewFolder, OutcomesThatCreateNothing) {
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString parent = temp.path();
    ASSERT_TRUE(QDir(parent).mkdir(QStringLiteral("urlaub")));
    ASSERT_TRUE(QDir(parent).mkdir(QStringLiteral("FERIEN")));
    QFile file(parent + QStringLiteral("/datei"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct TCase {
        const char* what;
        QString parent;
        QString name;
        TNewFolderOutcome outcome;
    };
    // "ferien" counts as existing because the name is capitalised to FERIEN before the check. A
    // missing parent and a parent that is a file both end in Failed.
    const TCase cases[] = {
        {"blank name", parent, QStringLiteral("   "), TNewFolderOutcome::NameMissing},
        {"empty name", parent, QString(), TNewFolderOutcome::NameMissing},
        {"exists as typed", parent, QStringLiteral("urlaub"), TNewFolderOutcome::AlreadyExists},
        {"exists in capitals", parent, QStringLiteral("ferien"), TNewFolderOutcome::AlreadyExists},
        {"missing parent", parent + QStringLiteral("/fehlt"), QStringLiteral("neu"),
         TNewFolderOutcome::Failed},
        {"parent is a file", parent + QStringLiteral("/datei"), QStringLiteral("neu"),
         TNewFolderOutcome::Failed},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CreateNewFolder(c.parent, c.name).Outcome, c.outcome) << c.what;
    }
    // After all six cases only the three entries from the set-up remain. The listing puts FERIEN
    // before datei because capitals sort first.
    EXPECT_EQ(entriesOf(parent),
              (QStringList{QStringLiteral("FERIEN"), QStringLiteral("datei"), QStringLiteral("urlaub")}));
}
