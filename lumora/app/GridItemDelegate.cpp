// SPDX-License-Identifier: MIT
#include "lumora/app/GridItemDelegate.h"

#include <QPainter>

void TGridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!mGridLines) {
        return;
    }
    const QRect r = option.rect;
    painter->save();
    painter->setPen(QColor(192, 192, 192));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}
