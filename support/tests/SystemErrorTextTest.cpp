// SPDX-License-Identifier: MIT
#include "support/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each errno value maps to one German reason. The folder and file helpers quote the path and
// append ": " plus the reason and a final period.
TEST(SystemErrorText, EveryMappedNumberInGermanWithThePath) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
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
    // A path with a non-ASCII letter checks that the path is embedded unchanged.
    const QString folder = QDir::toNativeSeparators(QStringLiteral("/home/jörg/.local/share/Brasko"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString reason = QString::fromUtf8(c.text);
        EXPECT_EQ(SystemErrorText(c.number), reason);
        EXPECT_EQ(FolderCreateErrorText(folder, c.number),
                  QStringLiteral("Der Ordner \"") + folder +
                      QStringLiteral("\" konnte nicht angelegt werden: ") + reason + u'.');
        EXPECT_EQ(FileWriteErrorText(folder, c.number),
                  QStringLiteral("Die Datei \"") + folder +
                      QStringLiteral("\" konnte nicht geschrieben werden: ") + reason + u'.');
    }
}

// Each case provokes a real failure through QFile. FileDeviceErrorNumber must recover the errno
// value behind it, and FileDeviceErrorText must match the text for that number.
TEST(SystemErrorText, FailuresQtReportsAreTranslatedByTheirNumber) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("datei"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // "below a file" opens a path under a regular file, giving ENOTDIR. The name of 300 characters
    // exceeds the name length limit, giving ENAMETOOLONG. NewOnly on an existing file gives
    // EEXIST.
    const struct {
        const char* name;
        int number;
        std::function<bool(QFile&)> fail; ///< a Qt call on the file that fails
        QString path;
    } cases[] = {
        {"missing", ENOENT, [](QFile& f) { return f.open(QIODevice::ReadOnly); }, dir.filePath("fehlt.ini")},
        {"below a file", ENOTDIR, [](QFile& f) { return f.open(QIODevice::WriteOnly); },
         blocker + "/neu.ini"},
        {"name too long", ENAMETOOLONG, [](QFile& f) { return f.open(QIODevice::WriteOnly); },
         dir.filePath(QString(300, u'x'))},
        {"a folder", EISDIR, [](QFile& f) { return f.open(QIODevice::ReadOnly); }, dir.path()},
        {"exists", EEXIST, [](QFile& f) { return f.open(QIODevice::WriteOnly | QIODevice::NewOnly); },
         blocker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new QFile per case keeps the error state of the previous case out of this one.
        QFile file(c.path);
        EXPECT_FALSE(c.fail(file));
        EXPECT_EQ(FileDeviceErrorNumber(file), c.number) << file.errorString().toStdString();
        EXPECT_EQ(FileDeviceErrorText(file), SystemErrorText(c.number));
    }

    // After a successful open, the number is 0 and the text is empty.
    QFile fine(blocker);
    ASSERT_TRUE(fine.open(QIODevice::ReadOnly));
    EXPECT_EQ(FileDeviceErrorNumber(fine), 0);
    EXPECT_TRUE(FileDeviceErrorText(fine).isEmpty());
}

} // namespace
