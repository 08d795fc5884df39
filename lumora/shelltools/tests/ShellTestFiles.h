// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

/// Whole contents of a file; "<fehlt>" when there is none, so an empty file and a missing one differ.
inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

/// Writes `bytes` as the whole contents of a fixture file.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// `jpeg` (a whole JPEG stream) with an Exif segment right after its start that holds one tag, the
/// orientation `orientation`, as a camera writes it for a photo taken on its side.
inline QByteArray withExifOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);                        // little-endian, first directory at 8
    tiff += QByteArray("\x01\x00", 2);                            // one entry:
    tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);    // Orientation, one SHORT,
    tiff += static_cast<char>(orientation) + QByteArray(3, '\0'); // its value
    tiff += QByteArray(4, '\0');                                  // no further directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const qsizetype length = payload.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}
