// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/ProtocolSink.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

class TImageListModel;
class TJobClock;
class TUndoJournal;
struct TFileAction;

/// The job window without its widgets: the protocol, the request, Start, Abbrechen, the closing sequence
/// and the log files. The window (TForm3) shows what the signals say and forwards its buttons; the command
/// line drives the same object, so both run one implementation.
class TJobRunner final : public QObject, public TProtocolSink {
    Q_OBJECT
public:
    /// `abortFlag` is the program's shared flag (also set by "Ordner einlesen abbrechen").
    TJobRunner(const TJobClock& clock, TImageListModel& rows, std::atomic<bool>& abortFlag,
               QObject* parent = nullptr);
    ~TJobRunner() override;

    /// The engine that runs requests of `kind` (RegisterStandardJobs gives each kind its own; tests and
    /// benchmarks may give another). A request of a kind without one does not start.
    void SetJobFunction(const TJobKind& kind, TJobFunction function);
    /// Folder of the log files ("Logdat" in the data folder).
    void SetLogFolder(const QString& folder) { mLogFolder = folder; }
    const QString& LogFolder() const { return mLogFolder; }
    void SetSettings(const TJobSettings& settings) { mSettings = settings; }
    const TJobSettings& Settings() const { return mSettings; }
    const TJobClock& Clock() const { return mClock; }
    /// What ProcessPendingMessages runs (the window lets Qt handle its events; tests click here).
    void SetPendingMessagesHook(std::function<void()> hook) { mPendingMessages = std::move(hook); }
    /// Called around each journaled file operation: once its beginning is in the journal (`happened`
    /// false), and once it is over, before its outcome is (true). Tests stop the program there.
    void SetStepHook(std::function<void(const TFileAction& action, bool happened)> hook) {
        mStepHook = std::move(hook);
    }

    /// A new, empty protocol; it gets a log file of its own at its first save.
    void ClearProtocol();
    const QStringList& Lines() const { return mLines; }
    /// The request to run on Start; replaces the one before.
    void SetRequest(const JobRequest& request) { mRequest = request; }
    const JobRequest& Request() const { return mRequest; }

    bool Running() const { return mRunning; }
    /// "Start": runs the request's job. False (and nothing happens) while a job runs or without a request.
    bool Start();
    /// "Abbrechen": sets the abort flag, writes the abort lines, "Abbruch !", saves the log (AutoSave).
    void Abort();
    /// The outcome of the last job that ran.
    const TJobResult& LastResult() const { return mLastResult; }

    /// Saves the protocol as this protocol's log file: the first save picks Log_hhmm_yyyymmdd.txt, or
    /// _2, _3 ... when that name (or its journal, .undo) belongs to an earlier protocol; later saves
    /// replace this protocol's own file. A rename or sort job fixes the name when it starts, for its
    /// journal and its log alike. The path written, in `writtenPath`.
    bool SaveLogFile(QString* error, QString* writtenPath = nullptr);
    /// "Speichern unter ...": the protocol in the log file format to `path` (the caller asked before
    /// replacing an existing file).
    bool SaveProtocolAs(const QString& path, QString* error) const;
    /// The log file this protocol saved to; empty before its first save.
    const QString& LogFilePath() const { return mLogFilePath; }
    /// The undo journal of the last journaled job (it exists once the job changed a file); empty
    /// without a log folder.
    const std::filesystem::path& JournalPath() const { return mJournalPath; }

    // TProtocolSink
    void AddProtocolLine(const QString& text) override;
    void SetStatusText(const QString& markup) override;
    void SetProgress(int position) override;
    void ProcessPendingMessages() override;
    bool AbortRequested() const override { return mAbortFlag.load(); }
    void ClearAbortRequested() override { mAbortFlag = false; }
    void FinishJob() override;
    void PlayErrorSound() override;
    void ReportError(const QString& text) override;

    const QString& StatusText() const { return mStatusText; }
    int Progress() const { return mProgress; }

signals:
    void ProtocolCleared();
    void LineAdded(const QString& line);
    void StatusTextChanged(const QString& markup);
    void ProgressChanged(int position);
    /// The hourglass on (true) or back to normal.
    void BusyChanged(bool busy);
    /// A job started (true) or ended.
    void RunningChanged(bool running);
    /// "Schließen" may be used (false while a job runs).
    void CloseAllowedChanged(bool allowed);
    /// A sound to play (already filtered by PlayEnd and PlayErr).
    void SoundRequested(const QString& path);
    /// An error for the error box (a log file that could not be written).
    void ErrorOccurred(const QString& text);

private:
    void setBusy(bool busy);
    void setRunning(bool running);
    /// Saves the log when AutoSave is on (an undo's log always); a failure is reported through
    /// ErrorOccurred.
    void autoSaveLog();
    /// Fixes the name (without extension) of this job's log file and journal: the first of the minute
    /// whose .txt and .undo are both free.
    QString reserveLogStem() const;
    QString claimJournal();
    /// The log folder with a trailing separator.
    QString logFolderPrefix() const;
    /// Flushes the journal's last lines; a failure gets a protocol line.
    void finishJournal();
    /// A journal line could not be written: says so in the protocol and stops the job.
    void stopForJournal(const QString& error);
    /// Before the first operation on a folder: removes the temporary files a killed job left there.
    void removeLeftoversBeside(const std::filesystem::path& file);

    const TJobClock& mClock;
    TImageListModel& mRows;
    std::atomic<bool>& mAbortFlag;
    TJobSettings mSettings;
    QString mLogFolder;
    std::map<const TJobKind*, TJobFunction> mJobs;
    std::function<void()> mPendingMessages;
    std::function<void(const TFileAction& action, bool happened)> mStepHook;

    JobRequest mRequest;
    QStringList mLines;
    QString mLogFilePath;
    QString mLogStem; ///< fixed by a rename or sort job for its log; empty: the first save picks one
    bool mAlwaysSaveLog = false;
    std::filesystem::path mJournalPath;
    std::unique_ptr<TUndoJournal> mJournal;
    bool mJournalStopped = false;
    std::set<std::filesystem::path> mSweptFolders; ///< folders looked through for leftovers in this job
    QString mStatusText;
    int mProgress = 0;
    bool mRunning = false;
    bool mBusy = false;
    TJobResult mLastResult;
};
