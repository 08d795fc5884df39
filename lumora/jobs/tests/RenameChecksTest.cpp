// SPDX-License-Identifier: MIT
// The "Ok" checks of the rename and password dialogs: the first failing check speaks, in a fixed order.
#include "lumora/jobs/RenameChecks.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Each case starts from a copy of valid, which sets only the name pattern, then changes one or two
// fields and passes the start counter as text. An empty expected message means every check passes.
TEST(RenameChecks, FirstFailingCheckInTheDialogsOrder) {
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A path inside the temporary folder that is never created, for the checks that want an
    // existing folder.
    const QString missing = temp.path() + QStringLiteral("/fehlt");
    RenameOptions valid;
    valid.NamePattern = QStringLiteral("Urlaub");

    // what names the case in the failure output, change edits the options, counter is the start
    // counter's field text, and message is the expected first problem.
    struct TCase {
        const char* what;
        std::function<void(RenameOptions&)> change;
        QString counter;
        QString message;
    };
    const TCase cases[] = {
        {"all fields fine", [](RenameOptions&) {}, QStringLiteral("1"), QString()},
        {"pattern of blanks", [](RenameOptions& o) { o.NamePattern = QStringLiteral("  "); },
         QStringLiteral("1"), QStringLiteral("Bitte geben Sie einen Namen für die Dateien an !")},
        {"separator on, none chosen, even without a blank in the pattern",
         [](RenameOptions& o) { o.UseSeparator = true; }, QStringLiteral("1"),
         QStringLiteral("Bitte geben Sie ein Trennzeichen an !")},
        {"start counter empty", [](RenameOptions&) {}, QStringLiteral(" "),
         QStringLiteral("Bitte geben Sie ein Startzähler an !")},
        {"first mode ignores an empty target folder", [](RenameOptions& o) { o.TargetFolder.clear(); },
         QStringLiteral("1"), QString()},
        {"copy without target folder", [](RenameOptions& o) { o.Mode = RenameMode::CopyTo; },
         QStringLiteral("1"), QStringLiteral("Bitte geben Sie einen Zielordner an !")},
        {"move to a missing folder",
         [&](RenameOptions& o) {
             o.Mode = RenameMode::MoveTo;
             // The target folder is checked only in the copy and move modes, and here it does not
             // exist.
             o.TargetFolder = missing;
         },
         QStringLiteral("1"), QStringLiteral("Der angegebene Ordner existiert nicht !")},
        {"packing without zip folder", [](RenameOptions& o) { o.Pack = true; }, QStringLiteral("1"),
         QStringLiteral("Bitte geben Sie einen Zielordner an !")},
        {"packing into a missing folder",
         [&](RenameOptions& o) {
             o.Pack = true;
             // A zip folder that does not exist gives the folder message before the zip name is
             // looked at.
             o.ZipFolder = missing;
         },
         QStringLiteral("1"), QStringLiteral("Der angegebene Ordner existiert nicht !")},
        {"packing without zip name",
         [&](RenameOptions& o) {
             o.Pack = true;
             // Blanks around an existing folder are accepted, so the missing zip name is the first
             // problem.
             o.ZipFolder = QStringLiteral(" ") + temp.path() + QStringLiteral(" ");
         },
         QStringLiteral("1"), QStringLiteral("Bitte geben Sie einen Zip-Dateinamen an !")},
        {"description without file name",
         [](RenameOptions& o) {
             o.Description = true;
             // A name made only of blanks counts as empty.
             o.DescriptionFileName = QStringLiteral(" ");
         },
         QStringLiteral("1"), QStringLiteral("Bitte geben Sie einen Dateinamen an !")},
        {"EXIF files without name", [](RenameOptions& o) { o.ExifFile = true; }, QStringLiteral("1"),
         QStringLiteral("Bitte geben Sie einen Dateinamen an !")},
        {"the pattern check comes before the separator check",
         [](RenameOptions& o) {
             o.NamePattern.clear();
             // Both the pattern and the separator fail; the pattern's message wins, which fixes
             // the order of the two checks.
             o.UseSeparator = true;
         },
         QStringLiteral("1"), QStringLiteral("Bitte geben Sie einen Namen für die Dateien an !")},
    };
    for (const TCase& c : cases) {
        // A fresh copy per case, so no change carries over into the next case.
        RenameOptions options = valid;
        c.change(options);
        // Compared as std::string so that a failure prints both texts.
        EXPECT_EQ(FirstRenameOptionsProblem(options, c.counter).toStdString(), c.message.toStdString())
            << c.what;
    }
}

TEST(RenameChecks, PasswordFields) {
    struct TCase {
        const char* password;
        const char* repeated;
        const char* message;
    };
    // A password of blanks counts as none. Fewer than four characters fail even when both fields
    // match. The last case shows that a leading blank in the first field does not make the two
    // differ.
    const TCase cases[] = {
        {"geheim", "geheim", ""},
        {"  ", "geheim", "Bitte geben Sie ein Passwort an !"},
        {"geheim", "", "Bitte wiederholen Sie das Passwort !"},
        {"abcd", "abce",
         "Die angegebenen Passwörter stimmen nicht überein !\r\nGeben Sie bitte das richtige Passwort an !"},
        {"abc", "abc", "Bitte geben Sie ein Passwort an das minimal 4 Stellen hat !"},
        {"abcd ", "abcd ", ""},
        {" abcd", "abcd", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(
            FirstPasswordProblem(QString::fromUtf8(c.password), QString::fromUtf8(c.repeated)).toStdString(),
            c.message)
            << c.password << " / " << c.repeated;
    }
}

TEST(RenameChecks, NameFieldsRefuseOnlyTheFiveCharactersAndSeparators) {
    EXPECT_EQ(FileNameFieldProblem(QStringLiteral("Bild %Z: wer?")), QString()) << "colon and ? are accepted";
    for (const char* name : {"a\"b", "a<b", "a>b", "a\\b", "a|b", "a/b"}) {
        EXPECT_EQ(FileNameFieldProblem(QString::fromUtf8(name)), RenameDialogText::InvalidFileName) << name;
    }
}
