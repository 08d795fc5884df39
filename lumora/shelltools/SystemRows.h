// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TSysInfo;

/// The seven rows of the information window's page "System" in their order: Benutzer, Computer, IP,
/// System, Temp, Stand, Version. Several IP addresses stand one per line in their one cell. `buildStamp`
/// and `version` are the program's own, read once at start.
QList<QPair<QString, QString>> SystemInfoRows(const TSysInfo& info, const QString& buildStamp,
                                              const QString& version);
