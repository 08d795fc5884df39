// SPDX-License-Identifier: MIT
#include "patchwell/UpdateRules.h"

#include "support/NameRules.h"

#include <QUrl>
#include <algorithm>

QString NormaliseUpdateAddress(const QString& value, bool withSlash) {
    QString address = value;
    if (address.left(4).compare(QStringLiteral("HTTP"), Qt::CaseInsensitive) != 0) {
        address.prepend(QStringLiteral("http://"));
    }
    if (withSlash && !address.endsWith(u'/')) {
        address.append(u'/');
    }
    return address;
}

QString PadNumber(qint64 value, int width) {
    return QString::number(value).rightJustified(width, u'0', false);
}

QString GetField(const QString& text, QChar separator, int n) {
    const QStringList fields = text.split(separator);
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QString();
}

bool ParseDecimal(const QString& text, qint64* value) {
    qsizetype pos = 0;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        ++pos;
    }
    if (pos >= text.size()) {
        return false;
    }
    for (qsizetype i = pos; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok) {
        *value = number;
    }
    return ok;
}

bool VersionComparisonText(const QString& version, QString* comparison, QString* error) {
    QStringList parts;
    qsizetype start = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = version.indexOf(u'.', start);
        parts.append(dot < 0 ? version.mid(start) : version.mid(start, dot - start));
        start = dot < 0 ? version.size() : dot + 1;
    }
    parts.append(version.mid(start));
    QString text;
    for (const QString& part : std::as_const(parts)) {
        qint64 number = 0;
        if (!ParseDecimal(part, &number) || number < 0) {
            if (error != nullptr) {
                *error = QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert").arg(part);
            }
            return false;
        }
        text += PadNumber(number, 10);
    }
    *comparison = text;
    return true;
}

bool IsPlainManifestName(const QString& name) {
    // A colon would name a drive or a data stream on Windows; a percent sign would be expanded where the
    // name reaches a command.
    return StaysInItsFolder(name) && std::none_of(name.begin(), name.end(), [](QChar c) {
               return c == u':' || c == u'"' || c == u'%';
           });
}

bool IsRelativeManifestFolder(const QString& path) {
    if (path.isEmpty()) {
        return true;
    }
    QString folder = path;
    if (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    const QStringList segments = folder.split(u'\\');
    for (const QString& segment : segments) {
        if (!IsPlainManifestName(segment)) {
            return false;
        }
    }
    return true;
}

QString ManifestFolderAddress(const QString& path) {
    QString address;
    QString folder = path;
    if (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    if (folder.isEmpty()) {
        return address;
    }
    const QStringList segments = folder.split(u'\\');
    for (const QString& segment : segments) {
        address += EncodedAddressName(segment) + u'/';
    }
    return address;
}

QString ManifestFolderLocal(const QString& path) {
    QString folder = path;
    if (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    return folder.isEmpty() ? QString() : folder.replace(u'\\', u'/') + u'/';
}

QString EncodedAddressName(const QString& name) {
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

bool ParseSha256(const QString& text, QByteArray* digest) {
    if (text.size() != 64) {
        return false;
    }
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    *digest = QByteArray::fromHex(text.toLatin1());
    return true;
}

QStringList NewsAfterMarker(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].toUpper() == u"[NEW]") {
            return lines.mid(i + 1);
        }
    }
    return {};
}
