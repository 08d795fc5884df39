// SPDX-License-Identifier: MIT
#include "support/ProgramLauncher.h"

#include <QFileInfo>
#include <QProcess>

namespace {

class TDetachedLauncher final : public TProgramLauncher {
public:
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      QString* error) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (!workingFolder.isEmpty()) {
            process.setWorkingDirectory(workingFolder);
        }
        // Detached: the started program outlives us, which the updater relies on when it ends itself.
        if (process.startDetached()) {
            return true;
        }
        if (error != nullptr) {
            *error = QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden: %2")
                         .arg(QFileInfo(program).fileName(), process.errorString());
        }
        return false;
    }
};

TDetachedLauncher gDetachedLauncher;
TProgramLauncher* gInstalled = nullptr;

} // namespace

TProgramLauncher& programLauncher() {
    return gInstalled != nullptr ? *gInstalled : gDetachedLauncher;
}

void setProgramLauncher(TProgramLauncher* launcher) {
    gInstalled = launcher;
}
