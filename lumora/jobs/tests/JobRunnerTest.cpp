// SPDX-License-Identifier: MIT
#include "lumora/jobs/JobRunner.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/tests/JobTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kJobEnd(QDate(2009, 12, 31), QTime(14, 35, 7));

/// A job over `images` pretend images that checks for an abort between two of them, as every engine
/// does. Rename and export jobs close themselves; the runner closes sort jobs.
TJobFunction walkingJob(int images, int* runs) {
    return [images, runs](const JobRequest& request, TJobContext& context) {
        ++*runs;
        TJobResult result;
        context.Sink.ClearAbortRequested();
        for (int image = 1; image <= images; ++image) {
            if (context.Sink.ShouldStop()) {
                result.Aborted = true;
                return result;
            }
            context.Sink.AddProtocolLine(QStringLiteral("Bild %1").arg(image));
            result.Rows.append({image - 1, TRowOutcome::Done, {}, {}});
        }
        if (request.Sort() == nullptr) {
            context.Sink.FinishJob();
        }
        return result;
    };
}

class JobRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mData.isValid());
        mLogFolder = mData.filePath(QStringLiteral("Logdat"));
        ASSERT_TRUE(QDir().mkpath(mLogFolder));
        mRunner.SetLogFolder(mLogFolder);
        mRunner.SetJobFunction(RenameOptions::Kind(), walkingJob(5, &mRenameRuns));
        mRunner.SetJobFunction(SortOptions::Kind(), walkingJob(5, &mSortRuns));
        TJobSettings settings;
        settings.AutoSave = true;
        mRunner.SetSettings(settings);
    }

    /// What a dialog does before it opens the window: a new protocol with its header lines.
    void openFor(const JobRequest& request) {
        mRunner.ClearProtocol();
        mRunner.AddProtocolLine(StartLine(mClock.Now(), QStringLiteral("PC-01"), QStringLiteral("anwender")));
        mRunner.AddProtocolLine(QStringLiteral(" --- Bilder sortieren nach Dateidatum --- "));
        mRunner.SetRequest(request);
    }

    QString logPath(const QString& name) const { return QDir(mLogFolder).filePath(name); }

    QTemporaryDir mData;
    QString mLogFolder;
    TFixedClock mClock{kJobEnd};
    TImageListModel mRows;
    std::atomic<bool> mAbort = false;
    TJobRunner mRunner{mClock, mRows, mAbort};
    int mRenameRuns = 0;
    int mSortRuns = 0;
};

TEST_F(JobRunnerTest, JobEndingAt1435OnNewYearsEveLeavesItsLogFile) {
    openFor(JobRequest(RenameOptions{}));
    ASSERT_TRUE(mRunner.Start());

    EXPECT_EQ(entriesOf(mLogFolder), QStringList{QStringLiteral("Log_1435_20091231.txt")});
    EXPECT_EQ(readAll(logPath(QStringLiteral("Log_1435_20091231.txt"))),
              QByteArray("31.12.2009 14:35:07 : PC-01/anwender : Start der Verarbeitung\r\n"
                         " --- Bilder sortieren nach Dateidatum --- \r\n"
                         "Bild 1\r\nBild 2\r\nBild 3\r\nBild 4\r\nBild 5\r\n"
                         "\r\n"
                         "31.12.2009 14:35:07 : Ende der Verarbeitung\r\n"));
    EXPECT_EQ(mRunner.StatusText(), StatusFinished);
    EXPECT_EQ(mRunner.Progress(), 0);
    EXPECT_FALSE(mRunner.Running());
}

TEST_F(JobRunnerTest, TwoJobsInOneMinuteKeepOneLogEach) {
    openFor(JobRequest(RenameOptions{}));
    ASSERT_TRUE(mRunner.Start());
    const QByteArray firstLog = readAll(logPath(QStringLiteral("Log_1435_20091231.txt")));

    mClock.AdvanceSeconds(30);
    openFor(JobRequest(SortOptions{}));
    ASSERT_TRUE(mRunner.Start());

    EXPECT_EQ(entriesOf(mLogFolder), (QStringList{QStringLiteral("Log_1435_20091231.txt"),
                                                  QStringLiteral("Log_1435_20091231_2.txt")}));
    EXPECT_EQ(readAll(logPath(QStringLiteral("Log_1435_20091231.txt"))), firstLog);
    EXPECT_EQ(readAll(logPath(QStringLiteral("Log_1435_20091231_2.txt"))),
              ProtocolFileBytes(mRunner.Lines()));
}

TEST_F(JobRunnerTest, AbortDuringARenameEndsWithTheAbortLinesAndTheirLog) {
    openFor(JobRequest(RenameOptions{}));
    int checks = 0;
    // "Abbrechen" is clicked while the job lets messages be handled after its second image.
    mRunner.SetPendingMessagesHook([&] {
        if (++checks == 3) {
            mRunner.Abort();
        }
    });
    QSignalSpy closeAllowed(&mRunner, &TJobRunner::CloseAllowedChanged);
    ASSERT_TRUE(mRunner.Start());

    const QStringList lines = mRunner.Lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("Bild 2")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Bild 3")));
    EXPECT_EQ(lines.at(lines.size() - 2), QString());
    EXPECT_EQ(lines.last(), QStringLiteral("31.12.2009 14:35:07 : Manueller Abbruch der Verarbeitung !"));
    EXPECT_EQ(mRunner.StatusText(), StatusAborted);
    EXPECT_TRUE(mRunner.LastResult().Aborted);
    EXPECT_EQ(entriesOf(mLogFolder), QStringList{QStringLiteral("Log_1435_20091231.txt")});
    EXPECT_EQ(readAll(logPath(QStringLiteral("Log_1435_20091231.txt"))), ProtocolFileBytes(lines));
    // "Schließen" stays disabled until the job has actually stopped.
    ASSERT_FALSE(closeAllowed.isEmpty());
    EXPECT_FALSE(closeAllowed.at(0).at(0).toBool());
    EXPECT_FALSE(closeAllowed.at(1).at(0).toBool()) << "enabled by Abbrechen while the job still ran";
    EXPECT_TRUE(closeAllowed.last().at(0).toBool());
}

TEST_F(JobRunnerTest, AbortDuringASortIsFollowedByTheClosingLinesInTheSameLog) {
    openFor(JobRequest(SortOptions{}));
    int checks = 0;
    mRunner.SetPendingMessagesHook([&] {
        if (++checks == 2) {
            mRunner.Abort();
        }
    });
    ASSERT_TRUE(mRunner.Start());

    const QStringList lines = mRunner.Lines();
    const qsizetype abortLine =
        lines.indexOf(QStringLiteral("31.12.2009 14:35:07 : Manueller Abbruch der Verarbeitung !"));
    ASSERT_GE(abortLine, 0);
    EXPECT_EQ(lines.mid(abortLine + 1),
              (QStringList{QString(), QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung")}));
    EXPECT_EQ(mRunner.StatusText(), StatusFinished);
    // The log written at the abort is replaced by the one written at the end.
    EXPECT_EQ(entriesOf(mLogFolder), QStringList{QStringLiteral("Log_1435_20091231.txt")});
    EXPECT_EQ(readAll(logPath(QStringLiteral("Log_1435_20091231.txt"))), ProtocolFileBytes(lines));
}

TEST_F(JobRunnerTest, AbortBeforeStartDoesNotStopTheJob) {
    openFor(JobRequest(RenameOptions{}));
    mRunner.Abort();
    ASSERT_TRUE(mRunner.Start());
    EXPECT_TRUE(mRunner.Lines().contains(QStringLiteral("Bild 5")));
    EXPECT_EQ(mRunner.Lines().last(), QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung"));
    EXPECT_FALSE(mRunner.LastResult().Aborted);
}

TEST_F(JobRunnerTest, SortAfterARenameRequestRunsOnlyTheSort) {
    openFor(JobRequest(RenameOptions{}));
    ASSERT_TRUE(mRunner.Start());
    openFor(JobRequest(SortOptions{}));
    ASSERT_TRUE(mRunner.Start());
    ASSERT_TRUE(mRunner.Start()); // a second Start runs the same request again
    EXPECT_EQ(mRenameRuns, 1);
    EXPECT_EQ(mSortRuns, 2);
}

TEST_F(JobRunnerTest, AutoSaveOffWritesNoLogButSaveAsStillWorks) {
    mRunner.SetSettings(TJobSettings{});
    openFor(JobRequest(RenameOptions{}));
    mRunner.Abort();
    ASSERT_TRUE(mRunner.Start());
    EXPECT_TRUE(entriesOf(mLogFolder).isEmpty());

    const QString chosen = mData.filePath(QStringLiteral("protokoll.txt"));
    QString error;
    ASSERT_TRUE(mRunner.SaveProtocolAs(chosen, &error)) << error.toStdString();
    EXPECT_EQ(readAll(chosen), ProtocolFileBytes(mRunner.Lines()));
}

TEST_F(JobRunnerTest, FailedLogSaveIsReportedAndLeavesTheWindowUsable) {
    mRunner.SetLogFolder(mData.filePath(QStringLiteral("gibt-es-nicht")));
    QSignalSpy errors(&mRunner, &TJobRunner::ErrorOccurred);
    QSignalSpy busy(&mRunner, &TJobRunner::BusyChanged);
    openFor(JobRequest(RenameOptions{}));
    ASSERT_TRUE(mRunner.Start());

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains(QStringLiteral("Log_1435_20091231.txt")));
    EXPECT_FALSE(mRunner.Running());
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_FALSE(busy.last().at(0).toBool());
    EXPECT_EQ(mRunner.Lines().last(), QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung"));
}

TEST_F(JobRunnerTest, StartIsRefusedWhileAJobRunsAndWithoutARequest) {
    EXPECT_FALSE(mRunner.Start());
    openFor(JobRequest(RenameOptions{}));
    bool nestedStart = true;
    mRunner.SetPendingMessagesHook([&] { nestedStart = nestedStart && mRunner.Start(); });
    ASSERT_TRUE(mRunner.Start());
    EXPECT_FALSE(nestedStart);
    EXPECT_EQ(mRenameRuns, 1);
}

TEST_F(JobRunnerTest, EndAndErrorSoundsFollowTheirSettings) {
    TJobSettings settings;
    settings.PlayEnd = true;
    settings.KlangEnd = QStringLiteral("/klang/ende.wav");
    settings.KlangErr = QStringLiteral("/klang/fehler.wav");
    mRunner.SetSettings(settings);
    QSignalSpy sounds(&mRunner, &TJobRunner::SoundRequested);
    openFor(JobRequest(RenameOptions{}));
    ASSERT_TRUE(mRunner.Start());
    mRunner.PlayErrorSound(); // PlayErr is off
    ASSERT_EQ(sounds.size(), 1);
    EXPECT_EQ(sounds.at(0).at(0).toString(), settings.KlangEnd);
}

} // namespace
