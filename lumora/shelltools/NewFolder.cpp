// SPDX-License-Identifier: MIT
#include "lumora/shelltools/NewFolder.h"

#include "support/FileWriter.h"
#include "support/eFileTools.h"

#include <filesystem>
#include <system_error>

// Only UTF-16 units from 'a' to 'z' are shifted. For example 'b' (0x62) minus 'a' plus 'A' gives
// 0x42 'B', so "urlaub ä" becomes "URLAUB ä".
QString UpperCaseAsciiLetters(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - u'a' + u'A');
        }
    }
    return result;
}

TNewFolderResult CreateNewFolder(const QString& parent, const QString& name) {
    // A name of only spaces counts as missing, but a name that is not blank is used untrimmed.
    if (name.trimmed().isEmpty()) {
        return {TNewFolderOutcome::NameMissing, {}};
    }
    const QString folder = AddBackslash(parent);
    const QString asTyped = folder + name;
    const QString created = folder + UpperCaseAsciiLetters(name);
    // The typed spelling is checked first. If "Urlaub" exists, the result is AlreadyExists with
    // ".../Urlaub", even though "URLAUB" would have been created.
    if (FolderExists(asTyped)) {
        return {TNewFolderOutcome::AlreadyExists, asTyped};
    }
    if (FolderExists(created)) {
        return {TNewFolderOutcome::AlreadyExists, created};
    }
    std::error_code error;
    // One folder only: a missing parent is a failure, not a reason to create a whole path.
    if (!std::filesystem::create_directory(NativePath(created), error)) {
        return {TNewFolderOutcome::Failed, created};
    }
    return {TNewFolderOutcome::Created, created};
}
