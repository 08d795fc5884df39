// SPDX-License-Identifier: MIT
#include "support/NativePath.h"

#include <gtest/gtest.h>

namespace {

// Each part between separators is decoded on its own: valid UTF-8 as UTF-8, anything else as
// Windows-1252. A Latin-1 folder therefore sits beside a UTF-8 one unharmed. Bytes that
// Windows-1252 leaves undefined keep their value as C1 code points.
TEST(PathDisplayText, EachPartIsDecodedOnItsOwn) {
    struct Case {
        const char* name;
        std::string native;
        QString shown;
    };
    const Case cases[] = {
        {"plain", "/bilder/a.jpg", QStringLiteral("/bilder/a.jpg")},
        {"utf8", "/home/J\xc3\xb6rg/K\xc3\xb6ln.jpg", QStringLiteral("/home/Jörg/Köln.jpg")},
        // A Latin-1 folder does not turn its UTF-8 neighbour into mojibake.
        {"latin1 folder", "/home/J\xc3\xb6rg/M\xfcnchen/x.jpg", QStringLiteral("/home/Jörg/München/x.jpg")},
        {"windows-1252", "/a/\x80 \x93zitat\x94.jpg", QStringLiteral("/a/€ “zitat”.jpg")},
        {"undefined in 1252", "/a/\x81\x8d.jpg", QStringLiteral("/a/\u0081\u008d.jpg")},
        {"cut utf8", "/a/\xc3", QStringLiteral("/a/Ã")},
        {"trailing separator", "/a/M\xfc/", QStringLiteral("/a/Mü/")},
        {"relative", "M\xfc", QStringLiteral("Mü")},
    };
    for (const Case& c : cases) {
        // The path is built from raw bytes, so the decoding under test sees exactly what a
        // directory listing would deliver.
        EXPECT_EQ(PathDisplayText(std::filesystem::path(c.native)), c.shown) << c.name;
    }
}

TEST(NativePath, KeepsEveryByteAndTextsLeadToTheirLocalPath) {
    // The name holds bytes that are not valid text in any of the encodings above.
    const std::filesystem::path latin("/bilder/bad\xff\xfe\x01name.jpg");
    const TNativePath stored(latin);
    EXPECT_EQ(stored.Path(), latin);
    // Equal size, as well as equal paths, shows that no byte was dropped or re-encoded on the way
    // through TNativePath.
    EXPECT_EQ(stored.Path().native().size(), latin.native().size());
    EXPECT_TRUE(TNativePath().IsEmpty());
    // In the other direction, text becomes a native path as UTF-8 bytes.
    EXPECT_EQ(NativePath(QStringLiteral("/home/Jörg")).native(), std::string("/home/J\xc3\xb6rg"));
}

} // namespace
