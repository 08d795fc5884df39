// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

/// Packs one stream into a compound document (version 3, 512-byte sectors), the container of Office
/// 97-2003 files. The stream lives in the root storage and is kept in regular sectors, so it must be at
/// least 4096 bytes long (the cutoff below which readers look for it in the mini stream); pad it first.
/// Returns an empty array when the name is empty or longer than 31 characters or the stream is too short.
QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& stream);

/// Smallest stream size BuildCompoundFile accepts.
inline constexpr qsizetype CompoundFileMinStreamSize = 4096;
