// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <atomic>

class QCheckBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;
class TCopyListModel;
class THistoryEdit;

/// "Kopieren von Bildern": the copy compilation. Shows the gathered images, loads and saves them as list
/// files, takes the target folder and copies the images into it.
class TfrmKopieren final : public QDialog {
    Q_OBJECT
public:
    /// `compilation` (owned by the main window) is shown and changed here; `folderHistoryFile` is the
    /// folder history the target field offers and extends; `abortRequested` is the program's abort flag.
    TfrmKopieren(TCopyListModel* compilation, const QString& folderHistoryFile,
                 std::atomic<bool>* abortRequested, QWidget* parent = nullptr);

    /// Sets the count line, reloads the target field's history and shows the window modally.
    int Execute();

    /// True while a copy run is going on.
    bool Copying() const { return mCopying; }

    // Handlers, named after their controls.
    void ButtonLadenClick();
    void ButtonSpeichernClick();
    void ButtonEntfernenClick();
    void ButtonOrdnerClick();
    void ButtonKopierenClick();
    void ButtonAbbrechenClick();
    void ShellTreeView1Click();

    // The controls, named as the form names them; tests drive them directly.
    QTreeView* ListView1;         ///< the compilation, column "Datei"
    QLabel* LabelAnzahl;          ///< "Ausgewählte Dateien: N"
    QTreeView* ShellTreeView1;    ///< "Ordner auswählen:"
    THistoryEdit* EditZiel;       ///< "Ziel:"
    QToolButton* ButtonOrdner;    ///< folder dialog beside the target field
    QCheckBox* CheckBoxLeeren;    ///< "Nach dem Kopieren die Auswahlsliste leeren"
    QPushButton* ButtonLaden;     ///< "Auswahl laden"
    QPushButton* ButtonSpeichern; ///< "Auswahl speichern unter ..."
    QPushButton* ButtonEntfernen; ///< "Bild aus der Liste entfernen"
    QPushButton* ButtonKopieren;  ///< "Kopieren"
    QPushButton* ButtonAbbrechen; ///< "Abbrechen"
    QToolButton* ButtonHilfe;     ///< help
    QGroupBox* PanelFortschritt;  ///< the progress panel, shown while copying
    QProgressBar* ProgressBar1;   ///< "Fortschritt:"
    QLabel* LabelQuelle;          ///< path after "Kopiere:"
    QLabel* LabelZiel;            ///< path after "Nach:"

signals:
    /// The help button asks for its help topic.
    void HelpRequested(int topic);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void showCount();
    /// Offers to create a missing target folder: true when the folder exists or was created.
    bool targetFolderReady(const QString& folder);
    void copyRun(const QString& folder);

    TCopyListModel* mCompilation;
    QFileSystemModel* mFolders;
    std::atomic<bool>* mAbortRequested;
    bool mCopying = false;
};
