// SPDX-License-Identifier: MIT
#include "lumora/app/HelpFiles.h"

#include "support/ErrorReport.h"
#include "support/InstallLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpLink>
#include <QStandardPaths>

namespace {

// Stored as a custom value inside the collection. It holds the stamp of the help file that was
// registered last.
const QString kStampKey = QStringLiteral("lumora/helpFileStamp");
// The same file name is used for the writable collection in the cache folder and for a collection
// shipped beside the help file.
const QString kCollectionName = QStringLiteral("lumora.qhc");

/// Changes whenever the help file is replaced or moved, so an update of the program brings its new pages.
QString fileStamp(const QString& helpFile) {
    // Example: a help file of 2048 bytes gives "<absolute path>|2048|<modification time in ms>". A
    // new size, time or place gives a new stamp.
    const QFileInfo info(helpFile);
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The existing registration is reused only when the namespace is present and the stored stamp
// matches. Otherwise the file is registered anew and the stamp is written. The result is false
// when registering or storing the stamp fails.
bool registerHelpFile(QHelpEngineCore& engine, const QString& helpFile) {
    const QString stamp = fileStamp(helpFile);
    if (engine.registeredDocumentations().contains(kHelpNamespace) &&
        engine.customValue(kStampKey).toString() == stamp) {
        return true;
    }
    // A namespace that is still registered makes registerDocumentation fail, so the old entry goes
    // first. If the new registration then fails, the namespace is gone and the next call cannot
    // take the reuse branch.
    if (engine.registeredDocumentations().contains(kHelpNamespace)) {
        engine.unregisterDocumentation(kHelpNamespace);
    }
    return engine.registerDocumentation(QFileInfo(helpFile).absoluteFilePath()) &&
           engine.setCustomValue(kStampKey, stamp);
}

// The collection is opened writable, because setupData may have to create it and registerHelpFile
// writes into it. On failure the engine is destroyed and nullptr returned.
std::unique_ptr<QHelpEngine> openUserCollection(const QString& helpFile, const QString& collection) {
    auto engine = std::make_unique<QHelpEngine>(collection);
    engine->setReadOnly(false);
    if (engine->setupData() && registerHelpFile(*engine, helpFile)) {
        return engine;
    }
    return nullptr;
}

// Fallback when the cache cannot be used: a collection lying next to the help file. It is opened
// read-only and accepted only if it already holds the namespace. Its stamp is not checked.
std::unique_ptr<QHelpEngine> openShippedCollection(const QString& helpFile) {
    const QString collection = QFileInfo(helpFile).dir().filePath(kCollectionName);
    if (!QFileInfo(collection).isFile()) {
        return nullptr;
    }
    auto engine = std::make_unique<QHelpEngine>(collection);
    engine->setReadOnly(true);
    if (engine->setupData() && engine->registeredDocumentations().contains(kHelpNamespace)) {
        return engine;
    }
    return nullptr;
}

} // namespace

QString HelpTopicId(int topic) {
    // Example: topic 12 gives "lumora.topic.12", the identifier HelpTopicPage looks up.
    return QStringLiteral("lumora.topic.") + QString::number(topic);
}

QString FindHelpFile(const QString& programFolder) {
    // An empty string means no help file, and OpenHelpEngine reports that case as not found.
    const QString path = FindRuntimeFile(programFolder, QStringLiteral("help/lumora.qch"));
    return QFileInfo(path).isFile() ? QDir::cleanPath(path) : QString();
}

QString HelpCacheFolder() {
    // The cache collection goes into the subfolder "help" of the program's cache location.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
}

// The order of attempts is: the cache collection, then the same collection again after it is
// deleted, then the shipped collection, and only then an error. The error text goes through
// ReportFailure.
std::unique_ptr<QHelpEngine> OpenHelpEngine(const QString& helpFile, const QString& cacheFolder,
                                            QString* error) {
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) {
        ReportFailure(error, QStringLiteral("Die Hilfedatei wurde nicht gefunden."));
        return nullptr;
    }
    // With no cache folder, or one that cannot be created, the code goes straight to the shipped
    // collection.
    if (!cacheFolder.isEmpty() && QDir().mkpath(cacheFolder)) {
        const QString collection = QDir(cacheFolder).filePath(kCollectionName);
        if (auto engine = openUserCollection(helpFile, collection)) {
            return engine;
        }
        // A collection left damaged (a crash, a full disk) is only a cache of the help file: make it anew.
        QFile::remove(collection);
        if (auto engine = openUserCollection(helpFile, collection)) {
            return engine;
        }
    }
    if (auto engine = openShippedCollection(helpFile)) {
        return engine;
    }
    ReportFailure(error, QStringLiteral("Die Hilfedatei ") + QDir::toNativeSeparators(helpFile) +
                             QStringLiteral(" kann nicht gelesen werden."));
    return nullptr;
}

QUrl HelpTopicPage(const QHelpEngineCore& engine, int topic) {
    const QList<QHelpLink> pages = engine.documentsForIdentifier(HelpTopicId(topic));
    // Only the first document for the identifier is used. An unknown topic gives an empty QUrl.
    return pages.isEmpty() ? QUrl() : pages.first().url;
}
