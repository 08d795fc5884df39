// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTypeInfo>
#include <filesystem>

// Paths as the file system names them. On Linux a name is any run of bytes except '/' and NUL and need not
// be valid UTF-8: names copied from old Windows disks or zip archives are often Latin-1. A QString cannot
// hold such a name without loss, so every file access goes through std::filesystem::path (or TNativePath,
// its stored form), and texts are made from paths only to show them.

/// The bytes as UTF-8 when they are valid UTF-8, otherwise as Windows-1252 (the code page of older Windows
/// programs and cameras); no byte is dropped either way.
QString DecodeUtf8OrWindows1252(QByteArrayView bytes);

/// The readable text of a path, each part between separators decoded on its own as DecodeUtf8OrWindows1252
/// does, with native separators. For showing only: the text need not lead back to the file.
QString PathDisplayText(const std::filesystem::path& path);

/// The path a text names that the user typed or chose (a folder edit, a file dialog, a setting).
std::filesystem::path NativePath(const QString& text);

/// A path kept exactly as the file system names it, in a compact form that lists of rows can move in memory.
class TNativePath {
public:
    TNativePath() = default;
    explicit TNativePath(const std::filesystem::path& path);

    /// The path to open, rename, copy or delete the file with.
    std::filesystem::path Path() const;
    bool IsEmpty() const { return mNative.isEmpty(); }

    friend bool operator==(const TNativePath& a, const TNativePath& b) { return a.mNative == b.mNative; }

private:
    QByteArray mNative; ///< the path's native form as bytes; the platform's source decides the encoding
};
Q_DECLARE_TYPEINFO(TNativePath, Q_RELOCATABLE_TYPE);
