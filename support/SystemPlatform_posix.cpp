// SPDX-License-Identifier: MIT
#include "support/SystemPlatform.h"

#include <QFile>
#include <QTextStream>
#include <clocale>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

// The platform's user name buffer held 100 characters including the terminator; longer names failed.
constexpr qsizetype kMaxUserNameLength = 99;

// Strips one pair of matching outer quotes, double or single: "\"My System\"" becomes My System,
// while a value with unmatched quotes such as 'x" is returned unchanged.
QString unquote(QString value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

QString prettyName() {
    // The first file that opens and holds a PRETTY_NAME line decides; a file without one moves on
    // to the next path, and with neither the result is empty.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            continue;
        }
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.startsWith(u"PRETTY_NAME=")) {
                // 12 is the length of "PRETTY_NAME=", so mid(12) keeps only the value.
                return unquote(line.mid(12));
            }
        }
    }
    return {};
}

} // namespace

QString platformUserName() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system suggests no size, and 16384 bytes are used then; an entry
    // that still does not fit makes getpwuid_r fail, which yields empty text.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // The effective user id is looked up, so a set-user-id program reports the user it runs as.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr) {
        return {};
    }
    const QString name = QString::fromLocal8Bit(found->pw_name);
    // Names over kMaxUserNameLength characters give empty text, the same as a failed lookup.
    return name.size() > kMaxUserNameLength ? QString() : name;
}

QString platformVersionText() {
    utsname system{};
    const QString kernel = uname(&system) == 0 ? QString::fromLocal8Bit(system.release) : QString();
    QString name = prettyName();
    if (name.isEmpty()) {
        name = uname(&system) == 0 ? QString::fromLocal8Bit(system.sysname)
                                   : QStringLiteral("Unbekannte Version");
    }
    // Produces for example "My System 1   (6.1.0)"; when uname fails the kernel part is empty and
    // the parentheses stay, as in "Unbekannte Version   ()".
    return name + QStringLiteral("   (") + kernel + u')';
}

QString platformGermanErrorMessage(int errorNumber) {
    // The message catalogue decides: without German translations strerror_l falls back to English, which
    // the comparison with the untranslated text detects.
    const locale_t german = newlocale(LC_MESSAGES_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (german == static_cast<locale_t>(nullptr)) {
        return {};
    }
    const locale_t plain = newlocale(LC_MESSAGES_MASK, "C", static_cast<locale_t>(nullptr));
    QString text = QString::fromUtf8(strerror_l(errorNumber, german));
    // If the C locale cannot be made, the German text is returned without the comparison.
    if (plain != static_cast<locale_t>(nullptr)) {
        if (text == QString::fromUtf8(strerror_l(errorNumber, plain))) {
            text.clear();
        }
        freelocale(plain);
    }
    // Each call creates fresh locales, so both are freed before returning.
    freelocale(german);
    return text;
}

std::optional<std::chrono::system_clock::time_point> platformLastWriteTime(const QString& path) {
    struct stat status {};
    // stat follows symbolic links, so a link reports its target's time, and a link to a folder
    // gives nothing.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    const auto sinceEpoch =
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    // duration_cast truncates toward zero to the clock's tick; with microsecond ticks, 1 s plus
    // 123456789 ns becomes 1.123456 s.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

std::optional<TLocalClock> platformLocalClock(std::int64_t secondsSinceEpoch) {
    const auto instant = static_cast<std::time_t>(secondsSinceEpoch);
    // Where time_t is 32 bits wide, a value outside its range changes when narrowed, and this
    // round trip catches it before localtime_r converts a wrong instant.
    if (static_cast<std::int64_t>(instant) != secondsSinceEpoch) {
        return std::nullopt;
    }
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become Year
    // 2000 and Month 1.
    return TLocalClock{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

void platformReloadTimeZone() {
    // localtime_r reads the zone only once unless told to read it again.
    tzset();
}
