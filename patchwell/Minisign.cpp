// SPDX-License-Identifier: MIT
#include "patchwell/Minisign.h"

#include <QList>
#include <mutex>
#include <sodium.h>

namespace {

constexpr qsizetype kAlgorithmSize = 2;
constexpr qsizetype kKeyIdSize = 8;
constexpr qsizetype kSignatureSize = crypto_sign_BYTES;    // 64
constexpr qsizetype kKeySize = crypto_sign_PUBLICKEYBYTES; // 32
const QByteArray kUntrustedPrefix = QByteArrayLiteral("untrusted comment:");
// The prefix includes the space, so the signed comment text starts right after it.
const QByteArray kTrustedPrefix = QByteArrayLiteral("trusted comment: ");

bool fail(QString* error, const QString& reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

// libsodium must be initialised before any other call; a failed initialisation is remembered and
// not retried.
bool sodiumReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

/// Strict base64: any character outside the alphabet or a wrong length is an error.
bool decodeBase64(QByteArrayView text, QByteArray* bytes) {
    auto result = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return false;
    }
    *bytes = std::move(*result);
    return true;
}

// Example: "a\r\nb\n" splits into "a\r", "b" and "", becomes "a", "b" after removing the CRs, and
// the trailing empty line is dropped, leaving two lines.
QList<QByteArray> textLines(QByteArrayView text) {
    QList<QByteArray> lines = text.toByteArray().split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

bool ParseMinisignPublicKey(const QString& text, TMinisignPublicKey* key, QString* error) {
    // The text is trimmed first, so surrounding blank lines do not count; three or more lines are
    // rejected.
    const QList<QByteArray> lines = textLines(text.trimmed().toLatin1());
    QByteArray keyLine;
    if (lines.size() == 1) {
        keyLine = lines[0].trimmed();
    } else if (lines.size() == 2 && lines[0].startsWith(kUntrustedPrefix)) {
        keyLine = lines[1].trimmed();
    } else {
        return fail(error,
                    QStringLiteral("Kein öffentlicher Schlüssel für die Prüfung der Updates eingerichtet."));
    }
    QByteArray bytes;
    // Only the algorithm "Ed" is accepted for keys, and the decoded line must be exactly 42 bytes.
    if (!decodeBase64(keyLine, &bytes) || bytes.size() != kAlgorithmSize + kKeyIdSize + kKeySize ||
        !bytes.startsWith("Ed")) {
        return fail(error,
                    QStringLiteral("Der öffentliche Schlüssel für die Prüfung der Updates ist ungültig."));
    }
    key->keyId = bytes.mid(kAlgorithmSize, kKeyIdSize);
    key->key = bytes.mid(kAlgorithmSize + kKeyIdSize, kKeySize);
    return true;
}

bool VerifyMinisignSignature(QByteArrayView message, QByteArrayView signatureFile,
                             const TMinisignPublicKey& key, QString* error) {
    if (!sodiumReady()) {
        return fail(error, QStringLiteral("Die Signaturprüfung konnte nicht gestartet werden."));
    }
    if (key.key.size() != kKeySize || key.keyId.size() != kKeyIdSize) {
        return fail(error,
                    QStringLiteral("Kein öffentlicher Schlüssel für die Prüfung der Updates eingerichtet."));
    }
    const QString malformed = QStringLiteral("Die Signaturdatei ist beschädigt.");
    const QList<QByteArray> lines = textLines(signatureFile);
    // The file must have exactly four lines: untrusted comment, signature, trusted comment and
    // global signature.
    if (lines.size() != 4 || !lines[0].startsWith(kUntrustedPrefix) || !lines[2].startsWith(kTrustedPrefix)) {
        return fail(error, malformed);
    }
    QByteArray signature;
    QByteArray globalSignature;
    if (!decodeBase64(lines[1].trimmed(), &signature) ||
        signature.size() != kAlgorithmSize + kKeyIdSize + kSignatureSize ||
        !decodeBase64(lines[3].trimmed(), &globalSignature) || globalSignature.size() != kSignatureSize) {
        return fail(error, malformed);
    }
    const QByteArray algorithm = signature.left(kAlgorithmSize);
    // "ED" marks a signature over the message's digest, "Ed" one over the message itself; anything
    // else is malformed.
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed") {
        return fail(error, malformed);
    }
    // Compared before any cryptography, so a file signed with another key gets its own message.
    if (signature.mid(kAlgorithmSize, kKeyIdSize) != key.keyId) {
        return fail(error, QStringLiteral("Das Update ist mit einem anderen Schlüssel signiert."));
    }
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.key.constData());
    const auto* signatureBytes =
        reinterpret_cast<const unsigned char*>(signature.constData()) + kAlgorithmSize + kKeyIdSize;

    bool valid = false;
    if (prehashed) {
        // crypto_generichash_BYTES_MAX is 64 bytes, the BLAKE2b-512 digest, computed without a
        // key.
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()),
                           static_cast<unsigned long long>(message.size()), nullptr, 0);
        valid = crypto_sign_verify_detached(signatureBytes, digest, sizeof digest, keyBytes) == 0;
    } else {
        valid = crypto_sign_verify_detached(signatureBytes,
                                            reinterpret_cast<const unsigned char*>(message.data()),
                                            static_cast<unsigned long long>(message.size()), keyBytes) == 0;
    }
    if (!valid) {
        return fail(error, QStringLiteral("Die Signatur passt nicht zum Inhalt der Datei."));
    }

    // The trusted comment is signed together with the signature, so it cannot be swapped on its own.
    const QByteArray signedComment =
        signature.mid(kAlgorithmSize + kKeyIdSize) + lines[2].mid(kTrustedPrefix.size());
    // Checked with the same key only after the message signature passed, so an edited comment line
    // fails here.
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(globalSignature.constData()),
                                    reinterpret_cast<const unsigned char*>(signedComment.constData()),
                                    static_cast<unsigned long long>(signedComment.size()), keyBytes) != 0) {
        return fail(error, QStringLiteral("Die Signatur des vertrauenswürdigen Kommentars ist ungültig."));
    }
    return true;
}
