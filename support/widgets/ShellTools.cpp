// SPDX-License-Identifier: MIT
#include "support/widgets/ShellTools.h"

#include "support/widgets/FilePropertiesWindow.h"
#include "support/widgets/SoundPlayer.h"
#include "support/widgets/UserDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString rootPath(TRootFolder root) {
    switch (root) {
    case TRootFolder::Drives:
        return QDir::rootPath();
    }
    return {};
}

} // namespace

QString BrowseForFolder(TRootFolder root, const QString& title, const QString& folderEdit) {
    if (rootPath(root).isEmpty()) {
        return {};
    }
    const QString chosen = ChooseFolder(title, folderEdit);
    // Only existing folders count, as only file-system folders can be chosen in the dialog.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) {
        return {};
    }
    return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}

bool ShowFileProperties(QWidget* owner, const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return false;
    }
    QWidget* parent = owner != nullptr ? owner : QApplication::activeWindow();
    auto* window = new TFilePropertiesWindow(info, parent);
    if (parent == nullptr) {
        // Without an owner window nobody else would free it if the user never closes it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    window->show();
    return true;
}

void PlaySoundFile(const QString& path, bool enabled) {
    if (!enabled) {
        return;
    }
    if (TSoundPlayer* player = TSoundPlayer::instance()) {
        player->play(path);
    }
}
