// SPDX-License-Identifier: MIT
#include "support/FileWriter.h"

#include "support/SystemErrorText.h"

namespace fs = std::filesystem;

bool WriteWholeFile(const fs::path& file, QByteArrayView bytes, QString* error, TReplace replace) {
    TFileWriter writer(file, replace);
    // The && chain stops at the first failing step, whose text is left in error; the writer is
    // then dropped without Commit, so the target is not touched.
    return writer.Open(error) && writer.Write(bytes, error) && writer.Commit(error);
}

bool WriteWholeFile(const QString& fileName, QByteArrayView bytes, QString* error, TReplace replace) {
    return WriteWholeFile(NativePath(fileName), bytes, error, replace);
}

TFileWriter::TFileWriter(fs::path file, TReplace replace) : mFile(std::move(file), replace) {}

// Text paths go through NativePath before they reach TSafeFile, as the other constructor's paths
// arrive already converted.
TFileWriter::TFileWriter(const QString& fileName, TReplace replace) : mFile(NativePath(fileName), replace) {}

bool TFileWriter::Open(QString* error) {
    return report(mFile.Open(), error);
}

bool TFileWriter::TakeAttributesFrom(const fs::path& source, QString* error) {
    return report(mFile.TakeAttributesFrom(source), error);
}

bool TFileWriter::Write(QByteArrayView bytes, QString* error) {
    return report(mFile.Write(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))), error);
}

bool TFileWriter::Commit(QString* error) {
    return report(mFile.Commit(), error);
}

// Every public step passes its TSafeFile result through here, so each failure text names the
// target and the system's error number from mFile, while success leaves error unchanged.
bool TFileWriter::report(bool ok, QString* error) const {
    if (!ok && error) {
        *error = FileWriteErrorText(PathDisplayText(mFile.Target()), mFile.ErrorNumber());
    }
    return ok;
}
