// SPDX-License-Identifier: MIT
#pragma once

#include "support/NativePath.h"
#include "support/SafeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <filesystem>

// The program's files (settings, histories, exports, reports, logs, lists) are written here and nowhere
// else: completely or not at all (see TSafeFile), with a German error text that names the file and the
// system's reason. Failures follow the program's convention: false plus the text in `error` when given.

// Paths typed by the user or chosen in a dialog are text (NativePath); paths of files found on disk are
// kept as found, their names need not be valid text (support/NativePath.h).

/// Writes `bytes` as the whole content of `file`; on failure the old file stays byte for byte.
bool WriteWholeFile(const std::filesystem::path& file, QByteArrayView bytes, QString* error,
                    TReplace replace = TReplace::Allowed);
bool WriteWholeFile(const QString& fileName, QByteArrayView bytes, QString* error,
                    TReplace replace = TReplace::Allowed);

/// A file written piece by piece (a streamed report, a download) that appears only when complete.
class TFileWriter {
public:
    explicit TFileWriter(std::filesystem::path file, TReplace replace = TReplace::Allowed);
    explicit TFileWriter(const QString& fileName, TReplace replace = TReplace::Allowed);

    bool Open(QString* error);
    /// The committed file takes the permission bits and modification time of `source` (see TSafeFile).
    bool TakeAttributesFrom(const std::filesystem::path& source, QString* error);
    /// The committed file is readable and writable by its owner only (see TSafeFile).
    void KeepPrivate() { mFile.KeepPrivate(); }
    bool Write(QByteArrayView bytes, QString* error);
    /// Puts the file in place; before this the target is untouched, and a writer dropped without it leaves
    /// nothing behind.
    bool Commit(QString* error);

private:
    bool report(bool ok, QString* error) const;

    TSafeFile mFile;
};
