// SPDX-License-Identifier: MIT
#include "lumora/app/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs on a file in a temporary folder; mScreen is the 1920x1080 screen size given to every read,
// against which the position cases are clamped.
class SettingsFileTest : public ::testing::Test {
protected:
    QTemporaryDir mDir;
    // Members initialise in declaration order, so mDir exists before this path is built inside it.
    QString mFile = mDir.filePath(QStringLiteral("LumoraTool.ini"));
    const QSize mScreen{1920, 1080};

    void writeFile(const QByteArray& content) {
        QFile file(mFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray fileContent() const {
        QFile file(mFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings passed in are the starting point, so a test can show which held values a read
    // keeps.
    TProgramSettings read(TProgramSettings settings = {}) const {
        ReadSettings(mFile, settings, mScreen);
        return settings;
    }
};

TEST_F(SettingsFileTest, MissingFileKeepsDefaults) {
    EXPECT_EQ(read(), TProgramSettings{});
    EXPECT_FALSE(QFile::exists(mFile)) << "reading must not create the file";
}

// Any integer other than 0 reads as true, 2 and -1 included; blanks around a number are accepted
// and text values are trimmed. A value that is no integer, such as "true", "x7" or empty, leaves
// the held value.
TEST_F(SettingsFileTest, ValuesAsTheFileHoldsThem) {
    writeFile("[Allgemein]\r\n"
              "Beenden=1\r\n"
              "AutoSave=2\r\n"
              "ShowSave=-1\r\n"
              "Gitter=true\r\n"
              "ClearView=0\r\n"
              "Norton= 1 \r\n"
              "Delete=\r\n"
              "KlangEnd=  /snd/ende.wav  \r\n"
              "InsOption=2\r\n"
              "Delimeter=x7\r\n"
              "[ordner]\r\n"
              "start=1\r\n"
              "StartOrdner=/bilder/start\r\n"
              "[Programme]\r\n"
              "GeoTagger=/usr/bin/geo\r\n");
    TProgramSettings held;
    held.Gitter = true;                                // "true" is no integer: the value already held stays
    held.Delimeter = 1;                                // likewise for a bad number
    held.Delete = true;                                // an empty value is no integer either
    held.ClearView = true;                             // 0 is false
    held.BASoft = QStringLiteral("  /usr/bin/edit  "); // missing key: the held text, trimmed
    const TProgramSettings s = read(held);
    EXPECT_TRUE(s.Beenden);
    EXPECT_TRUE(s.AutoSave);
    EXPECT_TRUE(s.ShowSave);
    EXPECT_TRUE(s.Gitter);
    EXPECT_FALSE(s.ClearView);
    EXPECT_TRUE(s.Norton);
    EXPECT_TRUE(s.Delete);
    EXPECT_EQ(s.KlangEnd, QStringLiteral("/snd/ende.wav"));
    EXPECT_EQ(s.InsOption, 2);
    EXPECT_EQ(s.Delimeter, 1);
    EXPECT_TRUE(s.Start) << "section and key names are compared without case";
    EXPECT_EQ(s.StartOrdner, QStringLiteral("/bilder/start"));
    EXPECT_EQ(s.GeoTagger, QStringLiteral("/usr/bin/geo"));
    EXPECT_EQ(s.BASoft, QStringLiteral("/usr/bin/edit"));
}

// Every key is written in a fixed order under three sections, with CRLF line ends and trimmed
// text, and the position is left out; reading back gives the same settings apart from the trimmed
// folder and Top.
TEST_F(SettingsFileTest, WritesKeysInFixedOrderTrimmedWithCrLf) {
    TProgramSettings s;
    s.Position = true;
    s.InsOption = 1;
    s.StartOrdner = QStringLiteral("  /bilder/mit blanks  ");
    s.Top = 77; // the position is written at close only
    ASSERT_TRUE(WriteSettings(mFile, s));

    const QByteArray content = fileContent();
    EXPECT_FALSE(content.contains("\n\n")) << "no bare line feeds";
    // Every line feed must belong to a CRLF pair.
    EXPECT_EQ(content.count("\n"), content.count("\r\n"));
    QStringList names;
    // Keeps section headers whole and cuts key lines at their first '=', giving the names in file
    // order.
    for (const QByteArray& line : content.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            names << QString::fromUtf8(
                trimmed.left(trimmed.indexOf('=') < 0 ? trimmed.size() : trimmed.indexOf('=')));
        }
    }
    const QStringList expected =
        QStringLiteral("[Allgemein] Beenden Position AutoSave ShowSave Gitter ClearView PlayEnd KlangEnd "
                       "PlayErr KlangErr Norton "
                       "Delete Insert InsOption Delimeter Vorschau Explorer ZipVerschluesselung Miniaturen "
                       "MiniaturGroesse MiniaturSpeicher Dateitypen Zwischenspeicher [Ordner] "
                       "StdAusgabe StdOrdner "
                       "ZipAusgabe ZipOrdner "
                       "Start StartOrdner [Programme] EigenBTSoft BASoft BTSoft GeoTagger")
            .split(QLatin1Char(' '));
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(content.contains("\r\nPosition=1\r\n"));
    EXPECT_TRUE(content.contains("\r\nBeenden=0\r\n"));
    EXPECT_TRUE(content.contains("\r\nInsOption=1\r\n"));
    EXPECT_TRUE(content.contains("\r\nStartOrdner=/bilder/mit blanks\r\n"));

    TProgramSettings back = read();
    EXPECT_EQ(back.StartOrdner, QStringLiteral("/bilder/mit blanks"));
    EXPECT_EQ(back.Top, 0) << "the position is not part of the settings write";
    // The two fields the write changes are copied over, so the whole struct can be compared.
    back.StartOrdner = s.StartOrdner;
    back.Top = s.Top;
    EXPECT_EQ(back, s);
}

TEST_F(SettingsFileTest, ThePasswordDialogWritesItsEncryptionAloneBesideTheOtherKeys) {
    writeFile("[Allgemein]\r\nBeenden=1\r\n[Ordner]\r\nZipOrdner=/zip\r\n");
    EXPECT_EQ(read().ZipVerschluesselung, 0) << "compatible when the key is missing";

    // Only ZipVerschluesselung changes; the two earlier keys stay, three '=' in all. A path below
    // a regular file makes the write fail with an error text.
    ASSERT_TRUE(WriteZipEncryption(mFile, 1));

    const TProgramSettings s = read();
    EXPECT_EQ(s.ZipVerschluesselung, 1);
    EXPECT_TRUE(s.Beenden);
    EXPECT_EQ(s.ZipOrdner, QStringLiteral("/zip"));
    EXPECT_EQ(fileContent().count("="), 3) << "no other key written";

    QString error;
    EXPECT_FALSE(WriteZipEncryption(mFile + QStringLiteral("/LumoraTool.ini"), 0, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Dateitypen defaults to jpeg. A read trims and lowercases the names, reads heif as heic, drops
// unknown names, always keeps jpeg, and orders the result jpeg, raw, heic, tiff.
TEST_F(SettingsFileTest, FileTypesAreJpegOnlyUntilChosenAndReadInTheirOwnSpelling) {
    EXPECT_EQ(read().Dateitypen, QStringLiteral("jpeg"));
    EXPECT_EQ(read().ListedTypes(), TListedTypes());
    const struct {
        const char* stored;
        const char* read;
    } cases[] = {
        {"raw", "jpeg,raw"},
        {" TIFF,heif, jpeg ", "jpeg,heic,tiff"},
        {"jpeg,raw,heic,tiff", "jpeg,raw,heic,tiff"},
        {"png", "jpeg"}, // an unknown type lists what the program always listed
        {"", "jpeg"},
    };
    for (const auto& c : cases) {
        writeFile(QByteArray("[Allgemein]\r\nDateitypen=") + c.stored + "\r\n");
        EXPECT_EQ(read().Dateitypen, QLatin1String(c.read)) << c.stored;
    }
    TProgramSettings s;
    s.Dateitypen = QStringLiteral("jpeg,heic");
    ASSERT_TRUE(WriteSettings(mFile, s));
    EXPECT_TRUE(fileContent().contains("\r\nDateitypen=jpeg,heic\r\n"));
    EXPECT_TRUE(read().ListedTypes().Heif);
}

// Size 100 is not accepted and falls back to 64. Memory is clamped to
// kThumbnailMemoryMinMb..kThumbnailMemoryMaxMb, and a non-number gives the default.
// WriteThumbnailOptions writes only Miniaturen and MiniaturGroesse, so together with Beenden and
// MiniaturSpeicher the file ends with four '='.
TEST_F(SettingsFileTest, ThumbnailKeysAreBroughtIntoTheirRangeAndTheMenuWritesItsChoiceAlone) {
    EXPECT_FALSE(read().Miniaturen) << "off until switched on";
    const struct {
        const char* name;
        const char* keys;
        int size;
        int megabytes;
    } cases[] = {
        {"as stored", "MiniaturGroesse=128\r\nMiniaturSpeicher=300\r\n", 128, 300},
        {"unknown size", "MiniaturGroesse=100\r\n", 64, kThumbnailMemoryDefaultMb},
        {"too little memory", "MiniaturSpeicher=1\r\n", 64, kThumbnailMemoryMinMb},
        {"too much memory", "MiniaturSpeicher=999999\r\n", 64, kThumbnailMemoryMaxMb},
        {"no number", "MiniaturSpeicher=viel\r\n", 64, kThumbnailMemoryDefaultMb},
    };
    for (const auto& c : cases) {
        writeFile(QByteArray("[Allgemein]\r\n") + c.keys);
        const TProgramSettings s = read();
        EXPECT_EQ(s.MiniaturGroesse, c.size) << c.name;
        EXPECT_EQ(s.MiniaturSpeicher, c.megabytes) << c.name;
    }

    writeFile("[Allgemein]\r\nBeenden=1\r\nMiniaturSpeicher=300\r\n");
    TProgramSettings chosen;
    chosen.Miniaturen = true;
    chosen.MiniaturGroesse = 128;
    ASSERT_TRUE(WriteThumbnailOptions(mFile, chosen));
    const TProgramSettings s = read();
    EXPECT_TRUE(s.Miniaturen);
    EXPECT_EQ(s.MiniaturGroesse, 128);
    EXPECT_EQ(s.MiniaturSpeicher, 300) << "the memory is the settings dialog's";
    EXPECT_TRUE(s.Beenden);
    EXPECT_EQ(fileContent().count("="), 4) << "no other key written";
    QString error;
    EXPECT_FALSE(WriteThumbnailOptions(mFile + QStringLiteral("/LumoraTool.ini"), chosen, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A path below a regular file cannot be created; WriteSettings and WritePosition must both return
// false.
TEST_F(SettingsFileTest, WriteFailureIsReported) {
    writeFile("x");
    const QString below = mFile + QStringLiteral("/LumoraTool.ini"); // a path below a regular file
    QString error;
    EXPECT_FALSE(WriteSettings(below, TProgramSettings{}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WritePosition(below, QRect(0, 0, 800, 600), false, &error));
}

// The position is read only with Position=1 and is then clamped to mScreen. It keeps at least
// 640x480 and at most the screen size, with no negative left or top. In the off-screen case,
// 9000,5000 at 4000x3000 becomes 1920x1080 at 1870,1030. Unreadable or missing numbers fall back
// to 0 for the corner and 640x480 for the size.
TEST_F(SettingsFileTest, PositionIsReadOnlyWhenSwitchedOnAndClamped) {
    struct TCase {
        const char* name;
        const char* position; // the Position section
        QRect expected;       // left, top, width, height
    };
    const TCase cases[] = {
        {"too small", "Width=300\r\nHeight=200\r\n", QRect(0, 0, 640, 480)},
        {"off screen", "Top=5000\r\nLeft=9000\r\nWidth=4000\r\nHeight=3000\r\n",
         QRect(1870, 1030, 1920, 1080)},
        {"negative", "Top=-20\r\nLeft=-5\r\nWidth=800\r\nHeight=600\r\n", QRect(0, 0, 800, 600)},
        {"bad numbers", "Top=abc\r\nLeft=10\r\nWidth=\r\nHeight=700\r\n", QRect(10, 0, 640, 700)},
        {"missing section", "", QRect(0, 0, 640, 480)},
    };
    for (const auto& c : cases) {
        writeFile(QByteArray("[Allgemein]\r\nPosition=1\r\n[Position]\r\n") + c.position);
        const TProgramSettings s = read();
        EXPECT_EQ(QRect(s.Left, s.Top, s.Width, s.Height), c.expected) << c.name;
    }

    // With Position=0 the whole Position section is ignored, Maximized included.
    writeFile("[Allgemein]\r\nPosition=0\r\n[Position]\r\nTop=100\r\nWidth=300\r\nMaximized=1\r\n");
    const TProgramSettings off = read();
    EXPECT_EQ(QRect(off.Left, off.Top, off.Width, off.Height), QRect(0, 0, 640, 480));
    EXPECT_FALSE(off.Maximized);
}

// A maximised write keeps the bounds written before and only sets Maximized, so the earlier size
// comes back; a normal write replaces the bounds in the order Left, Top, Width, Height, Maximized.
TEST_F(SettingsFileTest, MaximisedWindowKeepsEarlierBounds) {
    TProgramSettings withPosition;
    withPosition.Position = true;
    ASSERT_TRUE(WriteSettings(mFile, withPosition));
    ASSERT_TRUE(WritePosition(mFile, QRect(30, 40, 900, 700), false));
    ASSERT_TRUE(WritePosition(mFile, QRect(0, 0, 1920, 1080), true));
    const TProgramSettings s = read();
    EXPECT_EQ(QRect(s.Left, s.Top, s.Width, s.Height), QRect(30, 40, 900, 700));
    EXPECT_TRUE(s.Maximized);

    ASSERT_TRUE(WritePosition(mFile, QRect(50, 60, 1000, 750), false));
    EXPECT_FALSE(read().Maximized);
    EXPECT_TRUE(fileContent().contains(
        "[Position]\r\nLeft=50\r\nTop=60\r\nWidth=1000\r\nHeight=750\r\nMaximized=0\r\n"));
}

// Bounds of 1024x768 on a 600x400 screen come out as 600x400, below the 640x480 minimum the
// position cases show, so the screen limit wins.
TEST(ClampWindowBounds, SmallScreenWinsOverMinimumSize) {
    EXPECT_EQ(ClampWindowBounds(QRect(0, 0, 1024, 768), QSize(600, 400)), QRect(0, 0, 600, 400));
}

} // namespace
