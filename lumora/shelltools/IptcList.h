// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayList>
#include <QString>

// The hand-over to the external tagging program: a list file "tagsmithlist.dat" with one full image path
// per line (CR LF), which the program reads itself after it was started.

/// File name of the list the tagging program reads.
inline const QString IptcListFileName = QStringLiteral("tagsmithlist.dat");

/// The list file's bytes: each path followed by CR LF, in the given order; empty for no paths.
QByteArray IptcListFileBytes(const QByteArrayList& paths);

/// Writes the list file into `folder` (which ends in a separator) completely or not at all. A file or
/// link already at that name is removed first, never written through.
bool WriteIptcListFile(const QString& folder, const QByteArrayList& paths, QString* error);
