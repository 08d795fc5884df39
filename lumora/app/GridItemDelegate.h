// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

/// Item delegate of the image list that draws grid lines between cells when switched on.
class TGridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetGridLines(bool on) { mGridLines = on; }
    bool GridLines() const { return mGridLines; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool mGridLines = false;
};
