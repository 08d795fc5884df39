// SPDX-License-Identifier: MIT
#pragma once

class QTextBrowser;

// The help of lumora: one HTML page per topic number in the folder "help" (next to the program, or in the
// installation's shared data folder), shown in one help window. Every help button and the Help menu go
// through here.

/// Records `topic` as the current help topic and shows its page. A missing page shows nothing.
void ShowHelpTopic(int topic);

/// The topic asked for last; 0 before any.
int CurrentHelpTopic();

/// The help window; nullptr until a page has been shown or after it was closed.
QTextBrowser* HelpWindow();
