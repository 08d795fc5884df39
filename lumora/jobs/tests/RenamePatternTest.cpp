// SPDX-License-Identifier: MIT
// The name pattern language: one table of patterns, options and rows with the names they give.
#include "lumora/jobs/RenamePattern.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/jobs/CaptureTime.h"

#include <gtest/gtest.h>

namespace {

// Fixed "now" for every case, so the placeholders for today are predictable: %DL gives 31.12.2009,
// %DK gives 31.12.09, %J gives 2009 and %Z gives 14:35.
const QDateTime kNow(QDate(2009, 12, 31), QTime(14, 35, 7));

// Builds a row with only the cells the patterns read. The folder is always "/bilder/", and the
// resolution and EXIF date have defaults, so most cases pass just a caption, a maker and a model.
TImageRow row(const QString& caption, const QString& maker, const QString& model,
              const QString& resolution = QStringLiteral("1536x2048"),
              const QString& exifDate = QStringLiteral("15.08.2009")) {
    TImageRow result;
    result.Caption = caption;
    result.Cells[CellFolder] = QStringLiteral("/bilder/");
    result.Cells[CellResolution] = resolution;
    result.Cells[CellExifDate] = exifDate;
    result.Cells[CellModel] = model;
    result.Cells[CellMaker] = maker;
    return result;
}

// Sets only the pattern and leaves every other option at its default. As the cases show, the
// defaults give the name, a space, then the bare counter, as in "Bild 7".
RenameOptions options(const QString& pattern) {
    RenameOptions result;
    result.NamePattern = pattern;
    return result;
}

} // namespace

// Table-driven: each case gives options, a counter, a row and the exact name BuildNewName must
// return, with the case text attached to any failure.
TEST(RenamePattern, NamesAsTheRowsGiveThem) {
    RenameOptions urlaub = options(QStringLiteral("Urlaub"));
    urlaub.ZeroPadCounter = true;
    urlaub.CounterDigits = 3;
    urlaub.UseSeparator = true;
    urlaub.Separator = QStringLiteral("Unterstrich");
    // CounterFirst puts the counter before the expanded pattern, so counter 12 and the canon row
    // give "12 Canon EOS 400D".
    RenameOptions makerModel = options(QStringLiteral("%EXM %EXL"));
    makerModel.CounterFirst = true;
    // A copy of makerModel with separator "Punkt". The separator replaces the spaces inside the
    // expanded text too, not only the one before the counter: "12.Canon.EOS.400D".
    RenameOptions makerModelDots = makerModel;
    makerModelDots.UseSeparator = true;
    makerModelDots.Separator = QStringLiteral("Punkt");
    RenameOptions upper = options(QStringLiteral("urlaub äpfel"));
    upper.UpperCase = true;
    RenameOptions lower = options(QStringLiteral("ÄPFEL Straße"));
    lower.LowerCase = true;
    RenameOptions wide = options(QStringLiteral("Bild"));
    wide.ZeroPadCounter = true;
    wide.CounterDigits = 2;
    wide.UseSeparator = true;
    wide.Separator = QStringLiteral("Strich");
    // CounterDigits alone does nothing without ZeroPadCounter, so counter 7 stays "7".
    RenameOptions digitsWithoutZeros = options(QStringLiteral("Bild"));
    digitsWithoutZeros.CounterDigits = 5;
    // %DL, %DK and %J come from the time passed in; %EXD and %EXA come from the row's EXIF date
    // and resolution cells.
    RenameOptions dates = options(QStringLiteral("%DL %DK %J %EXD %EXA"));
    RenameOptions twice = options(QStringLiteral("%EXM-%EXM"));
    // Tokens match only in upper case, so both of these stay as literal text.
    RenameOptions caseOfPlaceholders = options(QStringLiteral("%exm %EXm"));

    const TImageRow canon =
        row(QStringLiteral("IMG_0815.JPG"), QStringLiteral("Canon"), QStringLiteral("EOS 400D"));
    // A maker cell of blanks counts as absent, so %EXM is left in the name as typed.
    const TImageRow noMaker = row(QStringLiteral("IMG_0815.JPG"), QStringLiteral("   "), QStringLiteral("X"));
    const TImageRow padded =
        row(QStringLiteral("a.jpg"), QStringLiteral("  Canon "), QStringLiteral(" EOS "));
    const TImageRow tokenInMaker =
        row(QStringLiteral("a.jpg"), QStringLiteral("Foto %EXL"), QStringLiteral("EOS"));
    // Pattern "%EXML" with maker "%EX" gives "%EXL": text put in for a token is not scanned again,
    // so it cannot join the following text into a new token.
    const TImageRow partOfATokenInMaker =
        row(QStringLiteral("a.jpg"), QStringLiteral("%EX"), QStringLiteral("EOS"));

    struct TCase {
        const char* what;
        RenameOptions options;
        int counter;
        TImageRow row;
        QString name;
    };
    // Worked cases: a maker of ".." becomes "Unbekannt"; colon and tab in "E:M\t1." become "_" and
    // the trailing dot goes, giving "E_M_1"; a slash typed in the pattern is kept for
    // NewNameRefusal to refuse; "%%DL" keeps the first percent sign and expands the rest.
    const TCase cases[] = {
        {"three digits with zeros, separator _", urlaub, 1, canon, QStringLiteral("Urlaub_001")},
        {"counter wider than its field is not cut", wide, 123, canon, QStringLiteral("Bild-123")},
        {"digits without zero padding have no effect", digitsWithoutZeros, 7, canon,
         QStringLiteral("Bild 7")},
        {"maker and model, counter in front", makerModel, 12, canon, QStringLiteral("12 Canon EOS 400D")},
        {"the same with separator Punkt", makerModelDots, 12, canon, QStringLiteral("12.Canon.EOS.400D")},
        {"blank maker cell keeps %EXM", options(QStringLiteral("Bild %EXM")), 1, noMaker,
         QStringLiteral("Bild %EXM 1")},
        {"cells are trimmed", makerModel, 1, padded, QStringLiteral("1 Canon EOS")},
        {"upper case with umlauts", upper, 1, canon, QStringLiteral("URLAUB ÄPFEL 1")},
        {"lower case keeps the length of ß", lower, 1, canon, QStringLiteral("äpfel straße 1")},
        {"dates of today and of the image", dates, 3, canon,
         QStringLiteral("31.12.2009 31.12.09 2009 15.08.2009 1536x2048 3")},
        {"every occurrence", twice, 1, canon, QStringLiteral("Canon-Canon 1")},
        {"placeholders match case exactly", caseOfPlaceholders, 1, canon, QStringLiteral("%exm %EXm 1")},
        {"time with colon", options(QStringLiteral("%Z")), 1, canon, QStringLiteral("14:35 1")},
        {"slash from the maker cell made safe", options(QStringLiteral("%EXM")), 1,
         row(QStringLiteral("a.jpg"), QStringLiteral("AC/DC"), QString()), QStringLiteral("AC_DC 1")},
        {"dots only from the maker cell", options(QStringLiteral("%EXM %EXL")), 1,
         row(QStringLiteral("a.jpg"), QStringLiteral(".."), QStringLiteral("E:M\t1.")),
         QStringLiteral("Unbekannt E_M_1 1")},
        {"a slash typed in the pattern stays for the refusal", options(QStringLiteral("a/%EXM")), 1, canon,
         QStringLiteral("a/Canon 1")},
        {"a token in a value from the photo is text", makerModel, 1, tokenInMaker,
         QStringLiteral("1 Foto %EXL EOS")},
        {"a value and the text behind it make no token", options(QStringLiteral("%EXML")), 1,
         partOfATokenInMaker, QStringLiteral("%EXL 1")},
        {"a percent sign in front of a token", options(QStringLiteral("%%DL")), 1, canon,
         QStringLiteral("%31.12.2009 1")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BuildNewName(c.options, c.counter, c.row, kNow), c.name) << c.what;
    }
}

// TNamePattern parses the options once when it is built. Later changes to NamePattern do not reach
// it, and each Name call uses only the counter, row and time passed in.
TEST(RenamePattern, APatternParsedOnceNamesEveryRowWithItsOwnValues) {
    RenameOptions separated = options(QStringLiteral("%EXM %EXD %J"));
    separated.UseSeparator = true;
    separated.Separator = QStringLiteral("Unterstrich");
    const TNamePattern pattern(separated);
    separated.NamePattern = QStringLiteral("anders"); // the pattern keeps what it parsed

    const TImageRow canon =
        row(QStringLiteral("IMG_0815.JPG"), QStringLiteral("Canon"), QStringLiteral("EOS 400D"));
    const TImageRow tokens = row(QStringLiteral("IMG_0816.JPG"), QStringLiteral("%EXD %J"),
                                 QStringLiteral("X"), QStringLiteral("1x1"), QStringLiteral("01.01.2010"));
    // "%EXM %EXD %J" with separator "Unterstrich", counter 1: Canon, the row's EXIF date, the year
    // of kNow and the counter, joined by "_".
    EXPECT_EQ(pattern.Name(1, canon, kNow), QStringLiteral("Canon_15.08.2009_2009_1"));
    // The maker "%EXD %J" stays text, but its space still becomes "_". %EXD reads this row's
    // 01.01.2010, and %J reads kNow plus one year, which is 2010.
    EXPECT_EQ(pattern.Name(2, tokens, kNow.addYears(1)), QStringLiteral("%EXD_%J_01.01.2010_2010_2"));
}

// Only the last suffix of the old caption is kept, lower-cased: "bild.neu.JpEg" gives ".jpeg".
TEST(RenamePattern, ExtensionComesFromTheOldNameInLowerCase) {
    EXPECT_EQ(NewFileName(QStringLiteral("URLAUB 1"), QStringLiteral("IMG_0815.JPG")),
              QStringLiteral("URLAUB 1.jpg"));
    EXPECT_EQ(NewFileName(QStringLiteral("a"), QStringLiteral("bild.neu.JpEg")), QStringLiteral("a.jpeg"));
}

TEST(RenamePattern, NamesThatCannotBeFileNames) {
    struct TCase {
        const char* name;
        TNameRefusal refusal;
    };
    // "." and ".." count as empty; "/" and "\" are separators; newline and tab are control
    // characters; the characters : ? * | " < > are reserved. Umlauts, "&" and brackets pass.
    const TCase cases[] = {
        {"Urlaub_001.jpg", TNameRefusal::None},
        {"12 Canon EOS 400D.jpg", TNameRefusal::None},
        {"Äpfel & Birnen (2).jpg", TNameRefusal::None},
        {"", TNameRefusal::Empty},
        {".", TNameRefusal::Empty},
        {"..", TNameRefusal::Empty},
        {"AC/DC 1.jpg", TNameRefusal::Separator},
        {".. 1/../x.jpg", TNameRefusal::Separator},
        {"a\\b.jpg", TNameRefusal::Separator},
        {"Bild\n1.jpg", TNameRefusal::ControlCharacter},
        {"Bild\t1.jpg", TNameRefusal::ControlCharacter},
        {"14:35 1.jpg", TNameRefusal::Reserved},
        {"wer?.jpg", TNameRefusal::Reserved},
        {"a*b.jpg", TNameRefusal::Reserved},
        {"a|b.jpg", TNameRefusal::Reserved},
        {"\"a\".jpg", TNameRefusal::Reserved},
        {"<a>.jpg", TNameRefusal::Reserved},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NewNameRefusal(QString::fromUtf8(c.name)), c.refusal) << c.name;
    }
    // The length counts the bytes the file system stores: "ä" takes two.
    const QString longest = QString(251, u'x') + QStringLiteral(".jpg");
    // 251 "x" plus ".jpg" is 255 bytes, the largest size accepted; one more "x" is refused.
    EXPECT_EQ(NewNameRefusal(longest), TNameRefusal::None);
    EXPECT_EQ(NewNameRefusal(u'x' + longest), TNameRefusal::TooLong);
    // 126 "ä" at two bytes each plus ".jpg" is 256 bytes, so this is too long at only 130
    // characters.
    const QString umlauts = QString(126, u'ä') + QStringLiteral(".jpg");
    EXPECT_EQ(NewNameRefusal(umlauts), TNameRefusal::TooLong);
    // The refusal text gives the byte count and the limit, followed by the name.
    EXPECT_EQ(NameRefusalText(umlauts),
              QStringLiteral("Der Name ist zu lang (256 Bytes, höchstens 255): ") + umlauts);
    EXPECT_EQ(NameRefusalText(QStringLiteral("a/b.jpg")), QStringLiteral("Kein gültiger Dateiname: a/b.jpg"));
    // A name with no refusal gives an empty text.
    EXPECT_EQ(NameRefusalText(longest), QString());
}

TEST(RenamePattern, CaptureTimePlaceholdersWithAClockCorrection) {
    // Makes a row with the given EXIF date and time cells. The time is written with a leading
    // space, as the cell holds it.
    const auto recordedAt = [](const QString& date, const QString& time) {
        TImageRow result = row(QStringLiteral("IMG_0001.JPG"), QStringLiteral("Canon"), QStringLiteral("EOS"),
                               QStringLiteral("1536x2048"), date);
        result.Cells[CellExifTime] = time;
        return result;
    };
    // value() assumes the offset text parses; every offset used here is valid.
    const auto shifted = [](const QString& pattern, const QString& offset) {
        RenameOptions result = options(pattern);
        result.TimeOffsetSeconds = ParseTimeOffset(offset).value();
        return result;
    };
    const TImageRow evening = recordedAt(QStringLiteral("15.08.2009"), QStringLiteral(" 23:59:30"));
    const TImageRow leapEve = recordedAt(QStringLiteral("28.02.2008"), QStringLiteral(" 12:00:00"));
    const TImageRow noLeap = recordedAt(QStringLiteral("28.02.2009"), QStringLiteral(" 12:00:00"));
    const TImageRow newYear = recordedAt(QStringLiteral("01.01.2010"), QStringLiteral(" 00:00:00"));
    const TImageRow noExif = recordedAt(QStringLiteral("-"), QStringLiteral("-"));
    struct TCase {
        RenameOptions options;
        TImageRow row;
        QString subSeconds;
        QString expected;
    };
    // Worked cases: 23:59:30 plus 31 seconds rolls the date over to 16.08.2009 at 00-00-01; one
    // day after 28.02 is 29.02 in 2008 but 01.03 in 2009; %EXS comes from the tag reader and stays
    // literal when that is empty; with no EXIF data, %EXT and %EXI stay, while %EXD gives the "-"
    // cell unshifted.
    const TCase cases[] = {
        {options(QStringLiteral("%EXT")), evening, {}, QStringLiteral("23-59-30 1")},
        {options(QStringLiteral("%EXI")), evening, {}, QStringLiteral("2009-08-15_23-59-30 1")},
        {options(QStringLiteral("%EXD")), evening, {}, QStringLiteral("15.08.2009 1")},
        {shifted(QStringLiteral("%EXI"), QStringLiteral("+00:01:00")),
         evening,
         {},
         QStringLiteral("2009-08-16_00-00-30 1")},
        {shifted(QStringLiteral("%EXD %EXT"), QStringLiteral("+00:00:31")),
         evening,
         {},
         QStringLiteral("16.08.2009 00-00-01 1")},
        {shifted(QStringLiteral("%EXD"), QStringLiteral("+1.00:00:00")),
         leapEve,
         {},
         QStringLiteral("29.02.2008 1")},
        {shifted(QStringLiteral("%EXD"), QStringLiteral("+1.00:00:00")),
         noLeap,
         {},
         QStringLiteral("01.03.2009 1")},
        {shifted(QStringLiteral("%EXI"), QStringLiteral("-00:00:01")),
         newYear,
         {},
         QStringLiteral("2009-12-31_23-59-59 1")},
        {options(QStringLiteral("%EXI %EXS")), evening, QStringLiteral("07"),
         QStringLiteral("2009-08-15_23-59-30 07 1")},
        {options(QStringLiteral("%EXI %EXS")), evening, {}, QStringLiteral("2009-08-15_23-59-30 %EXS 1")},
        {shifted(QStringLiteral("%EXT %EXI %EXD"), QStringLiteral("+01:00:00")),
         noExif,
         {},
         QStringLiteral("%EXT %EXI - 1")},
    };
    for (const TCase& c : cases) {
        // Labels any failure inside this loop with the case's pattern.
        SCOPED_TRACE(c.options.NamePattern.toStdString());
        // The reader answers only SubSecTimeOriginal, with the case's value; every other tag is
        // empty.
        const TPhotoTagReader photo = [&c](const char* tag) {
            return qstrcmp(tag, "SubSecTimeOriginal") == 0 ? c.subSeconds : QString();
        };
        // Compared as std::string so a mismatch prints readable text.
        EXPECT_EQ(BuildNewName(c.options, 1, c.row, kNow, photo).toStdString(), c.expected.toStdString());
    }
}

// The offset form is an optional sign, optional days and a dot, then hh:mm:ss. Empty or blank text
// means 0; minutes of 60, a missing seconds field, two signs or free text give nullopt.
TEST(RenamePattern, ClockCorrectionsAreReadAndWrittenAsDaysAndTime) {
    const struct {
        const char* text;
        std::optional<qint64> seconds;
    } cases[] = {
        {"", 0},
        {"  ", 0},
        {"+01:00:00", 3600},
        {"1:00:00", 3600},
        {"-00:00:01", -1},
        {"-1.02:03:04", -(86400 + 2 * 3600 + 3 * 60 + 4)},
        {"+365.00:00:00", 365 * 86400},
        {"01:60:00", std::nullopt},
        {"01:00", std::nullopt},
        {"+-01:00:00", std::nullopt},
        {"1 Stunde", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseTimeOffset(QString::fromLatin1(c.text)), c.seconds) << c.text;
    }
    EXPECT_EQ(TimeOffsetText(3600), QStringLiteral("+01:00:00"));
    // 7384 is 2*3600 + 3*60 + 4, so minus one day and 7384 seconds reads "-1.02:03:04".
    EXPECT_EQ(TimeOffsetText(-(86400 + 7384)), QStringLiteral("-1.02:03:04"));
    // Text written by TimeOffsetText parses back to the same number of seconds.
    EXPECT_EQ(ParseTimeOffset(TimeOffsetText(-(86400 + 7384))), -(86400 + 7384));
}
