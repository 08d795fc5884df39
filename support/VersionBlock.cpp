// SPDX-License-Identifier: MIT
#include "support/VersionBlock.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A real block is a few hundred bytes; the cap stops a stray marker from making us walk a whole file.
constexpr qsizetype kMaxBlockSize = 4096;

using TPairs = std::vector<std::pair<QString, QString>>;

bool isTextByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7f;
}

/// The pairs of a block whose body starts at `body`, or nothing when the bytes there are no block.
std::optional<TPairs> parseBlock(QByteArrayView data, qsizetype body) {
    const qsizetype end = std::min(data.size(), body + kMaxBlockSize);
    TPairs pairs;
    QString name;
    bool expectName = true;
    qsizetype pos = body;
    while (pos < end) {
        const qsizetype start = pos;
        while (pos < end && data[pos] != '\0') {
            if (!isTextByte(data[pos])) {
                return std::nullopt;
            }
            ++pos;
        }
        if (pos >= end) {
            return std::nullopt;
        }
        const QString text = QString::fromUtf8(data.sliced(start, pos - start));
        ++pos; // behind the NUL
        if (expectName && text.isEmpty()) {
            return pairs.empty() ? std::nullopt : std::optional<TPairs>(std::move(pairs));
        }
        if (expectName) {
            name = text;
        } else {
            pairs.emplace_back(name, text);
        }
        expectName = !expectName;
    }
    return std::nullopt;
}

} // namespace

QByteArray versionBlockMarker() {
    QByteArray marker(">>ofnInoisreVaromuL<<");
    std::reverse(marker.begin(), marker.end());
    marker.append('\0');
    return marker;
}

QString findVersionValue(QByteArrayView fileContents, const QString& name) {
    const QByteArray marker = versionBlockMarker();
    for (qsizetype at = fileContents.indexOf(marker); at >= 0; at = fileContents.indexOf(marker, at + 1)) {
        const std::optional<TPairs> pairs = parseBlock(fileContents, at + marker.size());
        if (!pairs) {
            continue;
        }
        for (const auto& [key, value] : *pairs) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
    return {};
}
