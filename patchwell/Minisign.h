// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// An Ed25519 public key in minisign's format: the key id and the 32 key bytes.
struct TMinisignPublicKey {
    QByteArray keyId; ///< 8 bytes, the key number minisign puts into every signature
    QByteArray key;   ///< 32 bytes
};

/// Reads a minisign public key: either the base64 key line alone or a whole public key file (a comment
/// line "untrusted comment: ..." followed by the key line). False with a German reason otherwise.
bool ParseMinisignPublicKey(const QString& text, TMinisignPublicKey* key, QString* error);

/// Checks a detached minisign signature file (`signatureFile`, the contents of a ".minisig" file) of
/// `message` against `key`: the signature over the message (or over its BLAKE2b-512 digest for prehashed
/// signatures), its key id, and the global signature over the signature and the trusted comment.
/// False with a German reason when anything does not match or the file is malformed.
bool VerifyMinisignSignature(QByteArrayView message, QByteArrayView signatureFile,
                             const TMinisignPublicKey& key, QString* error);
