// SPDX-License-Identifier: MIT
#include "lumora/app/JobCommands.h"

#include "lumora/app/Haupt.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/app/SettingsFile.h"
#include "lumora/catalogue/History.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Passwort.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/metadata/viewer/myExif.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/ShellCommands.h"
#include "support/DataFolder.h"
#include "support/widgets/UserDialogs.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace {

const TSystemClock& systemClock() {
    static const TSystemClock clock;
    return clock;
}

/// The settings a job reads, as they stand when the job is set up.
TJobSettings jobSettings() {
    TJobSettings settings;
    settings.AutoSave = ProgramSettings.AutoSave;
    settings.ClearView = ProgramSettings.ClearView;
    settings.PlayEnd = ProgramSettings.PlayEnd;
    settings.KlangEnd = ProgramSettings.KlangEnd;
    settings.PlayErr = ProgramSettings.PlayErr;
    settings.KlangErr = ProgramSettings.KlangErr;
    return settings;
}

QString logFolder() {
    return DataFolder + LogFolderName;
}

/// The setting "ZipVerschluesselung": 1 AES-256, every other value the compatible encryption.
TZipEncryption zipEncryptionSetting() {
    return ProgramSettings.ZipVerschluesselung == 1 ? TZipEncryption::Aes256 : TZipEncryption::ZipCrypto;
}

/// Keeps the password dialog's choice for this run and the next ones.
void keepZipEncryption(TZipEncryption encryption) {
    ProgramSettings.ZipVerschluesselung = encryption == TZipEncryption::Aes256 ? 1 : 0;
    QString error;
    if (!WriteZipEncryption(SettingsFilePath(), ProgramSettings.ZipVerschluesselung, &error)) {
        showError(QStringLiteral("Die Wahl der Verschlüsselung konnte nicht gespeichert werden !\r\n\r\n") +
                  error);
    }
}

} // namespace

void CreateJobWindow(TfrmHaupt& window) {
    window.Form3 = new TForm3(*window.ImageList, systemClock(), AbortRequested, &window);
    RegisterStandardJobs(window.Form3->Runner());
    QObject::connect(window.Form3, &TForm3::MainWindowWanted, &window, [&window] {
        window.raise();
        window.activateWindow();
    });
}

void CreateExifWindows(TfrmHaupt& window) {
    window.Form7 = new TForm7(&window);
    window.Form10 = new TForm10(window.Form3, &window);
}

void CreateSortWindow(TfrmHaupt& window) {
    window.Form11 = new TForm11(window.Form3, &window);
}

namespace {

/// The settings and the log folder as they stand when a job is set up.
void prepareRunner(TfrmHaupt& window) {
    window.Form3->Runner().SetSettings(jobSettings());
    window.Form3->Runner().SetLogFolder(logFolder());
}

} // namespace

void CreateRenameWindows(TfrmHaupt& window) {
    window.Form6 = new TForm6(&window);
    QObject::connect(window.Form6, &TForm6::EncryptionChosen, &window, &keepZipEncryption);
    window.Form2 = new TForm2(*window.ImageList, window.Form6, window.VerzForm, &window);
    window.Form2->SetJobHandOver([&window](const JobRequest& request, const QStringList& optionLines) {
        PrepareJob(window.Form3->Runner(), request, optionLines);
        window.Form3->OpenForJob(request, window.Form2);
    });
}

void OpenRename(TfrmHaupt& window) {
    prepareRunner(window);
    TRenameDialogSetup setup;
    setup.StdAusgabe = ProgramSettings.StdAusgabe;
    setup.StdOrdner = ProgramSettings.StdOrdner;
    setup.ZipAusgabe = ProgramSettings.ZipAusgabe;
    setup.ZipOrdner = ProgramSettings.ZipOrdner;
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

void ShowSelectedExif(TfrmHaupt& window) {
    const QModelIndexList selected = window.AdvListView1->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    int first = selected.first().row();
    for (const QModelIndex& index : selected) {
        first = std::min(first, index.row());
    }
    window.Form7->ShowExif(window.ImageList->Row(first), ProgramSettings.Delimeter, ProgramSettings.ShowSave);
}

void ShowLogFolder() {
    OpenInDefaultProgramOrSayWhyNot(logFolder());
}
