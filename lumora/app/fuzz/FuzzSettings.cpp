// SPDX-License-Identifier: MIT
// libFuzzer entry: the bytes are the settings file "LumoraTool.ini" as a user or another program may have
// left it. The settings are read from it, written back into the same file and read again: they must come
// back unchanged, and every line the program does not know (other sections, keys, comments) must keep
// its value. The same bytes are read as an ini text with hexadecimal numbers too, as manifests are.
#include "lumora/app/SettingsFile.h"
#include "support/IniFile.h"
#include "support/fuzz/FuzzWorkFolder.h"

#include <QFile>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const TFuzzWorkFolder& workFolder() {
    static const TFuzzWorkFolder folder("fuzz-settings");
    return folder;
}

/// Every value of every section and key of `ini`, in file order; keys of the program left out.
QStringList foreignValues(const TIniFile& ini) {
    static const QStringList ours{QStringLiteral("Allgemein"), QStringLiteral("Ordner"),
                                  QStringLiteral("Programme")};
    QStringList values;
    for (const QString& section : ini.ReadSections()) {
        if (ours.contains(section.trimmed(), Qt::CaseInsensitive)) {
            continue;
        }
        for (const QString& key : ini.ReadSection(section)) {
            values << section + u'/' + key + u'=' + ini.ReadString(section, key, QString());
        }
    }
    return values;
}

void readAllValues(const TIniFile& ini) {
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readAllValues(TIniFile::FromBytes(bytes, TIniFile::TNumbers::DecimalOrHex));

    const QString file =
        QFile::decodeName(workFolder().File("LumoraTool.ini", {bytes.constData(), size}).c_str());
    const QSize screen(1366, 768);
    TProgramSettings read;
    ReadSettings(file, read, screen);
    const QStringList foreignBefore = foreignValues(TIniFile(file));
    if (!WriteSettings(file, read)) {
        return 0; // a setting that cannot be stored is refused, and that is all
    }
    TProgramSettings again;
    ReadSettings(file, again, screen);
    if (!(again == read) || foreignValues(TIniFile(file)) != foreignBefore) {
        std::abort();
    }
    return 0;
}
