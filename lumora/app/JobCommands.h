// SPDX-License-Identifier: MIT
#pragma once

class TfrmHaupt;
struct TRotateOptions;

// The main window's job commands: the job window (TForm3), the rename, extract and sort dialogs (TForm2,
// TForm10, TForm11), the EXIF viewer (TForm7) and the photo viewer. The window's handlers (rows of the
// command table) call these; the windows are made in AppWindows.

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
