// SPDX-License-Identifier: MIT
#include "support/SystemErrorText.h"

#include "support/SystemPlatform.h"

#include <cerrno>

namespace {

struct TErrorText {
    int number;
    const char* text;
};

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
    {ELOOP, "Zu viele symbolische Verknüpfungen"},
    {EBUSY, "Die Datei wird gerade benutzt"},
    {EMFILE, "Zu viele offene Dateien"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EIO, "Ein- oder Ausgabefehler des Datenträgers"},
    {EINVAL, "Ungültige Angabe"},
};

} // namespace

QString SystemErrorText(int errorNumber) {
    for (const TErrorText& entry : kErrorTexts) {
        if (entry.number == errorNumber) {
            return QString::fromUtf8(entry.text);
        }
    }
    const QString systemText = platformGermanErrorMessage(errorNumber);
    return systemText.isEmpty() ? QStringLiteral("Systemfehler %1").arg(errorNumber) : systemText;
}

QString FileWriteErrorText(const QString& path, int errorNumber) {
    return QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2.")
        .arg(path, SystemErrorText(errorNumber));
}
