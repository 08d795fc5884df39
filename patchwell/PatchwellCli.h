// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QTextStream>

/// Exit codes of the command line besides the error numbers 1 to 5 of the update.
enum TCliExit {
    CliNoUpdate = 0, ///< --check: the installed version is current; --install: installed, handed over to
                     ///< the setup program, or nothing to do
    CliConversionError = 6,  ///< the installed version or the proxy port is no number
    CliPackageManaged = 7,   ///< --install: the program folder belongs to the package manager
    CliReadOnlyFolder = 8,   ///< --install: the user cannot write the program folder
    CliUpdateAvailable = 10, ///< --check: a newer version exists
    CliUsage = 64,           ///< unknown command or option
};

/// True when the arguments (without the program name) ask for the command line instead of the window:
/// the first one is a long option ("--check", "--install", "--help", or an unknown one) or "-h".
bool IsPatchwellCommandLine(const QStringList& arguments);

/// Runs "--check" or "--install" with the options "--url URL", "--ini NAME", "--key-file FILE" (which
/// override the registry's UpdateUrl, UpdateIni and UpdateKey), or "--help". Output on `out`, errors on
/// `err`. Needs a running QCoreApplication; `progDir` is the program folder (empty: our own folder).
int RunPatchwellCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err,
                            const QString& progDir = QString());
