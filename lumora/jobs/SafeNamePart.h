// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// Text from an image (maker, model, a date cell) made fit to be one part of a file or folder name, so
/// that a photo with odd or missing camera data is still sorted and renamed, and its text never leads a
/// path anywhere: separators, control characters and : * ? " < > | become "_", blanks and dots at both
/// ends are dropped, and what is then empty (also "." and "..") becomes "Unbekannt".
QString SafeNamePart(const QString& text);
