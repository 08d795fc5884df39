// SPDX-License-Identifier: MIT
#pragma once

#include "patchwell/HttpClient.h"
#include "patchwell/WebUpdateThread.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

/// One file of an update as the manifest lists it.
struct TWUFile {
    QString Name;              ///< the file name as the manifest gives it
    QString Path;              ///< relative folder from the manifest with a trailing backslash, or empty
    QByteArray Sha256;         ///< the digest the manifest announces (32 bytes), empty when it gives none
    qint64 AnnouncedSize = -1; ///< Content-Length of the server's last answer for the file, -1 unknown
};
using TWUFiles = std::vector<TWUFile>;

/// Numbers handed to OnError.
enum TUpdateError {
    ErrorManifest = 1,     ///< the manifest could not be downloaded (p empty)
    ErrorFileMissing = 2,  ///< a file is not available or its name breaks the rules (p = its name)
    ErrorWorkFolder = 3,   ///< the working folder could not be prepared (p empty)
    ErrorFileFolder = 4,   ///< the folder for a file could not be created (p = that folder)
    ErrorVerification = 5, ///< an update failed its verification, download or start (p = the file's name)
};

/// How long the update may wait for the network. The defaults suit a slow line; a server that sends too
/// slowly, or nothing at all, ends the check or the download with an error instead of holding it for good.
struct TUpdateTimeLimits {
    int CheckSeconds = 60;      ///< the whole check: manifest, signature and the files' announcements
    int DownloadSeconds = 3600; ///< each file's download
    int LowSpeedBytes = 512;    ///< a transfer slower than this many bytes a second ...
    int StallSeconds = 60;      ///< ... for this long ends
};

/// The online update: fetches the signed manifest, compares versions, downloads the files one at a time
/// on a TDownloadThread, verifies every one of them, and installs them all or none: by starting the setup
/// program, or by putting the files in place itself. All operations and events run on the thread that
/// owns the object.
class TNvWebUpdate : public QObject {
public:
    using TOnUpdateFound = std::function<void(TNvWebUpdate* sender, bool& download)>;
    using TOnNoUpdateFound = std::function<void(TNvWebUpdate* sender)>;
    using TOnError = std::function<void(TNvWebUpdate* sender, int ErrorNum, const QString& p)>;
    using TOnDownloadcomplete = std::function<void(TNvWebUpdate* sender, bool& Start)>;
    using TOnWorkEvent = std::function<void(TDownloadThread* Sender, int AWorkCount)>;
    using TOnNextFile = std::function<void(TNvWebUpdate* sender, int FileNum, const QString& FileName)>;

    /// `progDir`: folder of the updater's executable (the program folder); empty means the running
    /// program's own folder.
    explicit TNvWebUpdate(QObject* parent = nullptr, const QString& progDir = QString());
    ~TNvWebUpdate() override;

    // Configuration.
    const QString& IniName() const { return mIniName; }
    void SetIniName(const QString& value) { mIniName = value; }
    const QString& UpdateURL() const { return mUpdateURL; }
    /// Stores the address with "http://" in front unless it has a scheme, and a trailing "/".
    void SetUpdateURL(const QString& value);
    /// False while the address names no server (nothing configured): a check then ends with error 1 and
    /// "Es ist kein Update-Server eingerichtet." without asking the network.
    bool ServerConfigured() const;
    const QString& InfoUrl() const { return mInfoUrl; }
    void SetInfoUrl(const QString& value) { mInfoUrl = value; }
    /// The public key the manifest's signature must match: the base64 line of a minisign public key,
    /// or a whole minisign public key file.
    const QString& UpdateKey() const { return mUpdateKey; }
    void SetUpdateKey(const QString& value) { mUpdateKey = value; }
    bool UseProxy() const { return mUseProxy; }
    void SetUseProxy(bool value) { mUseProxy = value; }
    const QString& PrxyServer() const { return mPrxyServer; }
    void SetPrxyServer(const QString& value) { mPrxyServer = value; }
    const QString& PrxyPort() const { return mPrxyPort; }
    void SetPrxyPort(const QString& value) { mPrxyPort = value; }
    const QString& PrxyUsername() const { return mPrxyUsername; }
    void SetPrxyUsername(const QString& value) { mPrxyUsername = value; }
    const QString& PrxyPassword() const { return mPrxyPassword; }
    void SetPrxyPassword(const QString& value) { mPrxyPassword = value; }
    const QString& TmpDirName() const { return mTmpDirName; }
    void SetTmpDirName(const QString& value) { mTmpDirName = value; }
    bool InPlaceVersionCheck() const { return mInPlaceVersionCheck; }
    void SetInPlaceVersionCheck(bool value) { mInPlaceVersionCheck = value; }
    const QString& CheckFileVersion() const { return mCheckFileVersion; }
    void SetCheckFileVersion(const QString& value) { mCheckFileVersion = value; }
    bool UseSetup() const { return mUseSetup; }
    void SetUseSetup(bool value) { mUseSetup = value; }
    /// When set, each check takes the mode from the manifest: setup mode when it names a setup program
    /// ("Setup"/"Name"), script mode otherwise.
    bool SetupFromManifest() const { return mSetupFromManifest; }
    void SetSetupFromManifest(bool value) { mSetupFromManifest = value; }
    bool Silent() const { return mSilent; }
    void SetSilent(bool value) { mSilent = value; }
    const TUpdateTimeLimits& TimeLimits() const { return mTimeLimits; }
    void SetTimeLimits(const TUpdateTimeLimits& limits);
    const QString& AktProgVersion() const { return mAktProgVersion; }
    static QString Version() { return QStringLiteral("1.0.0.6"); }

    // Events; an unset one is skipped.
    TOnUpdateFound OnUpdateFound;
    TOnNoUpdateFound OnNoUpdateFound;
    TOnError OnError;
    TOnDownloadcomplete OnDownloadComplete;
    TOnWorkEvent OnDownloadProgress;
    TOnNextFile OnNextFile;
    /// Shows a server's status line when a file check failed, or why the installed program could not be
    /// started (an error box in the window).
    std::function<void(const QString& statusLine)> OnShowError;
    /// Opens the information page after a finished download.
    std::function<void(const QString& url)> OnOpenUrl;
    /// Closes the updater's main window after the installation was handed over or done.
    std::function<void()> OnCloseMainWindow;

    /// The check. Blocks for the requests, fires the events, and starts the download when OnUpdateFound
    /// asks for it. Writes nothing: the working folder is made only for a download. False (with the
    /// conversion message in `error`) only when the installed version or the proxy port is no number;
    /// then no event fires. While a download runs it does nothing.
    bool CheckForUpdate(QString* error);

    /// True when a HEAD request for `url` answers 200.
    bool FileAvailable(const QString& url);
    /// Adds the announced sizes of all files to TotalSize.
    void SumDownloadSize();
    /// Starts the download of the file at FileIndex and advances FileIndex.
    void DownloadNextFile();
    /// Verifies every downloaded file again and installs: starts the setup program, or puts all files in
    /// place (all or none, see InstallAllOrNothing) and starts the start file. With `closeAfter` the main
    /// window is closed once that is done. False (after OnError 5) when nothing was started or installed.
    bool Install(bool closeAfter);

    /// Folder below which the setup program is downloaded: private to the user (the user's cache folder),
    /// with a trailing separator.
    QString GetTempFolder() const;
    /// One string of a program's embedded version block; empty unless the file is an executable program.
    static QString ReadVersionString(const QString& path, const QString& name);

    // State after a check.
    const TWUFiles& Files() const { return mFiles; }
    int FileIndex() const { return mFileIndex; }
    const QString& NewVersion() const { return mNewVersion; }
    const QStringList& NewsLines() const { return mNewsLines; }
    const QString& SetupName() const { return mSetupName; }
    const QString& StartFile() const { return mStartFile; }
    const QString& ProgDir() const { return mProgDir; }
    const QString& TmpDir() const { return mTmpDir; }
    qint64 TotalSize() const { return mTotalSize; }
    qint64 DoneSize() const { return mDoneSize; }
    bool IsDownloading() const { return mThread != nullptr; }
    /// The precise reason of the last OnError, for logs and the command line.
    const QString& LastErrorText() const { return mLastErrorText; }

private:
    /// A file of the current run that arrived and passed its checks.
    struct TReceivedFile {
        QString Name;
        QString LocalPath;
        QString Folder; ///< relative local folder with trailing '/', or empty
        QByteArray Sha256;
        qint64 Size = 0;
    };

    void DownloadFinished();
    bool fetchVerifiedManifest(QByteArray* manifest);
    void readSetupEntry(const struct TUpdateManifest& manifest);
    bool readFileEntries(const struct TUpdateManifest& manifest);
    bool applyProxy(QString* error);
    void startDownloadRun();
    bool verifyReceivedFile(const TReceivedFile& file, QString* error) const;
    bool installFiles(QString* failedTarget, QString* error) const;
    void startInstalledProgram();
    void raiseError(int number, const QString& p, const QString& reason);
    /// Ends the download run with OnError: the working folder and all in it go.
    void failRun(int number, const QString& p, const QString& reason);
    void removeWorkFolder();

    QString mIniName;
    QString mUpdateURL = QStringLiteral("http://"); ///< what an empty address becomes
    QString mInfoUrl;
    QString mUpdateKey;
    bool mUseProxy = false;
    QString mPrxyServer;
    QString mPrxyPort;
    QString mPrxyUsername;
    QString mPrxyPassword;
    QString mTmpDirName = QStringLiteral("Webupates");
    bool mInPlaceVersionCheck = false;
    QString mCheckFileVersion;
    bool mUseSetup = true;
    bool mSilent = false;
    bool mSetupFromManifest = false;
    TUpdateTimeLimits mTimeLimits;
    QString mAktProgVersion;

    TWUFiles mFiles;
    int mFileIndex = 0;
    QString mNewVersion;
    QStringList mNewsLines;
    QString mSetupName;
    QString mStartFile;
    QString mProgDir;
    QString mTmpDir;
    bool mWorkFolderInUse = false; ///< a download run made the working folder and has not handed it on
    QStringList mMissingFiles;     ///< files of the manifest the server does not have: nothing is installed
    qint64 mTotalSize = 0;
    qint64 mDoneSize = 0;
    QString mLastErrorText;

    THttpClient mHttp;
    THttpResponse mLastHead;
    std::unique_ptr<TDownloadThread> mThread;
    int mThreadFileIndex = -1;
    std::vector<TReceivedFile> mReceived;
};
