// SPDX-License-Identifier: MIT
#pragma once

// Real parts for the updater's tests: an HTTP server on 127.0.0.1, key pairs and signatures made by the
// real minisign tool, installed programs carrying a version block, and snapshots of folders.

#include "support/VersionBlock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

/// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace patchwell_test {

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Test fixture files (not product files), written plainly.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

/// A program file as the build makes them: some code bytes and the version block with `fileVersion`.
inline QByteArray programBytes(const QString& fileVersion, const QByteArray& code = "\x7f"
                                                                                    "ELF program") {
    return code + versionBlockMarker() + "ProductVersion" + '\0' + fileVersion.toUtf8() + '\0' +
           "FileVersion" + '\0' + fileVersion.toUtf8() + '\0' + '\0';
}

inline void writeProgram(const QString& path, const QString& fileVersion,
                         const QByteArray& code = "\x7f"
                                                  "ELF program") {
    writeFile(path, programBytes(fileVersion, code));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
}

/// Every file below `folder` (relative path -> contents), symbolic links by their target; `skip` names
/// a top-level subfolder left out.
inline QMap<QString, QByteArray> snapshot(const QString& folder, const QString& skip = QString()) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (!skip.isEmpty() && (relative == skip || relative.startsWith(skip + u'/'))) {
            continue;
        }
        const QFileInfo info(path);
        files.insert(relative,
                     info.isSymLink() ? "link:" + info.symLinkTarget().toUtf8()
                     : info.isDir()
                         ? QByteArray("<dir>")
                         : readFile(path) + "|mode:" + QByteArray::number(int(info.permissions()), 16));
    }
    return files;
}

/// Runs the event loop until `done` holds; returns at once when it already holds. Waits only on events.
inline void processEventsUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

/// test_server.py on 127.0.0.1 serving `Root()`.
class TTestServer {
public:
    TTestServer() {
        mProcess.setProgram(QStringLiteral(PATCHWELL_PYTHON));
        mProcess.setArguments({QStringLiteral(PATCHWELL_TEST_SERVER), mRoot.path(), LogPath()});
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start();
        QByteArray line;
        while (!line.contains('\n') && mProcess.waitForReadyRead(-1)) {
            line += mProcess.readAllStandardOutput();
        }
        mPort = line.trimmed().toInt();
    }
    ~TTestServer() {
        mProcess.closeWriteChannel();
        mProcess.waitForFinished(-1);
    }
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    bool Running() const { return mPort > 0; }
    int Port() const { return mPort; }
    QString Root() const { return mRoot.path(); }
    QString Url(const QString& path = QString()) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(mPort).arg(path);
    }
    QString LogPath() const { return mLogFolder.filePath(QStringLiteral("requests.log")); }

    struct TRequest {
        QString method;
        QString line;
        QString path;
        QString proxyAuthorization;
    };
    QList<TRequest> Requests() const {
        QList<TRequest> requests;
        const QList<QByteArray> lines = readFile(LogPath()).split('\n');
        for (const QByteArray& line : lines) {
            if (line.trimmed().isEmpty()) {
                continue;
            }
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            requests.append({o[u"method"].toString(), o[u"line"].toString(), o[u"path"].toString(),
                             o[u"proxy_authorization"].toString()});
        }
        return requests;
    }
    /// Paths of the requests with `method`, in order.
    QStringList Paths(const QString& method) const {
        QStringList paths;
        for (const TRequest& r : Requests()) {
            if (r.method == method) {
                paths << r.path;
            }
        }
        return paths;
    }

private:
    QTemporaryDir mRoot;
    QTemporaryDir mLogFolder;
    QProcess mProcess;
    int mPort = 0;
};

/// A key pair made by the real minisign tool, and signatures made with it.
class TMinisignKeys {
public:
    TMinisignKeys() {
        QProcess process;
        process.start(QStringLiteral(PATCHWELL_MINISIGN),
                      {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), PublicKeyFile(),
                       QStringLiteral("-s"), SecretKeyFile()});
        process.waitForFinished(-1);
        mOk = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    bool Ok() const { return mOk; }
    QString PublicKeyFile() const { return mFolder.filePath(QStringLiteral("update.pub")); }
    QString SecretKeyFile() const { return mFolder.filePath(QStringLiteral("update.key")); }
    /// The base64 key line, as the registry value UpdateKey holds it.
    QString PublicKeyLine() const {
        const QList<QByteArray> lines = readFile(PublicKeyFile()).trimmed().split('\n');
        return lines.isEmpty() ? QString() : QString::fromLatin1(lines.back().trimmed());
    }
    /// Signs `file` into `file`.minisig; `legacy` makes a signature over the file itself instead of its hash.
    bool Sign(const QString& file, bool legacy = false) const {
        QStringList arguments{
            QStringLiteral("-S"), QStringLiteral("-s"),           SecretKeyFile(), QStringLiteral("-m"), file,
            QStringLiteral("-t"), QStringLiteral("lumora update")};
        if (legacy) {
            arguments << QStringLiteral("-l");
        }
        QProcess process;
        process.start(QStringLiteral(PATCHWELL_MINISIGN), arguments);
        process.closeWriteChannel();
        process.waitForFinished(-1);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private:
    QTemporaryDir mFolder;
    bool mOk = false;
};

/// Points the user's cache and configuration folders at private temporary folders for one test.
class TPrivateHome {
public:
    TPrivateHome() : mSavedCache(qgetenv("XDG_CACHE_HOME")), mSavedConfig(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CACHE_HOME", mHome.filePath(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", mHome.filePath(QStringLiteral("config")).toLocal8Bit());
    }
    ~TPrivateHome() {
        restore("XDG_CACHE_HOME", mSavedCache);
        restore("XDG_CONFIG_HOME", mSavedConfig);
    }
    TPrivateHome(const TPrivateHome&) = delete;
    TPrivateHome& operator=(const TPrivateHome&) = delete;

    QString ConfigFolder() const { return mHome.filePath(QStringLiteral("config")); }
    QString CacheFolder() const { return mHome.filePath(QStringLiteral("cache")); }

private:
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    QTemporaryDir mHome;
    QByteArray mSavedCache;
    QByteArray mSavedConfig;
};

} // namespace patchwell_test
