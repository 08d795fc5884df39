// SPDX-License-Identifier: MIT
#pragma once

class THelpWindow;

// The help of lumora: the help file "lumora.qch" next to the program (or in its installed data folder),
// shown in one help window with contents, index and search. Every help button and the Help menu go
// through here with the topic number of their window.

/// Records `topic` as the current help topic and shows its page. A topic the help file does not know, or a
/// missing help file, shows nothing.
void ShowHelpTopic(int topic);

/// The topic asked for last; 0 before any.
int CurrentHelpTopic();

/// The help window; nullptr until a page has been shown or after it was closed.
THelpWindow* HelpWindow();
