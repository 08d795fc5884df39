// SPDX-License-Identifier: MIT
#pragma once

class TfrmHaupt;
struct TRotateOptions;

// The main window's job commands: the job window (TForm3), the extract and sort dialogs (TForm10,
// TForm11) and the EXIF viewer (TForm7). The window's handlers (rows of the command table) call these.

// The job windows are windows of the main window, kept in its Form3, Form7, Form10 and Form11. They are
// created in three steps, as the main window creates all its windows in one fixed order.

/// The job window Form3 ("Fortschritt / Protokoll"), with the standard jobs registered.
void CreateJobWindow(TfrmHaupt& window);
/// The EXIF viewer Form7 and the extract dialog Form10; after CreateJobWindow.
void CreateExifWindows(TfrmHaupt& window);
/// The sort dialog Form11; after CreateJobWindow.
void CreateSortWindow(TfrmHaupt& window);

/// Creates the rename dialog (TForm2) and its password dialog (TForm6); the new-folder dialog must exist.
void CreateRenameWindows(TfrmHaupt& window);

/// "Bilder umbenennen" / "Umbenennen": the rename dialog.
void OpenRename(TfrmHaupt& window);
/// "Exif exportieren" / "Exif extrahieren": the extract dialog.
void OpenExifExport(TfrmHaupt& window);
/// "Bilder sortieren": the sort dialog.
void OpenSort(TfrmHaupt& window);
/// "Letzten Auftrag rückgängig machen": the undo of the newest job not undone yet, in the job window.
void OpenUndo(TfrmHaupt& window);
/// "Links drehen" and the other turns: the rotate job on the checked rows (or on options.OnlyFile), started
/// at once in the job window; nothing but a message for an empty list or no checked row.
void RunRotate(TfrmHaupt& window, const TRotateOptions& options);
/// "Bild anzeigen": the photo viewer on the current row (else the first selected, else the first row).
void ShowViewer(TfrmHaupt& window);

/// "Exif": the viewer for the first selected row; nothing without a selection.
void ShowSelectedExif(TfrmHaupt& window);
/// "Protokolle anzeigen": the log folder in the system's file browser.
void ShowLogFolder();
