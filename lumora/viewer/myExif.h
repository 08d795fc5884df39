// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/viewer/ExifView.h"

#include <QDialog>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

/// The text of a cell as its tool tip: the whole text, line breaks kept, never read as markup.
QString WholeTextToolTip(const QString& text);

/// The EXIF viewer "Exif": every section of one image in a two-column list, the summary below, and the
/// list's exports (CSV, Word, HTML, Excel) in its context menu and behind its "Exportieren" button.
class TForm7 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    /// Fills the window for `row` and shows it modally; without EXIF data shows the error box instead.
    /// `delimeter` and `showSave` are the CSV separator and "open after saving" settings.
    void ShowExif(const TImageRow& row, int delimeter, bool showSave);
    /// Fills the list and the memo without showing the window; false (and the error box) without EXIF data.
    bool Fill(const TImageRow& row);

    QTableWidget* AdvListView1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* ExportButton; ///< opens PopupMenu1
    QMenu* PopupMenu1;

private:
    /// The export of the context menu's item for `format`.
    void exportAs(const TExportFormat& format);

    QList<TViewerRow> mRows;
    QString mImageFolder; ///< where the export dialog starts
    int mDelimeter = 0;
    bool mShowSave = false;
};
