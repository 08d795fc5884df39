// SPDX-License-Identifier: MIT
#include "lumora/shelltools/Launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

class TSystemLauncher final : public TLauncher {
public:
    // A program name that is empty or only blanks fails before any process is started.
    // startDetached runs the program independently of this one, and a failure message includes
    // QProcess's error text.
    bool StartProgram(const QString& program, const QStringList& arguments, QString* error) override {
        if (program.trimmed().isEmpty()) {
            return fail(error, QStringLiteral("Es wurde kein Programm angegeben."));
        }
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (!process.startDetached()) {
            return fail(error, QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden: %2")
                                   .arg(program, process.errorString()));
        }
        return true;
    }

    bool OpenInDefaultProgram(const QString& path, QString* error) override {
        // An empty path fails without asking the desktop services. Otherwise the path becomes a
        // file URL and is opened with the system's default program.
        if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            return fail(error, QStringLiteral("\"%1\" konnte nicht geöffnet werden.").arg(path));
        }
        return true;
    }

private:
    // The error pointer may be null. Always returns false, so callers can return its result
    // directly.
    static bool fail(QString* error, const QString& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    }
};

TLauncher* installedLauncher = nullptr;

} // namespace

TLauncher& launcher() {
    static TSystemLauncher systemLauncher;
    // An installed replacement takes precedence. Otherwise the system launcher, created on the
    // first call, is used, and setLauncher(nullptr) switches back to it.
    return installedLauncher != nullptr ? *installedLauncher : systemLauncher;
}

void setLauncher(TLauncher* replacement) {
    installedLauncher = replacement;
}
