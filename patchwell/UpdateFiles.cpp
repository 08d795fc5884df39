// SPDX-License-Identifier: MIT
#include "patchwell/UpdateFiles.h"

#include <QSaveFile>

// Interim backend until the shared safe writer is available: temporary file beside the target, every
// byte checked, renamed over the target on commit.
class TFileWriterBackend {
public:
    explicit TFileWriterBackend(const QString& path) : mFile(path) {}

    bool Open(QString* error) {
        if (mFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return true;
        }
        return fail(error, mFile.errorString());
    }
    bool Write(QByteArrayView bytes, QString* error) {
        if (mFile.write(bytes.data(), bytes.size()) == bytes.size()) {
            return true;
        }
        mFile.cancelWriting();
        return fail(error, QStringLiteral("nicht vollständig geschrieben (Datenträger voll?)"));
    }
    bool Commit(QString* error) { return mFile.commit() || fail(error, mFile.errorString()); }

private:
    bool fail(QString* error, const QString& reason) {
        if (error != nullptr) {
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                         .arg(mFile.fileName(), reason);
        }
        return false;
    }

    QSaveFile mFile;
};

TUpdateFileWriter::TUpdateFileWriter() = default;
TUpdateFileWriter::~TUpdateFileWriter() = default;

bool TUpdateFileWriter::Open(const QString& path, QString* error) {
    mBackend = std::make_unique<TFileWriterBackend>(path);
    return mBackend->Open(error);
}

bool TUpdateFileWriter::Write(QByteArrayView bytes, QString* error) {
    return mBackend != nullptr && mBackend->Write(bytes, error);
}

bool TUpdateFileWriter::Commit(QString* error) {
    return mBackend != nullptr && mBackend->Commit(error);
}

bool WriteUpdateFile(const QString& path, const QByteArray& bytes, QString* error) {
    TUpdateFileWriter writer;
    return writer.Open(path, error) && writer.Write(bytes, error) && writer.Commit(error);
}
