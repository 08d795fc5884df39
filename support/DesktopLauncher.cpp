// SPDX-License-Identifier: MIT
#include "support/DesktopLauncher.h"

#include "support/ErrorReport.h"

#include <QDesktopServices>
#include <QUrl>

// Passes the start on unchanged to StartDetachedProgram.
bool TDesktopLauncher::StartProgram(const QString& program, const QStringList& arguments,
                                    const QString& workingFolder, QString* error) {
    return StartDetachedProgram(program, arguments, workingFolder, error);
}

// An empty path fails without asking QDesktopServices. Both failures return what ReportFailure
// gives, with the path in the text.
bool TDesktopLauncher::OpenInDefaultProgram(const QString& path, QString* error) {
    if (!path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        return true;
    }
    return ReportFailure(error, QStringLiteral("\"%1\" konnte nicht geöffnet werden.").arg(path));
}

// The static lives until the program ends, so the registered pointer stays valid. Repeated calls
// register the same object.
void InstallDesktopLauncher() {
    static TDesktopLauncher desktopLauncher;
    setSystemProgramLauncher(&desktopLauncher);
}
