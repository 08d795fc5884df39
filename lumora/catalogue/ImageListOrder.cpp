// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageListOrder.h"

#include <QDate>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

enum class TColumnOrder { Text, Date, Time, Pixels };

/// List columns are the caption (0) and the cells shifted by one.
constexpr int columnOf(TImageCell cell) {
    return cell + 1;
}

TColumnOrder columnOrder(int column) {
    switch (column) {
    case columnOf(CellFileDate):
    case columnOf(CellExifDate):
        return TColumnOrder::Date;
    case columnOf(CellFileTime):
    case columnOf(CellExifTime):
        return TColumnOrder::Time;
    case columnOf(CellResolution):
        return TColumnOrder::Pixels;
    default:
        return TColumnOrder::Text;
    }
}

/// The time column that orders the rows of one day.
int timeColumnOf(int dateColumn) {
    return dateColumn == columnOf(CellFileDate) ? columnOf(CellFileTime) : columnOf(CellExifTime);
}

/// The number the digits `text` spell, at most `maxDigits` of them; nothing for anything else.
std::optional<qint64> digitsValue(QStringView text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

/// A text "nn<sep>nn<sep>nnnn"-like: the fields of `widths` digits each, joined by `separator`.
bool splitFields(QStringView text, QChar separator, std::initializer_list<int> widths,
                 std::vector<int>& fields) {
    qsizetype expected = static_cast<qsizetype>(widths.size()) - 1;
    for (const int width : widths) {
        expected += width;
    }
    if (text.size() != expected) {
        return false;
    }
    qsizetype at = 0;
    for (const int width : widths) {
        if (at > 0) {
            if (text[at] != separator) {
                return false;
            }
            ++at;
        }
        const std::optional<qint64> value = digitsValue(text.mid(at, width), width);
        if (!value) {
            return false;
        }
        fields.push_back(static_cast<int>(*value));
        at += width;
    }
    return true;
}

struct TSortKey {
    std::optional<qint64> Value;  ///< the column's value
    std::optional<qint64> Second; ///< the time of a date column's row
};

TSortKey sortKey(const TImageRow& row, int column, TColumnOrder kind) {
    switch (kind) {
    case TColumnOrder::Date:
        return {ListDateKey(row.ColumnText(column)), ListTimeKey(row.ColumnText(timeColumnOf(column)))};
    case TColumnOrder::Time:
        return {ListTimeKey(row.ColumnText(column)), std::nullopt};
    case TColumnOrder::Pixels:
        return {ListPixelCount(row.ColumnText(column)), std::nullopt};
    case TColumnOrder::Text:
        break;
    }
    return {};
}

/// Negative when `a` goes first, positive when `b` does, 0 for a tie. Values go before missing ones in
/// either direction.
int precedence(const std::optional<qint64>& a, const std::optional<qint64>& b, bool ascending) {
    if (a.has_value() != b.has_value()) {
        return a ? -1 : 1;
    }
    if (!a || *a == *b) {
        return 0;
    }
    return (*a < *b) == ascending ? -1 : 1;
}

} // namespace

std::optional<int> ListDateKey(const QString& text) {
    std::vector<int> fields;
    if (!splitFields(QStringView(text).trimmed(), u'.', {2, 2, 4}, fields)) {
        return std::nullopt;
    }
    const int day = fields[0];
    const int month = fields[1];
    const int year = fields[2];
    if (!QDate(year, month, day).isValid()) {
        return std::nullopt;
    }
    return year * 10000 + month * 100 + day;
}

std::optional<int> ListTimeKey(const QString& text) {
    std::vector<int> fields;
    if (!splitFields(QStringView(text).trimmed(), u':', {2, 2, 2}, fields) || fields[0] > 23 ||
        fields[1] > 59 || fields[2] > 59) {
        return std::nullopt;
    }
    return fields[0] * 3600 + fields[1] * 60 + fields[2];
}

std::optional<qint64> ListPixelCount(const QString& text) {
    const qsizetype x = text.indexOf(u'x');
    if (x < 0) {
        return std::nullopt;
    }
    // Sides of up to nine digits: the product stays far inside 64 bits.
    const std::optional<qint64> height = digitsValue(QStringView(text).left(x).trimmed(), 9);
    const std::optional<qint64> width = digitsValue(QStringView(text).mid(x + 1).trimmed(), 9);
    if (!height || !width || *height == 0 || *width == 0) {
        return std::nullopt;
    }
    return *height * *width;
}

QList<int> SortedRowOrder(const QList<TImageRow>& rows, int column, Qt::SortOrder order) {
    QList<int> positions(rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    const TColumnOrder kind = columnOrder(column);
    if (kind == TColumnOrder::Text) {
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            // Plain code-unit comparison: with case, character by character.
            const int c = QString::compare(rows.at(a).ColumnText(column), rows.at(b).ColumnText(column),
                                           Qt::CaseSensitive);
            return ascending ? c < 0 : c > 0;
        });
        return positions;
    }
    // Each row's key is read once, not once per comparison.
    std::vector<TSortKey> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (const TImageRow& row : rows) {
        keys.push_back(sortKey(row, column, kind));
    }
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const TSortKey& first = keys[static_cast<std::size_t>(a)];
        const TSortKey& second = keys[static_cast<std::size_t>(b)];
        int p = precedence(first.Value, second.Value, ascending);
        if (p == 0 && first.Value) {
            p = precedence(first.Second, second.Second, ascending);
        }
        return p < 0;
    });
    return positions;
}
