// SPDX-License-Identifier: MIT
#include "support/widgets/ShellTools.h"

#include "support/widgets/UserDialogs.h"

#include <QDir>

QString BrowseForFolder(TRootFolder root, const QString& title) {
    Q_UNUSED(root);
    const QString chosen = userDialogs().getExistingDirectory(title, QDir::rootPath());
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(chosen));
}

bool ShowFileProperties(QWidget* owner, const QString& path) {
    Q_UNUSED(owner);
    Q_UNUSED(path);
    return false;
}

void PlaySoundFile(const QString& path, bool enabled) {
    Q_UNUSED(path);
    Q_UNUSED(enabled);
}
