// SPDX-License-Identifier: MIT
#include "lumora/shelltools/IptcList.h"

#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/SystemErrorText.h"

#include <filesystem>
#include <system_error>

QByteArray IptcListFileBytes(const QByteArrayList& paths) {
    QByteArray bytes;
    for (const QByteArray& path : paths) {
        bytes += path + "\r\n";
    }
    return bytes;
}

bool WriteIptcListFile(const QString& folder, const QByteArrayList& paths, QString* error) {
    const QString file = folder + IptcListFileName;
    // Removing a link removes the link itself, not what it points to.
    std::error_code code;
    std::filesystem::remove(NativePath(file), code);
    if (code) {
        return ReportFailure(error, FileWriteErrorText(file, code.value()));
    }
    // Never: should anything appear at the name meanwhile, the write fails instead of going through it.
    return WriteWholeFile(file, IptcListFileBytes(paths), error, TReplace::Never);
}
