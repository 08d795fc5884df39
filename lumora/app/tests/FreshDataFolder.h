// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/app/ProgramSettings.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

/// A first start for the test that holds it: default settings and no data folder; the data folder the
/// test's windows wrote is removed again at its end. Declare it before the windows, so it ends after them.
class TFreshDataFolder {
public:
    TFreshDataFolder() {
        ProgramSettings = {};
        QDir(mPath).removeRecursively();
    }
    ~TFreshDataFolder() { QDir(mPath).removeRecursively(); }
    TFreshDataFolder(const TFreshDataFolder&) = delete;
    TFreshDataFolder& operator=(const TFreshDataFolder&) = delete;

    /// The data folder, with a trailing "/".
    const QString& Path() const { return mPath; }

private:
    const QString mPath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Brasko/LumoraTool/");
};
