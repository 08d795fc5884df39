// SPDX-License-Identifier: MIT
#include "patchwell/PatchwellCli.h"

#include "patchwell/UpdateRules.h"
#include "patchwell/UpdateSettings.h"
#include "patchwell/WebUpdate.h"
#include "support/InstallLayout.h"
#include "support/SystemErrorText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

namespace {

// Key files larger than this are rejected.
constexpr qint64 kKeyFileLimit = 4096;

const char* const kUsage =
    "Aufruf:\n"
    "  patchwell\n"
    "      startet das Fenster des Online-Updates.\n"
    "  patchwell --check [--url URL] [--ini NAME] [--key-file DATEI]\n"
    "      zeigt die Version auf dem Server und die Neuerungen; Ende mit 0 ohne neue\n"
    "      Version, mit 10, wenn eine neue Version bereitsteht.\n"
    "  patchwell --install [--url URL] [--ini NAME] [--key-file DATEI]\n"
    "      prüft, lädt, verifiziert und installiert das Update, alle Dateien oder keine;\n"
    "      Ende mit 0, wenn es installiert (oder dem Setup-Programm übergeben) wurde.\n"
    "  patchwell --help\n"
    "      zeigt diese Hilfe.\n"
    "\n"
    "Optionen:\n"
    "  --url URL\n"
    "      ersetzt den Wert UpdateUrl der Registrierung.\n"
    "  --ini NAME\n"
    "      ersetzt den Wert UpdateIni der Registrierung.\n"
    "  --key-file DATEI\n"
    "      ersetzt den Wert UpdateKey durch den Schlüssel aus DATEI, einer öffentlichen\n"
    "      Schlüsseldatei von minisign.\n"
    "\n"
    "Rückgabe:\n"
    "  Fehler enden mit ihrer Nummer (1 bis 5), eine unlesbare Version mit 6.\n"
    "  Gehört der Programmordner der Paketverwaltung des Systems, installiert --install\n"
    "  nichts und endet mit 7; darf der Benutzer dort nicht schreiben, mit 8.\n";

// The has* flags tell an absent option from one given with an empty value, which still replaces
// the setting.
struct TOptions {
    bool install = false;
    bool help = false;
    QString url, ini, keyFile;
    bool hasUrl = false, hasIni = false, hasKeyFile = false;
};

// The command must come first; --help ignores everything after it. A repeated option keeps its
// last value, e.g. "--url a --url b" gives "b", and a value is taken as it stands even when it
// starts with "--".
bool parseOptions(const QStringList& arguments, TOptions* options, QString* error) {
    if (arguments.isEmpty()) {
        *error = QStringLiteral("Kein Befehl angegeben.");
        return false;
    }
    const QString& command = arguments.front();
    if (command == u"--help" || command == u"-h") {
        options->help = true;
        return true;
    }
    if (command != u"--check" && command != u"--install") {
        *error = QStringLiteral("Unbekannter Befehl: %1").arg(command);
        return false;
    }
    options->install = command == u"--install";
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        QString* value = nullptr;
        bool* seen = nullptr;
        if (option == u"--url") {
            value = &options->url, seen = &options->hasUrl;
        } else if (option == u"--ini") {
            value = &options->ini, seen = &options->hasIni;
        } else if (option == u"--key-file") {
            value = &options->keyFile, seen = &options->hasKeyFile;
        } else {
            *error = QStringLiteral("Unbekannte Option: %1").arg(option);
            return false;
        }
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("Der Option %1 fehlt ihr Wert.").arg(option);
            return false;
        }
        *value = arguments[++i];
        *seen = true;
    }
    return true;
}

bool readKeyFile(const QString& path, QString* key, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Schlüsseldatei %1 kann nicht gelesen werden: %2")
                     .arg(path, FileDeviceErrorText(file));
        return false;
    }
    // Reading one byte past the limit tells a file of exactly 4096 bytes, which is accepted, from
    // a larger one.
    const QByteArray bytes = file.read(kKeyFileLimit + 1);
    if (bytes.size() > kKeyFileLimit) {
        *error = QStringLiteral("Die Schlüsseldatei %1 ist zu groß.").arg(path);
        return false;
    }
    *key = QString::fromUtf8(bytes);
    return true;
}

} // namespace

// Only the first argument decides whether the command line or the window handles the call.
bool IsPatchwellCommandLine(const QStringList& arguments) {
    // Qt's own window options ("-platform offscreen", "-style fusion") stay the window's.
    return !arguments.isEmpty() && (arguments.front().startsWith(u"--") || arguments.front() == u"-h");
}

int RunPatchwellCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err,
                            const QString& progDir) {
    TOptions options;
    QString error;
    if (!parseOptions(arguments, &options, &error)) {
        err << error << "\n\n" << QString::fromUtf8(kUsage);
        err.flush();
        // A wrong command line gets its reason and the whole help text on the error stream.
        return CliUsage;
    }
    if (options.help) {
        out << QString::fromUtf8(kUsage);
        out.flush();
        // --help ends with the same code as a check that found nothing new.
        return CliNoUpdate;
    }

    // An empty progDir means the folder of the running program.
    const QString programFolder = progDir.isEmpty() ? QCoreApplication::applicationDirPath() : progDir;
    // --install is refused before settings are read or the network is touched; --check is still
    // allowed.
    if (options.install && UpdatesComeFromPackageManager(programFolder)) {
        err << PackageManagerUpdateText() << '\n';
        err.flush();
        return CliPackageManaged;
    }
    if (options.install && !ProgramFolderWritable(programFolder)) {
        err << ReadOnlyProgramFolderText(programFolder) << '\n';
        err.flush();
        return CliReadOnlyFolder;
    }

    // Command-line values replace the stored settings for this run only, trimmed of surrounding
    // whitespace.
    TUpdateSettings settings = ReadUpdateSettings();
    if (options.hasUrl) {
        settings.UpdateUrl = options.url.trimmed();
    }
    if (options.hasIni) {
        settings.UpdateIni = options.ini.trimmed();
    }
    if (options.hasKeyFile && !readKeyFile(options.keyFile, &settings.UpdateKey, &error)) {
        err << error << '\n';
        err.flush();
        return ErrorVerification;
    }

    TNvWebUpdate update(nullptr, progDir);
    update.SetUpdateURL(settings.UpdateUrl);
    update.SetIniName(settings.UpdateIni);
    update.SetUpdateKey(settings.UpdateKey);
    update.SetSetupFromManifest(true);
    update.SetSilent(true); // nobody sits in front of a script to answer the setup's questions
    // Given the version file only when ProgName passes IsPlainManifestName; otherwise an empty
    // path is set.
    update.SetCheckFileVersion(IsPlainManifestName(settings.ProgName) ? update.ProgDir() + settings.ProgName
                                                                      : QString());

    // State shared with the callbacks by reference; firstError keeps only the first error number,
    // so later errors cannot change the exit code.
    int firstError = 0;
    bool updateFound = false;
    bool handedOver = false;
    bool runEnded = false;
    QEventLoop loop;
    const auto endRun = [&] {
        runEnded = true;
        loop.quit();
    };
    // In --check mode `download` stays false, so the update is only reported.
    update.OnUpdateFound = [&](TNvWebUpdate* sender, bool& download) {
        updateFound = true;
        out << "Neue Version: " << sender->NewVersion() << '\n';
        for (const QString& line : sender->NewsLines()) {
            out << line << '\n';
        }
        out.flush();
        download = options.install;
    };
    update.OnNoUpdateFound = [&](TNvWebUpdate* sender) {
        out << "Version auf dem Server: " << sender->NewVersion() << '\n'
            << "Die installierte Version ist aktuell.\n";
        out.flush();
    };
    // While a download is still running an error does not end the loop; the run then ends only
    // through a later callback.
    update.OnError = [&](TNvWebUpdate* sender, int number, const QString& p) {
        if (firstError == 0) {
            firstError = number;
        }
        err << "Fehler " << number << (p.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(p)) << ": "
            << sender->LastErrorText() << '\n';
        err.flush();
        if (!sender->IsDownloading()) {
            endRun();
        }
    };
    update.OnShowError = [&](const QString& statusLine) {
        if (!statusLine.isEmpty()) {
            err << statusLine << '\n';
        }
    };
    update.OnOpenUrl = [&](const QString& url) {
        out << "Informationen: " << url << '\n';
    };
    // The download is installed right away; nobody is asked.
    update.OnDownloadComplete = [](TNvWebUpdate*, bool& start) {
        start = true;
    };
    // A handover counts as success even when errors were reported earlier.
    update.OnCloseMainWindow = [&] {
        handedOver = true;
        out << (update.UseSetup() ? "Die Installation wurde gestartet.\n"
                                  : "Das Update wurde installiert.\n");
        out.flush();
        endRun();
    };

    if (!update.CheckForUpdate(&error)) {
        err << error << '\n';
        err.flush();
        return CliConversionError;
    }
    // The loop is entered only while a download runs after CheckForUpdate returns; otherwise the
    // result is taken from what the callbacks have recorded by then.
    if (update.IsDownloading()) {
        runEnded = false;
        while (!runEnded) {
            loop.exec();
        }
    }
    // For --install, a handover gives CliNoUpdate; otherwise the first error, or CliNoUpdate when
    // no update was found.
    if (options.install) {
        if (handedOver) {
            return CliNoUpdate;
        }
        return firstError != 0 ? firstError : CliNoUpdate;
    }
    // A check that found the update is an answer, even when a listed file was missing on the way.
    if (updateFound) {
        return CliUpdateAvailable;
    }
    // Without a found update, the first error decides, or CliNoUpdate when there was none.
    return firstError != 0 ? firstError : CliNoUpdate;
}
