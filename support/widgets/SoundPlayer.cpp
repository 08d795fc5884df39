// SPDX-License-Identifier: MIT
#include "support/widgets/SoundPlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>

TSoundPlayer::TSoundPlayer(QObject* parent) : QObject(parent) {}

TSoundPlayer* TSoundPlayer::instance() {
    static QPointer<TSoundPlayer> player;
    QCoreApplication* application = QCoreApplication::instance();
    if (player.isNull() && application != nullptr) {
        player = new TSoundPlayer(application);
    }
    return player.data();
}

bool TSoundPlayer::play(const QString& path) {
    // End-of-job and error sounds are a courtesy: nothing may stop or interrupt a job because of them.
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return false;
    }
    // QSoundEffect plays wave files through the audio device directly; the media player's decoding
    // pipeline crashes on systems where its plug-ins are missing.
    if (mEffect == nullptr) {
        mEffect = new QSoundEffect(device, this);
    }
    mEffect->stop();
    mEffect->setSource(QUrl::fromLocalFile(path));
    mEffect->play();
    return true;
}

QUrl TSoundPlayer::source() const {
    return mEffect != nullptr ? mEffect->source() : QUrl();
}
