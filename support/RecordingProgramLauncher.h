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

    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      QString* error) override {
        mStarts.append({program, arguments, workingFolder});
        return answer(error);
    }

    bool OpenInDefaultProgram(const QString& path, QString* error) override {
        mOpened.append(path);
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
