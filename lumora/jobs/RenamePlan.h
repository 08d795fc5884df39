// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/RenamePattern.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

struct TImageRow;
class TJobClock;

// What a rename job will do with each row, worked out without touching a file. The job plans each row
// just before it acts on it; the dry run of the command line (and a preview) plans all rows at once and
// looks for collisions. One implementation, so what is shown is what happens.

/// How a row takes part.
enum class TPlanState {
    Unchecked, ///< the row's check box is off
    NoExif,    ///< "-" in "Auflösung": skipped, but its counter value is used up
    Planned,   ///< the file goes to Target
    Refused    ///< the new name cannot be a file name (see Refusal): the row fails
};

/// One row's plan.
struct TPlannedRename {
    int Row = -1;
    int Counter = 0;
    TPlanState State = TPlanState::Unchecked;
    QString OldCaption;
    QString OldFolder;   ///< the folder cell, as shown
    QString NewFileName; ///< name and extension
    TNameRefusal Refusal = TNameRefusal::None;
    std::filesystem::path Source; ///< the row's file
    std::filesystem::path Target; ///< where it goes (set for Planned)
    QString TargetFolder;         ///< the folder cell afterwards, with trailing separator

    bool Acts() const { return State == TPlanState::Planned || State == TPlanState::Refused; }
};

/// The file a row names.
std::filesystem::path RowFile(const TImageRow& row);

/// True when planning reads the photos themselves (a placeholder of TPlaceholderSource::Photo, such as
/// the fractions of a second), not only the list.
bool PlanReadsFiles(const RenameOptions& options);

/// The plan of one row at position `rowIndex` (its counter is CounterStart + rowIndex), its name built
/// by `pattern` (of `options`) at `now`.
TPlannedRename PlanRow(const RenameOptions& options, const TNamePattern& pattern, const TImageRow& row,
                       int rowIndex, const QDateTime& now);

/// What stands in the way of a planned row.
enum class TPlanConflict {
    None,
    SourceMissing, ///< no file at the source: the row is passed over without a line
    TargetExists,  ///< a file or link is at the target when the row's turn comes: the row fails
    SharedTarget,  ///< an earlier row of the plan goes to the same target
    SameFile       ///< a copy onto its own source
};

struct TPlanEntry {
    TPlannedRename Plan;
    TPlanConflict Conflict = TPlanConflict::None;
    int OtherRow = -1; ///< for SharedTarget: the earlier row
    /// The row whose file holds this row's target now and moves away first (renumbering); -1 for none.
    int WaitsFor = -1;
    /// The row's file takes a temporary name in its folder before the first row goes: a row above it in
    /// the list gets its name.
    bool StepsAside = false;
};

/// The whole job's plan, row by row in list order, each row's conflict found on top of what is on disk
/// now. A target held by the file of another row that the job itself renames or moves away (a chain or a
/// cycle of names, as when a list is numbered anew) is no conflict as long as that row goes: when that
/// row comes later in the list, its file first steps aside to a temporary name. Targets held by files
/// that stay, and targets of rows whose holder cannot go, are TargetExists.
/// `stopped` is asked before each row; once it says true the plan ends there, incomplete (a preview
/// whose options changed meanwhile stops early).
QList<TPlanEntry> PlanRename(const RenameOptions& options, const QList<TImageRow>& rows,
                             const TJobClock& clock, const std::function<bool()>& stopped = {});

/// True when the new name of a checked row in `plans` (PlanRow of each of `rows`, in list order) is the
/// present name of another checked row's file, as in a renumbering: only then do files have to step aside
/// before the job, and only then does the job need the plan of all rows (PlanRename). Read from the names
/// alone, without asking the disk.
bool NewNamesMeetPresentNames(const QList<TPlannedRename>& plans, const QList<TImageRow>& rows);

/// What stands in the way of a row, as a sentence: a new name that cannot be a file name, a file that is
/// not there, a target that exists, a target two rows share, a copy onto itself. Empty when nothing does.
QString PlanProblemText(const QList<TPlanEntry>& plan, const TPlanEntry& entry);

/// The steps of the options that change or remove the photos themselves, so that undoing the job cannot
/// bring them back: resizing the originals (in place or moved; a copy leaves them alone) and packing
/// into a zip archive. Empty when there are none.
QStringList IrreversibleSteps(const RenameOptions& options);

/// The plan as text, one line per row: "old ---> new" with both full paths, and below a row a line for
/// what stands in its way (PlanProblemText). A last line names the steps that cannot be undone, when
/// `options` have any. What the dry run of the command line prints.
QStringList PlanLines(const QList<TPlanEntry>& plan, const RenameOptions& options);

/// True when a row of the plan would fail: a conflict of a planned row or a refused name.
bool PlanHasProblem(const QList<TPlanEntry>& plan);
