// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

/// Every program lumora starts and every file or folder it hands to the desktop goes through this
/// interface, so that tests can record what would have been started.
class TLauncher {
public:
    virtual ~TLauncher() = default;

    /// Starts `program` on its own, each entry of `arguments` as one argument (no shell, no quoting), and
    /// returns without waiting. False with a German `error` when it could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments, QString* error) = 0;

    /// Opens a file in the user's default program for its type, or a folder in the file manager.
    virtual bool OpenInDefaultProgram(const QString& path, QString* error) = 0;
};

/// The launcher in force: the real one unless a test installed its own.
TLauncher& launcher();

/// Installs `replacement` (not owned) in place of the real launcher; nullptr restores the real one.
void setLauncher(TLauncher* replacement);
