// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/ThumbnailLoader.h"

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <memory>

class QImage;
class QTreeView;
class TImageListModel;

/// The thumbnails of the image list: asks the loader for the rows on screen whenever they change (the
/// list scrolls, grows, is sorted, emptied or resized), repaints the list as thumbnails arrive and starts
/// over when the list is emptied. Nothing runs, and no worker exists, until thumbnails are switched on.
class TListThumbnails : public QObject {
    Q_OBJECT
public:
    TListThumbnails(QTreeView* view, TImageListModel* model, QObject* parent = nullptr);
    ~TListThumbnails() override;

    /// Shows thumbnails with the long side `size` (0: none) and keeps at most `memoryBytes` of them.
    void Apply(int size, std::size_t memoryBytes);
    /// The long side of the thumbnails shown; 0 when they are off.
    [[nodiscard]] int Size() const { return mSize; }

    /// What there is of the thumbnail of `row` now (Missing while it is being made or when they are off).
    TThumbnailLoader::TState Thumbnail(int row, QImage* picture) const;
    /// The loader, once thumbnails were switched on; nullptr before.
    [[nodiscard]] TThumbnailLoader* Loader() const { return mLoader.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectList();
    /// Asks for the rows on screen once the events now queued are handled (one look for a burst of them).
    void scheduleLook();
    void lookAtScreen();

    QPointer<QTreeView> mView;
    TImageListModel* mModel;
    std::unique_ptr<TThumbnailLoader> mLoader;
    int mSize = 0;
    bool mLookPending = false;
    int mLastVisibleRow = -1; ///< the last row on screen at the last look; -1 when the screen was not full
};
