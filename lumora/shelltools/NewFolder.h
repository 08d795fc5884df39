// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Creating a folder from the dialog "Ordner anlegen": the rules without the window, so they are tested
// headless.

/// `text` with the letters a to z in capitals; every other character (umlauts included) stays.
QString UpperCaseAsciiLetters(const QString& text);

/// How "Anlegen" ended.
enum class TNewFolderOutcome {
    NameMissing,   ///< the name is blank: "Bitte geben Sie einen Namen für den Ordner an !"
    AlreadyExists, ///< a folder of that name is there already: nothing happens, no message
    Created,       ///< "Neuen Ordner erfolgreich angelegt"
    Failed         ///< "Der Ordner konnte nicht erstellt werden !"
};

struct TNewFolderResult {
    TNewFolderOutcome Outcome = TNewFolderOutcome::Failed;
    QString Path; ///< the folder created or found
};

/// Creates the single folder `name` (its letters a to z in capitals, otherwise as typed) below `parent`.
/// Only the new name is put in capitals: the parent is a real folder and keeps its spelling, since on a
/// file system that tells case apart the capitalised parent would not exist. An empty parent means the
/// current folder. Nothing is created when a folder of the typed or the capitalised name exists.
TNewFolderResult CreateNewFolder(const QString& parent, const QString& name);

/// Texts of the outcomes that show a box.
inline const QString NewFolderNameMissingText =
    QStringLiteral("Bitte geben Sie einen Namen für den Ordner an !");
inline const QString NewFolderCreatedText = QStringLiteral("Neuen Ordner erfolgreich angelegt");
inline const QString NewFolderFailedText = QStringLiteral("Der Ordner konnte nicht erstellt werden !");
