// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenameChecks.h"

#include "support/eFileTools.h"

// The checks stop at the first failure, so their order decides the message: an empty pattern and
// an empty separator together report only the missing name. Text fields are trimmed, so a pattern
// of blanks counts as empty, but the separator is not, so a single blank is a valid separator.
QString FirstRenameOptionsProblem(const RenameOptions& options, const QString& counterStartText) {
    if (options.NamePattern.trimmed().isEmpty()) {
        return QStringLiteral("Bitte geben Sie einen Namen für die Dateien an !");
    }
    if (options.UseSeparator && options.Separator.isEmpty()) {
        return QStringLiteral("Bitte geben Sie ein Trennzeichen an !");
    }
    if (counterStartText.trimmed().isEmpty()) {
        return QStringLiteral("Bitte geben Sie ein Startzähler an !");
    }
    const QString targetMissing = QStringLiteral("Bitte geben Sie einen Zielordner an !");
    const QString folderMissing = QStringLiteral("Der angegebene Ordner existiert nicht !");
    // Only copy and move read the target folder, so an in-place rename passes even when
    // TargetFolder names a missing folder.
    if (options.Mode != RenameMode::InPlace) {
        if (options.TargetFolder.trimmed().isEmpty()) {
            return targetMissing;
        }
        if (!FolderExists(options.TargetFolder.trimmed())) {
            return folderMissing;
        }
    }
    // The zip folder uses the target folder's two messages, so an empty zip folder reads exactly
    // like an empty target folder.
    if (options.Pack) {
        if (options.ZipFolder.trimmed().isEmpty()) {
            return targetMissing;
        }
        if (!FolderExists(options.ZipFolder.trimmed())) {
            return folderMissing;
        }
        if (options.ZipName.trimmed().isEmpty()) {
            return QStringLiteral("Bitte geben Sie einen Zip-Dateinamen an !");
        }
    }
    const QString nameMissing = QStringLiteral("Bitte geben Sie einen Dateinamen an !");
    if (options.Description && options.DescriptionFileName.trimmed().isEmpty()) {
        return nameMissing;
    }
    if (options.ExifFile && options.ExifFileName.trimmed().isEmpty()) {
        return nameMissing;
    }
    return {};
}

// Both fields are compared and measured after trimming, so " abcd" and "abcd " match. The length
// check comes after the match, so "ab" typed twice passes the comparison and then fails the
// minimum of MinPasswordLength.
QString FirstPasswordProblem(const QString& password, const QString& repeated) {
    if (password.trimmed().isEmpty()) {
        return QStringLiteral("Bitte geben Sie ein Passwort an !");
    }
    if (repeated.trimmed().isEmpty()) {
        return QStringLiteral("Bitte wiederholen Sie das Passwort !");
    }
    if (password.trimmed() != repeated.trimmed()) {
        return QStringLiteral(
            "Die angegebenen Passwörter stimmen nicht überein !\r\nGeben Sie bitte das richtige "
            "Passwort an !");
    }
    if (password.trimmed().size() < MinPasswordLength) {
        return QStringLiteral("Bitte geben Sie ein Passwort an das minimal 4 Stellen hat !");
    }
    return {};
}

// The field counts as valid when its trimmed text passes IsValidFileName.
QString FileNameFieldProblem(const QString& text) {
    return IsValidFileName(text.trimmed()) ? QString() : RenameDialogText::InvalidFileName;
}
