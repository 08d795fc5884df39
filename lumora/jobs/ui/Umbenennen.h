// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TForm6;
class THistoryEdit;
class TImageListModel;
class TRenamePreviewer;
struct TPreviewRequest;

/// What the rename dialog takes from the settings and the data folder when it opens.
struct TRenameDialogSetup {
    bool StdAusgabe = false; ///< put StdOrdner into the target folder field
    QString StdOrdner;
    bool ZipAusgabe = false; ///< put ZipOrdner into the zip output folder field
    QString ZipOrdner;
    QString NameHistoryFile;                                  ///< "Namen.dat"
    QString FolderHistoryFile;                                ///< "Ordner.dat"
    TZipEncryption ZipEncryption = TZipEncryption::ZipCrypto; ///< the password dialog's choice in force
};

/// The rename dialog "Umbenennen": name pattern and counter, what happens to the files, resolution,
/// packing, description file and EXIF reports, and a preview of the new names. On "Ok" it checks its
/// fields, asks when rows of the plan cannot go as planned, hides itself and asks for the rename job
/// (JobRequested). Created once; keeps its fields between uses.
class TForm2 final : public QDialog {
    Q_OBJECT
public:
    /// `rows` is the image list; the password dialog and the new-folder dialog are opened from here.
    TForm2(TImageListModel& rows, TForm6* passwordDialog, QDialog* newFolderDialog,
           QWidget* parent = nullptr);

    /// The main window's entry ("Bilder umbenennen", "Umbenennen", the tool button): refuses an empty
    /// list, otherwise prepares the fields and shows the dialog modally.
    void OpenRenameDialog(const TRenameDialogSetup& setup);
    /// The options as the fields give them now (the password from the password dialog with Encrypt).
    RenameOptions CurrentOptions() const;

    // Handlers, named after their controls.
    void Button1Click(); ///< Ok
    void TreeView1Click(QTreeWidgetItem* item);
    void RadioGroup1Click(); ///< mode chosen
    void CaseBoxClick(QCheckBox* clicked);
    void CheckBoxPasswordClick();
    void NameFieldExit(THistoryEdit* field);
    void FolderButtonClick(QLineEdit* field);
    void AppendPlaceholder(const QString& placeholder);

    // Frame
    QTreeWidget* TreeView1;
    QLabel* TitleBar;
    QStackedWidget* Pages;
    QToolButton* HelpButton;
    QPushButton* ButtonNewFolder; ///< "Neuer Ordner"
    QPushButton* Button1;         ///< "Ok"
    QPushButton* Button2;         ///< "Abbrechen"
    // Page "Name"
    THistoryEdit* EditPattern;
    QToolButton* ButtonPlaceholders; ///< "Platzhalter"
    QCheckBox* CheckSeparator;
    QComboBox* ComboSeparator;
    QSpinBox* SpinStart;
    QCheckBox* CheckZeroPad;
    QSpinBox* SpinDigits;
    QCheckBox* CheckCounterFirst;
    QCheckBox* CheckUpper;
    QCheckBox* CheckLower;
    QLineEdit* EditTimeOffset; ///< "Zeitkorrektur", empty: none
    // Page "Aktion"
    QRadioButton* RadioInPlace;
    QRadioButton* RadioCopy;
    QRadioButton* RadioMove;
    QButtonGroup* RadioGroup1;
    THistoryEdit* EditTargetFolder;
    QToolButton* ButtonTargetFolder; ///< hint "Ordner auswählen"
    // Page "Auflösung"
    QCheckBox* CheckResize;
    QSlider* SliderQuality;
    QLabel* LabelQuality;   ///< the slider's value
    QComboBox* ComboSize;   ///< "640x480", "800x600", "1024x768", "Lange Seite:"
    QSpinBox* SpinLongSide; ///< pixels of the long side, enabled with "Lange Seite:"
    // Page "Packen"
    QCheckBox* CheckPack;
    QCheckBox* CheckMoveIntoZip;
    QCheckBox* CheckStorePaths;
    QCheckBox* CheckPassword;
    QPushButton* ButtonPassword; ///< "Passwort"
    THistoryEdit* EditZipName;
    THistoryEdit* EditZipFolder;
    QToolButton* ButtonZipFolder; ///< hint "Ordner suchen"
    // Page "Beschreibung"
    QCheckBox* CheckDescription;
    QLineEdit* EditDescriptionName;
    QPlainTextEdit* MemoDescription;
    QToolButton* ButtonLoadText;  ///< "Datei suchen"
    QToolButton* ButtonSaveText;  ///< "Datei speichern"
    QToolButton* ButtonCopy;      ///< "Kopieren"
    QToolButton* ButtonCut;       ///< "Ausschneiden"
    QToolButton* ButtonPaste;     ///< "Einfügen"
    QToolButton* ButtonClearText; ///< "Löschen"
    // Page "EXIF"
    QCheckBox* CheckExif;
    QRadioButton* RadioPerImage;
    QRadioButton* RadioAllInOne;
    QRadioButton* RadioText;
    QRadioButton* RadioHtml;
    THistoryEdit* EditExifName;
    // Page "Vorschau"
    QLabel* LabelPreviewSummary; ///< "10000 Bilder, 3 mit Problemen"
    QTreeView* ListPreview;      ///< old name, new name, what stands in the way
    TRenamePreviewer* Previewer;

signals:
    /// "Ok" with valid fields: the rename job and the option lines of its protocol's head. The dialog is
    /// hidden and stays open until the job is done (the receiver closes it).
    void JobRequested(const JobRequest& request, const QStringList& optionLines);
    /// The help button asks for its help topic.
    void HelpRequested(int topic);

private:
    QWidget* buildNamePage();
    QWidget* buildActionPage();
    QWidget* buildResizePage();
    QWidget* buildPackPage();
    QWidget* buildDescriptionPage();
    QWidget* buildExifPage();
    QWidget* buildPreviewPage();
    void connectPreview();
    TPreviewRequest previewRequest() const;
    /// Rows of the plan for `options` that would fail or replace a file; nothing while the plan is still
    /// being read from the photos (Ok then waits for the preview).
    std::optional<int> planProblems(const RenameOptions& options);
    void stopWaitingForPreview();
    /// Widens the name columns of the preview to their texts.
    void fitPreviewColumns();
    void showPage(const QString& name);
    void loadDescription();
    void saveDescription();

    TImageListModel& mRows;
    TForm6* mPasswordDialog;
    QDialog* mNewFolderDialog;
    bool mOkWaitsForPreview = false; ///< Ok was clicked while the preview read the photos
};
