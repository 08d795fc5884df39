// SPDX-License-Identifier: MIT
// libFuzzer entry: the bytes are a copy selection list ("*.lst") as another program or an older version
// may have left it. A list that reads must be saved as the window saves it and read back the same: the
// same rows (also the empty ones) and the same files they name.
#include "lumora/shelltools/CopyListFile.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = QStringLiteral("Auswahl.lst");
    TCopyListFile read;
    QString error;
    if (!ParseCopyListFile(bytes, path, &read, &error)) {
        if (error.isEmpty()) {
            std::abort(); // a refused file is always said so
        }
        return 0;
    }
    const QList<TNativePath> files = CopyListFiles(read.Rows);
    const QByteArrayList rows = CopyListRows(files);
    const int width = read.ColumnWidths.value(0, 250);
    TCopyListFile again;
    if (rows != read.Rows || !ParseCopyListFile(CopyListFileBytes(rows, width), path, &again, &error) ||
        again.Rows != read.Rows || again.ColumnCount != 1 || again.ColumnWidths.value(0) != width) {
        std::abort();
    }
    return 0;
}
