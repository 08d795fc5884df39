// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

/// Whole contents of a file; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes bytes as the whole contents of a file (a fixture, not a product write).
inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

/// The names of the entries of a folder, sorted.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

/// Every file below `folder` as its path relative to it, sorted.
inline QStringList filesBelow(const QString& folder) {
    QStringList files;
    const QDir root(folder);
    const std::function<void(const QString&)> walk = [&](const QString& path) {
        for (const QFileInfo& info :
             QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir()) {
                walk(info.filePath());
            } else {
                files.append(root.relativeFilePath(info.filePath()));
            }
        }
    };
    walk(folder);
    files.sort();
    return files;
}
