// SPDX-License-Identifier: MIT
#include "lumora/app/AppWindows.h"

#include "lumora/app/Einstellungen.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/HelpRouter.h"
#include "lumora/app/JobCommands.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/app/SettingsFile.h"
#include "lumora/catalogue/Fortschritt.h"
#include "lumora/catalogue/History.h"
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/ImageListCommands.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/Suchbegriff.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/RotateJob.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Passwort.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/CopyList.h"
#include "lumora/shelltools/Info.h"
#include "lumora/shelltools/Kopieren.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/Vorschau.h"
#include "lumora/shelltools/myExplorer.h"
#include "lumora/viewer/ViewerWindow.h"
#include "lumora/viewer/myExif.h"
#include "support/DataFolder.h"
#include "support/widgets/UserDialogs.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTreeView>
#include <filesystem>

namespace {

const TSystemClock& systemClock() {
    static const TSystemClock clock;
    return clock;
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

/// The window's help button shows its page in the help window.
template <typename TWindow>
void routeHelp(TWindow* window) {
    QObject::connect(window, &TWindow::HelpRequested, window, &ShowHelpTopic);
}

/// The dialog's job runs in the job window, which closes the dialog when the user closes it.
template <typename TDialog>
void routeJobs(TDialog* dialog, TForm3* jobWindow) {
    QObject::connect(dialog, &TDialog::JobRequested, jobWindow,
                     [dialog, jobWindow](const JobRequest& request, const QStringList& optionLines) {
                         jobWindow->OpenForDialogJob(request, optionLines, dialog);
                     });
}

/// Makes the windows, in this order: the new-folder dialog, the password dialog and the rename dialog
/// that opens both, the job window, information, settings, the EXIF viewer and the extract dialog, the
/// mini preview, sort, explorer, the history dialog, the copy compilation, the read-in progress and the
/// photo viewer.
void createWindows(TfrmHaupt& window) {
    window.VerzForm = new TVerzForm(&window);
    window.Form6 = new TForm6(&window);
    window.Form2 = new TForm2(*window.ImageList, window.Form6, window.VerzForm, &window);
    window.Form3 = new TForm3(*window.ImageList, systemClock(), AbortRequested, &window);
    RegisterStandardJobs(window.Form3->Runner());
    window.Form4 = new TForm4(&window);
    window.Form5 = new TForm5(&window);
    window.Form7 = new TForm7(&window);
    window.Form10 = new TForm10(&window);
    window.Form8 = new TForm8(&window);
    window.Form11 = new TForm11(&window);
    window.Form12 = new TForm12(&window);
    window.frmSuchbegriff = new TfrmSuchbegriff(DataFolder, &window);
    window.frmKopieren = new TfrmKopieren(window.CopyList, HistoryFilePath(DataFolder, FolderHistoryFileName),
                                          &AbortRequested, &window);
    window.frmFortschritt = new TfrmFortschritt(&window);
    window.Bildanzeige = new TViewerWindow(*window.ImageList, &window);
}

void connectHelp(const TfrmHaupt& window) {
    routeHelp(window.VerzForm);
    routeHelp(window.Form2);
    routeHelp(window.Form3);
    routeHelp(window.Form5);
    routeHelp(window.Form10);
    routeHelp(window.Form11);
    routeHelp(window.frmSuchbegriff);
    routeHelp(window.frmKopieren);
}

void connectJobs(TfrmHaupt& window) {
    routeJobs(window.Form2, window.Form3);
    routeJobs(window.Form10, window.Form3);
    routeJobs(window.Form11, window.Form3);
    QObject::connect(window.Form6, &TForm6::EncryptionChosen, &window, &keepZipEncryption);
    QObject::connect(window.Form3, &TForm3::MainWindowWanted, &window, [&window] {
        window.raise();
        window.activateWindow();
    });
}

void connectMainWindow(TfrmHaupt& window) {
    QObject::connect(window.Form5, &TForm5::SettingsApplied, &window, &TfrmHaupt::ApplyListSettings);
    QObject::connect(window.Form5, &TForm5::MetadataCacheClearRequested, &window, [&window] {
        if (window.ListCommands->ClearMetadataCache()) {
            showInformation(QStringLiteral("Der Zwischenspeicher der Metadaten wurde geleert."));
        } else {
            showError(QStringLiteral("Der Zwischenspeicher der Metadaten kann nicht geleert werden."));
        }
    });
    TForm8* miniPreview = window.Form8;
    QObject::connect(miniPreview, &TForm8::Closed, &window, [] { MiniPreviewOpen = false; });
    QObject::connect(window.ListCommands, &TImageListCommands::MiniPreviewRequested, miniPreview,
                     &TForm8::LoadPicture);
    QObject::connect(window.ImageList, &TImageListModel::PictureChanged, miniPreview, [&window](int row) {
        window.Form8->PictureChanged(window.ImageList->Row(row).RealPath());
    });
    QObject::connect(window.Form12, &TForm12::FolderTaken, window.ListCommands,
                     &TImageListCommands::TakeFolder);
    // Entries deleted in the dialog must not come back when the folder edit saves its list next time.
    QObject::connect(window.frmSuchbegriff, &TfrmSuchbegriff::HistoryFileWritten, &window,
                     [&window](const QString& file) {
                         if (file == window.Edit1->HistoryFile()) {
                             window.Edit1->LoadHistory();
                         }
                     });
    window.ListCommands->SetBusyWindow(window.frmFortschritt);
}

void connectPhotoViewer(TfrmHaupt& window) {
    TViewerWindow* viewer = window.Bildanzeige;
    QObject::connect(viewer, &TViewerWindow::RotateRequested, &window,
                     [&window, viewer](const std::filesystem::path& file, TRotation rotation) {
                         RunRotate(window, TRotateOptions{rotation, file});
                         // The job window raised the main window with it; the user goes on in the viewer.
                         viewer->raise();
                         viewer->activateWindow();
                     });
    // The list follows the viewer, so that closing it leaves the list at the photo seen last.
    QObject::connect(viewer, &TViewerWindow::PictureShown, &window, [&window](int row) {
        if (row >= 0 && row < window.ImageList->Count()) {
            window.AdvListView1->selectionModel()->setCurrentIndex(window.ImageList->index(row, 0),
                                                                   QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
        }
    });
}

} // namespace

void CreateAppWindows(TfrmHaupt& window) {
    createWindows(window);
    connectHelp(window);
    connectJobs(window);
    connectMainWindow(window);
    connectPhotoViewer(window);
}
