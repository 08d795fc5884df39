// SPDX-License-Identifier: MIT
#include "support/NativePath.h"

#include <QFile>
#include <QStringDecoder>

// Native paths here are bytes; '/' is the only separator and never part of a multi-byte UTF-8 sequence,
// so the parts can be decoded one by one.

QString PathDisplayText(const std::filesystem::path& path) {
    const std::string& native = path.native();
    const QByteArrayView bytes(native.data(), static_cast<qsizetype>(native.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString whole = utf8(bytes);
    if (!utf8.hasError()) {
        return whole;
    }
    // One part in Latin-1 must not turn its valid UTF-8 neighbours ("/home/Jörg/M\xfcnchen") into mojibake.
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('/', start);
        if (end < 0) {
            end = bytes.size();
        }
        text += DecodeUtf8OrWindows1252(bytes.sliced(start, end - start));
        if (end < bytes.size()) {
            text += QLatin1Char('/');
        }
        start = end + 1;
    }
    return text;
}

std::filesystem::path NativePath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

TNativePath::TNativePath(const std::filesystem::path& path)
    : mNative(path.native().data(), static_cast<qsizetype>(path.native().size())) {}

std::filesystem::path TNativePath::Path() const {
    return std::filesystem::path(std::string(mNative.constData(), static_cast<std::size_t>(mNative.size())));
}
