// SPDX-License-Identifier: MIT
// The option tables of lumora-batch's commands and the one parser that reads them all.
#include "lumora/jobs/BatchCommand.h"

#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/StandardJobs.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// One value option and one switch are fed to the parser with raw byte arguments. The cases show
// which arguments count as values, as help requests or as usage errors.
TEST(BatchCommand, AnOptionWithAValueTakesTheNextArgumentAsItIs) {
    QString pattern;
    bool dryRun = false;
    const QList<TBatchOption> options{
        {QStringLiteral("--pattern"),
         QStringLiteral("TEXT"),
         QStringLiteral("ein Muster"),
         {},
         [&pattern](const QString& value) {
             // Stores first and then refuses an empty value. "--pattern=" therefore ends as a
             // usage error whose text is built from Expects ("ein Muster").
             pattern = value;
             return !value.isEmpty();
         }},
        {QStringLiteral("--dry-run"),
         {},
         {},
         {},
         [&dryRun](const QString&) {
             return dryRun = true;
         }},
    };
    struct TCase {
        const char* name;
        QList<QByteArray> arguments;
        TBatchParse parse;
        QString pattern; ///< with Run
        QString error;   ///< with UsageError
    };
    // "-h" after --pattern is the value, while "-h" or "--help" where an option may stand asks for
    // help. A value that begins with "--" is taken only after "=", and only the first "=" splits,
    // so "--pattern=a=b" gives "a=b". The byte 0xFC alone is no valid UTF-8, so that value is
    // refused as text.
    const TCase cases[] = {
        {"-h as a value", {"--pattern", "-h", "Fotos"}, TBatchParse::Run, QStringLiteral("-h"), {}},
        {"--help as a value after =",
         {"--pattern=--help", "Fotos"},
         TBatchParse::Run,
         QStringLiteral("--help"),
         {}},
        {"a value with = in it", {"--pattern=a=b", "Fotos"}, TBatchParse::Run, QStringLiteral("a=b"), {}},
        {"-h where an option may stand", {"Fotos", "-h"}, TBatchParse::HelpAsked, {}, {}},
        {"--help after the options", {"--pattern", "N", "--help"}, TBatchParse::HelpAsked, {}, {}},
        {"a value lost to the next option",
         {"--pattern", "--dry-run", "Fotos"},
         TBatchParse::UsageError,
         {},
         QStringLiteral(
             "--pattern erwartet ein Muster. Ein Wert, der mit -- beginnt, wird als --pattern=WERT "
             "angegeben.")},
        {"no value at the end",
         {"Fotos", "--pattern"},
         TBatchParse::UsageError,
         {},
         QStringLiteral("--pattern erwartet ein Muster")},
        {"a value the target refuses",
         {"--pattern=", "Fotos"},
         TBatchParse::UsageError,
         {},
         QStringLiteral("--pattern erwartet ein Muster")},
        {"a value that is no text",
         {"--pattern", "M\xfc", "Fotos"},
         TBatchParse::UsageError,
         {},
         QStringLiteral("--pattern erwartet ein Muster. Der Wert von --pattern ist kein gültiger Text.")},
        {"a switch given a value",
         {"--dry-run=ja", "Fotos"},
         TBatchParse::UsageError,
         {},
         QStringLiteral("--dry-run erwartet keinen Wert")},
        {"an unknown option",
         {"--muster", "N", "Fotos"},
         TBatchParse::UsageError,
         {},
         QStringLiteral("unbekannte Option --muster")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that a value from an earlier case cannot make a later Run case pass.
        pattern.clear();
        std::vector<std::filesystem::path> operands;
        QString error;
        // The error must match exactly, and must be empty for Run and HelpAsked. Operands are
        // collected into paths.
        EXPECT_EQ(ParseBatchArguments(options, c.arguments, &operands, &error), c.parse);
        EXPECT_EQ(error, c.error);
        // The stored value and the operands are checked only for Run, because a refused or help
        // case may stop before them.
        if (c.parse == TBatchParse::Run) {
            EXPECT_EQ(pattern, c.pattern);
            EXPECT_EQ(operands, std::vector<std::filesystem::path>{"Fotos"});
        }
    }
    EXPECT_FALSE(dryRun) << "no case gave --dry-run as an option";
}

// With an empty table every argument is an operand, kept as its bytes. A lone "-" and a
// single-dash "-x.jpg" are not read as options.
TEST(BatchCommand, OperandsAreTakenAsTheBytesTheyAreAndASingleDashIsOne) {
    std::vector<std::filesystem::path> operands;
    QString error;
    ASSERT_EQ(ParseBatchArguments({}, {"M\xfcnchen", "-", "-x.jpg"}, &operands, &error), TBatchParse::Run);
    EXPECT_EQ(operands, (std::vector<std::filesystem::path>{"M\xfcnchen", "-", "-x.jpg"}));
}

/// Every option of every command with what the command line gives it besides its own table.
QList<QPair<QString, TBatchOption>> everyOption() {
    // Each kind's command is built with its own fresh invocation. The common options are added
    // only where ReadsPhotos is true, as the program itself offers them.
    QList<QPair<QString, TBatchOption>> all;
    for (const TJobKind* kind : StandardJobKinds()) {
        TBatchInvocation invocation;
        const TBatchCommand command = kind->Command(invocation);
        QList<TBatchOption> options = command.Options;
        if (command.ReadsPhotos) {
            options += CommonBatchOptions(invocation);
        }
        for (const TBatchOption& option : options) {
            all.append({QString::fromUtf8(kind->Name), option});
        }
    }
    return all;
}

TEST(BatchCommand, EveryOptionHasItsLineInTheUsageAndInTheManPage) {
    const QStringList usage = BatchUsageLines(StandardJobKinds(), {}, {});
    QFile manFile(QStringLiteral(LUMORA_SOURCE_DIR "/packaging/man/lumora-batch.1"));
    ASSERT_TRUE(manFile.open(QIODevice::ReadOnly));
    const QString manPage = QString::fromUtf8(manFile.readAll());
    for (const auto& [command, option] : everyOption()) {
        SCOPED_TRACE((command + QLatin1Char(' ') + option.Name).toStdString());
        EXPECT_FALSE(option.Help.isEmpty());
        // Value and Expects are both empty for a switch or both set for an option with a value, so
        // every value refusal has a text to name.
        EXPECT_EQ(option.Value.isEmpty(), option.Expects.isEmpty()) << "a value says what it must be";
        // The usage line of an option is two spaces, the name and, for a value, a space and the
        // value name. Either the line ends there, or two spaces and the help follow. An example is
        // "  --format FORMAT  …".
        const QString head = QStringLiteral("  ") + option.Name +
                             (option.Value.isEmpty() ? QString() : QLatin1Char(' ') + option.Value);
        EXPECT_TRUE(std::any_of(usage.begin(), usage.end(), [&](const QString& line) {
            return line == head || line.startsWith(head + QStringLiteral("  "));
        }));
        // A copy, because QString::replace changes the string in place. In a man page "-" is
        // written "\-", so "--by" is looked for as "\-\-by".
        QString escaped = option.Name;
        EXPECT_TRUE(manPage.contains(escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"))));
    }
    for (const TJobKind* kind : StandardJobKinds()) {
        // The regex anchors at the line start and needs a space or the line end after the name.
        // "lumora-batch sort" then matches only the sort synopsis and not a longer command name,
        // and each kind must have exactly one such line.
        const QString synopsis = QStringLiteral("  lumora-batch ") + QString::fromUtf8(kind->Name);
        EXPECT_EQ(usage
                      .filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(synopsis) +
                                                 QStringLiteral("( |$)")))
                      .size(),
                  1)
            << kind->Name;
        // The man page must name each command in bold with ".B lumora-batch " followed by its
        // name.
        EXPECT_TRUE(manPage.contains(QStringLiteral(".B lumora-batch ") + QString::fromUtf8(kind->Name)))
            << kind->Name;
    }
}

} // namespace
