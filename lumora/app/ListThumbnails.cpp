// SPDX-License-Identifier: MIT
#include "lumora/app/ListThumbnails.h"

#include "lumora/catalogue/ImageListModel.h"

#include <QEvent>
#include <QScrollBar>
#include <QThread>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace {

/// Workers beside the window's thread: one core stays free for the window.
int workerCount() {
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

} // namespace

TListThumbnails::TListThumbnails(QTreeView* view, TImageListModel* model, QObject* parent)
    : QObject(parent), mView(view), mModel(model) {}

TListThumbnails::~TListThumbnails() = default;

void TListThumbnails::Apply(int size, std::size_t memoryBytes) {
    if (size > 0 && !mLoader) {
        TThumbnailSettings settings;
        settings.MemoryBytes = memoryBytes;
        mLoader = std::make_unique<TThumbnailLoader>(settings, workerCount());
        connect(mLoader.get(), &TThumbnailLoader::ThumbnailReady, this, [this] {
            if (mView) {
                mView->viewport()->update();
            }
        });
        connect(mLoader.get(), &TThumbnailLoader::ThumbnailFailed, this, [this] {
            if (mView) {
                mView->viewport()->update();
            }
        });
        connectList();
    }
    if (mLoader) {
        mLoader->SetMemoryBound(memoryBytes);
        if (size == 0) {
            // Nothing more is made while they are off; what is made stays for the next time.
            mLoader->Show({}, mSize);
        }
    }
    mSize = size;
    scheduleLook();
}

TThumbnailLoader::TState TListThumbnails::Thumbnail(int row, QImage* picture) const {
    if (!mLoader || mSize == 0 || row < 0 || row >= mModel->Count()) {
        return TThumbnailLoader::TState::Missing;
    }
    return mLoader->Lookup(mModel->Row(row).RealPath(), mSize, picture);
}

void TListThumbnails::connectList() {
    const auto look = [this] {
        scheduleLook();
    };
    connect(mModel, &QAbstractItemModel::modelReset, this, [this] {
        // Emptied or read anew: what was asked for belongs to rows that are gone.
        mLoader->Reset();
        scheduleLook();
    });
    connect(mModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first) {
        // A read-in appends below a full screen for most of its rows: they are not on it, and asking where
        // the screen ends would lay out the whole list again for every batch.
        if (mLastVisibleRow < 0 || first <= mLastVisibleRow) {
            scheduleLook();
        }
    });
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, look);
    connect(mModel, &QAbstractItemModel::layoutChanged, this, look);
    connect(mModel, &QAbstractItemModel::dataChanged, this, look);
    connect(mModel, &TImageListModel::PictureChanged, this, [this](int row) {
        mLoader->Forget(mModel->Row(row).RealPath());
        scheduleLook();
    });
    connect(mView->verticalScrollBar(), &QScrollBar::valueChanged, this, look);
    mView->viewport()->installEventFilter(this);
}

bool TListThumbnails::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        scheduleLook();
    }
    return QObject::eventFilter(watched, event);
}

void TListThumbnails::scheduleLook() {
    if (mLookPending || !mLoader) {
        return;
    }
    mLookPending = true;
    QMetaObject::invokeMethod(this, &TListThumbnails::lookAtScreen, Qt::QueuedConnection);
}

void TListThumbnails::lookAtScreen() {
    mLookPending = false;
    if (!mView || mSize == 0 || mModel->Count() == 0) {
        mLastVisibleRow = -1;
        return;
    }
    const QWidget* viewport = mView->viewport();
    const int first = std::max(0, mView->indexAt(QPoint(1, 1)).row());
    int last = mView->indexAt(QPoint(1, viewport->height() - 2)).row();
    mLastVisibleRow = last;
    if (last < 0) {
        last = mModel->Count() - 1;
    }
    std::vector<std::filesystem::path> files;
    files.reserve(static_cast<std::size_t>(last - first + 1));
    for (int row = first; row <= last; ++row) {
        files.push_back(mModel->Row(row).RealPath());
    }
    mLoader->Show(files, mSize);
}
