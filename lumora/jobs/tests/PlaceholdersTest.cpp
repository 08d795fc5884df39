// SPDX-License-Identifier: MIT
// The placeholder table and every place that lists the placeholders for the user: the help page, the
// man page and the command line's help must name exactly the placeholders the parser knows.
#include "lumora/jobs/Placeholders.h"

#include "lumora/jobs/RenamePattern.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QSet<QString> tableTokens() {
    QSet<QString> tokens;
    for (const TPlaceholder& placeholder : Placeholders()) {
        tokens.insert(QLatin1String(placeholder.Token));
    }
    return tokens;
}

QString sourceText(const char* relativePath) {
    QFile file(QStringLiteral(LUMORA_SOURCE_DIR "/") + QLatin1String(relativePath));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath;
    return QString::fromUtf8(file.readAll());
}

/// Every token (a percent sign and capitals) `pattern` captures in `text`.
QSet<QString> tokensIn(const QString& text, const QString& pattern) {
    QSet<QString> tokens;
    QRegularExpressionMatchIterator matches = QRegularExpression(pattern).globalMatch(text);
    while (matches.hasNext()) {
        tokens.insert(matches.next().captured(1));
    }
    return tokens;
}

std::string listed(const QSet<QString>& tokens) {
    QStringList sorted(tokens.begin(), tokens.end());
    sorted.sort();
    return sorted.join(QLatin1Char(' ')).toStdString();
}

} // namespace

TEST(Placeholders, TokensAreDistinctAndNoneBeginsAnother) {
    // The parser takes the first token that matches at a position: a token that began another would hide it.
    const std::span<const TPlaceholder> placeholders = Placeholders();
    for (const TPlaceholder& one : placeholders) {
        SCOPED_TRACE(one.Token);
        EXPECT_EQ(one.Token[0], '%');
        EXPECT_NE(one.HelpLine[0], '\0');
        EXPECT_NE(one.Value, nullptr);
        for (const TPlaceholder& other : placeholders) {
            if (&one != &other) {
                EXPECT_FALSE(QLatin1String(other.Token).startsWith(QLatin1String(one.Token))) << other.Token;
            }
        }
    }
}

TEST(Placeholders, MenuGroupsStandTogetherAndEachItemShowsItsToken) {
    QStringList groups;
    for (const TPlaceholder& placeholder : Placeholders()) {
        if (placeholder.MenuGroup == nullptr) {
            continue;
        }
        SCOPED_TRACE(placeholder.Token);
        EXPECT_TRUE(QString::fromUtf8(placeholder.MenuCaption).startsWith(QLatin1String(placeholder.Token)));
        const QString group = QString::fromUtf8(placeholder.MenuGroup);
        if (groups.isEmpty() || groups.last() != group) {
            EXPECT_FALSE(groups.contains(group)) << "the group " << placeholder.MenuGroup << " is split";
            groups << group;
        }
    }
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Datum"), QStringLiteral("Exif")}));
}

TEST(Placeholders, HelpPageAndManPageNameExactlyTheTable) {
    // The help page's table of placeholders: one row per token, the token in bold in its first cell.
    const QString helpPage = sourceText("lumora/app/help/umbenennen.html");
    EXPECT_EQ(listed(tokensIn(helpPage, QStringLiteral("<tr><td><b>(%[A-Z]+)</b></td>"))),
              listed(tableTokens()));

    // The man page's paragraph of --pattern, up to the next option.
    const QString manPage = sourceText("packaging/man/lumora-batch.1");
    const qsizetype option = manPage.indexOf(QStringLiteral(".TP\n.BI \\-\\-pattern"));
    ASSERT_GE(option, 0);
    const qsizetype next = manPage.indexOf(QStringLiteral(".TP"), option + 3);
    const QString paragraph = manPage.mid(option, next - option);
    EXPECT_EQ(listed(tokensIn(paragraph, QStringLiteral("(%[A-Z]+)"))), listed(tableTokens()));
}

TEST(Placeholders, CommandLineHelpGivesEveryPlaceholderItsLine) {
    QProcess batch;
    batch.start(QStringLiteral(LUMORA_BATCH), {QStringLiteral("--help")});
    ASSERT_TRUE(batch.waitForFinished(-1));
    EXPECT_EQ(batch.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(batch.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const TPlaceholder& placeholder : Placeholders()) {
        const QString token = QLatin1String(placeholder.Token);
        const QString help = QString::fromUtf8(placeholder.HelpLine);
        EXPECT_EQ(lines
                      .filter(QRegularExpression(QStringLiteral("^  ") + QRegularExpression::escape(token) +
                                                 QStringLiteral(" +") + QRegularExpression::escape(help) +
                                                 QLatin1Char('$')))
                      .size(),
                  1)
            << placeholder.Token;
    }
}

TEST(Placeholders, PatternsTellWhereTheirValuesComeFrom) {
    struct TCase {
        const char* pattern;
        bool clock;
        bool row;
        bool photo;
    };
    const TCase cases[] = {
        {"Urlaub", false, false, false},  {"%DL", true, false, false},
        {"Bild %J", true, false, false},  {"%EXM %EXL", false, true, false},
        {"%EXI %EXS", false, true, true}, {"%exs %Exs %EX S", false, false, false},
        {"%EX%DLS", true, false, false}, // %DL, and no %EXS across it
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        RenameOptions options;
        options.NamePattern = QString::fromUtf8(c.pattern);
        const TNamePattern pattern(options);
        EXPECT_EQ(pattern.Uses(TPlaceholderSource::Clock), c.clock);
        EXPECT_EQ(pattern.Uses(TPlaceholderSource::Row), c.row);
        EXPECT_EQ(pattern.Uses(TPlaceholderSource::Photo), c.photo);
    }
}
