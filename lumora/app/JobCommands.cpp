// SPDX-License-Identifier: MIT
#include "lumora/app/JobCommands.h"

#include "lumora/app/Haupt.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/catalogue/History.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageListView.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/RotateJob.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/ShellCommands.h"
#include "lumora/viewer/ViewerWindow.h"
#include "lumora/viewer/myExif.h"
#include "support/DataFolder.h"
#include "support/widgets/UserDialogs.h"

#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>

namespace {

/// The settings a job reads, as they stand when the job is set up.
TJobSettings jobSettings() {
    TJobSettings settings;
    // Plain copies of the values, so later changes in the settings dialog do not reach a job
    // already set up.
    settings.AutoSave = ProgramSettings.AutoSave;
    settings.ClearView = ProgramSettings.ClearView;
    settings.PlayEnd = ProgramSettings.PlayEnd;
    settings.KlangEnd = ProgramSettings.KlangEnd;
    settings.PlayErr = ProgramSettings.PlayErr;
    settings.KlangErr = ProgramSettings.KlangErr;
    return settings;
}

QString logFolder() {
    // The two parts are joined with no separator added between them.
    return DataFolder + LogFolderName;
}

/// The setting "ZipVerschluesselung": 1 AES-256, every other value the compatible encryption.
TZipEncryption zipEncryptionSetting() {
    return ProgramSettings.ZipVerschluesselung == 1 ? TZipEncryption::Aes256 : TZipEncryption::ZipCrypto;
}

/// The settings and the log folder as they stand when a job is set up.
void prepareRunner(TfrmHaupt& window) {
    // The job window's single runner serves every job, so it is brought up to date before each
    // dialog or job it will run.
    window.Form3->Runner().SetSettings(jobSettings());
    window.Form3->Runner().SetLogFolder(logFolder());
}

} // namespace

void OpenRename(TfrmHaupt& window) {
    prepareRunner(window);
    TRenameDialogSetup setup;
    setup.StdAusgabe = ProgramSettings.StdAusgabe;
    setup.StdOrdner = ProgramSettings.StdOrdner;
    setup.ZipAusgabe = ProgramSettings.ZipAusgabe;
    setup.ZipOrdner = ProgramSettings.ZipOrdner;
    // Names and folders are remembered in separate history files under the data folder.
    setup.NameHistoryFile = HistoryFilePath(DataFolder, NameHistoryFileName);
    setup.FolderHistoryFile = HistoryFilePath(DataFolder, FolderHistoryFileName);
    setup.ZipEncryption = zipEncryptionSetting();
    window.Form2->OpenRenameDialog(setup);
}

void OpenExifExport(TfrmHaupt& window) {
    prepareRunner(window);
    window.Form10->OpenExifExportDialog(window.ImageList->Count(),
                                        HistoryFilePath(DataFolder, NameHistoryFileName));
}

void OpenSort(TfrmHaupt& window) {
    prepareRunner(window);
    window.Form11->OpenSortDialog(window.ImageList->Count());
}

void OpenUndo(TfrmHaupt& window) {
    prepareRunner(window);
    window.Form3->OpenForUndo();
}

void RunRotate(TfrmHaupt& window, const TRotateOptions& options) {
    const QList<TImageRow>& rows = window.ImageList->Rows();
    // An empty list is reported before marks are looked at, since it can hold no marked row.
    if (rows.isEmpty()) {
        showInformation(QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !"));
        return;
    }
    // With OnlyFile set, one file is turned and the marks are not needed.
    if (options.OnlyFile.empty() &&
        std::none_of(rows.begin(), rows.end(), [](const TImageRow& row) { return row.Marked; })) {
        showInformation(
            QStringLiteral("Es ist kein Bild markiert. Bitte markieren Sie die Bilder, die gedreht "
                           "werden sollen !"));
        return;
    }
    prepareRunner(window);
    TJobRunner& runner = window.Form3->Runner();
    PrepareJob(runner, JobRequest(options), RotateHeaderLines(options));
    // A turn runs once per command: "Start" (or Enter) in the job window afterwards would turn the photos
    // a second time.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once =
        QObject::connect(&runner, &TJobRunner::RunningChanged, window.Form3, [&runner, once](bool running) {
            // Only the first report of "not running" clears the request and ends the watch;
            // reports of "running" are ignored.
            if (!running) {
                runner.SetRequest(JobRequest());
                QObject::disconnect(*once);
            }
        });
    // The command is the user's go-ahead; the job starts once the window shows its protocol.
    QTimer::singleShot(0, window.Form3, [&runner] { runner.Start(); });
    // The window receives the request while it is still set; it is cleared only when the run ends.
    window.Form3->OpenForJob(runner.Request());
}

void ShowViewer(TfrmHaupt& window) {
    if (window.ImageList->Count() == 0) {
        showInformation(QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !"));
        return;
    }
    const QModelIndex current = window.AdvListView1->currentIndex();
    const int selected = FirstSelectedRow(window.AdvListView1);
    // A negative result from FirstSelectedRow becomes row 0. For example, with no current index
    // and no selection, -1 turns into the first row.
    window.Bildanzeige->ShowRow(current.isValid() ? current.row() : std::max(selected, 0));
}

void ShowSelectedExif(TfrmHaupt& window) {
    const QModelIndexList selected = window.AdvListView1->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    int first = selected.first().row();
    // The selected rows are not searched in row order, so the smallest row is sought. For example,
    // rows 7, 2 and 5 give 2.
    for (const QModelIndex& index : selected) {
        first = std::min(first, index.row());
    }
    window.Form7->ShowExif(window.ImageList->Row(first), ProgramSettings.Delimeter, ProgramSettings.ShowSave);
}

void ShowLogFolder() {
    // The log folder is built the same way here as for the runner in prepareRunner.
    OpenInDefaultProgramOrSayWhyNot(logFolder());
}
