// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class THistoryEdit;

/// The white header both job dialogs carry: two lines of explanation.
QWidget* MakeDialogHeader(QWidget* parent, const QString& first, const QString& second);

/// The sort dialog "Sortieren": which date, its format, maker and model folders first. On "Ok" it hides
/// itself and asks for a sort job (JobRequested).
class TForm11 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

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

signals:
    /// "Ok" with valid fields: the job and the option lines of its protocol's head. The dialog is hidden
    /// and stays open until the job is done (the receiver closes it).
    void JobRequested(const JobRequest& request, const QStringList& optionLines);
    /// The help button asks for its help topic.
    void HelpRequested(int topic);
};

/// The extract dialog "Exif-Daten extrahieren": one report per image or one for all, text or HTML. On
/// "Ok" it asks for the output folder, hides itself and asks for an export job (JobRequested).
class TForm10 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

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

signals:
    /// "Ok" with valid fields: the job and the option lines of its protocol's head. The dialog is hidden
    /// and stays open until the job is done (the receiver closes it).
    void JobRequested(const JobRequest& request, const QStringList& optionLines);
    /// The help button asks for its help topic.
    void HelpRequested(int topic);
};
