// SPDX-License-Identifier: MIT
#include "patchwell/UpdateRules.h"

#include "PatchwellTestSupport.h"
#include "patchwell/SystemProxy.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateRules, UpdateAddressGetsSchemeAndSlash) {
    struct TCase {
        const char* value;
        const char* expected;
    };
    const TCase cases[] = {
        {"updates.example.org/lumora", "http://updates.example.org/lumora/"},
        {"HTTPS://UPDATES.EXAMPLE.ORG/", "HTTPS://UPDATES.EXAMPLE.ORG/"},
        {"http://host/dir/", "http://host/dir/"},
        {"", "http://"},
        {"ftp://host/", "http://ftp://host/"},
        {" http://host", "http:// http://host/"}, // not trimmed here: the window trims
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NormaliseUpdateAddress(QString::fromUtf8(c.value), true), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(NormaliseUpdateAddress(QStringLiteral("example.org/info.html"), false),
              QStringLiteral("http://example.org/info.html"));
}

TEST(UpdateRules, PadNumberAndGetField) {
    EXPECT_EQ(PadNumber(7, 3), QStringLiteral("007"));
    EXPECT_EQ(PadNumber(1000, 3), QStringLiteral("1000"));
    EXPECT_EQ(PadNumber(15, 10), QStringLiteral("0000000015"));
    EXPECT_EQ(GetField(QStringLiteral("host:8080"), u':', 1), QStringLiteral("host"));
    EXPECT_EQ(GetField(QStringLiteral("host:8080"), u':', 2), QStringLiteral("8080"));
    EXPECT_EQ(GetField(QStringLiteral("host"), u':', 1), QStringLiteral("host"));
    EXPECT_EQ(GetField(QStringLiteral("host"), u':', 2), QString());
    EXPECT_EQ(GetField(QString(), u':', 1), QString());
}

TEST(UpdateRules, InstalledVersionSplitsIntoFourDecimalNumbers) {
    struct TCase {
        const char* version;
        bool valid;
        const char* comparison;
    };
    const TCase cases[] = {
        {"1.9.9.9", true, "0000000001000000000900000000090000000009"},
        {"1.10.0.0", true, "0000000001000000001000000000000000000000"},
        {"1, 2, 0, 5", false, ""},
        {"", false, ""},
        {"1.2.3", false, ""},
        {"1.2.3.4.5", false, ""}, // the fourth number is all behind the third dot
        {"1.2.x.4", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.version);
        QString comparison;
        QString error;
        ASSERT_EQ(VersionComparisonText(QString::fromUtf8(c.version), &comparison, &error), c.valid);
        if (c.valid) {
            EXPECT_EQ(comparison, QString::fromUtf8(c.comparison));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("kein gültiger ganzzahliger Wert")))
                << error.toStdString();
        }
    }
    // Equal widths make character order the order of the numbers.
    QString older, newer, error;
    ASSERT_TRUE(VersionComparisonText(QStringLiteral("1.9.9.9"), &older, &error));
    ASSERT_TRUE(VersionComparisonText(QStringLiteral("1.10.0.0"), &newer, &error));
    EXPECT_GT(newer, older);
}

TEST(UpdateRules, ManifestNamesAndFolders) {
    struct TCase {
        const char* text;
        bool plainName;
        bool relativeFolder;
    };
    const TCase cases[] = {
        {"lumora", true, true},
        {"setup v2.bin", true, true},
        {"bin\\", false, true},
        {"sub\\bin", false, true},
        {"", false, true},
        {"..", false, false},
        {".", false, false},
        {"..\\x", false, false},
        {"sub\\..\\x", false, false},
        {"../x", false, false},
        {"/etc", false, false},
        {"\\bin", false, false},
        {"C:\\Prog", false, false},
        {"C:", false, false},
        {"a\\\\b", false, false},
        {"%2e%2e", false, false},
        {"quote\"d", false, false},
        {"line\nbreak", false, false},
        {"tab\tname", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsPlainManifestName(text), c.plainName);
        EXPECT_EQ(IsRelativeManifestFolder(text), c.relativeFolder);
    }
}

TEST(UpdateRules, ManifestFolderBecomesAddressAndLocalFolder) {
    EXPECT_EQ(ManifestFolderAddress(QStringLiteral("bin\\")), QStringLiteral("bin/"));
    EXPECT_EQ(ManifestFolderAddress(QStringLiteral("sub\\bin\\")), QStringLiteral("sub/bin/"));
    EXPECT_EQ(ManifestFolderAddress(QStringLiteral("my docs\\")), QStringLiteral("my%20docs/"));
    EXPECT_EQ(ManifestFolderAddress(QString()), QString());
    EXPECT_EQ(ManifestFolderLocal(QStringLiteral("sub\\bin\\")), QStringLiteral("sub/bin/"));
    EXPECT_EQ(ManifestFolderLocal(QString()), QString());
    EXPECT_EQ(EncodedAddressName(QStringLiteral("a b#c?.bin")), QStringLiteral("a%20b%23c%3F.bin"));
}

TEST(UpdateRules, Sha256NeedsSixtyFourHexDigits) {
    QByteArray digest;
    EXPECT_TRUE(ParseSha256(QString(64, u'A'), &digest));
    EXPECT_EQ(digest, QByteArray(32, char(0xaa)));
    EXPECT_FALSE(ParseSha256(QString(63, u'a'), &digest));
    EXPECT_FALSE(ParseSha256(QString(64, u'g'), &digest));
    EXPECT_FALSE(ParseSha256(QString(), &digest));
}

TEST(UpdateRules, NewsStartBehindAWholeNewLine) {
    const auto news = [](std::initializer_list<const char*> lines) {
        QStringList list;
        for (const char* line : lines) {
            list << QString::fromUtf8(line);
        }
        return NewsAfterMarker(list);
    };
    EXPECT_EQ(news({"[Version]", "Major=1", "[new]", "Neu: A", "Neu: B"}),
              (QStringList{QStringLiteral("Neu: A"), QStringLiteral("Neu: B")}));
    EXPECT_EQ(news({"[Version]", " [NEW]", "Neu: A"}), QStringList());
    EXPECT_EQ(news({"[Version]", "[NEW]"}), QStringList());
    EXPECT_EQ(news({"[Version]", "Major=1"}), QStringList());
}

TEST(SystemProxy, ProxyVariableReducedToHostAndPort) {
    struct TCase {
        const char* variable;
        const char* expected;
    };
    const TCase cases[] = {
        {"http://proxy.local:3128/", "proxy.local:3128"},
        {"proxy.local:3128", "proxy.local:3128"},
        {"http://user:secret@proxy.local:8080", "proxy.local:8080"},
        {"http://proxy.local", "proxy.local"},
        {"", ""},
        {"   ", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(ReduceProxyAddress(QString::fromUtf8(c.variable)), QString::fromUtf8(c.expected));
    }
    const QByteArray savedLower = qgetenv("http_proxy");
    const QByteArray savedUpper = qgetenv("HTTP_PROXY");
    qunsetenv("http_proxy");
    qputenv("HTTP_PROXY", "http://proxy.local:3128");
    EXPECT_EQ(GetSystemProxy(), QStringLiteral("proxy.local:3128"));
    qunsetenv("HTTP_PROXY");
    EXPECT_EQ(GetSystemProxy(), QString()); // direct access
    if (!savedLower.isNull()) {
        qputenv("http_proxy", savedLower);
    }
    if (!savedUpper.isNull()) {
        qputenv("HTTP_PROXY", savedUpper);
    }
}

} // namespace
