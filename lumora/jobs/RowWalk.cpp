// SPDX-License-Identifier: MIT
#include "lumora/jobs/RowWalk.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageRow.h"

#include <algorithm>

TWalkEnd WalkRows(TJobContext& context, TJobResult& result,
                  const std::function<bool(const TImageRow&)>& takes,
                  const std::function<TRowStep(int index)>& work) {
    TImageListModel& rows = context.Rows;
    // Counted once before the walk, and used as the divisor of the progress.
    const auto taken = static_cast<int>(std::count_if(rows.Rows().begin(), rows.Rows().end(), takes));
    int walked = 0;
    // The rows are read anew each turn: a row's work writes its row back.
    for (int index = 0; index < rows.Count(); ++index) {
        // A row the filter refuses is recorded as Skipped and gets no work.
        if (!takes(rows.Row(index))) {
            result.Rows.append({index, TRowOutcome::Skipped, rows.Row(index).DisplayPath(), {}});
            continue;
        }
        // The stop check comes only before a taken row, so a row whose work has started always
        // finishes.
        if (context.Sink.ShouldStop()) {
            result.Aborted = true;
            return TWalkEnd::Aborted;
        }
        const TRowStep step = work(index);
        // An aborted row's outcome is not appended to result.Rows.
        if (step.End == TRowEnd::Aborted) {
            result.Aborted = true;
            return TWalkEnd::Aborted;
        }
        result.Rows.append(step.Row);
        // A row that ends the job is in result.Rows but adds nothing to the progress.
        if (step.End == TRowEnd::EndsJob) {
            return TWalkEnd::EndedByRow;
        }
        ++walked;
        // Integer percent of the taken rows done: 3 of 8 gives 37.
        context.Sink.SetProgress(walked * 100 / taken);
    }
    return TWalkEnd::Walked;
}

bool RowChecked(const TImageRow& row) {
    return row.Marked;
}

bool RowCheckedWithExif(const TImageRow& row) {
    return row.Marked && row.Cells[CellResolution].trimmed() != QLatin1String("-");
}
