// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/ProtocolSink.h"

#include <QStringList>
#include <functional>

class JobRequest;
class TImageListModel;
struct TBatchCommand;
struct TBatchInvocation;

/// An engine: runs the request's job over the rows, writing to the context's sink.
using TJobFunction = std::function<TJobResult(const JobRequest& request, TJobContext& context)>;

/// Who writes a job's closing lines (FinishJob).
enum class TJobEnd {
    ByEngine, ///< the engine, when it got through; after an abort nobody does
    ByRunner  ///< the runner, once the engine returned, also after an abort
};

/// One kind of batch job, as the job window and lumora-batch see it. Each kind has one, returned by the
/// static Kind() of its options type (RenameOptions::Kind()), and a JobRequest is of the kind of the
/// options it holds; the runner reads these traits and never asks which kind it runs.
struct TJobKind {
    /// The command of lumora-batch that runs the kind ("rename").
    const char* Name = "";
    TJobFunction Engine;
    /// The lines below the start line of the protocol, for the list the job runs on.
    std::function<QStringList(const JobRequest& request, const TImageListModel& rows)> HeaderLines;
    /// Every file operation goes into an undo journal in the log folder first.
    bool Journaled = false;
    /// The log file is saved also when the settings do not ask for it.
    bool AlwaysSavesLog = false;
    TJobEnd End = TJobEnd::ByEngine;
    /// The main window comes to the front when the job window closes after the job.
    bool RaisesMainWindow = false;
    /// lumora-batch's command: its option table, bound to `invocation`. Empty for a kind without one.
    std::function<TBatchCommand(TBatchInvocation& invocation)> Command;
};
