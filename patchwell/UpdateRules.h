// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The small rules of the update check: addresses, version texts, manifest names. Stateless.

/// `value` with "http://" in front unless it starts with "http" in any case, and with a trailing "/" when
/// `withSlash` is set and it lacks one. Not trimmed.
QString NormaliseUpdateAddress(const QString& value, bool withSlash);

/// Decimal text of `value`, left-padded with "0" to at least `width` characters; longer texts stay whole.
QString PadNumber(qint64 value, int width);

/// Field `n` (counted from 1) of `text` split at `separator`; empty when there are fewer fields.
QString GetField(const QString& text, QChar separator, int n);

/// The 40-character comparison text of an installed version "a.b.c.d": each of the four numbers padded
/// to width 10. False with Delphi's conversion message when the text does not split into four decimal
/// numbers (the fourth is everything behind the third dot).
bool VersionComparisonText(const QString& version, QString* comparison, QString* error);

/// True when `text` is a decimal integer (optional sign, digits only); the value in `value`.
bool ParseDecimal(const QString& text, qint64* value);

/// A name the manifest gives for a file: a plain file name (not empty, not "." or "..", no separator,
/// colon, double quote, percent sign or control character).
bool IsPlainManifestName(const QString& name);

/// A folder the manifest gives for a file, relative to the program folder: empty, or segments separated
/// by backslashes (one trailing backslash allowed), each a plain manifest name. No drive, no leading
/// separator, no "..".
bool IsRelativeManifestFolder(const QString& path);

/// The manifest folder `path` (backslashes) as the segments of an address, each percent-encoded, ending
/// in "/"; empty for an empty path.
QString ManifestFolderAddress(const QString& path);

/// The manifest folder `path` (backslashes) as a local relative folder with '/' and a trailing '/';
/// empty for an empty path.
QString ManifestFolderLocal(const QString& path);

/// `name` percent-encoded for use as the last segment of an address.
QString EncodedAddressName(const QString& name);

/// True for 64 hexadecimal digits (either case); the 32 bytes in `digest`.
bool ParseSha256(const QString& text, QByteArray* digest);

/// The lines behind the first line that reads "[NEW]" after upper-casing; empty without such a line.
QStringList NewsAfterMarker(const QStringList& lines);
