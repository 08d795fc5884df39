// SPDX-License-Identifier: MIT
#include "patchwell/WebUpdateThread.h"

#include "support/FileWriter.h"

#include <QCryptographicHash>
#include <limits>

TDownloadThread::TDownloadThread(QObject* receiver) : mReceiver(receiver) {}

// Cancel must come before wait(): it wakes a report blocked in reportProgress and sets the flag
// the transfer watches. Otherwise the join could hang on a report that the destructor's own thread
// would have to handle.
TDownloadThread::~TDownloadThread() {
    Cancel();
    wait();
}

void TDownloadThread::Cancel() {
    {
        const std::lock_guard lock(mMutex);
        mCancel = true;
    }
    // Notifying after the lock is released lets the woken waiter take the mutex at once.
    // notify_all also wakes a handler-side waiter, not only the download thread.
    mHandledChanged.notify_all();
}

void TDownloadThread::reportProgress(qint64 received) {
    // The byte count is kept even when no handler is set, so WorkCount() stays current.
    mWorkCount = received;
    if (!ProgressHandler || mReceiver == nullptr) {
        return;
    }
    const qint64 total = ProgressBase + received;
    // The total is clamped to int. For example, ProgressBase 2147483000 plus 1000 received bytes
    // is reported as 2147483647.
    const int work = static_cast<int>(std::min<qint64>(total, std::numeric_limits<int>::max()));
    {
        const std::lock_guard lock(mMutex);
        // This check runs under the lock so that a report raised after Cancel neither posts nor
        // waits.
        if (mCancel) {
            return;
        }
        // mHandled is cleared before posting, so the wait below cannot see the flag of an earlier
        // report.
        mHandled = false;
    }
    // The receiver owns this thread and joins it before it goes, so the report either runs while both
    // exist or is dropped together with the receiver's pending events.
    QMetaObject::invokeMethod(
        mReceiver,
        [this, work] {
            // This runs on the receiver's thread, while the download thread waits below.
            ProgressHandler(this, work);
            {
                const std::lock_guard lock(mMutex);
                mHandled = true;
            }
            mHandledChanged.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mMutex);
    // Each report holds the download until the handler has run, or until Cancel releases it.
    mHandledChanged.wait(lock, [this] { return mHandled || mCancel.load(); });
}

void TDownloadThread::run() {
    THttpClient client;
    client.SetProxy(Proxy);
    client.SetLimits(Limits);
    TFileWriter file(LocalPath());
    QCryptographicHash digest(QCryptographicHash::Sha256);
    qint64 written = 0;
    QString error;
    // Bytes are counted before hashing or writing, so the piece that crosses SizeLimit is neither
    // hashed nor written. With SizeLimit 1000, pieces of 600 and 600 stop at 1200.
    const auto sink = [&](QByteArrayView piece, QString* sinkError) {
        written += piece.size();
        if (SizeLimit >= 0 && written > SizeLimit) {
            *sinkError = QStringLiteral("Die Datei %1 ist größer als angekündigt.").arg(FileName);
            return false;
        }
        digest.addData(piece);
        return file.Write(piece, sinkError);
    };
    const auto progress = [this](qint64 received) {
        reportProgress(received);
    };
    THttpResponse response;
    // Short-circuit order: the file is opened first, Commit runs only after a complete Get, and
    // mCancel lets the client stop early.
    mSucceeded = file.Open(&error) && client.Get(Address(), sink, progress, &mCancel, &response, &error) &&
                 file.Commit(&error);
    if (mSucceeded) {
        mSha256 = digest.result();
    } else {
        mErrorText = error;
    }
}
