// SPDX-License-Identifier: MIT
#include "support/eSysInfo.h"

#include "support/SystemPlatform.h"
#include "support/VersionBlock.h"
#include "support/eFileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStandardPaths>

// A name is chosen only for the family, major and minor combinations listed below; any other
// combination keeps "Unbekannte Version". For example, NT 5.1 with build 2600 and service pack
// "Service Pack 3" gives "Windows XP, Service Pack 3   (5.1, Build 2600: Service Pack 3)". Win9x
// 4.10 gives "Windows 98", but Win9x with major 5 stays unknown.
QString FormatWindowsVersion(const TWindowsVersionNumbers& numbers) {
    using TFamily = TWindowsVersionNumbers::TFamily;
    QString text = QStringLiteral("Unbekannte Version");
    if (numbers.family == TFamily::Win9x && numbers.major == 4) {
        if (numbers.minor == 0) {
            text = QStringLiteral("Windows 95");
        } else if (numbers.minor == 10) {
            text = QStringLiteral("Windows 98");
        } else if (numbers.minor == 90) {
            text = QStringLiteral("Windows Me");
        }
    } else if (numbers.family == TFamily::NT) {
        if (numbers.major == 3 && numbers.minor == 51) {
            text = QStringLiteral("Windows NT 3.51");
        } else if (numbers.major == 4 && numbers.minor == 0) {
            text = QStringLiteral("Windows NT 4");
        } else if (numbers.major == 5 && numbers.minor == 0) {
            text = QStringLiteral("Windows 2000");
        } else if (numbers.major == 5 && numbers.minor == 1) {
            text = QStringLiteral("Windows XP");
        } else if (numbers.major == 5 && numbers.minor == 2) {
            text = QStringLiteral("Windows .NET Server");
        }
    }
    // The comma part is added only for a non-empty service pack. The bracketed part always ends
    // with the service pack, so an empty one leaves "Build 2600: )".
    if (!numbers.servicePack.isEmpty()) {
        text += QStringLiteral(", ") + numbers.servicePack;
    }
    return text + QStringLiteral("   (%1.%2, Build %3: %4)")
                      .arg(numbers.major)
                      .arg(numbers.minor)
                      .arg(numbers.build)
                      .arg(numbers.servicePack);
}

QString TSysInfo::GetUser() const {
    return GetCurrentUserName();
}

QString TSysInfo::GetComputer() const {
    return GetLocalComputerName();
}

QString TSysInfo::GetIPAddresses() const {
    // The addresses of the network interfaces that are up: on Linux the host name resolves to 127.0.1.1 and
    // would hide them. The loopback address stands in only when there is no network at all.
    QStringList addresses;
    QStringList loopback;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& netInterface : interfaces) {
        // An interface that is not up is skipped, even if it still has addresses.
        if (!netInterface.flags().testFlag(QNetworkInterface::IsUp)) {
            continue;
        }
        const QList<QNetworkAddressEntry> entries = netInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress address = entry.ip();
            // Only IPv4 entries count, so an IPv6-only interface adds nothing to either list.
            if (address.protocol() != QAbstractSocket::IPv4Protocol) {
                continue;
            }
            (address.isLoopback() ? loopback : addresses).append(address.toString());
        }
    }
    // Loopback addresses are used only when no other IPv4 address was found. If there are none at
    // all, the result is an empty string.
    return (addresses.isEmpty() ? loopback : addresses).join(QStringLiteral("\r\n"));
}

QString TSysInfo::GetWindowsVersion() const {
    return platformVersionText();
}

QString TSysInfo::GetVersionInfo(const QString& path, const QString& name) const {
    QFile file(path);
    // A missing path, a folder, an unreadable file or an empty file gives an empty string before
    // any mapping is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() == 0) {
        return {};
    }
    // Mapping avoids copying a program of many megabytes; the scan touches each page once.
    const uchar* mapped = file.map(0, file.size());
    if (mapped != nullptr) {
        const QString value =
            findVersionValue(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()), name);
        // The mapping is released only after findVersionValue has finished with the view that
        // points into it.
        file.unmap(const_cast<uchar*>(mapped));
        return value;
    }
    // If mapping fails, the whole file is read into memory and searched the same way.
    return findVersionValue(file.readAll(), name);
}

QString TSysInfo::GetAppDataFolder() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // cleanPath drops doubled and trailing separators. An empty location from Qt stays empty
    // rather than becoming "." or a separator.
    return folder.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(folder));
}
