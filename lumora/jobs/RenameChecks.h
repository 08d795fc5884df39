// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QString>

// The checks the rename dialog and the password dialog make on "Ok", in their fixed order, without the
// windows: the first failing check's message, or an empty text when all pass. The command line makes the
// same checks on its options.

/// Checks 1 to 10 of the rename dialog. `counterStartText` is the start counter field as shown.
QString FirstRenameOptionsProblem(const RenameOptions& options, const QString& counterStartText);

/// Longest password the password fields take. AES-256 is only as strong as its password; the minimum
/// stays 4. (7-Zip reads at most 99 characters of a zip password; bsdtar and libzip read all 128.)
inline constexpr int MaxPasswordLength = 128;
inline constexpr int MinPasswordLength = 4;

/// Checks 1 to 4 of the password dialog on its two fields.
QString FirstPasswordProblem(const QString& password, const QString& repeated);

/// The message for a name field whose text (trimmed) is no valid file name, else empty.
QString FileNameFieldProblem(const QString& text);

namespace RenameDialogText {
inline const QString NoImages = QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !");
inline const QString CaseConflict = QStringLiteral("Sie können nur Groß oder Klein markieren !");
inline const QString InvalidFileName = QStringLiteral("Bitte geben Sie einen gültigen Dateinamen an !");
} // namespace RenameDialogText
