// SPDX-License-Identifier: MIT
#include "lumora/catalogue/MetadataText.h"

#include "lumora/metadata/ValueRendering.h"
#include "support/NativePath.h"

QString DecodeMetadataText(std::string_view bytes) {
    // Bytes after the first NUL never reach the decoder, so a NUL-padded field decodes to its text
    // alone.
    if (const auto end = bytes.find('\0'); end != std::string_view::npos) {
        bytes = bytes.substr(0, end);
    }
    return DecodeUtf8OrWindows1252(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString PrintableText(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        // UTF-16 units are replaced one for one, so the result keeps the input's length.
        if (IsControlCharacter(c.unicode())) {
            c = u'.';
        }
    }
    return result;
}
