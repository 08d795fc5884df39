// SPDX-License-Identifier: MIT
#include "patchwell/UpdateSettings.h"

#include "patchwell/eRegistry.h"

TUpdateSettings ReadUpdateSettings() {
    const TeRegistry registry;
    const auto value = [&](const char* name) {
        return registry
            .ReadRegString(TRegistryRoot::CurrentUser, kProductRegistryKey, QString::fromLatin1(name))
            .trimmed();
    };
    return {value("UpdateUrl"), value("UpdateIni"), value("ProgName"), value("UpdateKey")};
}
