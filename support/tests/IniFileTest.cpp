// SPDX-License-Identifier: MIT
#include "support/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// mPath is initialised from mDir, so mDir must stay declared first: members are built in
// declaration order.
class IniFile : public ::testing::Test {
protected:
    QTemporaryDir mDir;
    QString mPath = mDir.filePath(QStringLiteral("LumoraTool.ini"));

    // The bytes go to disk exactly as given, CR LF and 8-bit text included.
    void writeRaw(const QByteArray& bytes) const {
        QFile file(mPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file reads as an empty array.
    QByteArray readRaw() const {
        QFile file(mPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Section and key names are trimmed and matched without case, Ä against ä included. Of two keys
// with the same name, the first one is used and ReadSection lists it once, in its first spelling.
// Upper-casing ß does not give "SS", so "GRÖSSE" does not match "Größe".
TEST_F(IniFile, NamesIgnoreCaseAndBlanksAroundNamesAndValuesAreTrimmed) {
    writeRaw("; Kommentar\r\n"
             "[ Allgemein ]\r\n"
             "  KlangEnd  =   C:\\Klang\\ende.wav  \r\n"
             "Beenden=1\r\n"
             "beenden=0\r\n"
             "[ÄNDERUNG]\r\n"
             "Größe=groß\r\n");
    const TIniFile ini(mPath);
    EXPECT_EQ(ini.ReadString(QStringLiteral("allgemein"), QStringLiteral("KLANGEND"), QStringLiteral("x")),
              QStringLiteral("C:\\Klang\\ende.wav"));
    EXPECT_TRUE(
        ini.ReadBool(QStringLiteral("ALLGEMEIN"), QStringLiteral("beenden"), false)); // first one counts
    EXPECT_EQ(ini.ReadString(QStringLiteral("änderung"), QStringLiteral("GRÖSSE"), QStringLiteral("x")),
              QStringLiteral("x")); // ß has no one-letter upper case: not the same name
    EXPECT_EQ(ini.ReadString(QStringLiteral("änderung"), QStringLiteral("größe"), QStringLiteral("x")),
              QStringLiteral("groß"));
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Allgemein"), QStringLiteral("ÄNDERUNG")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("allgemein")),
              QStringList({QStringLiteral("KlangEnd"), QStringLiteral("Beenden")}));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Allgemein"), QStringLiteral("KlangEnd")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Ordner"), QStringLiteral("KlangEnd")));
}

// A missing file, a missing section and a missing key all give the default. SectionExists matches
// section names without case.
TEST_F(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
    const TIniFile missing(mDir.filePath(QStringLiteral("fehlt.ini")));
    EXPECT_EQ(missing.ReadInteger(QStringLiteral("Position"), QStringLiteral("Width"), 640), 640);
    EXPECT_TRUE(missing.ReadBool(QStringLiteral("Allgemein"), QStringLiteral("Beenden"), true));
    EXPECT_FALSE(missing.SectionExists(QStringLiteral("Allgemein")));

    writeRaw("[Position]\r\nTop=5\r\n");
    const TIniFile ini(mPath);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Position"), QStringLiteral("Width"), 640), 640);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ordner"), QStringLiteral("Top"), QStringLiteral("d")), u"d");
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("position")));
}

struct TNumberCase {
    const char* value;
    int decimal; ///< ReadInteger result with default -7 in decimal mode
    int hex;     ///< the same with hexadecimal allowed
};

// A value must be a whole 32-bit integer, optionally signed and with blanks around it, or the
// default comes back. "2147483648" is one past the maximum and gives -7. In hexadecimal mode,
// "0x", "0X" and "$" are accepted and "-$10" gives -16. "$80000000" is refused rather than wrapped
// to a negative number, and an "h" suffix is not read as hex.
TEST_F(IniFile, IntegersThatAreNoNumbersGiveTheDefault) {
    const TNumberCase cases[] = {
        {"42", 42, 42},
        {"  +7 ", 7, 7},
        {"-2147483648", -2147483647 - 1, -2147483647 - 1},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", -7, -7},
        {"99999999999999999999", -7, -7},
        {"007", 7, 7},
        {"", -7, -7},
        {"12abc", -7, -7},
        {"1.5", -7, -7},
        {"1 000", -7, -7},
        {"true", -7, -7},
        {"-", -7, -7},
        {"0x10", -7, 16},
        {"0X1f", -7, 31},
        {"$FF", -7, 255},
        {"-$10", -7, -16},
        {"$7FFFFFFF", -7, 2147483647},
        {"$80000000", -7, -7},
        {"$", -7, -7},
        {"0x", -7, -7},
        {"$1G", -7, -7},
        {"10h", -7, -7},
    };
    QByteArray contents("[Zahlen]\r\n");
    // Case i is stored under the key "Wert" plus i, so each expectation reads back its own value.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        contents += "Wert" + QByteArray::number(qulonglong(i)) + "=" + cases[i].value + "\r\n";
    }
    writeRaw(contents);
    const TIniFile decimal(mPath);
    // Both objects read the same file and differ only in how they parse numbers.
    const TIniFile hex(mPath, TIniFile::TNumbers::DecimalOrHex);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        const QString key = QStringLiteral("Wert%1").arg(i);
        EXPECT_EQ(decimal.ReadInteger(QStringLiteral("Zahlen"), key, -7), cases[i].decimal);
        EXPECT_EQ(hex.ReadInteger(QStringLiteral("Zahlen"), key, -7), cases[i].hex);
    }
}

// A value is true when it parses as a non-zero integer, negatives included. "true" and an empty
// value do not parse as integers, so they give the default.
TEST_F(IniFile, BooleansAreAnyNonZeroInteger) {
    writeRaw("[B]\r\neins=1\r\nnull=0\r\nzwei=2\r\nminus=-1\r\nwort=true\r\nleer=\r\n");
    const TIniFile ini(mPath);
    const std::tuple<const char*, bool, bool> cases[] = {
        // key, default, expected
        {"eins", false, true},  {"null", true, false}, {"zwei", false, true}, {"minus", false, true},
        {"wort", false, false}, {"wort", true, true},  {"leer", true, true},  {"fehlt", true, true},
    };
    for (const auto& [key, defaultValue, expected] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("b"), QString::fromUtf8(key), defaultValue), expected);
    }
}

// Keys come out in the order of their first write, each line ending in CR LF. Values are trimmed
// on writing, an empty string gives "StdOrdner=", and booleans are written as 1 and 0.
TEST_F(IniFile, WritesKeysInTheOrderOfTheirFirstWritingWithCrLf) {
    {
        TIniFile ini(mPath);
        QString error;
        ASSERT_TRUE(ini.WriteBool(QStringLiteral("Allgemein"), QStringLiteral("Beenden"), true, &error));
        ASSERT_TRUE(ini.WriteBool(QStringLiteral("Allgemein"), QStringLiteral("Position"), false, &error));
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("KlangEnd"),
                                    QStringLiteral("  /home/ä/ende.wav  "), &error));
        ASSERT_TRUE(
            ini.WriteString(QStringLiteral("Ordner"), QStringLiteral("StdOrdner"), QString(), &error));
        ASSERT_TRUE(ini.WriteInteger(QStringLiteral("Allgemein"), QStringLiteral("Delimeter"), -2, &error));
        // Rewriting a key keeps its place and the spelling already in the file.
        ASSERT_TRUE(ini.WriteBool(QStringLiteral("ALLGEMEIN"), QStringLiteral("beenden"), false, &error));
        EXPECT_TRUE(error.isEmpty());
    }
    EXPECT_EQ(readRaw(), QByteArray("[Allgemein]\r\nBeenden=0\r\nPosition=0\r\nKlangEnd=/home/ä/ende.wav\r\n"
                                    "Delimeter=-2\r\n[Ordner]\r\nStdOrdner=\r\n"));
    const TIniFile reread(mPath);
    EXPECT_EQ(reread.ReadString(QStringLiteral("Allgemein"), QStringLiteral("KlangEnd"), {}),
              QStringLiteral("/home/ä/ende.wav"));
    EXPECT_EQ(reread.ReadInteger(QStringLiteral("Allgemein"), QStringLiteral("Delimeter"), 0), -2);
}

// Lines the writer does not handle stay as they are, spacing and all, and a lone LF becomes CR LF.
// A new key goes right after the last key line of its section: "Gitter" lands before the blank
// line, and "y" lands after "x" but before the line without '='.
TEST_F(IniFile, RewriteKeepsUnknownSectionsKeysAndComments) {
    writeRaw("; von Hand\r\n"
             "[Allgemein]\r\n"
             "Beenden=1\r\n"
             "Unbekannt = bleibt  \r\n"
             "\r\n"
             "; zu Ordner\r\n"
             "[Fremd]\r\n"
             "x=1\n" // lone LF from another editor
             "ohne Gleichheitszeichen\r\n");
    TIniFile ini(mPath);
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("Allgemein"), QStringLiteral("Beenden"), false));
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("Allgemein"), QStringLiteral("Gitter"), true));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Fremd"), QStringLiteral("y"), QStringLiteral("2")));
    EXPECT_EQ(readRaw(), QByteArray("; von Hand\r\n"
                                    "[Allgemein]\r\n"
                                    "Beenden=0\r\n"
                                    "Unbekannt = bleibt  \r\n"
                                    "Gitter=1\r\n"
                                    "\r\n"
                                    "; zu Ordner\r\n"
                                    "[Fremd]\r\n"
                                    "x=1\r\n"
                                    "y=2\r\n"
                                    "ohne Gleichheitszeichen\r\n"));
}

// The bytes are not valid UTF-8, so they are read as 8-bit text. The rewrite stores the same text
// in UTF-8.
TEST_F(IniFile, ReadsEightBitFilesAndKeepsTheirTextOnRewrite) {
    writeRaw("[Ordner]\r\nStartOrdner=C:\\B\xe4ume\r\n");
    TIniFile ini(mPath);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ordner"), QStringLiteral("StartOrdner"), {}),
              QStringLiteral("C:\\Bäume"));
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("Ordner"), QStringLiteral("Start"), true));
    EXPECT_EQ(readRaw(), QByteArray("[Ordner]\r\nStartOrdner=C:\\Bäume\r\nStart=1\r\n"));
}

// Each case would break the line format: a line break in a value or section name, '=' in a key, an
// empty name, a key starting with '[' or ';', or ']' in a section name. Each write is refused with
// an error, and the file keeps its bytes.
TEST_F(IniFile, RefusesNamesAndValuesThatWouldBreakTheFile) {
    writeRaw("[A]\r\nk=v\r\n");
    TIniFile ini(mPath);
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"A", "k", "zwei\r\nZeilen"},
        {"A", "k=x", "v"},
        {"A", "", "v"},
        {"A", "[B]", "v"},
        {"A", ";k", "v"},
        {"A]", "k", "v"},
        {"", "k", "v"},
        {"A\nB", "k", "v"},
    };
    for (const auto& [section, key, value] : cases) {
        SCOPED_TRACE(key);
        QString error;
        EXPECT_FALSE(ini.WriteString(QString::fromUtf8(section), QString::fromUtf8(key),
                                     QString::fromUtf8(value), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readRaw(), QByteArray("[A]\r\nk=v\r\n"));
}

// The write fails with an error, and ValueExists shows that the refused value was not kept in
// memory. The file standing in for the folder is untouched.
TEST_F(IniFile, WriteIntoAPathBelowAFileFailsCleanly) {
    writeRaw("kein Ordner");
    TIniFile ini(mPath + QStringLiteral("/LumoraTool.ini"));
    QString error;
    EXPECT_FALSE(ini.WriteBool(QStringLiteral("Allgemein"), QStringLiteral("Beenden"), true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Allgemein"), QStringLiteral("Beenden")));
    EXPECT_EQ(readRaw(), QByteArray("kein Ordner"));
}

TEST_F(IniFile, FailedWriteLeavesTheOldFileAndTheReadValues) {
    const QByteArray old("[Allgemein]\r\nBeenden=1\r\nKlangEnd=alt.wav\r\n");
    writeRaw(old);
    TIniFile ini(mPath);
    // Running as root, permissions cannot stop the write; a file size limit makes it fail half-way instead.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so exceeding the 1024-byte limit makes the write fail with EFBIG instead
    // of ending the test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written =
        ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("KlangEnd"), QString(4000, u'x'), &error);
    // The limit and the signal handler are restored before the checks, so the write further down
    // is not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readRaw(), old);
    // Only the ini file is left in the folder: the failed write leaves no other file behind.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("LumoraTool.ini")});
    EXPECT_EQ(ini.ReadString(QStringLiteral("Allgemein"), QStringLiteral("KlangEnd"), {}), u"alt.wav");
    // The next write works again and keeps the keys of the old file.
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("Allgemein"), QStringLiteral("Gitter"), true));
    EXPECT_EQ(readRaw(), old + "Gitter=1\r\n");
}

// A folder at the file's path cannot be read. Reads give the default, and the write is refused
// with a message instead of putting a file in the folder's place.
TEST_F(IniFile, AnExistingFileThatCannotBeReadIsNeverReplaced) {
    ASSERT_TRUE(QDir().mkpath(mPath)); // a folder in the place of the file cannot be read as one
    TIniFile ini(mPath);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Position"), QStringLiteral("Top"), 3), 3);
    QString error;
    EXPECT_FALSE(ini.WriteInteger(QStringLiteral("Position"), QStringLiteral("Top"), 1, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(error,
              QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: Das ist ein Ordner.").arg(mPath));
    EXPECT_TRUE(QFileInfo(mPath).isDir());
}

} // namespace
