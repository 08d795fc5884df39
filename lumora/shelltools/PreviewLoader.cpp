// SPDX-License-Identifier: MIT
#include "lumora/shelltools/PreviewLoader.h"

#include "lumora/shelltools/PreviewPicture.h"

TPreviewLoader::TPreviewLoader(QObject* parent) : QObject(parent) {
    // One decode at a time: a second thread would only decode pictures nobody waits for any more.
    mPool.setMaxThreadCount(1);
}

TPreviewLoader::~TPreviewLoader() {
    // The running decode posts its result to this object; the post must happen before the object goes,
    // which then discards it with its other pending events.
    mPool.waitForDone();
}

void TPreviewLoader::Request(const std::filesystem::path& file, QSize box) {
    mWaitingJob = {file, box};
    mWaiting = true;
    if (!mRunning) {
        startWaitingJob();
    }
}

void TPreviewLoader::startWaitingJob() {
    mRunning = true;
    mWaiting = false;
    const TJob job = mWaitingJob;
    mPool.start([this, job] {
        TResult result{job, {}, {}, false};
        result.ok = LoadPreviewPicture(job.file, job.box, &result.picture, &result.error);
        QMetaObject::invokeMethod(
            this, [this, result] { finished(result); }, Qt::QueuedConnection);
    });
}

void TPreviewLoader::finished(const TResult& result) {
    mRunning = false;
    if (mWaiting) {
        // Overtaken by a newer request: that one is what the user wants to see.
        startWaitingJob();
        return;
    }
    if (result.ok) {
        emit Loaded(result.job.file, result.picture);
    } else {
        emit Failed(result.job.file, result.error);
    }
}
