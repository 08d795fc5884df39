// SPDX-License-Identifier: MIT
#include "lumora/jobs/JobRunner.h"

#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePattern.h"
#include "lumora/jobs/UndoJournal.h"
#include "support/NativePath.h"
#include "support/SafeFile.h"

#include <QDir>
#include <filesystem>
#include <system_error>

namespace {

/// How many log files of one minute are tried before giving up: far more than jobs fit into a minute.
constexpr int MaxLogFilesPerMinute = 1000;

} // namespace

TJobRunner::TJobRunner(const TJobClock& clock, TImageListModel& rows, std::atomic<bool>& abortFlag,
                       QObject* parent)
    : QObject(parent), mClock(clock), mRows(rows), mAbortFlag(abortFlag) {}

TJobRunner::~TJobRunner() = default;

void TJobRunner::SetJobFunction(const TJobKind& kind, TJobFunction function) {
    mJobs[&kind] = std::move(function);
}

void TJobRunner::ClearProtocol() {
    mLines.clear();
    // The next save belongs to a new protocol, so it must not replace the last protocol's file.
    mLogFilePath.clear();
    mLogStem.clear();
    mAlwaysSaveLog = false;
    emit ProtocolCleared();
}

void TJobRunner::AddProtocolLine(const QString& text) {
    mLines.append(text);
    emit LineAdded(text);
}

void TJobRunner::SetStatusText(const QString& markup) {
    mStatusText = markup;
    emit StatusTextChanged(markup);
}

void TJobRunner::SetProgress(int position) {
    mProgress = position;
    emit ProgressChanged(position);
}

void TJobRunner::ProcessPendingMessages() {
    if (mPendingMessages) {
        mPendingMessages();
    }
}

void TJobRunner::setBusy(bool busy) {
    if (mBusy != busy) {
        mBusy = busy;
        emit BusyChanged(busy);
    }
}

void TJobRunner::setRunning(bool running) {
    mRunning = running;
    emit RunningChanged(running);
    emit CloseAllowedChanged(!running);
}

bool TJobRunner::Start() {
    if (mRunning) {
        return false;
    }
    const TJobKind* kind = mRequest.Kind();
    const auto job = mJobs.find(kind);
    if (kind == nullptr || job == mJobs.end() || !job->second) {
        return false;
    }
    setRunning(true);
    setBusy(true);
    // Every file operation of a journaled job goes into its journal before it happens, and how it ended
    // after, so the job can be undone later, also after a crash, a kill or an abort.
    TFileActions files;
    mJournal.reset();
    mJournalPath.clear();
    mJournalStopped = false;
    mSweptFolders.clear();
    const bool journaled = kind->Journaled && !mLogFolder.isEmpty();
    if (journaled) {
        const QString stem = claimJournal();
        if (mLogFilePath.isEmpty()) {
            mLogStem = stem;
        }
        files.SetGate([this](const TFileAction& action, QString* error) {
            removeLeftoversBeside(action.Target);
            QString text;
            if (!mJournal->Begin(action, &text)) {
                stopForJournal(text);
                if (error != nullptr) {
                    *error = text;
                }
                return false;
            }
            if (mStepHook) {
                mStepHook(action, false);
            }
            return true;
        });
        files.SetObserver([this](const TFileAction& action, bool done) {
            if (mStepHook) {
                mStepHook(action, true);
            }
            QString error;
            if (!(done ? mJournal->Add(action, &error) : mJournal->AddFailure(&error))) {
                // The step's beginning is in the journal: an undo finds out from the files how it ended.
                stopForJournal(error + QStringLiteral(" - der Ausgang dieses Schritts fehlt darin: ") +
                               PathDisplayText(action.Source) + QStringLiteral(" ---> ") +
                               PathDisplayText(action.Target));
            }
        });
    }
    if (kind->AlwaysSavesLog) {
        mAlwaysSaveLog = true;
    }
    TJobContext context{*this,
                        mClock,
                        mRows,
                        mSettings,
                        journaled ? &files : nullptr,
                        journaled ? mJournalPath : std::filesystem::path()};
    // A copy: a message handled during the job may set a new request, which must not pull the options
    // from under the running job.
    const JobRequest request = mRequest;
    mLastResult = job->second(request, context);
    finishJournal();
    // Such an engine returns normally after an abort, so its closing lines follow the abort lines.
    if (kind->End == TJobEnd::ByRunner) {
        FinishJob();
    } else if (mJournalStopped) {
        // Stopped like an abort: the protocol as it stands goes into the log.
        SetStatusText(StatusAborted);
        autoSaveLog();
    }
    mJournal.reset();
    setBusy(false);
    setRunning(false);
    SetProgress(0);
    return true;
}

void TJobRunner::Abort() {
    mAbortFlag = true;
    // A running job stops at its next check, moments later; the window may close only once it has, so no
    // second job can start on rows the first one still walks.
    emit CloseAllowedChanged(!mRunning);
    AddProtocolLine(QString());
    AddProtocolLine(StampedLine(mClock.Now(), ManualAbortMessage));
    SetStatusText(StatusAborted);
    autoSaveLog();
    setBusy(false);
}

void TJobRunner::FinishJob() {
    AddProtocolLine(QString());
    AddProtocolLine(StampedLine(mClock.Now(), EndOfJobMessage));
    autoSaveLog();
    if (mSettings.PlayEnd) {
        emit SoundRequested(mSettings.KlangEnd);
    }
    SetStatusText(StatusFinished);
    setBusy(false);
    SetProgress(0);
}

void TJobRunner::PlayErrorSound() {
    if (mSettings.PlayErr) {
        emit SoundRequested(mSettings.KlangErr);
    }
}

void TJobRunner::ReportError(const QString& text) {
    setBusy(false);
    emit ErrorOccurred(text);
}

void TJobRunner::stopForJournal(const QString& error) {
    if (mJournalStopped) {
        return;
    }
    mJournalStopped = true;
    mAbortFlag = true;
    PlayErrorSound();
    AddProtocolLine(QString());
    AddProtocolLine(StampedLine(mClock.Now(), error));
    AddProtocolLine(StampedLine(mClock.Now(), JournalStopMessage));
}

void TJobRunner::removeLeftoversBeside(const std::filesystem::path& file) {
    if (file.empty() || !mSweptFolders.insert(file.parent_path()).second) {
        return;
    }
    for (const std::filesystem::path& leftover : RemoveLeftoverTemporaryFiles(file.parent_path())) {
        AddProtocolLine(LeftoverRemovedPrefix + PrintableText(PathDisplayText(leftover)));
    }
}

void TJobRunner::finishJournal() {
    QString error;
    if (mJournal && !mJournalStopped && mJournal->HasSteps() && !mJournal->Finish(&error)) {
        PlayErrorSound();
        AddProtocolLine(StampedLine(mClock.Now(), error));
    }
    // A job that touched no file leaves nothing to undo.
    if (mJournal && mJournal->Created() && !mJournal->HasSteps()) {
        std::error_code ignored;
        std::filesystem::remove(mJournalPath, ignored);
    }
}

QString TJobRunner::logFolderPrefix() const {
    return QDir::toNativeSeparators(QDir(mLogFolder).absolutePath() + QLatin1Char('/'));
}

QString TJobRunner::claimJournal() {
    // The journal is created before the job's first step: two programs starting a job in the same minute
    // would otherwise pick the same free name, and the later one's first step would fail. A name taken in
    // between gives way to the next free one; any other failure is reported by the first step.
    QString stem;
    for (int attempt = 0; attempt < MaxLogFilesPerMinute; ++attempt) {
        stem = reserveLogStem();
        mJournalPath = NativePath(logFolderPrefix() + stem + JournalExtension);
        mJournal = std::make_unique<TUndoJournal>(mJournalPath, mClock.Now());
        if (mJournal->Ready(nullptr) || !mJournal->NameTaken()) {
            break;
        }
    }
    return stem;
}

QString TJobRunner::reserveLogStem() const {
    const QDateTime now = mClock.Now();
    const QString folder = logFolderPrefix();
    QString stem;
    for (int sequence = 1; sequence <= MaxLogFilesPerMinute; ++sequence) {
        stem = LogFileName(now, sequence).chopped(4);
        if (!PathTaken(folder + stem + QStringLiteral(".txt")) &&
            !PathTaken(folder + stem + JournalExtension)) {
            break;
        }
    }
    return stem;
}

void TJobRunner::autoSaveLog() {
    if (!mSettings.AutoSave && !mAlwaysSaveLog) {
        return;
    }
    QString error;
    if (!SaveLogFile(&error)) {
        // The protocol stays in the window and can still be saved with "Speichern unter ...".
        setBusy(false);
        emit ErrorOccurred(error);
    }
}

bool TJobRunner::SaveLogFile(QString* error, QString* writtenPath) {
    const QByteArray bytes = ProtocolFileBytes(mLines);
    if (!mLogFilePath.isEmpty()) {
        if (!WriteJobFile(mLogFilePath, bytes, TExisting::Replace, error)) {
            return false;
        }
        if (writtenPath != nullptr) {
            *writtenPath = mLogFilePath;
        }
        return true;
    }
    const QDateTime now = mClock.Now();
    const QString folder = logFolderPrefix();
    QString lastError;
    if (!mLogStem.isEmpty()) {
        const QString path = folder + mLogStem + QStringLiteral(".txt");
        if (WriteJobFile(path, bytes, TExisting::Keep, &lastError)) {
            mLogFilePath = path;
            if (writtenPath != nullptr) {
                *writtenPath = path;
            }
            return true;
        }
        if (!PathTaken(path)) {
            if (error != nullptr) {
                *error = lastError;
            }
            return false;
        }
        // Another program took the name meanwhile: its file stays, and the log gets the next free name.
    }
    for (int sequence = 1; sequence <= MaxLogFilesPerMinute; ++sequence) {
        const QString path = QDir::toNativeSeparators(folder + LogFileName(now, sequence));
        // A journal of that name belongs to an earlier job, whose log it stands beside.
        if (PathTaken(path) || PathTaken(path.chopped(4) + JournalExtension)) {
            continue;
        }
        // Keep: should another program create the name in between, its file stays and the next is tried.
        if (WriteJobFile(path, bytes, TExisting::Keep, &lastError)) {
            mLogFilePath = path;
            if (writtenPath != nullptr) {
                *writtenPath = path;
            }
            return true;
        }
        if (PathTaken(path)) {
            continue;
        }
        break;
    }
    if (error != nullptr) {
        *error =
            lastError.isEmpty()
                ? QStringLiteral("Die Log-Datei konnte nicht angelegt werden: zu viele Log-Dateien in %1")
                      .arg(QDir::toNativeSeparators(folder))
                : lastError;
    }
    return false;
}

bool TJobRunner::SaveProtocolAs(const QString& path, QString* error) const {
    return WriteJobFile(path, ProtocolFileBytes(mLines), TExisting::Replace, error);
}
