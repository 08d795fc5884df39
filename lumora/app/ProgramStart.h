// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

/// The start of lumora after the application object exists: splash, application title, every window
/// once, the start-folder read-in when set, then the message loop until the main window closes.
int RunLumora(QApplication& app);
