// SPDX-License-Identifier: MIT
// libFuzzer entry: the bytes come from an update server, as the manifest and as its signature file. The
// manifest is read, its entries are judged, and every entry that is not refused must name a place inside
// the program folder (outside the working folder) and an address below the update folder on the server.
// As a signature file the bytes are checked against a fixed manifest and key.
#include "patchwell/Minisign.h"
#include "patchwell/UpdateManifest.h"
#include "patchwell/UpdateRules.h"

#include <QDir>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kWorkFolder = QStringLiteral("Webupates");
const QString kProgramFolder = QStringLiteral("/opt/lumora/");
const QString kUpdateFolder = QStringLiteral("http://updates.example.org/lumora/");

// The manifest of the seed files.ini and its signature files.ini.minisig, made with this key.
const QByteArray kSignedManifest =
    "[Version]\r\nMajor=1\r\nMinor=2\r\nRelease=0\r\nBuild=15\r\n\r\n[File001]\r\nName=lumora\r\nStart=1\r\n"
    "SHA256=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\r\n\r\n[File002]\r\n"
    "Name=readme.txt\r\nPath=doc\r\nSHA256="
    "60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752\r\n"
    "[NEW]\r\nSchnellere Suche\r\n";
const QByteArray kSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUR9zWXkDVG4ciBWwH0DcHH2r9bkgw++P2AokRYtS8U+gp7GTWdqSxy/bl8TrgFCfVPAbzG99voas9Xo2+k5pZOJ7AfJSLySMgw=\n"
    "trusted comment: Lumora 1.2.0.15\n"
    "cpV5B1y3LnK/D8M3f2AXsYlnDwZTwSgqv62vVsP6wU5yOydrxwf7gmGmOZmP/Vaqe5gj6srYxaCAcL1DbbhlAw==\n";
const QString kPublicKey = QStringLiteral("RWR9zWXkDVG4cp43/p6qZc8CJmZNydRaQpiAPYV8ExjJcYGw/ysJoGOh");

const TMinisignPublicKey& publicKey() {
    static const TMinisignPublicKey key = [] {
        TMinisignPublicKey parsed;
        if (!ParseMinisignPublicKey(kPublicKey, &parsed, nullptr)) {
            std::abort();
        }
        return parsed;
    }();
    return key;
}

bool staysInside(const TManifestFile& file) {
    const QString local = QDir::cleanPath(kProgramFolder + ManifestFolderLocal(file.Path) + file.Name);
    if (!local.startsWith(kProgramFolder) || local.section(u'/', 3, 3) == kWorkFolder) {
        return false;
    }
    const QUrl address =
        QUrl(kUpdateFolder + ManifestFolderAddress(file.Path) + EncodedAddressName(file.Name),
             QUrl::TolerantMode)
            .adjusted(QUrl::NormalizePathSegments);
    return address.isValid() && address.host() == QStringLiteral("updates.example.org") &&
           !address.hasQuery() && !address.hasFragment() &&
           address.path(QUrl::FullyDecoded).startsWith(QStringLiteral("/lumora/"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TUpdateManifest manifest = ReadUpdateManifest(bytes);
    (void)NewsAfterMarker(manifest.Lines);
    (void)IsPlainManifestName(manifest.SetupName.trimmed());
    const TManifestFile* refused = FirstRefusedFile(manifest.Files, kWorkFolder);
    for (const TManifestFile& file : manifest.Files) {
        if (&file == refused) {
            break;
        }
        if (!staysInside(file)) {
            std::abort();
        }
    }

    // As a signature file: one that fails always says why.
    QString error;
    if (!VerifyMinisignSignature(kSignedManifest, bytes, publicKey(), &error) && error.isEmpty()) {
        std::abort();
    }
    // As a manifest under the real signature: only the very bytes that were signed pass.
    if (VerifyMinisignSignature(bytes, kSignature, publicKey(), nullptr) != (bytes == kSignedManifest)) {
        std::abort();
    }
    return 0;
}
