// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"
#include "lumora/metadata/PhotoFileTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <vector>

// lumora-batch's command lines: every command is the table of its options, read by one parser that also
// writes the usage. A job kind gives its command (TJobKind::Command); the options every command that
// reads photos takes are one table (CommonBatchOptions).

class TImageListModel;
class TJobClock;
struct TJobKind;

/// One option of a command: one line of its table.
struct TBatchOption {
    QString Name;    ///< "--by"
    QString Value;   ///< its value as the usage names it ("exif|file"); empty for a switch
    QString Expects; ///< what its value must be, for the error "--by erwartet exif oder file"
    QString Help;    ///< the help text; '\n' starts a new line of it
    /// Takes the option, with its value (empty for a switch); false when the value is refused.
    std::function<bool(const QString& value)> Target;
    bool Required = false; ///< shown without brackets in the usage; the command's Finish checks it
};

/// What a command line asks for besides the job's own options.
struct TBatchInvocation {
    std::vector<std::filesystem::path> Operands; ///< the PATHs (or a JOURNAL), byte for byte
    bool FollowLinks = false;                    ///< enter linked folders below the PATHs
    TListedTypes Types;                          ///< the photo files read in (JPEG files only at first)
    bool UseCache = true;                        ///< unchanged photos' cells from the metadata cache
    bool DryRun = false;                         ///< show what would happen, touch nothing
};

/// A job kind's command of lumora-batch.
struct TBatchCommand {
    /// The operands as the usage names them. "PATH...": photos and folders, read in as the window does.
    QString Operands = QStringLiteral("PATH...");
    /// The operands are photos and folders to read in, and the common options apply.
    bool ReadsPhotos = true;
    /// The help text of the command ('\n' between lines), beside its name.
    QString Description;
    QList<TBatchOption> Options;
    /// After the options: the checks between them, then the request. False with the usage error.
    std::function<bool(JobRequest* request, QString* error)> Finish;
    /// With --dry-run: the lines of what the job would do with `rows`, nothing touched; false when a photo
    /// would fail or be skipped. Empty for a command without --dry-run.
    std::function<bool(const JobRequest& request, const TImageListModel& rows, const TJobClock& clock,
                       QStringList* lines)>
        DryRun;
    /// Just before the job runs, with the log folder: may complete the request. False (with `error`) when
    /// the job must not start; that is no usage error. Empty: nothing to do.
    std::function<bool(JobRequest* request, const QString& logFolder, QString* error)> BeforeRun;
};

/// The options every command that reads photos takes, one line each.
QList<TBatchOption> CommonBatchOptions(TBatchInvocation& invocation);

/// The --dry-run switch of the commands that have one.
TBatchOption DryRunOption(TBatchInvocation& invocation, const QString& help);

/// How a command line ended up.
enum class TBatchParse {
    Run,        ///< the request is ready
    HelpAsked,  ///< --help or -h stood where an option may
    UsageError, ///< `error` says what is wrong
};

/// Reads `arguments` (those after the command, as the shell handed them over) by `options`: "--name
/// value" and "--name=value" for an option with a value, "--name" for a switch, anything else not
/// starting with "--" an operand. A value is the next argument as it is, unless it starts with "--": that
/// is the next option, and the value was lost (an empty variable in a script); such a value goes only
/// after '='. A value must be text in the system's encoding; an operand is taken as the bytes it is.
TBatchParse ParseBatchArguments(const QList<TBatchOption>& options, const QList<QByteArray>& arguments,
                                std::vector<std::filesystem::path>* operands, QString* error);

/// The usage of lumora-batch: one line per command made from its option table, then per command its
/// description and options, then the common options and `closingLines`.
QStringList BatchUsageLines(const QList<const TJobKind*>& kinds, const QStringList& introLines,
                            const QStringList& closingLines);

/// --time-offset [+|-][TAGE.]hh:mm:ss into `seconds`, for the commands that read the recording time.
TBatchOption TimeOffsetOption(qint64& seconds, const QString& help);
