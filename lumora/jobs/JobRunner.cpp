// SPDX-License-Identifier: MIT
#include "lumora/jobs/JobRunner.h"

#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/Protocol.h"

#include <QDir>

namespace {

/// How many log files of one minute are tried before giving up: far more than jobs fit into a minute.
constexpr int MaxLogFilesPerMinute = 1000;

} // namespace

TJobRunner::TJobRunner(const TJobClock& clock, TImageListModel& rows, std::atomic<bool>& abortFlag,
                       QObject* parent)
    : QObject(parent), mClock(clock), mRows(rows), mAbortFlag(abortFlag) {}

void TJobRunner::SetJobFunction(JobKind kind, TJobFunction function) {
    mJobs.insert(kind, std::move(function));
}

void TJobRunner::ClearProtocol() {
    mLines.clear();
    // The next save belongs to a new protocol, so it must not replace the last protocol's file.
    mLogFilePath.clear();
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
    const JobKind kind = mRequest.Kind();
    const auto job = mJobs.constFind(kind);
    if (kind == JobKind::None || job == mJobs.constEnd()) {
        return false;
    }
    setRunning(true);
    setBusy(true);
    TJobContext context{*this, mClock, mRows, mSettings};
    // A copy: a message handled during the job may set a new request, which must not pull the options
    // from under the running job.
    const JobRequest request = mRequest;
    mLastResult = (*job)(request, context);
    // The sorter returns normally after an abort, so its closing lines follow the abort lines.
    if (kind == JobKind::Sort) {
        FinishJob();
    }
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

void TJobRunner::autoSaveLog() {
    if (!mSettings.AutoSave) {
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
    const QString folder = QDir(mLogFolder).absolutePath() + QLatin1Char('/');
    QString lastError;
    for (int sequence = 1; sequence <= MaxLogFilesPerMinute; ++sequence) {
        const QString path = QDir::toNativeSeparators(folder + LogFileName(now, sequence));
        if (PathTaken(path)) {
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
