// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageListCommands.h"

#include "lumora/catalogue/Fortschritt.h"
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageListView.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/ListExport.h"
#include "lumora/catalogue/MetadataCache.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/shelltools/CopyList.h"
#include "support/eFileTools.h"
#include "support/widgets/ShellTools.h"
#include "support/widgets/UserDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTreeView>
#include <QUrl>

namespace {

/// Hourglass cursor for the lifetime of the object.
class TWaitCursor {
public:
    // The override cursor is set on construction and restored in the destructor, so every way out
    // of the enclosing block gives the cursor back; copying is deleted so each set is restored
    // exactly once.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

/// Connects a read-in to the window: events, count, busy window.
class TWindowReadIn final : public TReadInObserver {
public:
    // The busy window may be null; then a read-in only updates the count.
    TWindowReadIn(TImageListCommands& commands, TfrmFortschritt* busyWindow)
        : mCommands(commands), mBusyWindow(busyWindow) {}

    // Runs queued events during the read-in so the window repaints and an abort request can set
    // AbortRequested; the count argument is not used.
    void ProcessEvents(int) override { QCoreApplication::processEvents(); }

    // The busy window is shown only once the search has finished, with its text set first.
    void SearchFinished(int) override {
        if (mBusyWindow == nullptr) {
            return;
        }
        mBusyWindow->SetText(QStringLiteral("Ordner werden eingelesen. Bitte warten ..."));
        mBusyWindow->ShowBusy();
    }

    // The count shown is the number the read-in passes, not the model's count; each call moves the
    // indicator by one step.
    void RowsAdded(int rowsAdded) override {
        mCommands.ShowCount(rowsAdded);
        if (mBusyWindow != nullptr) {
            mBusyWindow->Step();
        }
    }

    // Only hides the window, so the same window serves the next read-in.
    void Finished(int) override {
        if (mBusyWindow != nullptr) {
            mBusyWindow->hide();
        }
    }

private:
    TImageListCommands& mCommands;
    TfrmFortschritt* mBusyWindow;
};

} // namespace

// Any change to the model's data may change the marked count, so the count text is rebuilt from
// here.
TImageListCommands::TImageListCommands(const TParts& parts, QObject* parent)
    : QObject(parent), mParts(parts) {
    connect(mParts.Model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) { marksChanged(roles); });
}

// mShownRows is -1 after ClearList, and no count is then shown again by mark changes until
// ShowCount runs; an empty role list counts as every role changed.
void TImageListCommands::marksChanged(const QList<int>& roles) {
    if (mShownRows >= 0 && (roles.isEmpty() || roles.contains(Qt::CheckStateRole))) {
        ShowCount(mShownRows);
    }
}

void TImageListCommands::setReadInRunning(bool running) {
    mReadInRunning = running;
    emit ReadInRunningChanged(running);
}

// Switching off closes the open cache; switching on opens nothing yet, metadataCache does that
// when a read-in needs it.
void TImageListCommands::SetMetadataCacheUsed(bool used) {
    mCacheUsed = used;
    if (!used) {
        mCache.reset();
    }
}

TImageListCommands::~TImageListCommands() = default;

// Opens the cache at most once while it is wanted: a failed open leaves its message in
// mCacheMessage and switches use off, so later read-ins run without it. A cache that is open but
// not on also gives null.
TMetadataCache* TImageListCommands::metadataCache() {
    if (mCacheUsed && !mCache) {
        mCache = TMetadataCache::Open(TMetadataCache::UserFile(), &mCacheMessage);
        // Tried once a run: read-ins go on without it, and the message is given once.
        mCacheUsed = mCache != nullptr;
    }
    return mCacheUsed && mCache && mCache->IsOn() ? mCache.get() : nullptr;
}

// Opens the cache for clearing even when its use is switched off, and keeps it open; false when it
// cannot be opened or not cleared.
bool TImageListCommands::ClearMetadataCache() {
    if (!mCache) {
        mCache = TMetadataCache::Open(TMetadataCache::UserFile(), &mCacheMessage);
    }
    return mCache && mCache->Clear();
}

// std::exchange empties the pending message, so each note is shown once; empty when there is none.
QString TImageListCommands::readInMessage() {
    if (mCacheMessage.isEmpty()) {
        return {};
    }
    return QStringLiteral("<B><FONT color=\"clRed\">") +
           std::exchange(mCacheMessage, QString()).toHtmlEscaped() + QStringLiteral("</B></FONT>");
}

void TImageListCommands::AttachSystemIcons() {
    mParts.Model->AttachIconProvider(&mIconProvider);
}

// Returns 0 without reading while a read-in runs. The inner braces end the wait cursor and the
// observer before the columns are fitted and the running flag is cleared.
int TImageListCommands::AddFolderImages(const QString& folder) {
    // A read-in started from an event of a running one would change the list under it.
    if (mReadInRunning) {
        return 0;
    }
    setReadInRunning(true);
    int added = 0;
    {
        const TWaitCursor waitCursor;
        TWindowReadIn observer(*this, mParts.BusyWindow);
        TReadInPacing pacing;
        pacing.Types = mListedTypes;
        pacing.Cache = metadataCache();
        // The leading :: calls the free read-in function instead of this member of the same name.
        added = ::AddFolderImages(*mParts.Model, folder, *mParts.AbortRequested, observer, pacing);
        // A note of the read-in (the cache switched off) follows one of the opening (set aside and made
        // anew).
        if (const QString note = pacing.Cache ? pacing.Cache->TakeMessage() : QString(); !note.isEmpty()) {
            // Notes are joined with a blank: an opening message "A" and a read-in note "B" give "A
            // B".
            mCacheMessage += (mCacheMessage.isEmpty() ? QString() : QStringLiteral(" ")) + note;
        }
    }
    FitImageListColumns(mParts.View);
    setReadInRunning(false);
    return added;
}

// A cancelled choice reads nothing; a chosen folder is put in the field, read in and then saved to
// the folder history.
void TImageListCommands::ChooseFolder(bool clearFirst) {
    if (mReadInRunning) {
        return;
    }
    const QString folder =
        BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen"), mParts.FolderEdit->text());
    if (!folder.isEmpty()) {
        mParts.FolderEdit->setText(folder);
        if (clearFirst) {
            mParts.Model->Clear();
        }
        AttachSystemIcons();
        AddFolderImages(folder);
        ShowCount();
        mParts.FolderEdit->RememberAndSave();
    }
    // Emitted even after a cancel, so an empty result clears the message line.
    emit MessageTextChanged(readInMessage());
}

void TImageListCommands::AddImages() {
    if (mReadInRunning) {
        return;
    }
    const QStringList files = ChooseOpenFiles(QStringLiteral("Bild hinzufügen"),
                                              ImageOpenFilter(mListedTypes), mParts.FolderEdit->text());
    if (files.isEmpty()) {
        return;
    }
    AttachSystemIcons();
    // The count is shown after each file, so it grows while several files are added.
    for (const QString& file : files) {
        ::AddImageFile(*mParts.Model, file, mListedTypes);
        ShowCount();
    }
    FitImageListColumns(mParts.View);
}

// An empty or missing folder shows the error box and reads nothing; the field is emptied after the
// read-in.
void TImageListCommands::FolderEditEnter() {
    if (mReadInRunning) {
        return;
    }
    const QString text = mParts.FolderEdit->text();
    if (text.trimmed().isEmpty()) {
        showError(QStringLiteral("Bitte geben Sie einen Ordner an !"));
        return;
    }
    if (!FolderExists(text)) {
        showError(QStringLiteral("Der angegebene Ordner existiert nicht !"));
        return;
    }
    AddFolderImages(text);
    mParts.FolderEdit->clear();
    ShowCount();
    // Only a pending note replaces the message line; otherwise the current text stays.
    if (const QString message = readInMessage(); !message.isEmpty()) {
        emit MessageTextChanged(message);
    }
}

void TImageListCommands::DropPaths(const QStringList& paths) {
    if (mReadInRunning) {
        return;
    }
    // Each folder gets its own read-in with its own wait cursor and busy window; plain files are
    // added directly.
    for (const QString& path : paths) {
        // A dropped folder is read in with its subfolders, as "Weiteren Ordner hinzufügen" does.
        if (QFileInfo(path).isDir()) {
            AddFolderImages(path);
        } else {
            ::AddImageFile(*mParts.Model, path, mListedTypes);
        }
    }
    FitImageListColumns(mParts.View);
    ShowCount();
    if (const QString message = readInMessage(); !message.isEmpty()) {
        emit MessageTextChanged(message);
    }
}

// The blue note stays visible during the read-in, since events are processed, and is then replaced
// by the pending cache note or cleared.
void TImageListCommands::ReadStartFolder(const QString& folder) {
    emit MessageTextChanged(
        QStringLiteral("<B><FONT color=\"clBlue\"><BLINK>Dateien werden eingelesen. Bitte "
                       "warten...</B></FONT></BLINK>"));
    mParts.Model->Clear();
    AttachSystemIcons();
    AddFolderImages(folder);
    ShowCount();
    emit MessageTextChanged(readInMessage());
}

// Unlike ChooseFolder, the folder is not saved to the history here.
void TImageListCommands::TakeFolder(const QString& folder, bool clearFirst) {
    if (mReadInRunning) {
        return;
    }
    if (!folder.isEmpty()) {
        if (clearFirst) {
            mParts.Model->Clear();
        }
        mParts.FolderEdit->setText(folder);
        AttachSystemIcons();
        AddFolderImages(folder);
        ShowCount();
    }
    emit MessageTextChanged(readInMessage());
}

// Only sets the flag; the running read-in stops when it sees it, and the note is shown at once.
void TImageListCommands::AbortReadIn() {
    mParts.AbortRequested->store(true);
    emit MessageTextChanged(
        QStringLiteral("<B><FONT color=\"clRed\">Das einlesen des Ordner wurde abgebrochen !</B></FONT>"));
}

// Resetting mShownRows stops mark changes from showing a count on the emptied list; the caption
// goes back to its bare label.
void TImageListCommands::ClearList() {
    if (mReadInRunning) {
        return;
    }
    if (!askYesNo(QStringLiteral("Wollen Sie wirklich die Auswahl löschen ?"))) {
        return;
    }
    mShownRows = -1;
    emit CountTextChanged(QStringLiteral("Dateien:"));
    mParts.Model->Clear();
}

void TImageListCommands::MarkAll() {
    mParts.Model->MarkAll();
}

void TImageListCommands::UnmarkAll() {
    mParts.Model->UnmarkAll();
}

void TImageListCommands::InvertMarks() {
    mParts.Model->InvertMarks();
}

// Only the first selected row is remembered, by its real path.
void TImageListCommands::RememberImage() {
    const int row = FirstSelectedRow(mParts.View);
    if (row >= 0) {
        mParts.CopyList->Append(mParts.Model->Row(row).RealPath());
    }
}

void TImageListCommands::ListKeyPressed(int key, bool deleteEnabled) {
    if (key == Qt::Key_Delete && deleteEnabled && !mReadInRunning && FirstSelectedRow(mParts.View) >= 0 &&
        askYesNo(QStringLiteral("Wollen Sie wirklich die markierten Einträge aus der Liste entfernen ?"))) {
        const QItemSelectionModel* selection = mParts.View->selectionModel();
        // Rows are removed from the last to the first so the numbers of rows not yet checked stay
        // valid: with rows 1 and 3 selected, row 3 goes first, then row 1.
        for (int row = mParts.Model->Count() - 1; row >= 0; --row) {
            if (selection->isRowSelected(row, {})) {
                mParts.Model->RemoveRow(row);
            }
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit PreviewRequested();
    }
    // The count is refreshed after every key, whether or not rows were removed.
    ShowCount();
}

void TImageListCommands::ListDoubleClicked() {
    emit PreviewRequested();
}

// Acts only while the mini preview is open and a row is selected; the message line shows the row's
// folder and caption.
void TImageListCommands::ListClicked(bool miniPreviewOpen) {
    const int row = FirstSelectedRow(mParts.View);
    if (!miniPreviewOpen || row < 0) {
        return;
    }
    const TImageRow& image = mParts.Model->Row(row);
    emit MessageTextChanged(PrintableText(AddBackslash(image.Cells[CellFolder]) + image.Caption));
    emit MiniPreviewRequested(image.RealPath());
}

void TImageListCommands::ExportList(const TExportFormat& format, int delimeter, bool showSave) {
    if (mReadInRunning) {
        return;
    }
    // An empty name means the dialog was cancelled.
    const QString fileName =
        ConfirmSaveFileName(ChooseSaveFile(QStringLiteral("Speichern als ..."),
                                           QString::fromUtf8(format.Filter), mParts.FolderEdit->text()),
                            QString::fromUtf8(format.Extension));
    if (fileName.isEmpty()) {
        return;
    }
    const QList<TImageRow>& rows = mParts.Model->Rows();
    QString error;
    bool written = false;
    {
        // The wait cursor ends with the block, before any error box appears.
        const TWaitCursor waitCursor;
        written =
            format.Write(fileName, ListExportTable(rows, VisibleColumnOrder(mParts.View)), delimeter, &error);
    }
    if (!written) {
        showError(error);
        return;
    }
    // Only a file that was written is opened: an empty list writes none.
    if (showSave && !rows.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    }
}

void TImageListCommands::ShowCount() {
    ShowCount(mParts.Model->Count());
}

// Keeps the number shown so marksChanged can repeat it with a new marked count.
void TImageListCommands::ShowCount(int rows) {
    mShownRows = rows;
    emit CountTextChanged(CountText(rows, mParts.Model->MarkedCount()));
}
