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

/// A JPEG file's bytes with its camera maker (the Make tag of the first Exif directory) set to `maker`
/// and its count to fit: a real photo whose maker is empty, "/" or "..". A short text goes into the
/// directory entry itself, a longer one over the old text. Empty when the photo has no maker that long.
inline QByteArray withMaker(QByteArray jpeg, const QByteArray& maker) {
    const qsizetype tiff = jpeg.indexOf(QByteArrayView("Exif\0\0", 6)) + 6;
    if (tiff < 6 || tiff + 8 > jpeg.size()) {
        return {};
    }
    const bool intel = jpeg.at(tiff) == 'I';
    const auto number = [&](qsizetype at, int bytes) -> quint32 {
        quint32 value = 0;
        for (int i = 0; i < bytes && at + bytes <= jpeg.size(); ++i) {
            const auto byte = static_cast<quint8>(jpeg.at(at + (intel ? bytes - 1 - i : i)));
            value = (value << 8) | byte;
        }
        return value;
    };
    const auto setNumber = [&](qsizetype at, int bytes, quint32 value) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (intel ? i : bytes - 1 - i);
            jpeg[at + i] = static_cast<char>((value >> shift) & 0xFF);
        }
    };
    const qsizetype directory = tiff + number(tiff + 4, 4);
    const quint32 entries = number(directory, 2);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * static_cast<qsizetype>(i);
        if (entry + 12 > jpeg.size() || number(entry, 2) != 0x010F) {
            continue;
        }
        const auto oldCount = static_cast<qsizetype>(number(entry + 4, 4));
        const qsizetype count = maker.size() + 1; // with its closing NUL
        setNumber(entry + 4, 4, static_cast<quint32>(count));
        if (count <= 4) {
            jpeg.replace(entry + 8, 4, maker + QByteArray(4 - maker.size(), '\0'));
            return jpeg;
        }
        const qsizetype value = tiff + number(entry + 8, 4);
        if (count > oldCount || value + count > jpeg.size()) {
            return {};
        }
        jpeg.replace(value, count, maker + '\0');
        return jpeg;
    }
    return {};
}
