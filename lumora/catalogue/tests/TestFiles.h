// SPDX-License-Identifier: MIT
#pragma once

#include "support/tests/FileSizeLimit.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

/// Whole contents of a file; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes bytes as the whole contents of a file (a fixture for the readers under test).
inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Removes a folder tree at the end of a scope whatever bytes its names hold; QTemporaryDir cannot remove
/// names that are not valid UTF-8.
struct TRemoveTree {
    std::filesystem::path Path;
    ~TRemoveTree() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

/// The names in a folder, sorted: shows that a failed write left no temporary file behind.
inline QStringList namesIn(const QString& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString())) {
        names.append(QString::fromStdString(entry.path().filename().native()));
    }
    names.sort();
    return names;
}
