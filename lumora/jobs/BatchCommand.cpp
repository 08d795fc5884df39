// SPDX-License-Identifier: MIT
#include "lumora/jobs/BatchCommand.h"

#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/JobKind.h"

#include <algorithm>
#include <optional>

namespace {

/// The usage's lines are wrapped at this width.
constexpr qsizetype UsageWidth = 100;
/// Where the help texts of the options start.
constexpr qsizetype HelpColumn = 28;

// Only these exact arguments count. An "-h" standing where an option expects its value is consumed
// as that value before this check sees it.
bool isHelp(const QByteArray& argument) {
    return argument == "--help" || argument == "-h";
}

// This is a linear search by exact name; with duplicate names the first one wins. The pointer
// refers into `options` and stays valid only while that list is unchanged.
const TBatchOption* findOption(const QList<TBatchOption>& options, const QString& name) {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&name](const TBatchOption& option) { return option.Name == name; });
    return found == options.end() ? nullptr : &*found;
}

/// The value of `option` from `bytes`, which must be text in the system's encoding: any other reading of
/// them would name something else.
std::optional<QString> textValue(const TBatchOption& option, const QByteArray& bytes, QString* hint) {
    // Only bytes that survive decoding and re-encoding unchanged are accepted. Invalid UTF-8 under
    // a UTF-8 locale, for example, would come back as replacement characters and fail here.
    const QString value = QString::fromLocal8Bit(bytes);
    if (value.toLocal8Bit() != bytes) {
        *hint = QStringLiteral("Der Wert von %1 ist kein gültiger Text.").arg(option.Name);
        return std::nullopt;
    }
    return value;
}

// The result reads, for example, "--by erwartet exif oder file", and the hint, if any, follows
// after ". ".
QString expectationError(const TBatchOption& option, const QString& hint) {
    const QString error = option.Name + QStringLiteral(" erwartet ") + option.Expects;
    return hint.isEmpty() ? error : error + QStringLiteral(". ") + hint;
}

/// "[--by exif|file]", "--pattern TEXT".
QString synopsisOf(const TBatchOption& option) {
    // Required options appear without brackets; an option's value name follows the option after
    // one space.
    const QString text = option.Value.isEmpty() ? option.Name : option.Name + QLatin1Char(' ') + option.Value;
    return option.Required ? text : QLatin1Char('[') + text + QLatin1Char(']');
}

/// `words` joined by spaces into lines of at most UsageWidth, the first starting with `lead`, the others
/// with `indent`.
QStringList wrapped(const QString& lead, const QStringList& words, const QString& indent) {
    QStringList lines{lead};
    for (const QString& word : words) {
        QString& last = lines.last();
        // A word goes to a new line only when it would push the current line past 100 and that
        // line holds more than the indent. A single over-long word therefore stays on its line
        // instead of producing empty indent lines. Example: a 95-character line plus a 6-character
        // word gives 102, so the word starts a new line.
        if (last.size() + 1 + word.size() > UsageWidth && last.size() > indent.size()) {
            lines.append(indent + word);
        } else {
            // No space is added after an empty or space-ended line, so an indent line takes the
            // word directly.
            last +=
                (last.endsWith(QLatin1Char(' ')) || last.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
    }
    return lines;
}

/// An option's name and value, and its help beside them (below, where they are too long).
QStringList optionHelpLines(const TBatchOption& option) {
    const QString head = QStringLiteral("  ") + option.Name +
                         (option.Value.isEmpty() ? QString() : QLatin1Char(' ') + option.Value);
    const QString column(HelpColumn, QLatin1Char(' '));
    QStringList lines;
    const QStringList help = option.Help.split(QLatin1Char('\n'));
    // If the head plus one space reaches column 28, the help moves below it; this keeps at least
    // one space between head and help. A 27-character head gives 27 + 1 = 28 and so moves down.
    if (head.size() + 1 >= HelpColumn) {
        lines.append(head);
        for (const QString& line : help) {
            lines.append(column + line);
        }
        return lines;
    }
    // split always yields at least one element, even for empty help, so first() is valid.
    lines.append(head.leftJustified(HelpColumn) + help.first());
    for (qsizetype i = 1; i < help.size(); ++i) {
        lines.append(column + help.at(i));
    }
    return lines;
}

} // namespace

// The targets write through a reference to `invocation`, so the returned options must not be used
// after it is gone.
QList<TBatchOption> CommonBatchOptions(TBatchInvocation& invocation) {
    return {
        {QStringLiteral("--follow-links"),
         {},
         {},
         QStringLiteral("liest auch verknüpfte Ordner unter PATH ein (wie find -L); sonst bleiben sie aus."),
         [&invocation](const QString&) {
             // The assignment yields true, so the switch is always accepted.
             return invocation.FollowLinks = true;
         }},
        {QStringLiteral("--types"), QStringLiteral("LISTE"),
         QStringLiteral("eine Liste aus jpeg, raw, heic und tiff"),
         QStringLiteral(
             "liest diese Fotos ein, mit Komma getrennt: jpeg (immer), raw, heic (auch HEIF und AVIF),\n"
             "tiff; ohne die Option nur JPEG-Dateien. Mit raw ist eine RAW-Datei neben der JPEG-Datei\n"
             "gleichen Namens mit ihr eine Zeile."),
         [&invocation](const QString& value) {
             // A list that fails to parse leaves Types unchanged and returns false, which becomes
             // a usage error.
             const std::optional<TListedTypes> types = TListedTypes::Parse(value.toStdString());
             if (types) {
                 invocation.Types = *types;
             }
             return types.has_value();
         }},
        {QStringLiteral("--no-cache"),
         {},
         {},
         QStringLiteral("liest jedes Foto selbst, ohne den Zwischenspeicher der Metadaten."),
         [&invocation](const QString&) {
             invocation.UseCache = false;
             return true;
         }},
    };
}

TBatchOption DryRunOption(TBatchInvocation& invocation, const QString& help) {
    return {QStringLiteral("--dry-run"), {}, {}, help, [&invocation](const QString&) {
                return invocation.DryRun = true;
            }};
}

TBatchOption TimeOffsetOption(qint64& seconds, const QString& help) {
    return {QStringLiteral("--time-offset"), QStringLiteral("T"), QStringLiteral("[+|-][TAGE.]hh:mm:ss"),
            help, [&seconds](const QString& value) {
                const std::optional<qint64> offset = ParseTimeOffset(value);
                // A refused offset resets `seconds` to 0 and returns false.
                seconds = offset.value_or(0);
                return offset.has_value();
            }};
}

TBatchParse ParseBatchArguments(const QList<TBatchOption>& options, const QList<QByteArray>& arguments,
                                std::vector<std::filesystem::path>* operands, QString* error) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments.at(i);
        // The first help flag ends parsing at once; any argument after it is never checked.
        if (isHelp(argument)) {
            return TBatchParse::HelpAsked;
        }
        // Anything without a leading "--" is an operand, including single-dash words other than
        // "-h", and its bytes are kept unchanged.
        if (!argument.startsWith("--")) {
            operands->push_back(argument.toStdString());
            continue;
        }
        const qsizetype equals = argument.indexOf('=');
        // equals must exceed 2 so that a name follows "--". "--=x" has its '=' at 2, so the whole
        // argument is looked up as a name and reported as unknown.
        const bool inlineValue = equals > 2;
        const QString name = QString::fromLocal8Bit(inlineValue ? argument.left(equals) : argument);
        const TBatchOption* option = findOption(options, name);
        if (option == nullptr) {
            *error = QStringLiteral("unbekannte Option ") + name;
            return TBatchParse::UsageError;
        }
        if (option->Value.isEmpty()) {
            if (inlineValue) {
                *error = name + QStringLiteral(" erwartet keinen Wert");
                return TBatchParse::UsageError;
            }
            // A switch's target result is ignored; the switch targets built in this file only ever
            // return true.
            option->Target({});
            continue;
        }
        QString hint;
        std::optional<QString> value;
        if (inlineValue) {
            value = textValue(*option, argument.mid(equals + 1), &hint);
        } else if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith("--")) {
            value = textValue(*option, arguments.at(++i), &hint);
        } else if (i + 1 < arguments.size()) {
            hint = QStringLiteral("Ein Wert, der mit -- beginnt, wird als %1=WERT angegeben.").arg(name);
        }
        // A missing value and a value the target refuses end in the same expectation error.
        if (!value || !option->Target(*value)) {
            *error = expectationError(*option, hint);
            return TBatchParse::UsageError;
        }
    }
    return TBatchParse::Run;
}

QStringList BatchUsageLines(const QList<const TJobKind*>& kinds, const QStringList& introLines,
                            const QStringList& closingLines) {
    // This invocation exists only so the option tables can be built; none of their targets is
    // called here.
    TBatchInvocation invocation;
    const QList<TBatchOption> common = CommonBatchOptions(invocation);
    QStringList synopsis{QStringLiteral("Aufruf:")};
    QStringList details;
    QStringList readingPhotos;
    for (const TJobKind* kind : kinds) {
        const TBatchCommand command = kind->Command(invocation);
        const QString name = QString::fromUtf8(kind->Name);
        QStringList words;
        for (const TBatchOption& option : command.Options) {
            words.append(synopsisOf(option));
        }
        // The common options are added to the synopsis of each command that reads photos, while
        // their help is listed once at the end.
        if (command.ReadsPhotos) {
            readingPhotos.append(name);
            for (const TBatchOption& option : common) {
                words.append(synopsisOf(option));
            }
        }
        words.append(command.Operands);
        synopsis += wrapped(QStringLiteral("  lumora-batch ") + name, words, QStringLiteral("      "));

        const QStringList description = command.Description.split(QLatin1Char('\n'));
        // The name and its colon are padded to 8 columns, and continuation lines are indented 8
        // spaces to line up with the description.
        details.append(QString(name + QLatin1Char(':')).leftJustified(8) + description.first());
        for (qsizetype i = 1; i < description.size(); ++i) {
            details.append(QStringLiteral("        ") + description.at(i));
        }
        for (const TBatchOption& option : command.Options) {
            details += optionHelpLines(option);
        }
    }
    synopsis.append(QStringLiteral("  lumora-batch --help"));
    QStringList lines = synopsis;
    lines.append(QString());
    lines += introLines;
    lines += details;
    if (!common.isEmpty()) {
        // This heading lists only the commands that read photos, in the order of `kinds`.
        lines.append(QStringLiteral("Für ") + readingPhotos.join(QStringLiteral(", ")) + QLatin1Char(':'));
        for (const TBatchOption& option : common) {
            lines += optionHelpLines(option);
        }
    }
    lines += closingLines;
    return lines;
}
