// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/HistoryEdit.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPair>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;
class TCopyListModel;
struct THauptCommand;
struct THauptMenu;
class TForm3;
class TForm12;
class TForm4;
class TForm5;
class TForm7;
class TForm10;
class TForm11;
class TForm2;
class TForm6;
class TGridItemDelegate;
class THTMLStatusBar;
class TImageListCommands;
class TImageListModel;
class TListThumbnails;
class TForm8;
class TShellCommands;
class TVerzForm;
class TViewerWindow;
class TfrmFortschritt;
class TfrmKopieren;
class TfrmSuchbegriff;

/// The main window of lumora: header, tool bar, folder edit, image list and status bar, the menus and
/// every command. Its preparation (FormCreate) runs in the constructor; closing it ends the program.
class TfrmHaupt : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmHaupt(QWidget* parent = nullptr);
    ~TfrmHaupt() override;

    /// Creates the other windows of the program once, in their fixed order, owned by this window.
    void CreateWindows();
    /// True when the settings ask for the start folder to be read in once all windows exist.
    bool StartFolderPending() const { return mStartFolderPending; }
    /// Reads the start folder into the emptied list, with the status texts around it.
    void ReadStartFolder();
    /// Reads the files and folders named on the command line ("Öffnen mit" of the desktop) into the list,
    /// as if they were dropped on the window; relative paths count from the current folder. They take the
    /// place of the start folder.
    void ReadCommandLinePaths(const QStringList& paths);

    /// Grid lines and colours of the list from ProgramSettings (at start and after the settings are saved).
    void ApplyListSettings();

    /// The QAction of a command by its object name ("Bildhinzufgen1", "ToolButton3", ...; see
    /// HauptCommands), or nullptr.
    QAction* Action(const QString& name) const;

    // Handlers of this window's own commands and events.
    void Programmbeenden1Click();
    void Einstellungen1Click();
    void Hilfe2Click();
    void Neuerungen1Click();
    /// "Miniaturen anzeigen" and its two sizes in the menu "Optionen": shown at once and kept in the file.
    void Miniaturenanzeigen1Click();
    void KleineMiniaturen1Click();
    void GrosseMiniaturen1Click();
    /// The Insert key; true when it ran a command. The key goes on to the focused control in any case.
    bool FormKeyDown(int key);
    void FormResize();

    // Visible parts.
    QWidget* Panel4;             ///< white header
    QLabel* AdvReflectionLabel1; ///< product line in the header
    QLabel* GradientLabel1;      ///< gradient line along the header's bottom edge
    QToolBar* ToolBar1;
    QWidget* Panel1;             ///< work area
    QLabel* Label1;              ///< "Ordner auswählen:"
    THistoryEdit* Edit1;         ///< folder edit with the folder history
    QToolButton* AdvToolButton1; ///< folder button with the drop-down PopupMenu2
    QTreeView* AdvListView1;     ///< the image list
    TGridItemDelegate* ListDelegate;
    TListThumbnails* ListThumbnails; ///< the list's thumbnails, while switched on
    THTMLStatusBar* HTMLStatusBar1;
    QMenu* PopupMenu1; ///< context menu of the list
    QMenu* PopupMenu2; ///< drop-down of the folder button

    // The other windows, created by CreateWindows.
    TForm3* Form3 = nullptr; ///< job window "Fortschritt / Protokoll"
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm7* Form7 = nullptr;   ///< EXIF viewer
    TForm8* Form8 = nullptr;   ///< the mini preview
    TForm2* Form2 = nullptr;   ///< "Umbenennen"
    TForm6* Form6 = nullptr;   ///< "Passwort"
    TForm10* Form10 = nullptr; ///< "Exif-Daten extrahieren"
    TForm11* Form11 = nullptr; ///< "Sortieren"
    TfrmSuchbegriff* frmSuchbegriff = nullptr;
    TfrmKopieren* frmKopieren = nullptr;
    TfrmFortschritt* frmFortschritt = nullptr;
    TVerzForm* VerzForm = nullptr;
    TForm12* Form12 = nullptr;
    TViewerWindow* Bildanzeige = nullptr; ///< "Bild anzeigen"

    /// The image list: the rows every command and job works on.
    TImageListModel* ImageList;
    /// The copy compilation's list of images ("Bild merken").
    TCopyListModel* CopyList;
    /// The commands that fill the image list or act on it as a whole.
    TImageListCommands* ListCommands;
    /// The commands that hand images and folders to other programs.
    TShellCommands* ShellCommands = nullptr;

    // Handlers of the image list's commands.
    void Bildhinzufgen1Click();
    void Ordnerauswhlen1Click();
    void AdvToolButton1Click();
    void WeiterenOrdnerhinzufgen1Click();
    void Ordnereinlesenabbrechen1Click();
    void Auswahllschen1Click();
    void Bildmerken1Click();
    void Allesmarkieren1Click();
    void Allesdemakieren1Click();
    void M1Click();
    void Historie1Click();

    // Handlers of the job commands (JobCommands).
    void EXIFDatenextrahieren1Click();
    void Umbenennen1Click();
    void Sortieren1Click();
    /// "Letzten Auftrag rückgängig machen": the undo of the newest rename or sort job in the job window.
    void LetztenAuftragrckgngigmachen1Click();
    void EXIF1Click();
    /// "Links drehen", "Rechts drehen", "Automatisch drehen (nach EXIF)": the checked photos, losslessly.
    void Linksdrehen1Click();
    void Rechtsdrehen1Click();
    void Automatischdrehen1Click();
    /// "Bild anzeigen": the current row in the photo viewer.
    void Bildanzeigen1Click();
    void Protokollanzeigen1Click();
    /// "Ordner anlegen".
    void Ordneranlegen1Click();
    /// "Explorer": the folder picker beside this window, not modal.
    void Explorer1Click();
    /// "Info ...".
    void Info1Click();
    /// Click on a row: the hook of the mini preview.
    void AdvListView1Click();
    /// Double click on a row: "Vorschau".
    void AdvListView1DblClick();
    /// Keys in the list: Delete removes selected rows (when switched on), Enter asks for the preview.
    void AdvListView1KeyDown(int key);
    /// Shift+F10 and the Menu key: the list's context menu below the current row.
    void ShowListContextMenuAtCurrentRow();
    /// Where the keys open the list's context menu, in global coordinates.
    QPoint ListContextMenuPosition() const;
    /// Enter in the folder edit.
    void Edit1KeyPress();
    /// Files and folders dropped on the window.
    void FormDropFiles(const QStringList& paths);

    // Handlers of the shell tools: other programs, the previews, the copy compilation.
    void Vorschau1Click();
    void Minivorschau1Click();
    void ImExplorerffnen1Click();
    void Bearbeiten2Click();
    void GeoTaggerstarten1Click();
    void IPTCbearbeiten1Click();
    void Eigenschaften1Click();
    void Laufwerkverbinden1Click();
    void Laufwerktrennen1Click();
    void OnlineUpdate1Click();
    void Bilderzusammenstellen1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    /// Creates the actions of the command table and fills the menus and the tool bar by their layouts.
    void buildCommands();
    QAction* newCommandAction(const THauptCommand& command);
    void fillMenu(const THauptMenu& layout, const QHash<QString, QWidget*>& containers,
                  const QHash<QString, QAction*>& commands);
    void buildToolBar();
    void buildWorkArea();
    /// F10 into the menu bar (Alt alone is the menu bar's own), Shift+F10 and the Menu key for the list's
    /// context menu.
    void buildKeyboardAccess();
    /// Connects every command that has a handler, and the events of the controls.
    void wireCommands();
    /// While a read-in runs, every command that changes the list or starts a job is held back.
    void holdBackCommands(bool readInRunning);
    /// Enables the commands that carry one of `flags` when `enabled`, disables them otherwise.
    void enableCommands(unsigned flags, bool enabled);

    void FormCreate();
    void FormShow();
    void FormClose();

    // Places the later subsystems fill.
    void LoadFolderHistory();
    void OpenMiniPreview();
    void OpenExplorerWindow();

    /// The list's thumbnails and the menu's check marks from ProgramSettings.
    void applyThumbnailSettings();
    void saveThumbnailOptions();

    QList<QPair<QAction*, bool>> mHeldBack; // commands disabled during a read-in, with their earlier state
    bool mStartFolderPending = false;
    bool mShownOnce = false;
    const QEvent* mKeyPreviewed = nullptr; ///< the key press the preview has seen, while it travels up
};
