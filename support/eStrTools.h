// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// Every occurrence of `searched` in `text` replaced by `replacement`, scanning left to right and
/// continuing behind each inserted replacement, so replaced text is never searched again. Case-sensitive.
/// An empty `searched` leaves the text unchanged.
QString ReplaceAll(const QString& text, const QString& searched, const QString& replacement);
