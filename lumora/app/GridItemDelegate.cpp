// SPDX-License-Identifier: MIT
#include "lumora/app/GridItemDelegate.h"

#include "lumora/app/ListThumbnails.h"

#include <QApplication>
#include <QPainter>

namespace {

// Space around a thumbnail in its place, in pixels.
constexpr int kThumbnailMargin = 2;

/// `option` with its cell starting right of the thumbnail's place of `slot` pixels.
QStyleOptionViewItem besideThumbnail(const QStyleOptionViewItem& option, int slot) {
    QStyleOptionViewItem rest = option;
    rest.rect.setLeft(option.rect.left() + slot);
    return rest;
}

} // namespace

int TGridItemDelegate::thumbnailSlot(const QModelIndex& index) const {
    if (mThumbnails == nullptr || mThumbnails->Size() == 0 || index.column() != 0) {
        return 0;
    }
    return mThumbnails->Size() + 2 * kThumbnailMargin;
}

void TGridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const int slot = thumbnailSlot(index);
    if (slot == 0) {
        QStyledItemDelegate::paint(painter, option, index);
    } else {
        // The row's background and selection run under the thumbnail too.
        QStyleOptionViewItem whole = option;
        initStyleOption(&whole, index);
        const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, option.widget);
        QStyledItemDelegate::paint(painter, besideThumbnail(option, slot), index);
        paintThumbnail(painter, QRect(option.rect.left(), option.rect.top(), slot, option.rect.height()),
                       index.row());
    }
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

void TGridItemDelegate::paintThumbnail(QPainter* painter, const QRect& slot, int row) const {
    const int size = mThumbnails->Size();
    const QRect square(slot.center().x() - size / 2, slot.center().y() - size / 2, size, size);
    QImage picture;
    const TThumbnailLoader::TState state = mThumbnails->Thumbnail(row, &picture);
    painter->save();
    if (state == TThumbnailLoader::TState::Ready) {
        // A photo smaller than the size keeps its own size: enlarged it would only be blurred.
        const QSize shown = picture.width() <= size && picture.height() <= size
                                ? picture.size()
                                : picture.size().scaled(square.size(), Qt::KeepAspectRatio);
        QRect place(QPoint(), shown);
        place.moveCenter(square.center());
        painter->drawImage(place, picture);
    } else {
        // A grey frame while the thumbnail is being made; crossed when the file is no photo.
        const QRect frame = square.adjusted(size / 8, size / 8, -size / 8, -size / 8);
        painter->setPen(QPen(QColor(160, 160, 160), 1));
        painter->setBrush(QColor(224, 224, 224));
        painter->drawRect(frame);
        if (state == TThumbnailLoader::TState::Broken) {
            painter->drawLine(frame.topLeft(), frame.bottomRight());
            painter->drawLine(frame.topRight(), frame.bottomLeft());
        }
    }
    painter->restore();
}

QSize TGridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (mThumbnails != nullptr && mThumbnails->Size() > 0) {
        size.setHeight(std::max(size.height(), mThumbnails->Size() + 2 * kThumbnailMargin));
        size.rwidth() += thumbnailSlot(index);
    }
    return size;
}

bool TGridItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The check box stands right of the thumbnail, where paint put it.
    return QStyledItemDelegate::editorEvent(event, model, besideThumbnail(option, thumbnailSlot(index)),
                                            index);
}
