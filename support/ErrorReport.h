// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// How the Qt side reports a failure: the function returns false and, when the caller passed a place for
// it, writes the German text for the user into `error`. On success `error` stays as it was.

/// Stores `text` in `error` (when given) and returns false, so a failing branch reads
/// `return ReportFailure(error, text);`.
inline bool ReportFailure(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}
