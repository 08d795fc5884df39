// SPDX-License-Identifier: MIT
#include "support/ProgramLauncher.h"

#include "support/ErrorReport.h"
#include "support/SystemErrorText.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>

namespace {

/// Why a program could not be started, in German: Qt's process errors are English and carry no number.
QString startFailureReason(const QString& program) {
    // A program name holding "/" is taken as a path; otherwise it is looked up on PATH, and
    // findExecutable returns empty when nothing is found. The checks then run in order: missing
    // gives ENOENT, a folder gives EISDIR, not executable gives EACCES. If none of these applies,
    // a general German text is returned.
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(found);
    if (found.isEmpty() || !info.exists()) {
        return SystemErrorText(ENOENT);
    }
    if (info.isDir()) {
        return SystemErrorText(EISDIR);
    }
    if (!info.isExecutable()) {
        return SystemErrorText(EACCES);
    }
    return QStringLiteral("Das System konnte es nicht ausführen");
}

// The built-in system launcher. It starts programs detached but refuses every opening, and never
// calls the late-failure receiver.
class TDetachedLauncher final : public TProgramLauncher {
public:
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      QString* error) override {
        return StartDetachedProgram(program, arguments, workingFolder, error);
    }

    bool OpenInDefaultProgram(const QString& path, QString* error, TLateFailure) override {
        return ReportFailure(
            error, QStringLiteral("\"%1\" kann ohne Arbeitsoberfläche nicht geöffnet werden.").arg(path));
    }
};

// gSystem starts as the built-in launcher; gInstalled, when not null, takes precedence over it in
// programLauncher().
TDetachedLauncher gDetachedLauncher;
TProgramLauncher* gSystem = &gDetachedLauncher;
TProgramLauncher* gInstalled = nullptr;

} // namespace

bool StartDetachedProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                          QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // When the folder is empty, no working directory is set, so the started program inherits the
    // current folder.
    if (!workingFolder.isEmpty()) {
        process.setWorkingDirectory(workingFolder);
    }
    // Detached: the started program outlives us, which the updater relies on when it ends itself.
    if (process.startDetached()) {
        return true;
    }
    // The message names only the program's file name, not its full path, followed by the reason.
    return ReportFailure(error, QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden: %2")
                                    .arg(QFileInfo(program).fileName(), startFailureReason(program)));
}

TProgramLauncher& programLauncher() {
    return gInstalled != nullptr ? *gInstalled : *gSystem;
}

void setProgramLauncher(TProgramLauncher* launcher) {
    gInstalled = launcher;
}

void setSystemProgramLauncher(TProgramLauncher* launcher) {
    // Passing nullptr resets to the built-in launcher, so gSystem is never null.
    gSystem = launcher != nullptr ? launcher : &gDetachedLauncher;
}
