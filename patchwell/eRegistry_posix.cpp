// SPDX-License-Identifier: MIT
#include "patchwell/eRegistry.h"
#include "support/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString RegistryFilePath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : QDir(config).filePath(QStringLiteral("Brasko/Registry.ini"));
}

QString TeRegistry::ReadRegString(TRegistryRoot root, const QString& keyPath, const QString& name) const {
    if (root != TRegistryRoot::CurrentUser) {
        return {};
    }
    const QString path = RegistryFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    return TIniFile(path).ReadString(keyPath, name, QString());
}
