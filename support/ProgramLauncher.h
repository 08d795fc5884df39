// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

/// Receives the German reason of an opening that failed only after it had begun: the desktop's opener
/// found no program for the file, or the program it chose ended with an error.
using TLateFailure = std::function<void(const QString& error)>;

/// Starts other programs and hands files and folders to the desktop. Arguments are handed over as a list,
/// never joined into a shell command line, so no text of a file, manifest or setting can turn into shell
/// syntax. The started program runs on its own; the caller never waits for it.
class TProgramLauncher {
public:
    virtual ~TProgramLauncher() = default;

    /// Starts `program` with `arguments` in `workingFolder` (the caller's current folder when empty).
    /// False with a German reason in `error` (may be nullptr) when the program could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder, QString* error) = 0;

    /// Opens `path` as the desktop does: a file in the user's default program for its type, a folder in
    /// the file manager. False with a German reason in `error` (may be nullptr) when the opening could not
    /// begin. Whether a program can open the file may be known only later, once the event loop runs:
    /// `failedLater` (may be empty) then receives the reason, on the thread that called.
    virtual bool OpenInDefaultProgram(const QString& path, QString* error, TLateFailure failedLater) = 0;
};

/// The launcher in force: the one a test installed, else the system launcher.
TProgramLauncher& programLauncher();

/// Installs `launcher` (not owned) in place of the system launcher; nullptr restores the system launcher.
void setProgramLauncher(TProgramLauncher* launcher);

/// Replaces the system launcher (not owned; nullptr restores the built-in one). The built-in launcher
/// starts programs but, having no desktop, opens no files; programs with a window install the desktop
/// launcher (support/DesktopLauncher.h) here once at start.
void setSystemProgramLauncher(TProgramLauncher* launcher);

/// Starts `program` detached, as the system launchers do (see TProgramLauncher::StartProgram).
bool StartDetachedProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                          QString* error);
