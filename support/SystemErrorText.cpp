// SPDX-License-Identifier: MIT
#include "support/SystemErrorText.h"

#include "support/SystemPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace {

// One row of the German text table: the errno value and a UTF-8 text literal, written without a
// closing period because the message builders below add their own.
struct TErrorText {
    int number;
    const char* text;
};

// SystemErrorText and FileDeviceErrorNumber both walk this table front to back and stop at the
// first match, so the order of rows decides which number wins when two rows would match.
constexpr TErrorText kErrorTexts[] = {
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei"},
    {EDQUOT, "Das Speicherkontingent ist erschöpft"},
    {EFBIG, "Die Datei ist zu groß"},
    {EACCES, "Zugriff verweigert"},
    {EPERM, "Die Aktion ist nicht erlaubt"},
    {EROFS, "Der Datenträger ist schreibgeschützt"},
    {ENOENT, "Die Datei oder der Ordner wurde nicht gefunden"},
    {EISDIR, "Das ist ein Ordner"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
    {ENAMETOOLONG, "Der Name ist zu lang"},
    {EEXIST, "Eine Datei dieses Namens ist schon vorhanden"},
    {ENOTEMPTY, "Der Ordner ist nicht leer"},
    {EXDEV, "Ziel und Quelle liegen auf verschiedenen Datenträgern"},
    {ELOOP, "Dort steht eine symbolische Verknüpfung, der nicht gefolgt wird"},
    {EBUSY, "Die Datei wird gerade benutzt"},
    {EMFILE, "Zu viele offene Dateien"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EIO, "Ein- oder Ausgabefehler des Datenträgers"},
    {EINVAL, "Ungültige Angabe"},
    {ECONNREFUSED, "Die Verbindung wurde abgelehnt"},
    {ECONNRESET, "Die Gegenseite hat die Verbindung getrennt"},
    {ETIMEDOUT, "Die Gegenseite antwortet nicht"},
    {EHOSTUNREACH, "Der Rechner ist nicht erreichbar"},
    {ENETUNREACH, "Das Netzwerk ist nicht erreichbar"},
};

} // namespace

// Table texts take precedence over the system's, so the listed numbers read the same on every
// machine; only numbers missing from the table reach the platform lookup.
QString SystemErrorText(int errorNumber) {
    for (const TErrorText& entry : kErrorTexts) {
        if (entry.number == errorNumber) {
            return QString::fromUtf8(entry.text);
        }
    }
    const QString systemText = platformGermanErrorMessage(errorNumber);
    // When the platform has no German text, for example for number 9999, the result is
    // "Systemfehler 9999".
    return systemText.isEmpty() ? QStringLiteral("Systemfehler %1").arg(errorNumber) : systemText;
}

QString FileWriteErrorText(const QString& path, int errorNumber) {
    // The multi-argument arg replaces %1 and %2 in one pass, so a path that itself holds "%2" is
    // not substituted a second time.
    return QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2.")
        .arg(path, SystemErrorText(errorNumber));
}

QString FileCopyErrorText(const QString& source, const QString& target, int errorNumber) {
    return QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden: %3")
        .arg(source, target, SystemErrorText(errorNumber));
}

QString FolderCreateErrorText(const QString& path, int errorNumber) {
    return QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden: %2.")
        .arg(path, SystemErrorText(errorNumber));
}

// Gives 0 both for no error and when no table number can be recovered; FileDeviceErrorText tells
// these apart through device.error().
int FileDeviceErrorNumber(const QFileDevice& device) {
    if (device.error() == QFileDevice::NoError) {
        return 0;
    }
    // Qt refuses to open a folder with a text of its own, before the system is asked.
    const auto* file = qobject_cast<const QFile*>(&device);
    // Only QFile and its subclasses carry a file name to test; isDir looks at the path as it is
    // now, after the failure.
    if (device.error() == QFileDevice::OpenError && file != nullptr && QFileInfo(file->fileName()).isDir()) {
        return EISDIR;
    }
    // Qt keeps only the text of the system's error; it is the text qt_error_string gives for the number.
    const QString text = device.errorString();
    for (const TErrorText& entry : kErrorTexts) {
        // The match is exact text equality, so only numbers listed in kErrorTexts can be recovered
        // and any other system error yields 0.
        if (text == qt_error_string(entry.number)) {
            return entry.number;
        }
    }
    return 0;
}

QString FileDeviceErrorText(const QFileDevice& device) {
    // A recovered number outranks Qt's error kind, so an OpenError from ENOENT reads "Die Datei
    // oder der Ordner wurde nicht gefunden" instead of the general open text.
    if (const int number = FileDeviceErrorNumber(device); number != 0) {
        return SystemErrorText(number);
    }
    switch (device.error()) {
    case QFileDevice::NoError:
        return {};
    case QFileDevice::ReadError:
        return QStringLiteral("Die Datei konnte nicht gelesen werden");
    case QFileDevice::WriteError:
        return QStringLiteral("Die Datei konnte nicht geschrieben werden");
    case QFileDevice::OpenError:
        return QStringLiteral("Die Datei konnte nicht geöffnet werden");
    case QFileDevice::RemoveError:
        return QStringLiteral("Die Datei konnte nicht gelöscht werden");
    case QFileDevice::RenameError:
        return QStringLiteral("Die Datei konnte nicht umbenannt werden");
    case QFileDevice::CopyError:
        return QStringLiteral("Die Datei konnte nicht kopiert werden");
    case QFileDevice::ResizeError:
        return QStringLiteral("Die Dateigröße konnte nicht geändert werden");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Die Zugriffsrechte konnten nicht geändert werden");
    case QFileDevice::PositionError:
        return QStringLiteral("Die Position in der Datei konnte nicht gesetzt werden");
    case QFileDevice::AbortError:
        return QStringLiteral("Der Vorgang wurde abgebrochen");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Die Zeit ist abgelaufen");
    // These kinds have no text of their own and fall through to the general text after the switch.
    case QFileDevice::FatalError:
    case QFileDevice::ResourceError:
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("Unbekannter Fehler beim Dateizugriff");
}
