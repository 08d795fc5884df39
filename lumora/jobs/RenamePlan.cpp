// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenamePlan.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/JobClock.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"

#include <QDir>
#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

fs::path RowFile(const TImageRow& row) {
    return row.RealPath();
}

// Builds a whole pattern from the options only to ask it one question; PlanRow asks the same
// question of its pattern to decide whether each row's file is opened for its tags.
bool PlanReadsFiles(const RenameOptions& options) {
    return TNamePattern(options).Uses(TPlaceholderSource::Photo);
}

// Settles the row at the first state that applies: unchecked, then no EXIF, then a refused name,
// else Planned with a target. The counter comes from the row's position before any check, so
// unchecked and skipped rows still use up their numbers: with CounterStart 1, the row at index 3
// gets 4 whatever the rows above it are.
TPlannedRename PlanRow(const RenameOptions& options, const TNamePattern& pattern, const TImageRow& row,
                       int rowIndex, const QDateTime& now) {
    TPlannedRename plan;
    plan.Row = rowIndex;
    plan.Counter = options.CounterStart + rowIndex;
    plan.OldCaption = row.Caption;
    plan.OldFolder = row.Cells[CellFolder];
    plan.Source = RowFile(row);
    if (!row.Marked) {
        plan.State = TPlanState::Unchecked;
        return plan;
    }
    // The resolution cell holding only "-", spaces trimmed, is what marks a row without EXIF data;
    // such a row gets no new name.
    if (row.Cells[CellResolution].trimmed() == QLatin1String("-")) {
        plan.State = TPlanState::NoExif;
        return plan;
    }
    // What is not in the list (fractions of a second) is read from the file, and only when asked for.
    const TPhotoTagReader photoTags =
        pattern.Uses(TPlaceholderSource::Photo) ? PhotoTagsOf(plan.Source) : TPhotoTagReader();
    plan.NewFileName = NewFileName(pattern.Name(plan.Counter, row, now, photoTags), row.Caption);
    // A refused row returns without a Target, so only Planned rows ever carry a target path for
    // the conflict passes to compare.
    plan.Refusal = NewNameRefusal(plan.NewFileName);
    if (plan.Refusal != TNameRefusal::None) {
        plan.State = TPlanState::Refused;
        return plan;
    }
    plan.State = TPlanState::Planned;
    if (options.Mode == RenameMode::InPlace) {
        // The real folder of the file, whatever bytes its name holds.
        plan.Target = plan.Source.parent_path() / NativePath(plan.NewFileName);
        // In place the folder cell stays as it was; only the file name changes.
        plan.TargetFolder = plan.OldFolder;
    } else {
        // The chosen folder gets native separators and a trailing separator before the name is
        // appended, so on Windows "D:/Ziel" and a name "a.jpg" give the target "D:\Ziel\a.jpg".
        const QString folder = AddBackslash(QDir::toNativeSeparators(options.TargetFolder));
        plan.Target = NativePath(folder + plan.NewFileName);
        plan.TargetFolder = folder;
    }
    return plan;
}

namespace {

// symlink_status looks at a link itself, not at what it points to, so a dangling link still counts
// as taken; with the error_code overload a failed probe yields an unknown status, which exists()
// reads as not taken instead of throwing.
bool pathTaken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

using TPathIndex = std::unordered_map<fs::path::string_type, int>;

/// Marks the rows whose file is not there, and returns the files the job moves away from where they
/// are, with their rows: each file with its first row (a file listed twice is gone by its second).
TPathIndex markMissingSources(QList<TPlanEntry>& entries, bool movesSources) {
    TPathIndex leaving;
    for (TPlanEntry& entry : entries) {
        const TPlannedRename& plan = entry.Plan;
        if (plan.State != TPlanState::Planned) {
            continue;
        }
        // The second row naming a file already recorded as leaving is passed over, because the
        // first row's move takes that file away. A row whose target is its own source, after
        // lexical normalisation, is not recorded, since its file stays put. In copy mode nothing
        // is ever recorded.
        if (!pathTaken(plan.Source) || (movesSources && leaving.contains(plan.Source.native()))) {
            entry.Conflict = TPlanConflict::SourceMissing;
        } else if (movesSources && plan.Source.lexically_normal() != plan.Target.lexically_normal()) {
            leaving.emplace(plan.Source.native(), plan.Row);
        }
    }
    return leaving;
}

/// What stands in the way of each row by itself: its own file, another row with its target, a file at
/// the target. A target held by a file that leaves is noted in WaitsFor.
void markConflicts(QList<TPlanEntry>& entries, const RenameOptions& options, const TPathIndex& leaving) {
    std::unordered_map<fs::path::string_type, int> targets; // target -> first row that goes there
    for (TPlanEntry& entry : entries) {
        const TPlannedRename& plan = entry.Plan;
        if (plan.State != TPlanState::Planned) {
            continue;
        }
        const bool sameName = plan.Source.lexically_normal() == plan.Target.lexically_normal();
        const auto earlier = targets.find(plan.Target.native());
        if (entry.Conflict == TPlanConflict::SourceMissing) {
            // passed over by the job
        } else if (sameName && options.Mode == RenameMode::CopyTo) {
            entry.Conflict = TPlanConflict::SameFile;
        } else if (earlier != targets.end()) {
            entry.Conflict = TPlanConflict::SharedTarget;
            entry.OtherRow = earlier->second;
        } else if (!sameName && pathTaken(plan.Target)) {
            const auto holder = leaving.find(plan.Target.native());
            if (holder != leaving.end()) {
                entry.WaitsFor = holder->second;
            } else {
                entry.Conflict = TPlanConflict::TargetExists;
            }
        }
        // Every planned row claims its target here, conflicts and passed-over rows included, and
        // emplace never replaces the first claim.
        targets.emplace(plan.Target.native(), plan.Row);
    }
}

/// A row whose target's holder does not go cannot go either, nor the row waiting for it, and so on.
void markBlockedChains(QList<TPlanEntry>& entries, const TPathIndex& leaving) {
    const auto indexOf = [&entries](int row) {
        // Rows are planned in list order from the first, so a row's number is its index.
        return row >= 0 && row < entries.size() && entries[row].Plan.Row == row ? row : -1;
    };
    // Indexed by the holder's row: the row waiting for it. A holder has at most one waiter,
    // because a second row with the same target is already SharedTarget and never waits.
    std::vector<int> waitedOnBy(static_cast<std::size_t>(entries.size()), -1);
    for (const TPlanEntry& entry : entries) {
        if (entry.WaitsFor >= 0 && indexOf(entry.WaitsFor) >= 0) {
            waitedOnBy[static_cast<std::size_t>(entry.WaitsFor)] = entry.Plan.Row;
        }
    }
    std::vector<int> blocked;
    for (const TPlanEntry& entry : entries) {
        // A holder goes only when its file is leaving and its own row has no conflict; a holder
        // that stays but is waited on seeds the work list.
        const bool goes =
            leaving.contains(entry.Plan.Source.native()) && entry.Conflict == TPlanConflict::None;
        if (!goes && waitedOnBy[static_cast<std::size_t>(entry.Plan.Row)] >= 0) {
            blocked.push_back(entry.Plan.Row);
        }
    }
    // Each blocked holder fails its waiter, and that waiter, whose file now stays, becomes a
    // blocked holder in turn: if row 2 waits on 5 and 5 waits on 7, which stays, row 5 and then
    // row 2 become TargetExists. A row is only pushed when its conflict changes from None, so the
    // loop ends; a cycle whose rows all go seeds nothing and stays intact.
    while (!blocked.empty()) {
        const int holder = blocked.back();
        blocked.pop_back();
        const int waiting = waitedOnBy[static_cast<std::size_t>(holder)];
        if (waiting >= 0 && entries[waiting].Conflict == TPlanConflict::None) {
            entries[waiting].Conflict = TPlanConflict::TargetExists;
            entries[waiting].WaitsFor = -1;
            blocked.push_back(waiting);
        }
    }
}

} // namespace

QList<TPlanEntry> PlanRename(const RenameOptions& options, const QList<TImageRow>& rows,
                             const TJobClock& clock, const std::function<bool()>& stopped) {
    const TNamePattern pattern(options);
    QList<TPlanEntry> entries;
    entries.reserve(rows.size());
    for (int index = 0; index < rows.size(); ++index) {
        // Asked before each row, so a stop leaves entries holding only the rows before it, and
        // every entry's index still equals its row number.
        if (stopped && stopped()) {
            break;
        }
        // The clock is read once per row, at that row's turn.
        entries.append(TPlanEntry{PlanRow(options, pattern, rows[index], index, clock.Now())});
    }
    // The passes must run in this order: conflicts skip rows already marked missing, and chains
    // follow the WaitsFor links that markConflicts sets.
    const TPathIndex leaving = markMissingSources(entries, options.Mode != RenameMode::CopyTo);
    markConflicts(entries, options, leaving);
    markBlockedChains(entries, leaving);
    // A row above its holder in the list comes first: the holder steps aside before the job begins.
    for (const TPlanEntry& entry : entries) {
        // Only a holder below its waiter needs this, since it would otherwise still hold the
        // target when the waiter's turn comes: row 0 aiming at row 3's file makes row 3 step
        // aside. A holder above has already moved by then.
        if (entry.Conflict == TPlanConflict::None && entry.WaitsFor > entry.Plan.Row) {
            entries[entry.WaitsFor].StepsAside = true;
        }
    }
    return entries;
}

// Compares the planned targets with the files of the marked rows by their native spelling, never
// normalised and without asking the disk; a row aiming at its own file does not count.
bool NewNamesMeetPresentNames(const QList<TPlannedRename>& plans, const QList<TImageRow>& rows) {
    std::unordered_set<fs::path::string_type> present;
    for (const TImageRow& row : rows) {
        if (row.Marked) {
            present.insert(RowFile(row).native());
        }
    }
    return std::any_of(plans.begin(), plans.end(), [&present](const TPlannedRename& plan) {
        return plan.State == TPlanState::Planned && plan.Target != plan.Source &&
               present.contains(plan.Target.native());
    });
}

namespace {

QString shownPath(const fs::path& path) {
    return PrintableText(PathDisplayText(path));
}

} // namespace

QString PlanProblemText(const QList<TPlanEntry>& plan, const TPlanEntry& entry) {
    // A refused row has no conflict to report, only its unusable name; other unplanned rows have
    // nothing to say.
    if (entry.Plan.State == TPlanState::Refused) {
        return NameRefusalText(entry.Plan.NewFileName);
    }
    if (entry.Plan.State != TPlanState::Planned) {
        return QString();
    }
    switch (entry.Conflict) {
    case TPlanConflict::None:
        break;
    case TPlanConflict::SourceMissing:
        return QStringLiteral("Die Datei ist nicht vorhanden.");
    case TPlanConflict::TargetExists:
        return QStringLiteral("Das Ziel ist schon vorhanden: ") + shownPath(entry.Plan.Target);
    case TPlanConflict::SharedTarget: {
        // The earlier row is looked up only when its number lies inside the plan; otherwise the
        // text names no file.
        const bool known = entry.OtherRow >= 0 && entry.OtherRow < plan.size();
        return QStringLiteral("Dasselbe Ziel wie ") +
               (known ? shownPath(plan[entry.OtherRow].Plan.Source) : QStringLiteral("eine andere Datei"));
    }
    case TPlanConflict::SameFile:
        return QStringLiteral("Die Datei würde auf sich selbst kopiert.");
    }
    return QString();
}

QStringList IrreversibleSteps(const RenameOptions& options) {
    QStringList steps;
    // A copy leaves the originals untouched, so resizing it can be undone by deleting the copies.
    if (options.Resize && options.Mode != RenameMode::CopyTo) {
        steps << QStringLiteral("Ändern der Auflösung");
    }
    if (options.Pack) {
        steps << QStringLiteral("Packen in die Zip-Datei");
    }
    return steps;
}

QStringList PlanLines(const QList<TPlanEntry>& plan, const RenameOptions& options) {
    QStringList lines;
    for (const TPlanEntry& entry : plan) {
        const QString source = shownPath(entry.Plan.Source);
        switch (entry.Plan.State) {
        case TPlanState::Unchecked:
            lines << source + QStringLiteral(" ---> (nicht markiert)");
            break;
        case TPlanState::NoExif:
            lines << source + QStringLiteral(" ---> (keine EXIF-Daten)");
            break;
        // A refused row has no target, so the rejected name is shown in its place.
        case TPlanState::Refused:
            lines << source + QStringLiteral(" ---> ") + PrintableText(entry.Plan.NewFileName);
            break;
        case TPlanState::Planned:
            lines << source + QStringLiteral(" ---> ") + shownPath(entry.Plan.Target);
            break;
        }
        const QString problem = PlanProblemText(plan, entry);
        if (!problem.isEmpty()) {
            lines << QStringLiteral("    ") + problem;
        }
    }
    const QStringList irreversible = IrreversibleSteps(options);
    if (!irreversible.isEmpty()) {
        lines << QStringLiteral("Nicht rückgängig zu machen: ") + irreversible.join(QStringLiteral(", "));
    }
    return lines;
}

bool PlanHasProblem(const QList<TPlanEntry>& plan) {
    return std::any_of(plan.begin(), plan.end(), [](const TPlanEntry& entry) {
        // Unlike the preview, a missing source counts as a problem here.
        return entry.Plan.State == TPlanState::Refused ||
               (entry.Plan.State == TPlanState::Planned && entry.Conflict != TPlanConflict::None);
    });
}
