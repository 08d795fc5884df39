// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class TFileWriterBackend;

/// A downloaded file on its way to disk: complete or not at all. Open, write the pieces as they arrive,
/// Commit; a writer destroyed without Commit leaves no file behind.
class TUpdateFileWriter {
public:
    TUpdateFileWriter();
    ~TUpdateFileWriter();
    TUpdateFileWriter(const TUpdateFileWriter&) = delete;
    TUpdateFileWriter& operator=(const TUpdateFileWriter&) = delete;

    bool Open(const QString& path, QString* error);
    bool Write(QByteArrayView bytes, QString* error);
    bool Commit(QString* error);

private:
    std::unique_ptr<TFileWriterBackend> mBackend;
};

/// Writes `bytes` as the whole file `path`, completely or not at all.
bool WriteUpdateFile(const QString& path, const QByteArray& bytes, QString* error);
