// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStringList>

class JobRequest;
class TJobRunner;
struct SortOptions;
struct ExifExportOptions;
struct TJobKind;

/// Every job kind, in the order lumora-batch lists their commands.
const QList<const TJobKind*>& StandardJobKinds();

/// Gives the runner the engine of every job kind; the window and the command line call this once, so
/// both run the same engines.
void RegisterStandardJobs(TJobRunner& runner);

/// The lines the sort dialog writes below the start line.
QStringList SortHeaderLines(const SortOptions& options);
/// The line the extract dialog writes below the start line.
QStringList ExifExportHeaderLines(const ExifExportOptions& options);

/// What a dialog does on "Ok" before it opens the job window: a new protocol, the start line (computer
/// and user names, stamped now), the dialog's own lines, and the request.
void PrepareJob(TJobRunner& runner, const JobRequest& request, const QStringList& headerLines);
