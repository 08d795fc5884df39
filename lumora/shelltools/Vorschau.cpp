// SPDX-License-Identifier: MIT
#include "lumora/shelltools/Vorschau.h"

#include "lumora/shelltools/PreviewPicture.h"
#include "support/widgets/UserDialogs.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

TPictureView::TPictureView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void TPictureView::SetPicture(const QImage& picture) {
    mPicture = picture;
    update();
}

void TPictureView::paintEvent(QPaintEvent*) {
    if (mPicture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), FitPicture(mPicture, size()));
}

// A tool window of its owner; window managers differ in keeping such windows above their owner, so it
// also asks to stay on top, as the busy window does.
TForm8::TForm8(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Vorschau"));
    resize(175, 172);

    Image321 = new TPictureView(this);
    Image321->setObjectName(QStringLiteral("Image321"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image321);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N90Grad1 = PopupMenu1->addAction(QStringLiteral("&90 Grad"), this, [this] { Rotate(1); });
    N180Grad1 = PopupMenu1->addAction(QStringLiteral("&180 Grad"), this, [this] { Rotate(2); });
    N270Grad1 = PopupMenu1->addAction(QStringLiteral("&270 Grad"), this, [this] { Rotate(3); });
    N90Grad1->setObjectName(QStringLiteral("N90Grad1"));
    N180Grad1->setObjectName(QStringLiteral("N180Grad1"));
    N270Grad1->setObjectName(QStringLiteral("N270Grad1"));

    connect(&mLoader, &TPreviewLoader::Loaded, this, &TForm8::pictureLoaded);
    connect(&mLoader, &TPreviewLoader::Failed, this, &TForm8::pictureFailed);
}

void TForm8::ShowPreview() {
    if (!isVisible() && parentWidget() != nullptr) {
        const QRect owner = parentWidget()->frameGeometry();
        move(owner.right() - width() - 24, owner.top() + 120);
    }
    show();
    raise();
}

void TForm8::LoadPicture(const std::filesystem::path& file) {
    // A click on a row also moves the list's current row: both ask for the same picture.
    if (mLoader.Busy() && !mReloadForSize && file == mRequestedFile) {
        return;
    }
    mReloadForSize = false;
    request(file);
}

void TForm8::PictureChanged(const std::filesystem::path& file) {
    if (file == mRequestedFile) {
        request(file);
    }
}

void TForm8::request(const std::filesystem::path& file) {
    // The picture fills the whole client area, laid out or not yet.
    mRequestedFile = file;
    mRequestedFor = contentsRect().size();
    mLoader.Request(file, mRequestedFor);
}

void TForm8::Rotate(int quarterTurns) {
    if (mPicture.isNull()) {
        return;
    }
    mQuarterTurns = (mQuarterTurns + quarterTurns) % 4;
    showTurned();
}

QImage TForm8::ShownPicture() const {
    return RotatedPicture(mPicture, mQuarterTurns);
}

void TForm8::showTurned() {
    Image321->SetPicture(ShownPicture());
}

void TForm8::pictureLoaded(const std::filesystem::path& file, const QImage& picture) {
    // A new image comes unrotated; the same image decoded again for a larger window keeps its turns.
    if (!mReloadForSize || file != mFile) {
        mQuarterTurns = 0;
    }
    mReloadForSize = false;
    mFile = file;
    mPicture = picture;
    showTurned();
    emit PictureShown(file);
}

void TForm8::pictureFailed(const std::filesystem::path&, const QString& error) {
    // The shown picture stays; a file gone since it was shown only keeps its smaller decode.
    if (!mReloadForSize) {
        showError(error);
    }
    mReloadForSize = false;
}

void TForm8::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit Closed();
}

void TForm8::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A picture decoded small for a small window would only be blown up: decode it again for this size.
    // A request still on its way is asked again for the new size instead.
    const QSize now = contentsRect().size();
    if (!mRequestedFile.empty() &&
        (now.width() > mRequestedFor.width() || now.height() > mRequestedFor.height())) {
        if (!mLoader.Busy()) {
            mReloadForSize = true;
        }
        request(mRequestedFile);
    }
}

void TForm8::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}
