// SPDX-License-Identifier: MIT
#include "patchwell/WebUpdate.h"

#include "patchwell/Minisign.h"
#include "patchwell/UpdateRules.h"
#include "patchwell/WorkFolder.h"
#include "support/FileWriter.h"
#include "support/IniFile.h"
#include "support/ProgramLauncher.h"
#include "support/eSysInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>
#include <set>

namespace {

// A manifest is a few kilobytes; anything near this is no manifest and is not read into memory.
constexpr qint64 kManifestLimit = 1024 * 1024;
constexpr qint64 kSignatureLimit = 16 * 1024;
constexpr unsigned kStartFileMode = 0755;
constexpr unsigned kNewFileMode = 0644;
constexpr unsigned kSetupMode = 0700;

QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QStringList manifestLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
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
    : QObject(parent), mInstallWaitPid(QCoreApplication::applicationPid()),
      mProgDir(
          withSlash(progDir.isEmpty() ? QCoreApplication::applicationDirPath() : QDir::cleanPath(progDir))) {
    mAktProgVersion =
        TSysInfo()
            .GetVersionInfo(QCoreApplication::applicationFilePath(), QStringLiteral("ProductVersion"))
            .trimmed();
}

TNvWebUpdate::~TNvWebUpdate() {
    // Closing the updater during a download: stop the transfer and let the thread end before we go.
    if (mThread) {
        mThread->Cancel();
        mThread->wait();
    }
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

void TNvWebUpdate::readSetupEntry(const TIniFile& ini) {
    mSetupName = ini.ReadString(QStringLiteral("Setup"), QStringLiteral("Name"), QString());
    const QString name = mSetupName.trimmed();
    if (!IsPlainManifestName(name)) {
        raiseError(ErrorFileMissing, name,
                   QStringLiteral("Der Dateiname \"%1\" ist nicht erlaubt.").arg(name));
        return;
    }
    // Every check adds one entry while only the first carries the name: the size count relies on it.
    mFiles.emplace_back();
    TWUFile& first = mFiles.front();
    first.Name = name;
    first.Sha256.clear();
    ParseSha256(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("SHA256"), QString()), &first.Sha256);
    if (mStartFile.isEmpty() && ini.ReadBool(QStringLiteral("Setup"), QStringLiteral("Start"), false)) {
        mStartFile = mSetupName;
    }
}

void TNvWebUpdate::readFileEntries(const TIniFile& ini) {
    mFiles.clear();
    for (int n = 1;; ++n) {
        const QString section = QStringLiteral("File") + PadNumber(n, 3);
        if (!ini.SectionExists(section) || ini.ReadSection(section).isEmpty()) {
            break;
        }
        TWUFile entry;
        entry.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
        entry.Path = ini.ReadString(section, QStringLiteral("Path"), QString());
        if (!entry.Path.isEmpty() && !entry.Path.endsWith(u'\\')) {
            entry.Path += u'\\';
        }
        if (!IsPlainManifestName(entry.Name) || !IsRelativeManifestFolder(entry.Path)) {
            // Such an entry is never requested: its text could point anywhere on the server or the disk.
            raiseError(ErrorFileMissing, entry.Name,
                       QStringLiteral("Der Dateiname \"%1\" im Ordner \"%2\" ist nicht erlaubt.")
                           .arg(entry.Name, entry.Path));
            continue;
        }
        if (!FileAvailable(mUpdateURL + ManifestFolderAddress(entry.Path) + EncodedAddressName(entry.Name))) {
            raiseError(ErrorFileMissing, entry.Name, mLastErrorText);
            continue;
        }
        entry.AnnouncedSize = mLastHead.ContentLength;
        ParseSha256(ini.ReadString(section, QStringLiteral("SHA256"), QString()), &entry.Sha256);
        if (mStartFile.isEmpty() && ini.ReadBool(section, QStringLiteral("Start"), false)) {
            mStartFile = entry.Name;
        }
        mFiles.push_back(std::move(entry));
    }
}

bool TNvWebUpdate::CheckForUpdate(QString* error) {
    if (mThread) {
        return true; // one download at a time; the running one goes on
    }
    mBatchPath = mProgDir + mBatchNamen;
    const QFileInfo batch(mBatchPath);
    if (IsPlainManifestName(mBatchNamen) && (batch.isFile() || batch.isSymLink())) {
        QFile::remove(mBatchPath);
    }
    mDoneSize = 0;
    mReceived.clear();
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
    // The manifest stays in memory: it is checked and read there, so no file of it can be swapped.
    QByteArray manifest;
    if (!fetchVerifiedManifest(&manifest)) {
        return true;
    }
    const TIniFile ini = TIniFile::FromBytes(manifest, TIniFile::TNumbers::DecimalOrHex);
    if (mSetupFromManifest) {
        mUseSetup = !ini.ReadString(QStringLiteral("Setup"), QStringLiteral("Name"), QString()).isEmpty();
    }

    QString reason;
    const bool validName = IsPlainManifestName(mTmpDirName);
    mTmpDir = withSlash((mUseSetup ? GetTempFolder() : mProgDir) + mTmpDirName);
    if (!validName || !PreparePrivateFolder(mTmpDir, &reason)) {
        raiseError(ErrorWorkFolder, QString(),
                   validName ? reason
                             : QStringLiteral("Der Ordnername \"%1\" ist nicht erlaubt.").arg(mTmpDirName));
        return true;
    }
    const QString version = QStringLiteral("Version");
    const int major = ini.ReadInteger(version, QStringLiteral("Major"), 0);
    const int minor = ini.ReadInteger(version, QStringLiteral("Minor"), 0);
    const int release = ini.ReadInteger(version, QStringLiteral("Release"), 0);
    const int build = ini.ReadInteger(version, QStringLiteral("Build"), 0);

    const std::size_t filesBefore = mFiles.size();
    if (mUseSetup) {
        readSetupEntry(ini);
        if (mFiles.size() == filesBefore) {
            RemoveFolderIfEmpty(mTmpDir);
            return true;
        }
    } else {
        readFileEntries(ini);
    }
    mNewsLines = manifestLines(manifest);

    const QString serverText =
        PadNumber(major, 10) + PadNumber(minor, 10) + PadNumber(release, 10) + PadNumber(build, 10);
    mNewVersion = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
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
            mFileIndex = 0;
            SumDownloadSize();
            DownloadNextFile();
        } else {
            RemoveFolderIfEmpty(mTmpDir);
        }
    } else {
        if (OnNoUpdateFound) {
            OnNoUpdateFound(this);
        }
        RemoveFolderIfEmpty(mTmpDir);
    }
    return true;
}

void TNvWebUpdate::SumDownloadSize() {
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
        raiseError(ErrorFileFolder, QDir::toNativeSeparators(localFolder), reason);
        return;
    }
    if (!FileAvailable(baseAddress + EncodedAddressName(name))) {
        ++mFileIndex;
        raiseError(ErrorFileMissing, entry.Name, mLastErrorText);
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
        raiseError(ErrorVerification, name, thread->ErrorText());
        return;
    }
    if (entry.AnnouncedSize >= 0 && thread->WorkCount() != entry.AnnouncedSize) {
        raiseError(ErrorVerification, name,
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
        raiseError(ErrorVerification, name, reason);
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

bool TNvWebUpdate::prepareInstalledModes(QString* error) const {
    // A moved file keeps its own mode: give it the mode of the file it replaces, so a program stays
    // executable; new files are plain, the start file executable.
    for (const TReceivedFile& file : mReceived) {
        const int existing = ExistingFileMode(mProgDir + file.Folder + file.Name);
        const unsigned mode = existing >= 0 ? static_cast<unsigned>(existing)
                              : (file.Folder.isEmpty() && file.Name == mStartFile) ? kStartFileMode
                                                                                   : kNewFileMode;
        if (!SetFileMode(file.LocalPath, mode, error)) {
            return false;
        }
    }
    return true;
}

bool TNvWebUpdate::WriteInstallScript(QString* error) {
    QStringList lines;
    lines << QStringLiteral("#!/bin/sh")
          << QStringLiteral("# Installs the downloaded update once the updater has ended.")
          << QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done").arg(mInstallWaitPid);
    std::set<QString> folders;
    for (const TReceivedFile& file : mReceived) {
        if (!file.Folder.isEmpty() && folders.insert(file.Folder).second) {
            lines << QStringLiteral("mkdir -p -- %1 || exit 1").arg(ShellQuoted(mProgDir + file.Folder));
        }
    }
    // Moving (a rename within one file system) also replaces a program that is still running.
    for (const TReceivedFile& file : mReceived) {
        lines << QStringLiteral("mv -f -- %1 %2 || exit 1")
                     .arg(ShellQuoted(file.LocalPath), ShellQuoted(mProgDir + file.Folder + file.Name));
    }
    lines << QStringLiteral("rm -rf -- %1").arg(ShellQuoted(mTmpDir));
    if (!mStartFile.isEmpty()) {
        lines << QStringLiteral("cd -- %1 || exit 1").arg(ShellQuoted(mProgDir))
              << QStringLiteral("exec %1").arg(ShellQuoted(QStringLiteral("./") + mStartFile));
    }
    // A shell script needs plain line feeds; a carriage return would become part of every command.
    // Whatever has the script's name now (a file, a link planted in the meantime) goes first, and the
    // script is only written as a new file, never through a link.
    const QFileInfo existing(mBatchPath);
    if ((existing.isSymLink() || existing.exists()) && !QFile::remove(mBatchPath)) {
        *error = QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(mBatchPath);
        return false;
    }
    if (!WriteWholeFile(mBatchPath, lines.join(u'\n').toUtf8() + '\n', error, TReplace::Never) ||
        !SetFileMode(mBatchPath, kSetupMode, error)) {
        return false;
    }
    return programLauncher().StartProgram(QStringLiteral("/bin/sh"), {mBatchPath}, mProgDir, error);
}

bool TNvWebUpdate::Install(bool closeAfter) {
    QString reason;
    if (mReceived.empty()) {
        raiseError(ErrorVerification, mUseSetup ? mSetupName.trimmed() : QString(),
                   QStringLiteral("Es wurde keine geprüfte Datei heruntergeladen."));
        return false;
    }
    // Checked once more right before anything is moved or started.
    for (const TReceivedFile& file : mReceived) {
        if (!verifyReceivedFile(file, &reason)) {
            raiseError(ErrorVerification, file.Name, reason);
            return false;
        }
    }
    if (!mUseSetup) {
        if (!IsPlainManifestName(mBatchNamen) || !prepareInstalledModes(&reason) ||
            !WriteInstallScript(&reason)) {
            raiseError(ErrorVerification, mBatchNamen, reason);
            return false;
        }
    } else {
        const TReceivedFile& setup = mReceived.front();
        const QStringList arguments = mSilent ? QStringList{QStringLiteral("/silent")} : QStringList{};
        if (!SetFileMode(setup.LocalPath, kSetupMode, &reason) ||
            !programLauncher().StartProgram(setup.LocalPath, arguments, QString(), &reason)) {
            raiseError(ErrorVerification, setup.Name, reason);
            return false;
        }
    }
    if (closeAfter && OnCloseMainWindow) {
        OnCloseMainWindow();
    }
    return true;
}
