// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/ProtocolSink.h"

#include <functional>

struct TImageRow;

/// How the work on one row ended, for the walk.
enum class TRowEnd {
    Next,    ///< on to the next row
    EndsJob, ///< the job ends after this row (a report that cannot be written); the outcome counts
    Aborted  ///< an abort came before the row was touched: the walk stops, the outcome does not count
};

/// The outcome of the work on one row.
struct TRowStep {
    TRowResult Row;
    TRowEnd End = TRowEnd::Next;
};

/// How a walk over the rows ended.
enum class TWalkEnd { Walked, EndedByRow, Aborted };

/// The row loop of the jobs: walks the rows of context.Rows first to last. A row `takes` refuses is
/// Skipped. Before each row it takes, pending messages are handled, and an abort stops the walk there
/// (result.Aborted); then `work` does the row's work and gives its outcome, which goes into result.Rows,
/// and the progress becomes the share of the taken rows walked. An engine keeps only its work on a row.
TWalkEnd WalkRows(TJobContext& context, TJobResult& result,
                  const std::function<bool(const TImageRow&)>& takes,
                  const std::function<TRowStep(int index)>& work);

/// A row the job takes when it is checked.
bool RowChecked(const TImageRow& row);
/// A checked row with EXIF data (its resolution cell is not "-").
bool RowCheckedWithExif(const TImageRow& row);
