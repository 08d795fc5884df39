// SPDX-License-Identifier: MIT
#pragma once

#include "PatchwellTestSupport.h"
#include "patchwell/WebUpdate.h"
#include "support/RecordingProgramLauncher.h"

#include <memory>

namespace patchwell_test {

/// A server with a signed manifest, an installed program of version 1.0.0.0 in a program folder, and a
/// TNvWebUpdate whose events are recorded.
class WebUpdateFixture : public ::testing::Test {
protected:
    struct TEvent {
        QString kind; ///< "found", "none", "error", "next", "complete"
        int number = 0;
        QString p;
    };

    void SetUp() override {
        ASSERT_TRUE(mServer.Running());
        ASSERT_TRUE(mKeys.Ok());
        mInstalled = mProgDir.filePath(QStringLiteral("lumora"));
        writeProgram(mInstalled, QStringLiteral("1.0.0.0"));
        MakeUpdate();
    }

    void MakeUpdate() {
        mUpdate = std::make_unique<TNvWebUpdate>(nullptr, mProgDir.path());
        mUpdate->SetUpdateURL(mServer.Url());
        mUpdate->SetIniName(QStringLiteral("lumora.ini"));
        mUpdate->SetUpdateKey(mKeys.PublicKeyLine());
        mUpdate->SetCheckFileVersion(mInstalled);
        mUpdate->OnUpdateFound = [this](TNvWebUpdate*, bool& download) {
            mEvents.append({QStringLiteral("found"), 0, QString()});
            download = mWantDownload;
        };
        mUpdate->OnNoUpdateFound = [this](TNvWebUpdate*) {
            mEvents.append({QStringLiteral("none"), 0, QString()});
        };
        mUpdate->OnError = [this](TNvWebUpdate* sender, int number, const QString& p) {
            mEvents.append({QStringLiteral("error"), number, p});
            mErrorTexts << sender->LastErrorText();
        };
        mUpdate->OnNextFile = [this](TNvWebUpdate* sender, int index, const QString& name) {
            // Strictly one download at a time: no thread may run when the next file is announced.
            mDownloadRunningAtNextFile = mDownloadRunningAtNextFile || sender->IsDownloading();
            mEvents.append({QStringLiteral("next"), index, name});
        };
        mUpdate->OnDownloadProgress = [this](TDownloadThread*, int work) {
            mProgress << work;
        };
        mUpdate->OnDownloadComplete = [this](TNvWebUpdate*, bool& start) {
            mEvents.append({QStringLiteral("complete"), 0, QString()});
            start = mStartOnComplete;
        };
        mUpdate->OnShowError = [this](const QString& statusLine) {
            mShownErrors << statusLine;
        };
        mUpdate->OnCloseMainWindow = [this] {
            ++mCloseCount;
        };
    }

    /// Puts `bytes` on the server as `path` (below its root).
    void Serve(const QString& path, const QByteArray& bytes) {
        writeFile(mServer.Root() + u'/' + path, bytes);
    }

    /// Puts the manifest on the server (in `folder`) and signs it with the real minisign.
    void Publish(const QByteArray& manifest, const QString& folder = QString()) {
        const QString path = mServer.Root() + u'/' + folder + QStringLiteral("lumora.ini");
        writeFile(path, manifest);
        ASSERT_TRUE(mKeys.Sign(path));
    }

    static QByteArray SetupManifest(const QString& version, const QString& setupName, const QByteArray& setup,
                                    const QByteArray& extra = QByteArray()) {
        const QStringList v = version.split(u'.');
        return QStringLiteral("[Version]\r\nMajor=%1\r\nMinor=%2\r\nRelease=%3\r\nBuild=%4\r\n\r\n"
                              "[Setup]\r\nName=%5\r\nSHA256=%6\r\n")
                   .arg(v[0], v[1], v[2], v[3], setupName, sha256Hex(setup))
                   .toUtf8() +
               extra;
    }

    /// Runs the check; false when it ended with a conversion error (kept in mConversionError).
    bool Check(bool download) {
        mWantDownload = download;
        mConversionError.clear();
        return mUpdate->CheckForUpdate(&mConversionError);
    }

    /// Waits (on events) until the download run has ended.
    void WaitForRunEnd() {
        processEventsUntil([this] { return !mUpdate->IsDownloading(); });
    }

    QStringList Kinds() const {
        QStringList kinds;
        for (const TEvent& e : mEvents) {
            kinds << e.kind;
        }
        return kinds;
    }
    QList<TEvent> Errors() const {
        QList<TEvent> errors;
        for (const TEvent& e : mEvents) {
            if (e.kind == u"error") {
                errors << e;
            }
        }
        return errors;
    }

    TPrivateHome mHome;
    TTestServer mServer;
    TMinisignKeys mKeys;
    QTemporaryDir mProgDir;
    QString mInstalled;
    TRecordingProgramLauncher mLauncher;
    std::unique_ptr<TNvWebUpdate> mUpdate;

    bool mWantDownload = false;
    bool mStartOnComplete = true;
    QList<TEvent> mEvents;
    QStringList mErrorTexts;
    QStringList mShownErrors;
    QList<int> mProgress;
    int mCloseCount = 0;
    bool mDownloadRunningAtNextFile = false;
    QString mConversionError;
};

} // namespace patchwell_test
