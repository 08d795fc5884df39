// SPDX-License-Identifier: MIT
#include "lumora/app/StartupRules.h"

#include "lumora/app/ProgramState.h"
#include "support/DataFolder.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/InstallLayout.h"
#include "support/SystemErrorText.h"
#include "support/eFileTools.h"

#include <QDir>
#include <cerrno>
#include <filesystem>
#include <system_error>

// The entries hold references to the settings' own strings, not copies; the array order fixes the
// order of the warnings.
QStringList MissingFolderWarnings(const TProgramSettings& settings) {
    const struct {
        const QString& folder;
        const char* what;
    } folders[] = {
        {settings.StartOrdner, "Startordner"},
        {settings.StdOrdner, "Ausgabeordner"},
        {settings.ZipOrdner, "Zipordner"},
    };
    QStringList warnings;
    for (const auto& entry : folders) {
        // A folder made only of blanks counts as unset and gives no warning; only the emptiness
        // test uses the trimmed text, while FolderExists gets the value as stored.
        if (!entry.folder.trimmed().isEmpty() && !FolderExists(entry.folder)) {
            warnings << QStringLiteral("Der angegebene %1 wurde nicht gefunden !\r\n\r\n"
                                       "Bitte überprüfen Sie Ihre Einstellungen !")
                            .arg(QLatin1String(entry.what));
        }
    }
    return warnings;
}

// InsOption picks the command only while Insert is on; any other value, such as 3 or -1, gives
// None, the same as Insert being off.
TInsertCommand InsertKeyCommand(const TProgramSettings& settings) {
    if (!settings.Insert) {
        return TInsertCommand::None;
    }
    switch (settings.InsOption) {
    case 0:
        return TInsertCommand::ChooseFolder;
    case 1:
        return TInsertCommand::AddImages;
    case 2:
        return TInsertCommand::AddFolder;
    default:
        return TInsertCommand::None;
    }
}

// create_directory makes a single level, so the parent must already exist; PrepareDataFolder
// therefore creates its two levels one after the other.
bool EnsureFolder(const QString& path, QString* error) {
    if (FolderExists(path)) {
        return true;
    }
    std::error_code code;
    if (std::filesystem::create_directory(NativePath(path), code)) {
        return true;
    }
    // Without an error the name exists, but not as a folder.
    return ReportFailure(error,
                         FolderCreateErrorText(QDir::toNativeSeparators(path), code ? code.value() : EEXIST));
}

namespace {

// A new account on Linux may not have its data folder (~/.local/share) yet; the first start creates it.
bool EnsureAppDataFolder(const QString& appDataFolder, QString* error) {
    // Unlike EnsureFolder, this creates every missing level of the path in one call.
    if (FolderExists(appDataFolder)) {
        return true;
    }
    std::error_code code;
    std::filesystem::create_directories(NativePath(appDataFolder), code);
    // If that fails, EnsureFolder is tried on the same path, mainly so that the failure is
    // reported with its German text in `error`.
    return code ? EnsureFolder(appDataFolder, error) : true;
}

} // namespace

// The chain stops at the first level that fails, so `error` names the outermost folder that could
// not be made and the levels below it are not tried.
bool PrepareDataFolder(const QString& appDataFolder, QString& dataFolder, QString* error) {
    const QString brasko = AddBackslash(QDir::toNativeSeparators(appDataFolder)) + DataFolderMaker;
    const QString tool = AddBackslash(brasko) + DataFolderProgram;
    dataFolder = AddBackslash(tool);
    return EnsureAppDataFolder(appDataFolder, error) && EnsureFolder(brasko, error) &&
           EnsureFolder(tool, error);
}

// The version is inserted as given; the caller passes ProgramVersion.
QString MainWindowCaption(const QString& version) {
    return QStringLiteral("LUMORA v") + version +
           QStringLiteral("  -  Bilder umbenennen, sortieren und auswerten");
}

// Text used in the header; it asks for the same display font as the splash.
QString HeaderProductLine(const QString& version) {
    return QStringLiteral("<FONT face=\"Nightclub BTN\">LUMORA v") + version +
           QStringLiteral(" - Das Werkzeug für Ihre digitalen Fotos</FONT>");
}
