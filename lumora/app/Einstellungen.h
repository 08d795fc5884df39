// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/app/ProgramSettings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

/// The settings dialog "Einstellungen": shows ProgramSettings on four pages, checks and writes them on
/// "Ok". Created once at start and only shown and hidden; every opening refills it from ProgramSettings.
class TForm5 : public QDialog {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);

    /// Fills the controls from ProgramSettings, shows the page "Allgemein" and expands the page tree.
    void PrepareShow();
    /// PrepareShow, then shows the dialog modally.
    int ShowModal();

    /// The controls' values over the current ProgramSettings (texts as they stand, untrimmed).
    TProgramSettings SettingsFromControls() const;
    /// The message of the first check that fails, in the fixed order; empty when all pass.
    QString ValidationError() const;

    /// "Ok": check, write the file, take the values over, apply them, close. On a failed check or write
    /// the dialog stays open and ProgramSettings stays unchanged.
    void Button1Click();
    /// "Schließen": close without saving.
    void Button2Click();
    /// The help button: help topic 120.
    void HelpButtonClick();

    /// The pages in tree order.
    enum TPage { PageAllgemein, PageKlaenge, PageOrdner, PageProgramme, PageCount };
    int CurrentPage() const;

    // Controls, named after the setting they show.
    QTreeWidget* TreeView1;
    QLabel* HeaderBar;
    QStackedWidget* PageControl1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* HelpButton;

    QCheckBox* Beenden;
    QCheckBox* Position;
    QCheckBox* AutoSave;
    QCheckBox* ShowSave;
    QCheckBox* Gitter;
    QCheckBox* ClearView;
    QCheckBox* Norton;
    QCheckBox* Delete;
    QCheckBox* Insert;
    QButtonGroup* InsOption;
    QComboBox* Delimeter;
    QCheckBox* Vorschau;
    QCheckBox* Explorer;
    QSpinBox* MiniaturSpeicher; ///< megabytes of thumbnails kept in memory
    QCheckBox* TypJpeg;         ///< always ticked and fixed: JPEG files are always listed
    QCheckBox* TypRaw;
    QCheckBox* TypHeif;
    QCheckBox* TypTiff;
    QCheckBox* Zwischenspeicher; ///< "Metadaten zwischenspeichern"
    QPushButton* CacheLeeren;    ///< "Zwischenspeicher leeren": at once, not at "Ok"

    QCheckBox* PlayEnd;
    QLineEdit* KlangEnd;
    QPushButton* KlangEndSearch;
    QCheckBox* PlayErr;
    QLineEdit* KlangErr;
    QPushButton* KlangErrSearch;

    QCheckBox* StdAusgabe;
    QLineEdit* StdOrdner;
    QPushButton* StdOrdnerSearch;
    QCheckBox* ZipAusgabe;
    QLineEdit* ZipOrdner;
    QPushButton* ZipOrdnerSearch;
    QCheckBox* Start;
    QLineEdit* StartOrdner;
    QPushButton* StartOrdnerSearch;

    QCheckBox* EigenBTSoft;
    QLineEdit* BTSoft;
    QPushButton* BTSoftSearch;
    QLineEdit* BASoft;
    QPushButton* BASoftSearch;
    QLineEdit* GeoTagger;
    QPushButton* GeoTaggerSearch;

signals:
    /// "Zwischenspeicher leeren" was pressed: the metadata cache is to forget every photo.
    void MetadataCacheClearRequested();
    /// New settings were saved and taken over; the main window applies them to its list.
    void SettingsApplied();
    /// The help button asks for its help topic.
    void HelpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TreeView1Change(QTreeWidgetItem* current);
    void TreeView1Click();
    void showPage(int page);

    QWidget* buildAllgemein();
    QWidget* buildKlaenge();
    QWidget* buildOrdner();
    QWidget* buildProgramme();

    /// Page selected last in the tree; the first page until one is chosen.
    int mLastPage = PageAllgemein;
};
