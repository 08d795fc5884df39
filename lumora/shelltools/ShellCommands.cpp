// SPDX-License-Identifier: MIT
#include "lumora/shelltools/ShellCommands.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageListView.h"
#include "lumora/shelltools/IptcList.h"
#include "lumora/shelltools/ShellPlatform.h"
#include "support/InstallLayout.h"
#include "support/ProgramLauncher.h"
#include "support/eFileTools.h"
#include "support/widgets/ShellTools.h"
#include "support/widgets/UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

void OpenInDefaultProgramOrSayWhyNot(const QString& path) {
    QString error;
    if (!programLauncher().OpenInDefaultProgram(path, &error, [](const QString& late) { showError(late); })) {
        showError(error);
    }
}

TShellCommands::TShellCommands(TParts parts, QObject* parent) : QObject(parent), mParts(std::move(parts)) {}

QString TShellCommands::TaggingProgram() const {
    return mParts.ProgramFolder + ExecutableName(QStringLiteral("tagsmith"));
}

QString TShellCommands::Updater() const {
    return mParts.ProgramFolder + ExecutableName(QStringLiteral("patchwell"));
}

bool TShellCommands::TaggingProgramExists() const {
    return QFileInfo(TaggingProgram()).isFile();
}

namespace {

/// A real path as other programs get it: programs are started with text arguments, which the system
/// encodes back into the same bytes for every name that is valid text.
QString handOverText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

QString TShellCommands::selectedPath() const {
    const int row = FirstSelectedRow(mParts.View);
    return row < 0 ? QString() : handOverText(mParts.Model->Row(row).RealPath());
}

QString TShellCommands::selectedFolder() const {
    const int row = FirstSelectedRow(mParts.View);
    if (row < 0) {
        return {};
    }
    return AddBackslash(handOverText(mParts.Model->Row(row).RealPath().parent_path()));
}

void TShellCommands::Eigenschaften1Click() {
    const QString path = selectedPath();
    if (!path.isEmpty()) {
        ShowFileProperties(mParts.Window, path);
    }
}

void TShellCommands::Vorschau1Click(const TExternalPrograms& programs) {
    const QString path = selectedPath();
    if (path.isEmpty()) {
        return;
    }
    // A failed start of the user's own viewer is not reported: that program is outside this one.
    if (!programs.OwnViewer) {
        OpenInDefaultProgramOrSayWhyNot(path);
    } else if (!programs.Viewer.isEmpty()) {
        programLauncher().StartProgram(programs.Viewer, {path}, QString(), nullptr);
    }
}

void TShellCommands::ImExplorerffnen1Click() {
    const QString folder = selectedFolder();
    if (!folder.isEmpty()) {
        programLauncher().OpenInDefaultProgram(folder, nullptr, {});
    }
}

void TShellCommands::Bearbeiten2Click(const TExternalPrograms& programs) {
    if (programs.Editor.isEmpty()) {
        showError(QStringLiteral(
            "Geben Sie bitte zuerst unter den Einstellungen\r\neine Bildverarbeitungs-Software an"));
        return;
    }
    const QString path = selectedPath();
    if (!path.isEmpty()) {
        programLauncher().StartProgram(programs.Editor, {path}, QString(), nullptr);
    }
}

void TShellCommands::GeoTaggerstarten1Click(const TExternalPrograms& programs) {
    if (programs.GeoTagger.isEmpty()) {
        showError(
            QStringLiteral("Geben Sie bitte zuerst unter den Einstellungen\r\neine GeoTagger-Software an"));
        return;
    }
    programLauncher().StartProgram(programs.GeoTagger, {}, QString(), nullptr);
}

void TShellCommands::IPTCbearbeiten1Click() {
    if (mParts.Model->Count() == 0) {
        showInformation(QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !"));
        return;
    }
    QByteArrayList marked;
    for (const TImageRow& row : mParts.Model->Rows()) {
        if (row.Marked) {
            marked.append(QByteArray::fromStdString(row.RealPath().string()));
        }
    }
    QString error;
    QString folder = mListFolder;
    // Without its list the tagging program would work on an old one, so it is not started then.
    if ((folder.isEmpty() && !UserTempFolder(&folder, &error)) ||
        !WriteIptcListFile(folder, marked, &error)) {
        showError(error);
        return;
    }
    if (TaggingProgramExists()) {
        programLauncher().StartProgram(TaggingProgram(), {}, QString(), nullptr);
    }
}

bool TShellCommands::OnlineUpdate1Click() {
    // The updater would refuse to touch a package manager's files, and cannot write a folder closed to
    // the user; say so here and keep lumora open.
    if (UpdatesComeFromPackageManager(mParts.ProgramFolder)) {
        showInformation(PackageManagerUpdateText());
        return false;
    }
    if (!ProgramFolderWritable(mParts.ProgramFolder)) {
        showInformation(ReadOnlyProgramFolderText(mParts.ProgramFolder));
        return false;
    }
    if (!askYesNo(QStringLiteral("Wollen Sie wirklich das Online - Update durchführen ?\r\n"))) {
        return false;
    }
    QString error;
    if (!programLauncher().StartProgram(Updater(), {}, QString(), &error)) {
        // Closing now would leave the user with neither program.
        showError(QStringLiteral("Das Online-Update konnte nicht gestartet werden !\r\n\r\n") + error);
        return false;
    }
    return true;
}

void TShellCommands::Laufwerkverbinden1Click() {
    if (NetworkDriveDialogsAvailable()) {
        ShowNetworkDriveDialog(TNetworkDriveDialog::Connect, mParts.Window->winId());
    }
}

void TShellCommands::Laufwerktrennen1Click() {
    if (NetworkDriveDialogsAvailable()) {
        ShowNetworkDriveDialog(TNetworkDriveDialog::Disconnect, mParts.Window->winId());
    }
}
