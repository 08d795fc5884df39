// SPDX-License-Identifier: MIT
#pragma once

#include "patchwell/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

/// Downloads one file on its own thread, streamed into the local file. Every progress report is handed
/// to the thread of `receiver` and the download waits until it has been handled there; Cancel() releases
/// that wait and ends the transfer, so the owner can always stop and join the thread.
class TDownloadThread final : public QThread {
public:
    using TProgressHandler = std::function<void(TDownloadThread* sender, int AWorkCount)>;

    explicit TDownloadThread(QObject* receiver);
    ~TDownloadThread() override;

    // Set by the component before Start.
    QString FileName;    ///< last segment of the address and name of the local file
    QString AddressName; ///< `FileName` as it goes over the wire (percent-encoded)
    QString LocalFolder; ///< folder of the local file, with trailing '/'
    QString BaseAddress; ///< the address without the file name, ending in '/'
    THttpProxy Proxy;
    THttpLimits Limits; ///< with the deadline of the whole download
    qint64 ProgressBase = 0;
    qint64 SizeLimit = -1; ///< more bytes than this end the download; -1: no limit
    TProgressHandler ProgressHandler;

    /// Ends the transfer as soon as possible and releases a waiting progress report. Any thread.
    void Cancel();

    // Results, valid once the thread has finished.
    bool Succeeded() const { return mSucceeded; }
    const QString& ErrorText() const { return mErrorText; }
    qint64 WorkCount() const { return mWorkCount.load(); }
    const QByteArray& Sha256() const { return mSha256; }
    QString LocalPath() const { return LocalFolder + FileName; }
    QString Address() const { return BaseAddress + AddressName; }

protected:
    void run() override;

private:
    void reportProgress(qint64 received);

    QObject* mReceiver; ///< owns this thread and joins it before it goes
    std::atomic<bool> mCancel{false};
    std::mutex mMutex;
    std::condition_variable mHandledChanged;
    bool mHandled = true;
    std::atomic<qint64> mWorkCount{0};
    bool mSucceeded = false;
    QString mErrorText;
    QByteArray mSha256;
};
