// SPDX-License-Identifier: MIT
#include "support/widgets/ProgramIcons.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

QString ownIconFile(const QString& name) {
    return QStringLiteral(":/lumora/icons/") + name + QStringLiteral(".svg");
}

/// The theme's icon `name`, then its generic `genericName`, then ours of `ownName`.
QIcon themedWithFallback(const QString& name, const QString& genericName, const QString& ownName) {
    if (QIcon::hasThemeIcon(name)) {
        return QIcon::fromTheme(name);
    }
    return QIcon::fromTheme(genericName, OwnIcon(ownName));
}

} // namespace

void SetUpIconTheme() {
    const QString program = QLatin1String(ProgramIconThemeName);
    // A desktop theme may lack some names; ours fills those gaps before our own pictures do.
    QIcon::setFallbackThemeName(program);
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor")) {
        return;
    }
    // Without a desktop, Qt searches no system folder for themes.
    QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList systemFolders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& folder : systemFolders) {
        if (!searchPaths.contains(folder)) {
            searchPaths.append(folder);
        }
    }
    QIcon::setThemeSearchPaths(searchPaths);
    for (const QString& folder : systemFolders) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + program + QStringLiteral("/index.theme"))) {
            QIcon::setThemeName(program);
            return;
        }
    }
}

QIcon ProgramIcon(const QString& name) {
    return QIcon::fromTheme(name, OwnIcon(name));
}

QIcon OwnIcon(const QString& name) {
    const QString file = ownIconFile(name);
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

QIcon TFileTypeIconProvider::icon(const QFileInfo& info) const {
    if (info.isDir()) {
        return QAbstractFileIconProvider::icon(info);
    }
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(info);
    // The list shows images; any other type still gets the image picture rather than a blank page.
    return themedWithFallback(type.iconName(), type.genericIconName(), QStringLiteral("image-x-generic"));
}
