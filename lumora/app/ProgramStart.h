// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class QApplication;

/// The start of lumora after the application object exists: splash, application title, every window
/// once, the files and folders of `paths` read in (or else the start folder, when set), then the message
/// loop until the main window closes.
int RunLumora(QApplication& app, const QStringList& paths);
