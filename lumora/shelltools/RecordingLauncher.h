// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/shelltools/Launcher.h"

#include <QList>

/// Test double for TLauncher: records every start and every opened path instead of doing it. Installs
/// itself on construction and restores the real launcher when destroyed.
class TRecordingLauncher final : public TLauncher {
public:
    struct TStart {
        QString program;
        QStringList arguments;
        bool operator==(const TStart&) const = default;
    };

    TRecordingLauncher() { setLauncher(this); }
    ~TRecordingLauncher() override { setLauncher(nullptr); }
    TRecordingLauncher(const TRecordingLauncher&) = delete;
    TRecordingLauncher& operator=(const TRecordingLauncher&) = delete;

    QList<TStart> mStarts;
    QStringList mOpened;
    /// When false, every start fails with mFailureText, as a missing program would.
    bool mStartsSucceed = true;
    QString mFailureText = QStringLiteral("Datei oder Verzeichnis nicht gefunden");

    bool StartProgram(const QString& program, const QStringList& arguments, QString* error) override {
        mStarts.append({program, arguments});
        if (!mStartsSucceed && error != nullptr) {
            *error = mFailureText;
        }
        return mStartsSucceed;
    }

    bool OpenInDefaultProgram(const QString& path, QString*) override {
        mOpened.append(path);
        return true;
    }
};
