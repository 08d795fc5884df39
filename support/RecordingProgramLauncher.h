// SPDX-License-Identifier: MIT
#pragma once

#include "support/ProgramLauncher.h"

#include <QList>

/// Test double for TProgramLauncher: records every start and every opened path instead of doing it, and
/// fails on request. Installs itself on construction and restores the system launcher when destroyed.
class TRecordingProgramLauncher final : public TProgramLauncher {
public:
    struct TStart {
        QString program;
        QStringList arguments;
        QString workingFolder;
        bool operator==(const TStart&) const = default;
    };

    TRecordingProgramLauncher() { setProgramLauncher(this); }
    ~TRecordingProgramLauncher() override { setProgramLauncher(nullptr); }
    TRecordingProgramLauncher(const TRecordingProgramLauncher&) = delete;
    TRecordingProgramLauncher& operator=(const TRecordingProgramLauncher&) = delete;

    /// When set, every start and every opening fails with this reason (and is still recorded).
    QString mFailWith;
    QList<TStart> mStarts;
    QStringList mOpened;
    /// The late-failure receiver of each opening, in the order of mOpened: a test calls one to play a
    /// desktop that found no program for the file.
    QList<TLateFailure> mLateFailures;

    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      QString* error) override {
        mStarts.append({program, arguments, workingFolder});
        return answer(error);
    }

    bool OpenInDefaultProgram(const QString& path, QString* error, TLateFailure failedLater) override {
        mOpened.append(path);
        mLateFailures.append(std::move(failedLater));
        return answer(error);
    }

private:
    bool answer(QString* error) const {
        if (mFailWith.isEmpty()) {
            return true;
        }
        if (error != nullptr) {
            *error = mFailWith;
        }
        return false;
    }
};
