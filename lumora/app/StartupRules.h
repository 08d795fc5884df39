// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/app/ProgramSettings.h"

#include <QString>
#include <QStringList>

/// Warning texts for the configured folders that are set but missing, in the order start folder, output
/// folder, zip folder. Independent of the options that use the folders; changes nothing.
QStringList MissingFolderWarnings(const TProgramSettings& settings);

/// What the Insert key does under the current settings.
enum class TInsertCommand {
    None,         ///< Insert switched off, or an unknown InsOption
    ChooseFolder, ///< "Ordner auswählen" (list emptied first)
    AddImages,    ///< "Bild hinzufügen"
    AddFolder     ///< "Weiteren Ordner hinzufügen"
};
TInsertCommand InsertKeyCommand(const TProgramSettings& settings);

/// Creates `path` (one level) when it does not exist yet. False with a German text naming the folder and the
/// system's reason in `error`.
bool EnsureFolder(const QString& path, QString* error = nullptr);

/// `appDataFolder` + "/Brasko/LumoraTool/" with native separators; creates both levels when missing.
/// False with the text of EnsureFolder in `error`; `dataFolder` is set in either case.
bool PrepareDataFolder(const QString& appDataFolder, QString& dataFolder, QString* error = nullptr);

/// "LUMORA v" + version and the notice line of the main window's caption.
QString MainWindowCaption(const QString& version);

/// The product line of the main window's header, in the status markup.
QString HeaderProductLine(const QString& version);
