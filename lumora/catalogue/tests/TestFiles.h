// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ListExport.h"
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

/// The export format of `extension` ("csv").
inline const TExportFormat& exportFormat(const char* extension) {
    for (const TExportFormat& format : ExportFormats()) {
        if (qstrcmp(format.Extension, extension) == 0) {
            return format;
        }
    }
    ADD_FAILURE() << "no export format " << extension;
    return ExportFormats().front();
}

/// Writes `rows` as the list's export in the format of `extension`, as "Liste speichern" does.
inline bool writeListAs(const char* extension, const QString& fileName, const QList<TImageRow>& rows,
                        int delimeter, QString* error, const QList<int>& shownOrder = DefaultColumnOrder()) {
    return exportFormat(extension).Write(fileName, ListExportTable(rows, shownOrder), delimeter, error);
}
