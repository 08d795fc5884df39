// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TForm3;
class THistoryEdit;

/// The white header both job dialogs carry: two lines of explanation.
QWidget* MakeDialogHeader(QWidget* parent, const QString& first, const QString& second);

/// The sort dialog "Sortieren": which date, its format, maker and model folders first. On "Ok" it hands a
/// sort request to the job window.
class TForm11 final : public QDialog {
    Q_OBJECT
public:
    TForm11(TForm3* jobWindow, QWidget* parent = nullptr);

    /// The main window's entry: refuses an empty image list, otherwise shows the dialog modally.
    void OpenSortDialog(int rowCount);
    void Button1Click(); ///< Ok

    QRadioButton* RadioFileDate;
    QRadioButton* RadioExifDate;
    QComboBox* ComboBox1;
    QCheckBox* CheckBox1;
    QLineEdit* EditTimeOffset; ///< "Zeitkorrektur", empty: none
    QPushButton* Button1;
    QPushButton* Button2;
    QToolButton* HelpButton;

private:
    TForm3* mJobWindow;
};

/// The extract dialog "Exif-Daten extrahieren": one report per image or one for all, text or HTML. On
/// "Ok" it asks for the output folder and hands an export request to the job window.
class TForm10 final : public QDialog {
    Q_OBJECT
public:
    TForm10(TForm3* jobWindow, QWidget* parent = nullptr);

    /// The main window's entry: refuses an empty image list, loads the name history from `historyFile`,
    /// shows the dialog modally.
    void OpenExifExportDialog(int rowCount, const QString& historyFile);
    void Button1Click(); ///< Ok
    /// Leaving the name field: the history rule, then the name check.
    void Edit1Exit();

    QRadioButton* RadioPerImage;
    QRadioButton* RadioAllInOne;
    THistoryEdit* Edit1;
    QRadioButton* RadioText;
    QRadioButton* RadioHtml;
    QPushButton* Button1;
    QPushButton* Button2;
    QToolButton* HelpButton;

private:
    TForm3* mJobWindow;
};
