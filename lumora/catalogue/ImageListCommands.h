// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/PhotoFileTypes.h"
#include "support/widgets/ProgramIcons.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <memory>

class QTreeView;
class QWidget;
class TCopyListModel;
class TImageListModel;
class THistoryEdit;
class TfrmFortschritt;
struct TExportFormat;

/// The commands of the main window that fill the image list or act on it as a whole: read-ins, single
/// images, dropped files, the abort, emptying, marks, the Delete and Enter keys, "Bild merken" and the
/// list exports. The main window's handlers call these with a few lines each.
class TMetadataCache;

class TImageListCommands final : public QObject {
    Q_OBJECT
public:
    /// The parts the commands work on; none is owned.
    struct TParts {
        QWidget* Window = nullptr; ///< the main window (parent of the boxes)
        TImageListModel* Model = nullptr;
        QTreeView* View = nullptr;
        THistoryEdit* FolderEdit = nullptr;
        TfrmFortschritt* BusyWindow = nullptr;
        TCopyListModel* CopyList = nullptr;
        std::atomic<bool>* AbortRequested = nullptr;
    };

    explicit TImageListCommands(const TParts& parts, QObject* parent = nullptr);
    ~TImageListCommands() override;

    /// The busy window shown during read-ins; it is created after the commands.
    void SetBusyWindow(TfrmFortschritt* busyWindow) { mParts.BusyWindow = busyWindow; }

    /// The photo files the read-ins, added files and dropped files list (the settings' "Dateitypen").
    void SetListedTypes(const TListedTypes& types) { mListedTypes = types; }
    /// Whether read-ins take the cells of unchanged files from the metadata cache (the settings'
    /// "Metadaten zwischenspeichern"); the cache is opened at the first read-in that uses it.
    void SetMetadataCacheUsed(bool used);
    /// "Zwischenspeicher leeren": the cache forgets every file. False when it cannot be opened or emptied.
    bool ClearMetadataCache();

    /// True while a folder read-in adds rows; commands that change the list are held back meanwhile.
    bool ReadInRunning() const { return mReadInRunning; }

    /// Binds the file-type icons (the icon theme's, else our own) to the list so that the rows show them.
    void AttachSystemIcons();
    /// Reads `folder` and its subfolders in below the existing rows; the number of rows added.
    int AddFolderImages(const QString& folder);

    /// "Ordner auswählen" (`clearFirst`) and "Weiteren Ordner hinzufügen".
    void ChooseFolder(bool clearFirst);
    /// "Bild hinzufügen".
    void AddImages();
    /// Enter in the folder edit.
    void FolderEditEnter();
    /// Files and folders dropped on the main window.
    void DropPaths(const QStringList& paths);
    /// The start-folder read-in of the program start.
    void ReadStartFolder(const QString& folder);
    /// The explorer window's "Übernehmen": reads `folder` in as "Ordner auswählen" does, without adding
    /// it to the folder history, emptying the list first only with `clearFirst`. An empty folder only
    /// ends the command (the message panel is cleared).
    void TakeFolder(const QString& folder, bool clearFirst);
    /// "Ordner einlesen abbrechen".
    void AbortReadIn();

    /// "Auswahl löschen".
    void ClearList();
    /// "Alles markieren", "Alle Markierungen aufheben", "Markierungen umkehren".
    void MarkAll();
    void UnmarkAll();
    void InvertMarks();
    /// "Bild merken": the selected row's full path goes to the copy compilation.
    void RememberImage();
    /// A key pressed in the list: Delete removes selected rows when `deleteEnabled`, Enter asks for the
    /// preview; every key refreshes the count.
    void ListKeyPressed(int key, bool deleteEnabled);
    /// A double click on a row: "Vorschau" of the selected image.
    void ListDoubleClicked();
    /// A click on a row; with the mini preview open, the selected row's image goes to it.
    void ListClicked(bool miniPreviewOpen);
    /// "Liste speichern" in `format` ("als CSV", ...). `delimeter` is the CSV separator setting; `showSave`
    /// opens the written file with its default program.
    void ExportList(const TExportFormat& format, int delimeter, bool showSave);

    /// Shows "Dateien: " with the number of rows and the number of marked rows in the first status panel.
    void ShowCount();
    /// The same with `rows` as the file count (a read-in shows the rows it added so far).
    void ShowCount(int rows);

    static QString CountText(int rows, int marked) {
        return QStringLiteral("Dateien: %1, markiert: %2").arg(rows).arg(marked);
    }

signals:
    /// New text for the first status panel (the count).
    void CountTextChanged(const QString& text);
    /// New text (with mini markup) for the second status panel.
    void MessageTextChanged(const QString& text);
    /// A read-in started or ended.
    void ReadInRunningChanged(bool running);
    /// Enter or a double click in the list: "Vorschau" of the selected image.
    void PreviewRequested();
    /// Hook of the mini preview: show the image at `path` (the row's real path).
    void MiniPreviewRequested(const std::filesystem::path& path);

private:
    void setReadInRunning(bool running);
    /// The cache for the next read-in: opened when used and not yet open; none when not used or it
    /// cannot be opened (the message then says so).
    TMetadataCache* metadataCache();
    /// What the user should learn at the end of a read-in: a note of the cache, or nothing ("").
    QString readInMessage();

    /// A mark was set or cleared: the count shown, if any, gets the new number of marked rows.
    void marksChanged(const QList<int>& roles);

    TParts mParts;
    TFileTypeIconProvider mIconProvider;
    TListedTypes mListedTypes; ///< JPEG files only until the settings say more
    bool mCacheUsed = false;   ///< off until the settings say more
    std::unique_ptr<TMetadataCache> mCache;
    QString mCacheMessage; ///< the cache's note for the user, shown at the end of the read-in
    bool mReadInRunning = false;
    int mShownRows = -1; ///< file count in the first panel; -1 while it shows none ("Dateien:")
};
