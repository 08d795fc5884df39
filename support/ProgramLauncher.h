// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

/// Starts other programs. Arguments are handed over as a list, never joined into a shell command line,
/// so no text of a file, manifest or setting can turn into shell syntax. The started program runs on its
/// own; the caller never waits for it.
class TProgramLauncher {
public:
    virtual ~TProgramLauncher() = default;

    /// Starts `program` with `arguments` in `workingFolder` (the caller's current folder when empty).
    /// False with a German reason in `error` (may be nullptr) when the program could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder, QString* error) = 0;
};

/// The launcher in force: the real one unless a test installed its own.
TProgramLauncher& programLauncher();

/// Installs `launcher` (not owned) in place of the real one; nullptr restores the real one.
void setProgramLauncher(TProgramLauncher* launcher);
