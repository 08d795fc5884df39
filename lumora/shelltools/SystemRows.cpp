// SPDX-License-Identifier: MIT
#include "lumora/shelltools/SystemRows.h"

#include "support/eFileTools.h"
#include "support/eSysInfo.h"

// The "Temp" cell is asked of a fresh TDirInfo on each call. The other rows come from `info` and
// the two arguments.
QList<QPair<QString, QString>> SystemInfoRows(const TSysInfo& info, const QString& buildStamp,
                                              const QString& version) {
    QString addresses = info.GetIPAddresses();
    // Addresses separated by CR LF are turned into single line feeds, so each stands on its own
    // line in the cell.
    addresses.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return {
        {QStringLiteral("Benutzer"), info.GetUser()},
        {QStringLiteral("Computer"), info.GetComputer()},
        {QStringLiteral("IP"), addresses},
        {QStringLiteral("System"), info.GetWindowsVersion()},
        {QStringLiteral("Temp"), TDirInfo().GetTempDir()},
        {QStringLiteral("Stand"), buildStamp},
        {QStringLiteral("Version"), version},
    };
}
