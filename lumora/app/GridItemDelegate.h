// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

class TListThumbnails;

/// Item delegate of the image list that draws grid lines between cells when switched on, and the rows'
/// thumbnails at the front of the caption's cell ("Datei") when the list shows them.
class TGridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetGridLines(bool on) { mGridLines = on; }
    bool GridLines() const { return mGridLines; }
    /// The thumbnails to draw (not owned); nullptr or thumbnails switched off draw the list as before.
    void SetThumbnails(const TListThumbnails* thumbnails) { mThumbnails = thumbnails; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    /// The width of the thumbnail's place at the front of `index`'s cell; 0 where there is none.
    int thumbnailSlot(const QModelIndex& index) const;
    void paintThumbnail(QPainter* painter, const QRect& slot, int row) const;

    bool mGridLines = false;
    const TListThumbnails* mThumbnails = nullptr;
};
