// SPDX-License-Identifier: MIT
#include "patchwell/UpdateManifest.h"

#include "patchwell/UpdateRules.h"
#include "support/IniFile.h"

#include <QStringDecoder>
#include <set>

namespace {

QStringList manifestLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QByteArray digestOf(const TIniFile& ini, const QString& section) {
    QByteArray digest;
    ParseSha256(ini.ReadString(section, QStringLiteral("SHA256"), QString()), &digest);
    return digest;
}

} // namespace

TUpdateManifest ReadUpdateManifest(const QByteArray& bytes) {
    const TIniFile ini = TIniFile::FromBytes(bytes, TIniFile::TNumbers::DecimalOrHex);
    TUpdateManifest manifest;
    const QString version = QStringLiteral("Version");
    manifest.Major = ini.ReadInteger(version, QStringLiteral("Major"), 0);
    manifest.Minor = ini.ReadInteger(version, QStringLiteral("Minor"), 0);
    manifest.Release = ini.ReadInteger(version, QStringLiteral("Release"), 0);
    manifest.Build = ini.ReadInteger(version, QStringLiteral("Build"), 0);

    const QString setup = QStringLiteral("Setup");
    manifest.SetupName = ini.ReadString(setup, QStringLiteral("Name"), QString());
    manifest.SetupSha256 = digestOf(ini, setup);
    manifest.SetupStart = ini.ReadBool(setup, QStringLiteral("Start"), false);

    for (int n = 1;; ++n) {
        const QString section = QStringLiteral("File") + PadNumber(n, 3);
        if (!ini.SectionExists(section) || ini.ReadSection(section).isEmpty()) {
            break;
        }
        TManifestFile file;
        file.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
        file.Path = ini.ReadString(section, QStringLiteral("Path"), QString());
        if (!file.Path.isEmpty() && !file.Path.endsWith(u'\\')) {
            file.Path += u'\\';
        }
        file.Sha256 = digestOf(ini, section);
        file.Start = ini.ReadBool(section, QStringLiteral("Start"), false);
        manifest.Files.push_back(std::move(file));
    }
    manifest.Lines = manifestLines(bytes);
    return manifest;
}

const TManifestFile* FirstRefusedFile(const std::vector<TManifestFile>& files,
                                      const QString& workFolderName) {
    std::set<QString> places;
    for (const TManifestFile& file : files) {
        const QString place = ManifestFolderLocal(file.Path) + file.Name;
        if (!IsPlainManifestName(file.Name) || !IsRelativeManifestFolder(file.Path) ||
            place.section(u'/', 0, 0) == workFolderName || !places.insert(place).second) {
            return &file;
        }
    }
    return nullptr;
}
