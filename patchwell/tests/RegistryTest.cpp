// SPDX-License-Identifier: MIT
#include "PatchwellTestSupport.h"
#include "patchwell/UpdateSettings.h"
#include "patchwell/eRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace patchwell_test;

TEST(Registry, ValuesComeFromTheIniFileBelowTheUsersConfiguration) {
    const TPrivateHome home;
    EXPECT_EQ(RegistryFilePath(), home.ConfigFolder() + QStringLiteral("/Brasko/Registry.ini"));
    // Missing file: every value reads empty, and nothing is created.
    EXPECT_EQ(TeRegistry().ReadRegString(TRegistryRoot::CurrentUser, kProductRegistryKey,
                                         QStringLiteral("UpdateUrl")),
              QString());
    EXPECT_FALSE(QFileInfo::exists(RegistryFilePath()));

    writeFile(RegistryFilePath(), "[Software\\Other]\r\nUpdateUrl=wrong\r\n"
                                  "[software\\brasko\\lumoratool]\r\n"
                                  "updateurl=  updates.example.org/lumora  \r\n"
                                  "UPDATEINI=lumora.ini\r\nProgName=lumora\r\nUpdateKey=RWQkey\r\n");
    const TUpdateSettings settings = ReadUpdateSettings();
    EXPECT_EQ(settings.UpdateUrl, QStringLiteral("updates.example.org/lumora"));
    EXPECT_EQ(settings.UpdateIni, QStringLiteral("lumora.ini"));
    EXPECT_EQ(settings.ProgName, QStringLiteral("lumora"));
    EXPECT_EQ(settings.UpdateKey, QStringLiteral("RWQkey"));
    EXPECT_EQ(TeRegistry().ReadRegString(TRegistryRoot::CurrentUser,
                                         QStringLiteral("SOFTWARE\\Brasko\\Missing"),
                                         QStringLiteral("UpdateUrl")),
              QString());
}

} // namespace
