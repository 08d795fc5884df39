// SPDX-License-Identifier: MIT
// The row loop every engine hands its work on one row to.
#include "lumora/jobs/RowWalk.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageRow.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Fixture owning a fresh runner, clock and row model for each test; mResult and mAbort outlive a
// single walk, so a test that walks more than once has to reset them itself.
class RowWalkTest : public ::testing::Test {
protected:
    /// A list of rows named A, B, C ..., checked as `checked` says ('x' checked, '-' not).
    void setRows(const char* checked) {
        QList<TImageRow> rows;
        for (const char* mark = checked; *mark != '\0'; ++mark) {
            TImageRow row;
            // Row i is captioned with the letter 'A' + i, so "-x-x" yields A.jpg to D.jpg and a
            // row's index can be read from its caption.
            row.Caption = QLatin1Char(static_cast<char>('A' + (mark - checked))) + QStringLiteral(".jpg");
            row.Marked = *mark == 'x';
            rows.append(row);
        }
        // Clearing first makes a repeated call replace the rows instead of appending to those of
        // an earlier case.
        mRows.Clear();
        mRows.AppendRows(rows);
    }

    /// Walks with `work`, counting how often pending messages were handled.
    TWalkEnd walk(const std::function<TRowStep(int)>& work) {
        // The context only borrows the fixture's members; RowChecked is the predicate that, per
        // the tests below, lets only marked rows reach `work`.
        TJobContext context{mRunner, mClock, mRows, mSettings};
        return WalkRows(context, mResult, RowChecked, work);
    }

    // A Done result with empty extra fields and no explicit row end, which the walk treats as
    // carry on with the next row.
    static TRowStep done(int index) { return {{index, TRowOutcome::Done, {}, {}}}; }

    // Flattens the recorded results in order, so one comparison checks both which rows were
    // recorded and their sequence.
    QList<TRowOutcome> outcomes() const {
        QList<TRowOutcome> list;
        for (const TRowResult& row : mResult.Rows) {
            list.append(row.Outcome);
        }
        return list;
    }

    TFixedClock mClock{QDateTime(QDate(2009, 12, 31), QTime(14, 35, 7))};
    TImageListModel mRows;
    // Shared with the runner; the stop-check hooks below set it to stand for an abort arriving
    // between rows.
    std::atomic<bool> mAbort = false;
    TJobRunner mRunner{mClock, mRows, mAbort};
    TJobSettings mSettings;
    TJobResult mResult;
};

TEST_F(RowWalkTest, UncheckedRowsAreSkippedWithoutAStopCheckAndTheProgressCountsCheckedRows) {
    setRows("-x-x--");
    int checks = 0;
    // The hook runs each time the walk lets pending messages be handled, which is its stop check.
    mRunner.SetPendingMessagesHook([&checks] { ++checks; });
    QSignalSpy progress(&mRunner, &TJobRunner::ProgressChanged);
    QList<int> worked;

    EXPECT_EQ(walk([&worked](int index) {
                  worked.append(index);
                  return done(index);
              }),
              TWalkEnd::Walked);

    EXPECT_EQ(worked, (QList<int>{1, 3}));
    EXPECT_EQ(checks, 2) << "one stop check before each checked row";
    EXPECT_EQ(outcomes(),
              (QList<TRowOutcome>{TRowOutcome::Skipped, TRowOutcome::Done, TRowOutcome::Skipped,
                                  TRowOutcome::Done, TRowOutcome::Skipped, TRowOutcome::Skipped}));
    EXPECT_EQ(mResult.Rows.at(0).Source, QStringLiteral("A.jpg")) << "a skipped row names its file";
    // Two checked rows, so progress is reported once per checked row: 1 of 2 gives 50 and 2 of 2
    // gives 100, although two unchecked rows still follow.
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 50);
    EXPECT_EQ(progress.at(1).at(0).toInt(), 100) << "full at the last checked row, unchecked ones below";
    EXPECT_FALSE(mResult.Aborted);
}

TEST_F(RowWalkTest, AnAbortStopsBeforeTheNextCheckedRowAndARowMayEndTheJob) {
    struct TCase {
        const char* name;
        int abortAtCheck; ///< the stop check at which "Abbrechen" arrives; 0: never
        int endingRow;    ///< the row whose work ends the job; -1: none
        int abortedInRow; ///< the row whose work meets an abort before it touches anything; -1: none
        TWalkEnd end;
        QList<int> worked;
        int recorded; ///< outcomes in the result
    };
    // Rows "x-xx" are checked at 0, 2 and 3. Case one: check 2 comes before row 2, so only row 0
    // is worked and rows 0 and 1 are recorded. Case two: row 2 ends the job, row 3 is never
    // reached and rows 0 to 2 are recorded. Case three: row 2 reports an abort, and its own result
    // is not among the 2 recorded.
    const TCase cases[] = {
        {"abort before the second checked row", 2, -1, -1, TWalkEnd::Aborted, {0}, 2},
        {"a row that ends the job", 0, 2, -1, TWalkEnd::EndedByRow, {0, 2}, 3},
        {"an abort inside a row's work", 0, -1, 2, TWalkEnd::Aborted, {0, 2}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        setRows("x-xx");
        // Both persist across loop iterations and must start clean for each case.
        mResult = {};
        mAbort = false;
        int checks = 0;
        mRunner.SetPendingMessagesHook([&] {
            if (++checks == c.abortAtCheck) {
                mAbort = true;
            }
        });
        QList<int> worked;
        const TWalkEnd end = walk([&](int index) -> TRowStep {
            worked.append(index);
            if (index == c.endingRow) {
                return {{index, TRowOutcome::Failed, {}, {}}, TRowEnd::EndsJob};
            }
            if (index == c.abortedInRow) {
                return {{index, TRowOutcome::Skipped, {}, {}}, TRowEnd::Aborted};
            }
            return done(index);
        });
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(worked, c.worked);
        EXPECT_EQ(mResult.Rows.size(), c.recorded);
        // Aborted is set only for an abort, not when a row's work ends the job.
        EXPECT_EQ(mResult.Aborted, c.end == TWalkEnd::Aborted);
    }
}

} // namespace
