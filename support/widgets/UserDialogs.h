// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

/// Symbol of a message box.
enum class TMsgKind { Error, Warning, Information, Confirmation };

/// Buttons of a message box.
enum class TMsgButtons { Ok, YesNo };

/// The button the user pressed.
enum class TMsgResult { Ok, Yes, No };

/// Every message box and file or folder dialog of the programs goes through this interface,
/// so that tests can answer them without a person. Callers open file and folder dialogs through the
/// Choose* functions below, which pick the folder the dialog starts in.
class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;

    virtual TMsgResult showMessage(TMsgKind kind, const QString& text, TMsgButtons buttons) = 0;

    /// Empty text when cancelled.
    virtual QString getOpenFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    /// Empty list when cancelled.
    virtual QStringList getOpenFileNames(const QString& title, const QString& folder,
                                         const QString& filter) = 0;
    /// Empty text when cancelled. The filter uses Qt's form ("CSV-Datei (*.csv)").
    virtual QString getSaveFileName(const QString& title, const QString& folderOrFile,
                                    const QString& filter) = 0;
    /// Empty text when cancelled.
    virtual QString getExistingDirectory(const QString& title, const QString& folder) = 0;
};

/// The dialogs in force: the real ones unless a test installed its own.
TUserDialogs& userDialogs();

/// Installs `dialogs` (not owned) in place of the real ones; nullptr restores the real ones.
void setUserDialogs(TUserDialogs* dialogs);

// Shorthands for the four kinds of box used everywhere.
void showError(const QString& text);
void showWarning(const QString& text);
void showInformation(const QString& text);
/// Confirmation box with Yes and No; true only on Yes.
bool askYesNo(const QString& text);

/// The folder a file or folder dialog starts in, so that it opens where the photos are: the folder that
/// `folderEdit` names (the text of the folder edit the dialog serves; a file there counts by its folder)
/// when it exists; else the folder last chosen in a dialog of this `title` during this run; else the
/// user's pictures folder (XDG); else the home folder.
QString DialogStartFolder(const QString& title, const QString& folderEdit);
/// Remembers the folder of `chosen` (a chosen folder, or the folder of a chosen file) for the dialogs of
/// `title`; a folder that does not exist is not remembered.
void RememberDialogFolder(const QString& title, const QString& chosen);
/// Forgets every remembered folder (tests start from a fresh run).
void ForgetDialogFolders();

// File and folder dialogs that start in DialogStartFolder and remember what was chosen. Results as in
// TUserDialogs: empty on cancel.
QString ChooseOpenFile(const QString& title, const QString& filter, const QString& folderEdit = {});
QStringList ChooseOpenFiles(const QString& title, const QString& filter, const QString& folderEdit = {});
QString ChooseSaveFile(const QString& title, const QString& filter, const QString& folderEdit = {});
/// The name chosen in a save dialog made ready to write: `extension` added when it has none, and, when a
/// file of that name exists, the user asked whether to replace it. Empty when the dialog was cancelled
/// (`chosen` empty) or the user keeps the file.
QString ConfirmSaveFileName(const QString& chosen, const QString& extension);
QString ChooseFolder(const QString& title, const QString& folderEdit = {});
