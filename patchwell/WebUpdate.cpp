// SPDX-License-Identifier: MIT
#include "patchwell/WebUpdate.h"

#include "patchwell/FileInstaller.h"
#include "patchwell/Minisign.h"
#include "patchwell/UpdateManifest.h"
#include "patchwell/UpdateRules.h"
#include "patchwell/WorkFolder.h"
#include "support/ProgramLauncher.h"
#include "support/eSysInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <chrono>
#include <optional>

namespace {

// A manifest is a few kilobytes; anything near this is no manifest and is not read into memory.
constexpr qint64 kManifestLimit = 1024 * 1024;
constexpr qint64 kSignatureLimit = 16 * 1024;
constexpr unsigned kStartFileMode = 0755;
constexpr unsigned kNewFileMode = 0644;
constexpr unsigned kSetupMode = 0700;

/// Gives the requests of `http` one common deadline `seconds` from now, for as long as it lives.
class TDeadline {
public:
    TDeadline(THttpClient& http, int seconds) : mHttp(http), mSaved(http.Limits()) {
        THttpLimits limits = mSaved;
        limits.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        mHttp.SetLimits(limits);
    }
    ~TDeadline() { mHttp.SetLimits(mSaved); }
    TDeadline(const TDeadline&) = delete;
    TDeadline& operator=(const TDeadline&) = delete;

private:
    THttpClient& mHttp;
    THttpLimits mSaved;
};

QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

/// GET into memory, refusing bodies above `limit`.
bool getCapped(THttpClient& http, const QString& url, qint64 limit, QByteArray* body, QString* error) {
    body->clear();
    const auto sink = [&](QByteArrayView piece, QString* sinkError) {
        if (body->size() + piece.size() > limit) {
            *sinkError = QStringLiteral("Die Datei %1 ist größer als erlaubt.").arg(url);
            return false;
        }
        body->append(piece);
        return true;
    };
    THttpResponse response;
    return http.Get(url, sink, {}, nullptr, &response, error);
}

QByteArray fileSha256(const QString& path, qint64* size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file)) {
        return {};
    }
    *size = file.size();
    return digest.result();
}

} // namespace

TNvWebUpdate::TNvWebUpdate(QObject* parent, const QString& progDir)
    : QObject(parent), mProgDir(withSlash(progDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : QDir::cleanPath(progDir))) {
    mAktProgVersion =
        TSysInfo()
            .GetVersionInfo(QCoreApplication::applicationFilePath(), QStringLiteral("ProductVersion"))
            .trimmed();
    SetTimeLimits(mTimeLimits);
}

TNvWebUpdate::~TNvWebUpdate() {
    // Closing the updater during a download: stop the transfer and let the thread end before we go, and
    // leave nothing of the unfinished update behind.
    if (mThread) {
        mThread->Cancel();
        mThread->wait();
    }
    removeWorkFolder();
}

void TNvWebUpdate::SetTimeLimits(const TUpdateTimeLimits& limits) {
    mTimeLimits = limits;
    THttpLimits http = mHttp.Limits();
    http.ConnectSeconds = std::min(THttpLimits().ConnectSeconds, limits.CheckSeconds);
    http.LowSpeedBytes = limits.LowSpeedBytes;
    http.StallSeconds = limits.StallSeconds;
    mHttp.SetLimits(http);
}

void TNvWebUpdate::SetUpdateURL(const QString& value) {
    if (value != mUpdateURL) {
        mUpdateURL = NormaliseUpdateAddress(value, true);
    }
}

bool TNvWebUpdate::ServerConfigured() const {
    return !QUrl(mUpdateURL).host().isEmpty();
}

QString TNvWebUpdate::GetTempFolder() const {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return withSlash(QDir(cache).filePath(QStringLiteral("Brasko/LumoraTool")));
}

QString TNvWebUpdate::ReadVersionString(const QString& path, const QString& name) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        return {};
    }
    return TSysInfo().GetVersionInfo(path, name);
}

void TNvWebUpdate::raiseError(int number, const QString& p, const QString& reason) {
    mLastErrorText = reason;
    if (OnError) {
        OnError(this, number, p);
    }
}

void TNvWebUpdate::removeWorkFolder() {
    if (mWorkFolderInUse) {
        RemoveWorkFolder(mTmpDir);
        mWorkFolderInUse = false;
    }
}

void TNvWebUpdate::failRun(int number, const QString& p, const QString& reason) {
    removeWorkFolder();
    raiseError(number, p, reason);
}

bool TNvWebUpdate::applyProxy(QString* error) {
    if (!mUseProxy) {
        // Unlike a client that keeps its proxy once set, switching the proxy off really goes direct.
        THttpProxy proxy = mHttp.Proxy();
        proxy.UseProxy = false;
        mHttp.SetProxy(proxy);
        return true;
    }
    THttpProxy proxy = mHttp.Proxy();
    proxy.UseProxy = true;
    const QString port = mPrxyPort.trimmed();
    if (!port.isEmpty()) {
        qint64 number = 0;
        if (!ParseDecimal(port, &number) || number < 0 || number > 65535) {
            if (error != nullptr) {
                *error = QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert").arg(port);
            }
            return false;
        }
        proxy.Port = static_cast<int>(number);
    }
    // Empty fields keep what the client had, as the settings of earlier checks stay in force.
    if (!mPrxyServer.trimmed().isEmpty()) {
        proxy.Host = mPrxyServer.trimmed();
    }
    if (!mPrxyUsername.trimmed().isEmpty()) {
        proxy.UserName = mPrxyUsername.trimmed();
    }
    if (!mPrxyPassword.trimmed().isEmpty()) {
        proxy.Password = mPrxyPassword.trimmed();
    }
    mHttp.SetProxy(proxy);
    return true;
}

bool TNvWebUpdate::FileAvailable(const QString& url) {
    QString error;
    const bool answered = mHttp.Head(url, &mLastHead, &error);
    if (!answered || mLastHead.StatusCode != 200) {
        if (OnShowError) {
            OnShowError(mLastHead.StatusLine);
        }
        mLastErrorText =
            answered ? QStringLiteral("Der Server meldet für %1: %2").arg(url, mLastHead.StatusLine) : error;
        return false;
    }
    return true;
}

bool TNvWebUpdate::fetchVerifiedManifest(QByteArray* manifest) {
    QString error;
    if (!getCapped(mHttp, mUpdateURL + EncodedAddressName(mIniName), kManifestLimit, manifest, &error)) {
        raiseError(ErrorManifest, QString(), error);
        return false;
    }
    // Nothing of the manifest is used before its signature has been checked against our key.
    TMinisignPublicKey key;
    QByteArray signature;
    const QString signatureName = mIniName + QStringLiteral(".minisig");
    if (!ParseMinisignPublicKey(mUpdateKey, &key, &error)) {
        raiseError(ErrorVerification, mIniName, error);
        return false;
    }
    if (!getCapped(mHttp, mUpdateURL + EncodedAddressName(signatureName), kSignatureLimit, &signature,
                   &error)) {
        raiseError(ErrorVerification, mIniName,
                   QStringLiteral("Die Signatur %1 fehlt: %2").arg(signatureName, error));
        return false;
    }
    if (!VerifyMinisignSignature(*manifest, signature, key, &error)) {
        raiseError(ErrorVerification, mIniName, QStringLiteral("%1: %2").arg(mIniName, error));
        return false;
    }
    return true;
}

void TNvWebUpdate::readSetupEntry(const TUpdateManifest& manifest) {
    mSetupName = manifest.SetupName;
    const QString name = mSetupName.trimmed();
    if (!IsPlainManifestName(name)) {
        // A name that could lead anywhere makes the whole update untrustworthy: none of it is installed.
        raiseError(
            ErrorVerification, name,
            QStringLiteral("Der Dateiname \"%1\" ist nicht erlaubt; das Update wird nicht installiert.")
                .arg(name));
        return;
    }
    // Every check adds one entry while only the first carries the name: the size count relies on it.
    mFiles.emplace_back();
    TWUFile& first = mFiles.front();
    first.Name = name;
    first.Sha256 = manifest.SetupSha256;
    if (mStartFile.isEmpty() && manifest.SetupStart) {
        mStartFile = mSetupName;
    }
}

bool TNvWebUpdate::readFileEntries(const TUpdateManifest& manifest) {
    mFiles.clear();
    mMissingFiles.clear();
    if (const TManifestFile* refused = FirstRefusedFile(manifest.Files, mTmpDirName)) {
        // An entry that could lead out of the program folder (or names one place twice) makes the whole
        // update untrustworthy: it stops here, before any file is fetched or installed.
        raiseError(ErrorVerification, refused->Name,
                   QStringLiteral("Der Dateiname \"%1\" im Ordner \"%2\" ist nicht erlaubt; das Update wird "
                                  "nicht installiert.")
                       .arg(refused->Name, refused->Path));
        return false;
    }
    for (const TManifestFile& file : manifest.Files) {
        if (!FileAvailable(mUpdateURL + ManifestFolderAddress(file.Path) + EncodedAddressName(file.Name))) {
            mMissingFiles << file.Name;
            raiseError(ErrorFileMissing, file.Name, mLastErrorText);
            continue;
        }
        if (mStartFile.isEmpty() && file.Start) {
            mStartFile = file.Name;
        }
        mFiles.push_back({file.Name, file.Path, file.Sha256, mLastHead.ContentLength});
    }
    return true;
}

bool TNvWebUpdate::CheckForUpdate(QString* error) {
    if (mThread) {
        return true; // one download at a time; the running one goes on
    }
    mDoneSize = 0;
    mReceived.clear();
    mMissingFiles.clear();
    if (!applyProxy(error)) {
        return false;
    }
    if (!ServerConfigured()) {
        raiseError(ErrorManifest, QString(), QStringLiteral("Es ist kein Update-Server eingerichtet."));
        return true;
    }
    if (!IsPlainManifestName(mIniName)) {
        raiseError(ErrorManifest, QString(),
                   QStringLiteral("Der Name der Update-Datei \"%1\" ist nicht erlaubt.").arg(mIniName));
        return true;
    }
    // Every request of the check shares one deadline, however slowly a server answers.
    std::optional<TDeadline> deadline(std::in_place, mHttp, mTimeLimits.CheckSeconds);
    // The manifest stays in memory: it is checked and read there, so no file of it can be swapped.
    QByteArray manifest;
    if (!fetchVerifiedManifest(&manifest)) {
        return true;
    }
    const TUpdateManifest read = ReadUpdateManifest(manifest);
    if (mSetupFromManifest) {
        mUseSetup = !read.SetupName.isEmpty();
    }
    if (!IsPlainManifestName(mTmpDirName)) {
        raiseError(ErrorWorkFolder, QString(),
                   QStringLiteral("Der Ordnername \"%1\" ist nicht erlaubt.").arg(mTmpDirName));
        return true;
    }
    mTmpDir = withSlash((mUseSetup ? GetTempFolder() : mProgDir) + mTmpDirName);
    const std::size_t filesBefore = mFiles.size();
    if (mUseSetup) {
        readSetupEntry(read);
        if (mFiles.size() == filesBefore) {
            return true;
        }
    } else if (!readFileEntries(read)) {
        return true;
    }
    deadline.reset();
    mNewsLines = read.Lines;

    const QString serverText = PadNumber(read.Major, 10) + PadNumber(read.Minor, 10) +
                               PadNumber(read.Release, 10) + PadNumber(read.Build, 10);
    mNewVersion =
        QStringLiteral("%1.%2.%3.%4").arg(read.Major).arg(read.Minor).arg(read.Release).arg(read.Build);
    const QString installedPath =
        mInPlaceVersionCheck ? QCoreApplication::applicationFilePath() : mCheckFileVersion;
    QString installedText;
    if (!VersionComparisonText(ReadVersionString(installedPath, QStringLiteral("FileVersion")),
                               &installedText, error)) {
        return false;
    }

    if (serverText > installedText) {
        mNewsLines = NewsAfterMarker(mNewsLines);
        bool download = false;
        if (OnUpdateFound) {
            OnUpdateFound(this, download);
        }
        if (download) {
            startDownloadRun();
        }
    } else if (OnNoUpdateFound) {
        OnNoUpdateFound(this);
    }
    return true;
}

void TNvWebUpdate::startDownloadRun() {
    if (!mMissingFiles.isEmpty()) {
        // Installing the rest would leave the program folder with files of two versions.
        raiseError(ErrorVerification, mMissingFiles.front(),
                   QStringLiteral("Das Update ist unvollständig, auf dem Server fehlt: %1. Es wird nichts "
                                  "installiert.")
                       .arg(mMissingFiles.join(QStringLiteral(", "))));
        return;
    }
    QString reason;
    if (!PreparePrivateFolder(mTmpDir, &reason)) {
        raiseError(ErrorWorkFolder, QString(), reason);
        return;
    }
    mWorkFolderInUse = true;
    mFileIndex = 0;
    SumDownloadSize();
    DownloadNextFile();
}

void TNvWebUpdate::SumDownloadSize() {
    const TDeadline deadline(mHttp, mTimeLimits.CheckSeconds);
    for (const TWUFile& entry : mFiles) {
        const QString name = mUseSetup ? mSetupName.trimmed() : entry.Name;
        const QString address = mUpdateURL + ManifestFolderAddress(entry.Path) + EncodedAddressName(name);
        THttpResponse response;
        QString error;
        if (mHttp.Head(address, &response, &error) && response.StatusCode == 200) {
            mTotalSize += response.ContentLength;
        } else {
            raiseError(ErrorFileMissing, entry.Name, error.isEmpty() ? response.StatusLine : error);
        }
    }
}

void TNvWebUpdate::DownloadNextFile() {
    if (mThread || mFileIndex < 0 || static_cast<std::size_t>(mFileIndex) >= mFiles.size()) {
        return;
    }
    const int index = mFileIndex;
    const TWUFile& entry = mFiles[static_cast<std::size_t>(index)];
    const QString name = mUseSetup ? mSetupName.trimmed() : entry.Name;
    // Every file lands in the private working folder first, also those the manifest gives a folder for;
    // only the installation moves them to their place.
    const QString localFolder = mTmpDir + ManifestFolderLocal(entry.Path);
    const QString baseAddress = mUpdateURL + ManifestFolderAddress(entry.Path);
    QString reason;
    if (!entry.Path.isEmpty() && !CreatePrivateSubfolder(mTmpDir, ManifestFolderLocal(entry.Path), &reason)) {
        ++mFileIndex;
        failRun(ErrorFileFolder, QDir::toNativeSeparators(localFolder), reason);
        return;
    }
    bool available = false;
    {
        const TDeadline deadline(mHttp, mTimeLimits.CheckSeconds);
        available = FileAvailable(baseAddress + EncodedAddressName(name));
    }
    if (!available) {
        ++mFileIndex;
        failRun(ErrorFileMissing, entry.Name, mLastErrorText);
        return;
    }
    mFiles[static_cast<std::size_t>(index)].AnnouncedSize = mLastHead.ContentLength;
    if (OnNextFile) {
        OnNextFile(this, index, entry.Name);
    }

    mThread = std::make_unique<TDownloadThread>(this);
    mThread->FileName = name;
    mThread->AddressName = EncodedAddressName(name);
    mThread->LocalFolder = localFolder;
    mThread->BaseAddress = baseAddress;
    mThread->Proxy = mHttp.Proxy();
    mThread->Limits = mHttp.Limits();
    mThread->Limits.Deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(mTimeLimits.DownloadSeconds);
    mThread->ProgressBase = mDoneSize;
    mThread->SizeLimit = mLastHead.ContentLength;
    mThread->ProgressHandler = [this](TDownloadThread* sender, int work) {
        if (OnDownloadProgress) {
            OnDownloadProgress(sender, work);
        }
    };
    connect(mThread.get(), &QThread::finished, this, &TNvWebUpdate::DownloadFinished, Qt::QueuedConnection);
    mThreadFileIndex = index;
    mThread->start();
    ++mFileIndex;
}

bool TNvWebUpdate::verifyReceivedFile(const TReceivedFile& file, QString* error) const {
    if (file.Sha256.isEmpty()) {
        *error =
            QStringLiteral("Für die Datei %1 gibt das Update keine Prüfsumme (SHA256) an.").arg(file.Name);
        return false;
    }
    qint64 size = -1;
    const QByteArray digest = fileSha256(file.LocalPath, &size);
    if (digest.isEmpty() || size != file.Size) {
        *error = QStringLiteral("Die Datei %1 ist nicht vollständig angekommen.").arg(file.Name);
        return false;
    }
    if (digest != file.Sha256) {
        *error = QStringLiteral("Die Prüfsumme der Datei %1 stimmt nicht.").arg(file.Name);
        return false;
    }
    return true;
}

void TNvWebUpdate::DownloadFinished() {
    if (!mThread) {
        return;
    }
    const std::unique_ptr<TDownloadThread> thread = std::move(mThread);
    thread->wait();
    const TWUFile& entry = mFiles[static_cast<std::size_t>(mThreadFileIndex)];
    const QString& name = thread->FileName;
    if (!thread->Succeeded()) {
        failRun(ErrorVerification, name, thread->ErrorText());
        return;
    }
    if (entry.AnnouncedSize >= 0 && thread->WorkCount() != entry.AnnouncedSize) {
        failRun(ErrorVerification, name,
                QStringLiteral("Die Datei %1 ist nicht vollständig angekommen (%2 von %3 Bytes).")
                    .arg(name)
                    .arg(thread->WorkCount())
                    .arg(entry.AnnouncedSize));
        return;
    }
    const TReceivedFile received{name, thread->LocalPath(), ManifestFolderLocal(entry.Path), entry.Sha256,
                                 thread->WorkCount()};
    if (received.Sha256.isEmpty() || thread->Sha256() != received.Sha256) {
        QString reason;
        verifyReceivedFile(received, &reason);
        failRun(ErrorVerification, name, reason);
        return;
    }
    mReceived.push_back(received);

    if (!mUseSetup && static_cast<std::size_t>(mFileIndex) < mFiles.size()) {
        mDoneSize += received.Size;
        DownloadNextFile();
        return;
    }
    const QString info = mInfoUrl.trimmed();
    if (!info.isEmpty() && OnOpenUrl) {
        OnOpenUrl(NormaliseUpdateAddress(info, false));
    }
    bool start = false;
    if (OnDownloadComplete) {
        OnDownloadComplete(this, start);
    }
    if (start) {
        Install(true);
    }
}

bool TNvWebUpdate::installFiles(QString* failedTarget, QString* error) const {
    std::vector<TInstallFile> files;
    for (const TReceivedFile& file : mReceived) {
        const QString target = mProgDir + file.Folder + file.Name;
        // A file keeps the mode of the file it replaces, so a program stays executable; new files are
        // plain, the start file executable.
        const int existing = ExistingFileMode(target);
        const unsigned mode = existing >= 0 ? static_cast<unsigned>(existing)
                              : (file.Folder.isEmpty() && file.Name == mStartFile) ? kStartFileMode
                                                                                   : kNewFileMode;
        files.push_back({file.LocalPath, target, mode});
    }
    return InstallAllOrNothing(files, failedTarget, error);
}

void TNvWebUpdate::startInstalledProgram() {
    if (mStartFile.isEmpty()) {
        return;
    }
    QString reason;
    // The update is in place whatever happens here; a program that does not start is only reported.
    if (!programLauncher().StartProgram(mProgDir + mStartFile, {}, mProgDir, &reason) && OnShowError) {
        OnShowError(QStringLiteral("Das Update wurde installiert, aber %1 konnte nicht gestartet werden: %2")
                        .arg(mStartFile, reason));
    }
}

bool TNvWebUpdate::Install(bool closeAfter) {
    QString reason;
    if (mReceived.empty()) {
        failRun(ErrorVerification, mUseSetup ? mSetupName.trimmed() : QString(),
                QStringLiteral("Es wurde keine geprüfte Datei heruntergeladen."));
        return false;
    }
    // Checked once more right before anything is moved or started.
    for (const TReceivedFile& file : mReceived) {
        if (!verifyReceivedFile(file, &reason)) {
            failRun(ErrorVerification, file.Name, reason);
            return false;
        }
    }
    if (!mUseSetup) {
        QString failedTarget;
        if (!installFiles(&failedTarget, &reason)) {
            failRun(ErrorVerification, QFileInfo(failedTarget).fileName(), reason);
            return false;
        }
        removeWorkFolder();
        startInstalledProgram();
    } else {
        const TReceivedFile& setup = mReceived.front();
        const QStringList arguments = mSilent ? QStringList{QStringLiteral("/silent")} : QStringList{};
        if (!SetFileMode(setup.LocalPath, kSetupMode, &reason) ||
            !programLauncher().StartProgram(setup.LocalPath, arguments, QString(), &reason)) {
            failRun(ErrorVerification, setup.Name, reason);
            return false;
        }
        mWorkFolderInUse = false; // the setup program runs from it now
    }
    mReceived.clear();
    if (closeAfter && OnCloseMainWindow) {
        OnCloseMainWindow();
    }
    return true;
}
