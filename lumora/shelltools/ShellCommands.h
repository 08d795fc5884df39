// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class QTreeView;
class QWidget;
class TImageListModel;

/// The programs of the section "Programme" of the settings.
struct TExternalPrograms {
    bool OwnViewer = false; ///< "EigenBTSoft": preview with Viewer instead of the default program
    QString Viewer;         ///< "BTSoft"
    QString Editor;         ///< "BASoft"
    QString GeoTagger;      ///< "GeoTagger"
};

/// Opens `path` in the desktop's program for it, as "Vorschau" and "Protokolle anzeigen" do; when no
/// program can open it, at once or once the desktop has tried, an error box says so and why.
void OpenInDefaultProgramOrSayWhyNot(const QString& path);

/// The main window's commands that hand an image or a folder to other programs: viewer, editor,
/// geotagger, the file manager, the properties window, the tagging program, the network-drive dialogs
/// and the updater. Programs get each path as one argument; nothing runs through a shell.
class TShellCommands final : public QObject {
    Q_OBJECT
public:
    /// The parts the commands read; none is owned.
    struct TParts {
        QWidget* Window = nullptr; ///< the main window: owner of the windows the commands open
        TImageListModel* Model = nullptr;
        QTreeView* View = nullptr;
        QString ProgramFolder; ///< folder of lumora's own program file, with trailing separator
    };

    explicit TShellCommands(TParts parts, QObject* parent = nullptr);

    /// Folder of the tagging program's list file; the user's own temporary folder unless set.
    void SetListFolder(const QString& folder) { mListFolder = folder; }

    /// Path of the tagging program `tagsmith` in the program folder.
    QString TaggingProgram() const;
    /// Path of the updater `patchwell` in the program folder.
    QString Updater() const;
    /// True when the tagging program exists; its two commands are enabled only then.
    bool TaggingProgramExists() const;

    /// "Eigenschaften": the properties window of the selected image.
    void Eigenschaften1Click();
    /// "Vorschau": the selected image in the own viewer or the default program.
    void Vorschau1Click(const TExternalPrograms& programs);
    /// "Im Explorer öffnen": the selected image's folder in the file manager.
    void ImExplorerffnen1Click();
    /// "Bild bearbeiten": the selected image in the editor.
    void Bearbeiten2Click(const TExternalPrograms& programs);
    /// "GeoTagger starten".
    void GeoTaggerstarten1Click(const TExternalPrograms& programs);
    /// "IPTC-Tags setzen": writes the list of marked images and starts the tagging program.
    void IPTCbearbeiten1Click();
    /// "Online-Update": true when the updater was started and lumora is to close.
    bool OnlineUpdate1Click();
    /// "Laufwerk verbinden" and "Laufwerk trennen".
    void Laufwerkverbinden1Click();
    void Laufwerktrennen1Click();

private:
    /// Full path of the first selected row, empty without one.
    QString selectedPath() const;
    /// Folder of the first selected row, with trailing separator; empty without one.
    QString selectedFolder() const;

    TParts mParts;
    QString mListFolder;
};
