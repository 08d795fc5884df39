// SPDX-License-Identifier: MIT
#pragma once

#include "support/ProgramLauncher.h"

/// The system launcher of programs with a desktop: starts programs detached and opens files and folders
/// with the desktop's default programs (on Linux through xdg-open, whose answer reaches the late-failure
/// receiver once the event loop runs; without xdg-open through QDesktopServices, which cannot tell).
/// Needs a QGuiApplication.
class TDesktopLauncher final : public TProgramLauncher {
public:
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      QString* error) override;
    bool OpenInDefaultProgram(const QString& path, QString* error, TLateFailure failedLater) override;
};

/// Makes the desktop launcher the system launcher for the rest of the run.
void InstallDesktopLauncher();
