// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <filesystem>

/// Decodes preview pictures off the window thread, one at a time. When requests come faster than
/// pictures decode, only the latest one is reported: a request made while another decodes replaces any
/// request still waiting, and the result of a decode that a newer request overtook is dropped.
class TPreviewLoader final : public QObject {
    Q_OBJECT
public:
    explicit TPreviewLoader(QObject* parent = nullptr);
    /// Waits for a decode still running; its result is dropped.
    ~TPreviewLoader() override;

    /// Asks for the picture of `file` (its real path) for a window of size `box` (see LoadPreviewPicture).
    void Request(const std::filesystem::path& file, QSize box);

    /// True while a decode runs or a request waits.
    bool Busy() const { return mRunning || mWaiting; }

signals:
    /// The picture of the latest request.
    void Loaded(const std::filesystem::path& file, const QImage& picture);
    /// The latest request's file could not be read; `error` is the message for the user.
    void Failed(const std::filesystem::path& file, const QString& error);

private:
    struct TJob {
        std::filesystem::path file;
        QSize box;
    };
    struct TResult {
        TJob job;
        QImage picture;
        QString error;
        bool ok = false;
    };

    void startWaitingJob();
    void finished(const TResult& result);

    TJob mWaitingJob;
    bool mWaiting = false;
    bool mRunning = false;
    QThreadPool mPool;
};
