// SPDX-License-Identifier: MIT
#pragma once

#include "support/ProgramLauncher.h"

/// The system launcher of programs with a desktop: starts programs detached and opens files and folders
/// with the desktop's default programs (QDesktopServices; on Linux through xdg-open). Needs a
/// QGuiApplication.
class TDesktopLauncher final : public TProgramLauncher {
public:
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      QString* error) override;
    bool OpenInDefaultProgram(const QString& path, QString* error) override;
};

/// Makes the desktop launcher the system launcher for the rest of the run.
void InstallDesktopLauncher();
