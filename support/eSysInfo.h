// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// Version numbers as a Windows system reports them; input of FormatWindowsVersion.
struct TWindowsVersionNumbers {
    enum class TFamily { Win9x, NT, Other };
    TFamily family = TFamily::Other;
    int major = 0;
    int minor = 0;
    int build = 0;
    QString servicePack;
};

/// The readable version text of a Windows system ("Windows XP, Service Pack 3   (5.1, Build 2600: Service
/// Pack 3)"); unknown versions read "Unbekannte Version" and still carry the numbers.
QString FormatWindowsVersion(const TWindowsVersionNumbers& numbers);

/// Facts about the machine and about program files. Holds no state: create, call, free.
class TSysInfo {
public:
    /// Login name of the current user; empty on failure.
    QString GetUser() const;
    /// Network name of the computer; empty on failure.
    QString GetComputer() const;
    /// The computer's IPv4 addresses in dotted form, separated by CR LF; the loopback address when the
    /// computer has no network; empty on failure.
    QString GetIPAddresses() const;
    /// Readable text of the running system: on Windows FormatWindowsVersion of its numbers, elsewhere
    /// the system's pretty name followed by "   (" kernel version ")".
    QString GetWindowsVersion() const;
    /// One string ("ProductVersion", "FileVersion", "Stand") of the version block that the build embeds
    /// into each program (lumora_embed_version_info); empty for a file without the block or the name.
    QString GetVersionInfo(const QString& path, const QString& name) const;
    /// The per-user data folder (generic data location, e.g. ~/.local/share), without trailing
    /// separator; empty on failure.
    QString GetAppDataFolder() const;
};
