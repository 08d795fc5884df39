// SPDX-License-Identifier: MIT
#include "support/MiniMarkup.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// A palette entry: a lower-case name and its "#rrggbb" text. MarkupColor compares against the
// trimmed, lower-cased input, so these names must stay lower-case.
struct TNamedColor {
    const char* name;
    const char* rgb;
};

// The classic VCL palette; status texts were written against it.
constexpr std::array<TNamedColor, 22> kDelphiColors{{
    {"clblack", "#000000"},   {"clmaroon", "#800000"}, {"clgreen", "#008000"},   {"clolive", "#808000"},
    {"clnavy", "#000080"},    {"clpurple", "#800080"}, {"clteal", "#008080"},    {"clgray", "#808080"},
    {"clgrey", "#808080"},    {"clsilver", "#c0c0c0"}, {"clred", "#ff0000"},     {"cllime", "#00ff00"},
    {"clyellow", "#ffff00"},  {"clblue", "#0000ff"},   {"clfuchsia", "#ff00ff"}, {"claqua", "#00ffff"},
    {"clwhite", "#ffffff"},   {"clltgray", "#c0c0c0"}, {"cldkgray", "#808080"},  {"clmoneygreen", "#c0dcc0"},
    {"clskyblue", "#a6caf0"}, {"clcream", "#fffbf0"},
}};

// One open element of the output. Start tags are written lazily, just before the next text, so closing
// out of order never leaves empty elements behind.
struct TOpenElement {
    QString tag; // upper-case markup name: B, I, U, FONT, BLINK
    // The start tag text, written just before the first text inside the element. It is empty for
    // BLINK, which is kept on the stack only so its close tag can be paired.
    QString open;
    QString close;
    // True while the start tag is in the output and its close tag is still owed. Text written
    // after an out-of-order close sets it again.
    bool written = false;
};

// Returns the value of the first attribute named `name`, compared case-insensitively, whether
// double-quoted, single-quoted or bare. Returns an empty string when there is no such attribute.
// Example: for `color='clRed' face=Arial`, asking for "face" gives "Arial".
QString attributeValue(const QString& attributes, const QString& name) {
    static const QRegularExpression attributeRe(
        QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    auto it = attributeRe.globalMatch(attributes);
    while (it.hasNext()) {
        const auto match = it.next();
        if (match.captured(1).compare(name, Qt::CaseInsensitive) == 0) {
            // Only one of groups 2 to 4 takes part in a match. capturedStart is -1 for the others,
            // so an empty quoted value such as face="" is still found and returned as empty.
            for (int group = 2; group <= 4; ++group) {
                if (match.capturedStart(group) >= 0) {
                    return match.captured(group);
                }
            }
        }
    }
    return {};
}

// Only attributes that check out are kept. The colour goes through MarkupColor and QColor::name,
// so an unknown colour is dropped and a known one becomes "#rrggbb". The face is HTML-escaped so a
// quote in it cannot end the attribute.
TOpenElement fontElement(const QString& attributes) {
    QString open = QStringLiteral("<font");
    const QColor color = MarkupColor(attributeValue(attributes, QStringLiteral("color")).trimmed());
    if (color.isValid()) {
        open += QStringLiteral(" color=\"%1\"").arg(color.name());
    }
    const QString face = attributeValue(attributes, QStringLiteral("face")).trimmed();
    if (!face.isEmpty()) {
        open += QStringLiteral(" face=\"%1\"").arg(face.toHtmlEscaped());
    }
    open += QLatin1Char('>');
    return {QStringLiteral("FONT"), open, QStringLiteral("</font>"), false};
}

} // namespace

// Palette names are checked first. Any other "cl" name is refused rather than passed to QColor, so
// "clBlue" gives #0000ff and "clOrange" is invalid, while "orange" is left to QColor::fromString.
QColor MarkupColor(const QString& name) {
    const QString lower = name.trimmed().toLower();
    for (const auto& entry : kDelphiColors) {
        if (lower == QLatin1String(entry.name)) {
            return QColor(QLatin1String(entry.rgb));
        }
    }
    if (lower.startsWith(QLatin1String("cl"))) {
        return {};
    }
    return QColor::fromString(lower);
}

QString MiniMarkupToRichText(const QString& markup) {
    // Only these six names count as tags; "\b" keeps "<Bold>" from matching B. Any other "<...>"
    // stays in the text and is escaped.
    static const QRegularExpression tagRe(QStringLiteral(R"re(<(/?)(B|I|U|FONT|BLINK|BR)\b([^<>]*)>)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    std::vector<TOpenElement> open;
    // Before non-empty text, writes the start tag of every open element not yet written, outermost
    // first, then the escaped text. Empty text writes nothing, so no element is ever left empty.
    const auto writeText = [&](const QString& text) {
        if (text.isEmpty()) {
            return;
        }
        for (TOpenElement& element : open) {
            if (!element.written) {
                out += element.open;
            }
            element.written = true;
        }
        out += text.toHtmlEscaped();
    };
    qsizetype pos = 0;
    auto it = tagRe.globalMatch(markup);
    while (it.hasNext()) {
        const auto match = it.next();
        // The text between the previous tag and this one.
        writeText(markup.mid(pos, match.capturedStart() - pos));
        pos = match.capturedEnd();
        const bool closing = !match.captured(1).isEmpty();
        const QString tag = match.captured(2).toUpper();
        // A line break is written at once, whatever is open, and "</BR>" gives one as well.
        if (tag == QLatin1String("BR")) {
            out += QStringLiteral("<br>");
            continue;
        }
        if (!closing) {
            if (tag == QLatin1String("FONT")) {
                open.push_back(fontElement(match.captured(3)));
            } else if (tag == QLatin1String("BLINK")) {
                open.push_back({tag, QString(), QString(), false});
            } else {
                open.push_back({tag, QStringLiteral("<%1>").arg(tag.toLower()),
                                QStringLiteral("</%1>").arg(tag.toLower()), false});
            }
            continue;
        }
        // Close tags may come in any order ("</B></FONT>" after "<B><FONT>"): close everything above the
        // matching element; what stays open is written again before the next text. A close tag without
        // an opener is dropped.
        const auto found =
            std::find_if(open.rbegin(), open.rend(), [&](const TOpenElement& e) { return e.tag == tag; });
        if (found == open.rend()) {
            continue;
        }
        const auto index = static_cast<std::size_t>(std::distance(found, open.rend()) - 1);
        for (auto i = open.size(); i > index; --i) {
            if (open[i - 1].written) {
                out += open[i - 1].close;
            }
            open[i - 1].written = false;
        }
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(index));
    }
    writeText(markup.mid(pos));
    // Elements still open at the end are closed innermost first, and only if their start tag was
    // written.
    for (auto i = open.size(); i > 0; --i) {
        if (open[i - 1].written) {
            out += open[i - 1].close;
        }
    }
    return out;
}
