// SPDX-License-Identifier: MIT
#pragma once

#include "support/ProgramLauncher.h"

#include <QList>

/// Test double for TProgramLauncher: records every start instead of starting anything, and fails on
/// request. Installs itself on construction and restores the real launcher when destroyed.
class TRecordingProgramLauncher final : public TProgramLauncher {
public:
    struct TStart {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };

    TRecordingProgramLauncher() { setProgramLauncher(this); }
    ~TRecordingProgramLauncher() override { setProgramLauncher(nullptr); }
    TRecordingProgramLauncher(const TRecordingProgramLauncher&) = delete;
    TRecordingProgramLauncher& operator=(const TRecordingProgramLauncher&) = delete;

    /// When set, every start fails with this reason (and is still recorded).
    QString mFailWith;
    QList<TStart> mStarts;

    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      QString* error) override {
        mStarts.append({program, arguments, workingFolder});
        if (mFailWith.isEmpty()) {
            return true;
        }
        if (error != nullptr) {
            *error = mFailWith;
        }
        return false;
    }
};
