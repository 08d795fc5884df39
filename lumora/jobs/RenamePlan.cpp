// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenamePlan.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/JobClock.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"

#include <QDir>
#include <algorithm>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

fs::path RowFile(const TImageRow& row) {
    return row.RealPath();
}

bool PlanReadsFiles(const RenameOptions& options) {
    return options.NamePattern.contains(QLatin1String("%EXS"));
}

TPlannedRename PlanRow(const RenameOptions& options, const TImageRow& row, int rowIndex,
                       const QDateTime& now) {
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
    if (row.Cells[CellResolution].trimmed() == QLatin1String("-")) {
        plan.State = TPlanState::NoExif;
        return plan;
    }
    // Fractions of a second are not in the list: they are read from the file, and only when asked for.
    const QString subSeconds = PlanReadsFiles(options) ? ReadSubSeconds(plan.Source) : QString();
    plan.NewFileName = NewFileName(BuildNewName(options, plan.Counter, row, now, subSeconds), row.Caption);
    plan.Refusal = NewNameRefusal(plan.NewFileName);
    if (plan.Refusal != TNameRefusal::None) {
        plan.State = TPlanState::Refused;
        return plan;
    }
    plan.State = TPlanState::Planned;
    if (options.Mode == RenameMode::InPlace) {
        // The real folder of the file, whatever bytes its name holds.
        plan.Target = plan.Source.parent_path() / NativePath(plan.NewFileName);
        plan.TargetFolder = plan.OldFolder;
    } else {
        const QString folder = AddBackslash(QDir::toNativeSeparators(options.TargetFolder));
        plan.Target = NativePath(folder + plan.NewFileName);
        plan.TargetFolder = folder;
    }
    return plan;
}

namespace {

/// The file system as it will be while the plan runs: what is on disk, changed by the rows done so far.
class TPlayedFiles {
public:
    bool Exists(const fs::path& path) const {
        const auto changed = mChanged.find(path.native());
        if (changed != mChanged.end()) {
            return changed->second;
        }
        std::error_code error;
        return fs::exists(fs::symlink_status(path, error));
    }
    void Set(const fs::path& path, bool exists) { mChanged[path.native()] = exists; }

private:
    std::map<fs::path::string_type, bool> mChanged;
};

} // namespace

QList<TPlanEntry> PlanRename(const RenameOptions& options, const QList<TImageRow>& rows,
                             const TJobClock& clock, const std::function<bool()>& stopped) {
    QList<TPlanEntry> entries;
    entries.reserve(rows.size());
    TPlayedFiles files;
    std::map<fs::path::string_type, int> targets; // target -> row that goes there
    for (int index = 0; index < rows.size(); ++index) {
        if (stopped && stopped()) {
            break;
        }
        TPlanEntry entry{PlanRow(options, rows[index], index, clock.Now())};
        const TPlannedRename& plan = entry.Plan;
        if (plan.State != TPlanState::Planned) {
            entries.append(entry);
            continue;
        }
        const bool sameName = plan.Source.lexically_normal() == plan.Target.lexically_normal();
        const auto earlier = targets.find(plan.Target.native());
        if (!files.Exists(plan.Source)) {
            entry.Conflict = TPlanConflict::SourceMissing;
        } else if (sameName && options.Mode == RenameMode::CopyTo) {
            entry.Conflict = TPlanConflict::SameFile;
        } else if (earlier != targets.end()) {
            entry.Conflict = TPlanConflict::SharedTarget;
            entry.OtherRow = earlier->second;
        } else if (!sameName && files.Exists(plan.Target)) {
            entry.Conflict = TPlanConflict::TargetExists;
        }
        targets.emplace(plan.Target.native(), index);
        if (entry.Conflict == TPlanConflict::None && !sameName) {
            files.Set(plan.Target, true);
            if (options.Mode != RenameMode::CopyTo) {
                files.Set(plan.Source, false);
            }
        }
        entries.append(entry);
    }
    return entries;
}

namespace {

QString shownPath(const fs::path& path) {
    return PrintableText(PathDisplayText(path));
}

} // namespace

QString PlanProblemText(const QList<TPlanEntry>& plan, const TPlanEntry& entry) {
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
        return entry.Plan.State == TPlanState::Refused ||
               (entry.Plan.State == TPlanState::Planned && entry.Conflict != TPlanConflict::None);
    });
}
