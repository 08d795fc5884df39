// SPDX-License-Identifier: MIT
#include "support/DesktopLauncher.h"
#include "support/ErrorReport.h"
#include "support/SystemErrorText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>

namespace {

QString openFailureText(const QString& path, const QString& reason) {
    return QStringLiteral("\"%1\" konnte nicht geöffnet werden: %2.").arg(path, reason);
}

/// The reason behind an exit status of xdg-open, as its manual page lists them.
QString openerFailureReason(int exitCode) {
    switch (exitCode) {
    case 2:
        return SystemErrorText(ENOENT);
    case 3: // no method of opening it
        return QStringLiteral("Es ist kein Programm eingerichtet, das sie öffnen kann");
    case 5:
        return SystemErrorText(EACCES);
    default: // 4: the desktop's own opener or the program chosen for the file failed
        return QStringLiteral("Das Öffnen ist fehlgeschlagen (Fehler %1)").arg(exitCode);
    }
}

} // namespace

bool TDesktopLauncher::StartProgram(const QString& program, const QStringList& arguments,
                                    const QString& workingFolder, QString* error) {
    return StartDetachedProgram(program, arguments, workingFolder, error);
}

bool TDesktopLauncher::OpenInDefaultProgram(const QString& path, QString* error, TLateFailure failedLater) {
    if (path.isEmpty()) {
        return ReportFailure(error, openFailureText(path, SystemErrorText(ENOENT)));
    }
    QCoreApplication* const application = QCoreApplication::instance();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || application == nullptr) {
        // Without the desktop's opener Qt may still know a way (a portal); it cannot tell whether a
        // program took the file.
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            return true;
        }
        return ReportFailure(error,
                             openFailureText(path, QStringLiteral("Es ist kein Programm zum Öffnen von "
                                                                  "Dateien eingerichtet (xdg-open aus dem "
                                                                  "Paket xdg-utils fehlt)")));
    }
    // xdg-open answers by its exit status whether a program took the file; started detached, as Qt
    // starts it, that answer would be lost and a file no program opens would pass in silence. Where no
    // desktop environment answers, it runs the program itself and ends with it.
    auto* process = new QProcess(application);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, path, failedLater](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0) {
                             return;
                         }
                         if (failedLater) {
                             failedLater(openFailureText(path, status == QProcess::NormalExit
                                                                   ? openerFailureReason(exitCode)
                                                                   : QStringLiteral("Das Öffnen brach ab")));
                         }
                     });
    // An opener still waiting for its program when this program ends is let go without a message; the
    // program it started stays open.
    QObject::connect(application, &QCoreApplication::aboutToQuit, process, [process] {
        QObject::disconnect(process, &QProcess::finished, nullptr, nullptr);
        process->kill();
        process->waitForFinished();
    });
    process->start(opener, {path});
    if (!process->waitForStarted()) {
        QObject::disconnect(process, &QProcess::finished, nullptr, nullptr);
        delete process;
        return ReportFailure(error,
                             openFailureText(path, QStringLiteral("xdg-open konnte nicht gestartet werden")));
    }
    return true;
}

void InstallDesktopLauncher() {
    static TDesktopLauncher desktopLauncher;
    setSystemProgramLauncher(&desktopLauncher);
}
