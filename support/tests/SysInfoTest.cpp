// SPDX-License-Identifier: MIT
#include "support/VersionBlock.h"
#include "support/eFileTools.h"
#include "support/eSysInfo.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TFamily = TWindowsVersionNumbers::TFamily;

// The expected text is the version name, then ", " and the service-pack text when that text is not
// empty, then three spaces and "(major.minor, Build n: text)". For example, NT 5.1, build 2600
// with Service Pack 3 gives "Windows XP, Service Pack 3   (5.1, Build 2600: Service Pack 3)". The
// service-pack text is inserted unchanged, spaces included, and the minor number is printed as a
// plain integer (4.10, 4.90).
TEST(WindowsVersion, TextFollowsTheVersionNumbers) {
    struct TCase {
        TWindowsVersionNumbers numbers;
        const char* expected;
    };
    const TCase cases[] = {
        {{TFamily::NT, 5, 1, 2600, QStringLiteral("Service Pack 3")},
         "Windows XP, Service Pack 3   (5.1, Build 2600: Service Pack 3)"},
        {{TFamily::NT, 10, 0, 19045, QString()}, "Unbekannte Version   (10.0, Build 19045: )"},
        {{TFamily::NT, 6, 1, 7601, QStringLiteral("Service Pack 1")},
         "Unbekannte Version, Service Pack 1   (6.1, Build 7601: Service Pack 1)"},
        {{TFamily::Win9x, 4, 0, 950, QString()}, "Windows 95   (4.0, Build 950: )"},
        {{TFamily::Win9x, 4, 10, 2222, QStringLiteral(" A ")}, "Windows 98,  A    (4.10, Build 2222:  A )"},
        {{TFamily::Win9x, 4, 90, 3000, QString()}, "Windows Me   (4.90, Build 3000: )"},
        {{TFamily::Win9x, 5, 0, 1, QString()}, "Unbekannte Version   (5.0, Build 1: )"},
        {{TFamily::NT, 3, 51, 1057, QString()}, "Windows NT 3.51   (3.51, Build 1057: )"},
        {{TFamily::NT, 4, 0, 1381, QStringLiteral("Service Pack 6")},
         "Windows NT 4, Service Pack 6   (4.0, Build 1381: Service Pack 6)"},
        {{TFamily::NT, 5, 0, 2195, QString()}, "Windows 2000   (5.0, Build 2195: )"},
        {{TFamily::NT, 5, 2, 3790, QString()}, "Windows .NET Server   (5.2, Build 3790: )"},
        // The numbers of one family never name a version of the other.
        {{TFamily::Win9x, 5, 1, 2600, QString()}, "Unbekannte Version   (5.1, Build 2600: )"},
        {{TFamily::NT, 4, 10, 1, QString()}, "Unbekannte Version   (4.10, Build 1: )"},
        {{TFamily::Other, 5, 1, 2600, QString()}, "Unbekannte Version   (5.1, Build 2600: )"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatWindowsVersion(c.numbers), QString::fromUtf8(c.expected));
    }
}

// The text must start with the product name and end with three spaces and the kernel version in
// parentheses.
TEST(SysInfo, SystemVersionIsPrettyNameAndKernel) {
    // QSysInfo reads the same system files by its own code: an independent view of the expected text.
    const QString text = TSysInfo().GetWindowsVersion();
    EXPECT_TRUE(text.startsWith(QSysInfo::prettyProductName())) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("   (") + QSysInfo::kernelVersion() + u')'))
        << text.toStdString();
}

// The addresses are joined by CRLF with no trailing separator. Each line must parse as IPv4, and
// printing the parsed address again must give the same line, which rules out other spellings of
// the address.
TEST(SysInfo, IPAddressesAreDottedIPv4SeparatedByCrLf) {
    const QString text = TSysInfo().GetIPAddresses();
    ASSERT_FALSE(text.isEmpty()); // every machine has at least the loopback interface
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r'));
        const QHostAddress address(line);
        EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
        EXPECT_EQ(address.toString(), line);
    }
}

// Both getters must agree with the free helper functions.
TEST(SysInfo, UserAndComputerAreTheHelpersNames) {
    const TSysInfo info;
    EXPECT_EQ(info.GetUser(), GetCurrentUserName());
    EXPECT_EQ(info.GetComputer(), GetLocalComputerName());
}

// The variable is given a trailing slash, and the result is expected without one. The old value is
// set back right after the call, before the checks, so a failed expectation does not leave it
// changed.
TEST(SysInfo, AppDataFolderIsTheGenericDataLocationWithoutSeparator) {
    const QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (dir.path() + u'/').toLocal8Bit());
    const QString folder = TSysInfo().GetAppDataFolder();
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(folder, QDir::toNativeSeparators(dir.path()));
}

// Each test gets its own temporary folder. writeFile uses EXPECT rather than ASSERT because
// gtest's ASSERT macros can only be used in functions that return void.
class VersionInfo : public ::testing::Test {
protected:
    QTemporaryDir mDir;

    QString writeFile(const QString& name, const QByteArray& contents) const {
        const QString path = mDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
};

// The probe program is built with a version block. Keys are looked up without regard to case, the
// "Stand" value must have the form dd.dd.dddd dd:dd, and a key the block lacks gives an empty
// string.
TEST_F(VersionInfo, ReadsTheBlockOfABuiltProgram) {
    const TSysInfo info;
    const QString program = QStringLiteral(SUPPORT_VERSIONPROBE);
    EXPECT_EQ(info.GetVersionInfo(program, QStringLiteral("ProductVersion")), QStringLiteral(LUMORA_VERSION));
    EXPECT_EQ(info.GetVersionInfo(program, QStringLiteral("FileVersion")), QStringLiteral(LUMORA_VERSION));
    EXPECT_EQ(info.GetVersionInfo(program, QStringLiteral("productversion")), QStringLiteral(LUMORA_VERSION));
    const QRegularExpression standForm(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
    EXPECT_TRUE(standForm.match(info.GetVersionInfo(program, QStringLiteral("Stand"))).hasMatch());
    EXPECT_EQ(info.GetVersionInfo(program, QStringLiteral("Comments")), QString());
}

TEST_F(VersionInfo, EmptyForFilesWithoutAValidBlock) {
    const QByteArray marker = versionBlockMarker();
    // Each literal with embedded NULs passes an explicit byte count, because without one the
    // constructor stops at the first NUL. For example, 19 is 14 for "ProductVersion", plus 1 NUL,
    // 3 for "1.0" and 1 NUL. The literal is split after "\0" so the escape cannot absorb the
    // following digit.
    const std::pair<const char*, QString> cases[] = {
        {"missing file", mDir.filePath(QStringLiteral("fehlt.exe"))},
        {"folder", mDir.path()},
        {"empty file", writeFile(QStringLiteral("leer.exe"), {})},
        {"text file", writeFile(QStringLiteral("text.txt"), "ProductVersion=1.0.0.0\r\n")},
        // The reading code itself must not look like a block.
        {"this test program", QStringLiteral(SUPPORT_TESTS_EXE)},
        {"block cut off at the file end", writeFile(QStringLiteral("cut.exe"), marker + "ProductVersion\0"
                                                                                        "1.0")},
        {"block without end", writeFile(QStringLiteral("noend.exe"), marker +
                                                                         QByteArray("ProductVersion\0"
                                                                                    "1.0\0",
                                                                                    19) +
                                                                         QByteArray(5000, 'a'))},
        {"control bytes in a value",
         writeFile(QStringLiteral("ctrl.exe"), marker + QByteArray("ProductVersion\0"
                                                                   "1\x01"
                                                                   "0\0\0",
                                                                   20))},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(TSysInfo().GetVersionInfo(path, QStringLiteral("ProductVersion")), QString());
    }
}

// A marker followed by bytes that form no block is placed before a real marker. The reader must
// pass over the first one and return the value from the second block. The count of 24 is 5 key
// bytes, 1 NUL, 16 value bytes and the 2 NULs that end the block.
TEST_F(VersionInfo, SkipsAStrayMarkerBeforeTheRealBlock) {
    const QByteArray marker = versionBlockMarker();
    const QByteArray contents = QByteArray(100, '\x90') + marker + "\x01\x02garbage" + QByteArray(50, '\0') +
                                marker +
                                QByteArray("Stand\0"
                                           "01.02.2025 03:04\0\0",
                                           24);
    const QString path = writeFile(QStringLiteral("zwei.exe"), contents);
    EXPECT_EQ(TSysInfo().GetVersionInfo(path, QStringLiteral("Stand")), QStringLiteral("01.02.2025 03:04"));
}

} // namespace
