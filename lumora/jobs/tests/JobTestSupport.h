// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>

// Readable failure messages for Qt's texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{';
    for (const QString& text : texts) {
        *out << "\n  \"" << text.toStdString() << '"';
    }
    *out << " }";
}

/// Whole contents of a file; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes bytes as the whole contents of a file (a fixture, not a product write).
/// The whole file at a path whose names need not be valid text.
inline QByteArray readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return QByteArray::fromStdString(bytes);
}

/// Removes a tree whose names are not valid text at the end of a test: QTemporaryDir cannot.
struct TRemoveTreeAtEnd {
    std::filesystem::path Tree;
    ~TRemoveTreeAtEnd() {
        std::error_code ignored;
        std::filesystem::remove_all(Tree, ignored);
    }
};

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

/// Gives a file a fixed modification time (31.12.2009 14:35:06), so summaries that show it stay the same.
inline void setFixedFileTime(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2009, 12, 31), QTime(14, 35, 6)),
                                 QFileDevice::FileModificationTime));
}

/// Folder of the test photos.
inline QString testPhotos() {
    return QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");
}

/// Copies a test photo into `folder` under `name` (the photo's own name when empty); the copy's path.
inline QString copyPhoto(const QString& photo, const QString& folder, const QString& name = {}) {
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name.isEmpty() ? QFileInfo(photo).fileName() : name);
    const QByteArray bytes = readAll(testPhotos() + photo);
    EXPECT_FALSE(bytes.isEmpty()) << photo.toStdString();
    writeAll(target, bytes);
    setFixedFileTime(target);
    return target;
}

/// A JPEG file's bytes without its Exif segments (APP1): an image the reader finds no EXIF data in.
inline QByteArray withoutExif(const QByteArray& jpeg) {
    QByteArray out = jpeg.left(2);
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        const int marker = static_cast<unsigned char>(jpeg[pos + 1]);
        if (marker == 0xDA) {
            break;
        }
        const int length =
            (static_cast<unsigned char>(jpeg[pos + 2]) << 8) | static_cast<unsigned char>(jpeg[pos + 3]);
        if (marker != 0xE1) {
            out += jpeg.mid(pos, 2 + length);
        }
        pos += 2 + length;
    }
    return out + jpeg.mid(pos);
}
