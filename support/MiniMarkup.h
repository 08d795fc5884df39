// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>

/// Colour for a colour text of the status markup: Delphi names ("clBlue", "clNavy", ...), "#rrggbb"
/// and the names QColor knows. An invalid QColor for anything else.
QColor MarkupColor(const QString& name);

/// Turns the status bar's mini markup (<B>, <I>, <U>, <FONT color=".." face="..">, <BLINK>, <BR>, with
/// closing tags in any order) into well-nested Qt rich text. Text outside the known tags is escaped, so a
/// path holding "<" or "&" shows as written. Blinking is not shown.
QString MiniMarkupToRichText(const QString& markup);
