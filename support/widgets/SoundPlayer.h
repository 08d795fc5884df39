// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QUrl>

class QSoundEffect;

/// The one player behind PlaySoundFile: a new sound cuts the one still playing. Lives as a child of the
/// application object, so it goes away with it.
class TSoundPlayer final : public QObject {
    Q_OBJECT
public:
    /// The player, created on first use; nullptr without a running application.
    static TSoundPlayer* instance();

    /// Starts the wave file `path` and returns at once. A missing file or audio device stays silent;
    /// false then.
    bool play(const QString& path);
    /// The sound started last; empty before the first one.
    QUrl source() const;

private:
    explicit TSoundPlayer(QObject* parent);

    /// Created with the first sound: without an audio device nothing of the audio back end is touched.
    QSoundEffect* mEffect = nullptr;
};
