// SPDX-License-Identifier: MIT
#pragma once

class TfrmHaupt;

// Where the windows of lumora are made: the splash and the main window at the start (RunLumora,
// ProgramStart.h), every other window of the program here, once, for the whole run. Made on demand and
// freed when closed are only the help window (ShowHelpTopic, HelpRouter.h, beside the window that asked)
// and the file properties (ShowFileProperties, support/widgets/ShellTools.h).

/// Creates the other windows, owned by the main window and kept in its members (Form2, Form3, ...), and
/// connects what they ask for: each help button to the help window, each job dialog's request to the job
/// window, the other windows' messages to the main window. The dialogs know neither the main window nor
/// the job window.
void CreateAppWindows(TfrmHaupt& window);
