// SPDX-License-Identifier: MIT
#include "patchwell/Minisign.h"

#include "PatchwellTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace patchwell_test;

class MinisignTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mKeys.Ok());
        mMessage = mFolder.filePath(QStringLiteral("lumora.ini"));
        writeFile(mMessage, "[Version]\r\nMajor=1\r\n");
        ASSERT_TRUE(ParseMinisignPublicKey(mKeys.PublicKeyLine(), &mKey, nullptr));
    }
    QByteArray signature() const { return readFile(mMessage + QStringLiteral(".minisig")); }

    TMinisignKeys mKeys;
    QTemporaryDir mFolder;
    QString mMessage;
    TMinisignPublicKey mKey;
};

TEST_F(MinisignTest, SignaturesOfTheRealToolVerify) {
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "prehashed");
        ASSERT_TRUE(mKeys.Sign(mMessage, legacy));
        QString error;
        EXPECT_TRUE(VerifyMinisignSignature(readFile(mMessage), signature(), mKey, &error))
            << error.toStdString();
    }
    // The whole public key file is accepted as well as its key line.
    TMinisignPublicKey fromFile;
    ASSERT_TRUE(
        ParseMinisignPublicKey(QString::fromLatin1(readFile(mKeys.PublicKeyFile())), &fromFile, nullptr));
    EXPECT_EQ(fromFile.key, mKey.key);
    EXPECT_EQ(fromFile.keyId, mKey.keyId);
}

TEST_F(MinisignTest, AnyChangeOrAnotherKeyFails) {
    ASSERT_TRUE(mKeys.Sign(mMessage));
    const QByteArray message = readFile(mMessage);
    const QByteArray good = signature();
    TMinisignKeys otherKeys;
    ASSERT_TRUE(otherKeys.Ok());
    TMinisignPublicKey otherKey;
    ASSERT_TRUE(ParseMinisignPublicKey(otherKeys.PublicKeyLine(), &otherKey, nullptr));
    TMinisignPublicKey sameIdOtherKey = otherKey;
    sameIdOtherKey.keyId = mKey.keyId;

    QByteArray changedMessage = message;
    changedMessage[3] = char(changedMessage[3] ^ 1);
    QByteArray changedComment = good;
    changedComment.replace("lumora update", "lumora updatf");

    struct TCase {
        const char* name;
        QByteArray message;
        QByteArray signature;
        TMinisignPublicKey key;
    };
    const TCase cases[] = {
        {"one changed byte", changedMessage, good, mKey},
        {"another key", message, good, otherKey},
        {"another key with our key id", message, good, sameIdOtherKey},
        {"trusted comment changed", message, changedComment, mKey},
        {"no signature", message, QByteArray(), mKey},
        {"truncated signature file", message, good.left(good.size() / 2), mKey},
        {"no key", message, good, TMinisignPublicKey{}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(VerifyMinisignSignature(c.message, c.signature, c.key, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(MinisignKey, MalformedKeysAreRefused) {
    for (const char* text : {"", "RWQ", "not base64 !!", "untrusted comment: x\nRWQ\nextra",
                             "RWTFFwBMLdVB01KQCgfFWVmDXekUc1A3n+xPviYT+4BAp182r8APCms="}) {
        SCOPED_TRACE(text);
        TMinisignPublicKey key;
        QString error;
        EXPECT_FALSE(ParseMinisignPublicKey(QString::fromUtf8(text), &key, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
