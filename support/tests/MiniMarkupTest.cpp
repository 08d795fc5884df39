// SPDX-License-Identifier: MIT
#include "support/MiniMarkup.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a label that is printed only when the row fails, the markup as the status
// texts write it, and the rich text that MiniMarkupToRichText must return for it.
struct TMarkupCase {
    const char* name;
    const char* markup;
    const char* richText;
};

// Tags closed out of order are repaired by closing the inner elements first and reopening any that
// are still open. For example, "<B><I>a</B>b</I>" gives "<b><i>a</i></b><i>b</i>". BLINK
// disappears, cl colour names become hex, and unknown colours leave a bare <font>.
const TMarkupCase kCases[] = {
    {"plain", "Dateien: 12", "Dateien: 12"},
    {"read-in message, closed out of order",
     R"(<B><FONT color="clBlue"><BLINK>Dateien werden eingelesen. Bitte warten...</B></FONT></BLINK>)",
     R"(<b><font color="#0000ff">Dateien werden eingelesen. Bitte warten...</font></b>)"},
    {"abort message", R"(<B><FONT color="clRed">Das einlesen des Ordner wurde abgebrochen !</B></FONT>)",
     R"(<b><font color="#ff0000">Das einlesen des Ordner wurde abgebrochen !</font></b>)"},
    {"font face", R"(<FONT face="Nightclub BTN">LUMORA v1.0.0.0</FONT>)",
     R"(<font face="Nightclub BTN">LUMORA v1.0.0.0</font>)"},
    {"text after out-of-order close keeps the still open element", "<B><I>a</B>b</I>",
     "<b><i>a</i></b><i>b</i>"},
    {"navy and lower-case tags", R"(<font color="clNavy">x</font>)", R"(<font color="#000080">x</font>)"},
    {"html colour", R"(<FONT color="#00ff00">x</FONT>)", R"(<font color="#00ff00">x</font>)"},
    {"unknown colour is dropped", R"(<FONT color="clNoSuch">x</FONT>)", "<font>x</font>"},
    {"unclosed tag is closed", "<B>x", "<b>x</b>"},
    {"stray close tag is dropped", "x</B>y", "xy"},
    {"line break", "a<BR>b", "a<br>b"},
    {"path text is escaped", R"(/bilder/a&b <1>.jpg)", "/bilder/a&amp;b &lt;1&gt;.jpg"},
    {"empty", "", ""},
};

TEST(MiniMarkup, ConvertsStatusTexts) {
    // Both sides are compared as std::string, so a failing row prints the two texts in readable
    // form, labelled with row.name.
    for (const auto& row : kCases) {
        EXPECT_EQ(MiniMarkupToRichText(QString::fromUtf8(row.markup)).toStdString(), row.richText)
            << row.name;
    }
}

// Colour names match whatever their case, as "clblack" shows. An unknown name gives an invalid
// QColor rather than black, which matches the bare <font> expected for "clNoSuch" above.
TEST(MiniMarkup, DelphiColourNames) {
    EXPECT_EQ(MarkupColor(QStringLiteral("clAqua")), QColor(0, 255, 255));
    EXPECT_EQ(MarkupColor(QStringLiteral("clblack")), QColor(0, 0, 0));
    EXPECT_EQ(MarkupColor(QStringLiteral("clSkyBlue")), QColor(0xa6, 0xca, 0xf0));
    EXPECT_FALSE(MarkupColor(QStringLiteral("clNoSuch")).isValid());
}

} // namespace
