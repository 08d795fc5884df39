// SPDX-License-Identifier: MIT
#include "lumora/viewer/ViewerWindow.h"

#include "lumora/catalogue/ImageListModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The cache budget and worker count handed to the picture loader.
constexpr std::size_t kCacheBytes = 160u * 1024 * 1024;
constexpr int kDecodeThreads = 2;
// One wheel notch or +/- multiplies the scale by 1.25, so three notches give about 1.95×. zoomBy
// never goes past 8 screen pixels per photo pixel.
constexpr double kZoomStep = 1.25;
constexpr double kMaxScale = 8.0;

const QString kLoading = QStringLiteral("Bild wird geladen …");
const QString kEmptyList = QStringLiteral("Die Liste enthält keine Bilder.");

} // namespace

TViewerCanvas::TViewerCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Canvas"));
    // Opaque painting is allowed because paintEvent fills the whole rect black before drawing.
    // NoFocus leaves the keys to the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(160, 120);
}

void TViewerCanvas::SetPictures(const QImage& fitted, const QImage& full) {
    // The images are compared by cacheKey. Scale and offset reset only for a different fitted
    // image with no full-size one, so a full-size picture arriving later keeps the zoom.
    const bool newPhoto = fitted.cacheKey() != mFitted.cacheKey();
    mFitted = fitted;
    mFull = full;
    mMessage.clear();
    if (newPhoto && mFull.isNull()) {
        // A new photo starts fitted.
        mScale = 0;
        mOffset = {};
    }
    update();
}

void TViewerCanvas::SetMessage(const QString& text) {
    mMessage = text;
    // Dropping the pictures makes paintEvent draw only the text; an empty text leaves a black
    // area.
    mFitted = QImage();
    mFull = QImage();
    mScale = 0;
    mOffset = {};
    update();
}

double TViewerCanvas::FitScale() const {
    // This uses the whole photo's size, not the fitted picture's, so the result is device pixels
    // per photo pixel. For example, a canvas of 800×600 at ratio 1 and a photo of 4000×3000 give
    // 0.2. With no photo size the result is 1.
    const QSize photo = PhotoSizeOf(mFitted);
    if (photo.isEmpty()) {
        return 1;
    }
    const double ratio = devicePixelRatioF();
    return std::min({width() * ratio / photo.width(), height() * ratio / photo.height(), 1.0});
}

QRectF TViewerCanvas::photoRect() const {
    const QSize photo = PhotoSizeOf(mFitted);
    // Dividing by the device pixel ratio turns device pixels into widget coordinates; mScale 0
    // means the fit scale.
    const double scale = (mScale > 0 ? mScale : FitScale()) / devicePixelRatioF();
    const QSizeF size(photo.width() * scale, photo.height() * scale);
    QRectF place(QPointF(), size);
    place.moveCenter(QRectF(rect()).center() + mOffset);
    return place;
}

void TViewerCanvas::ZoomTo(double scale, QPointF anchor) {
    if (mFitted.isNull()) {
        return;
    }
    // The anchor's fraction across the old rect is kept. After rescaling, the offset is shifted so
    // the same fraction lies under the anchor; an anchor at the photo's centre (0.5, 0.5) leaves
    // the offset unchanged.
    const QRectF before = photoRect();
    const QPointF share((anchor.x() - before.left()) / before.width(),
                        (anchor.y() - before.top()) / before.height());
    mScale = scale;
    if (mScale <= 0) {
        mOffset = {};
    } else {
        const QRectF sized = photoRect();
        const QPointF topLeft(anchor.x() - share.x() * sized.width(),
                              anchor.y() - share.y() * sized.height());
        mOffset += topLeft - sized.topLeft();
    }
    update();
}

void TViewerCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!mMessage.isEmpty() || mFitted.isNull()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, mMessage);
        return;
    }
    const QRectF place = photoRect();
    // The fitted picture while it has enough pixels for the scale, the full-size one beyond.
    const double devicePixels = place.width() * devicePixelRatioF();
    const QImage& source = !mFull.isNull() && devicePixels > mFitted.width() ? mFull : mFitted;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(devicePixels - source.width()) > 0.5);
    painter.drawImage(place, source);
}

void TViewerCanvas::wheelEvent(QWheelEvent* event) {
    // A full notch is 120; smaller deltas, as from touchpads, truncate to 0 and are ignored. The
    // event is accepted either way.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        emit WheelTurned(steps, event->position());
    }
    event->accept();
}

void TViewerCanvas::mousePressEvent(QMouseEvent* event) {
    mDragFrom = event->position();
    QWidget::mousePressEvent(event);
}

void TViewerCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Dragging moves the photo only while zoomed; a fitted photo stays centred.
    if ((event->buttons() & Qt::LeftButton) != 0 && mScale > 0) {
        mOffset += event->position() - mDragFrom;
        mDragFrom = event->position();
        update();
    }
}

// Sort, reset and removal may move the shown photo, so followModel finds it again by path.
// Insertion only changes the count in the info line.
TViewerWindow::TViewerWindow(TImageListModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), mModel(model), mPictures(kCacheBytes, kDecodeThreads) {
    setObjectName(QStringLiteral("Bildanzeige"));
    setWindowTitle(QStringLiteral("Bild anzeigen"));
    setFocusPolicy(Qt::StrongFocus);
    resize(1024, 768);

    Canvas = new TViewerCanvas(this);
    InfoLine = new QLabel(this);
    InfoLine->setObjectName(QStringLiteral("InfoLine"));
    InfoLine->setTextFormat(Qt::PlainText);
    InfoLine->setContentsMargins(8, 4, 8, 4);
    InfoLine->setFocusPolicy(Qt::NoFocus);
    // A long line is cut rather than widening the window past a small screen; its tool tip holds it whole.
    InfoLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Canvas, 1);
    column->addWidget(InfoLine);
    buildMenu();

    connect(Canvas, &TViewerCanvas::WheelTurned, this,
            [this](int steps, QPointF at) { zoomBy(std::pow(kZoomStep, steps), at); });
    connect(&mPictures, &TViewerPictures::Ready, this, &TViewerWindow::pictureReady);
    connect(&mModel, &QAbstractItemModel::modelReset, this, &TViewerWindow::followModel);
    connect(&mModel, &QAbstractItemModel::layoutChanged, this, &TViewerWindow::followModel);
    connect(&mModel, &QAbstractItemModel::rowsRemoved, this, &TViewerWindow::followModel);
    connect(&mModel, &QAbstractItemModel::rowsInserted, this, &TViewerWindow::updateInfo);
    connect(&mModel, &QAbstractItemModel::dataChanged, this, &TViewerWindow::rowsChanged);
    connect(&mModel, &TImageListModel::PictureChanged, this, &TViewerWindow::pictureChanged);
}

void TViewerWindow::buildMenu() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The keys are the window's own (keyPressEvent); the menu shows them and offers the same commands.
    struct TItem {
        const char* Caption;
        const char* Key;
        std::function<void()> Run;
    };
    const TItem items[] = {
        {"&Nächstes Bild", "Rechts",
         [this] {
             Step(TViewerStep::Next);
         }},
        {"&Vorheriges Bild", "Links",
         [this] {
             Step(TViewerStep::Previous);
         }},
        {"&Markieren / Markierung aufheben", "Leertaste",
         [this] {
             ToggleMark();
         }},
        {"&Links drehen", "L",
         [this] {
             requestTurn(TRotation::Left);
         }},
        {"&Rechts drehen", "R",
         [this] {
             requestTurn(TRotation::Right);
         }},
        {"&Automatisch drehen (nach EXIF)", "A",
         [this] {
             requestTurn(TRotation::Auto);
         }},
        {"&Originalgröße (100 %)", "1",
         [this] {
             zoomTo(1, QRectF(Canvas->rect()).center());
         }},
        {"&Einpassen", "0",
         [this] {
             zoomTo(0, QRectF(Canvas->rect()).center());
         }},
        {"&Vollbild", "F11",
         [this] {
             setWindowState(windowState() ^ Qt::WindowFullScreen);
         }},
        {"&Schließen", "Esc",
         [this] {
             close();
         }},
    };
    // Caption and key are joined by a tab, so the menu shows the key in its shortcut column. The
    // actions carry no real shortcut; each connection copies its item's function, so the local
    // array may end.
    for (const TItem& item : items) {
        QAction* action = PopupMenu->addAction(QString::fromUtf8(item.Caption) + QLatin1Char('\t') +
                                               QString::fromUtf8(item.Key));
        connect(action, &QAction::triggered, this, item.Run);
    }
    // The custom policy delivers the request in canvas coordinates, which mapToGlobal turns into
    // screen coordinates for popup.
    Canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Canvas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(Canvas->mapToGlobal(at)); });
}

void TViewerWindow::ShowRow(int row) {
    // An empty list gives -1, and any other row is clamped into the list. Clearing both pictures
    // and setting the box after show, in device pixels, makes the first decode fit the canvas as
    // laid out.
    mRow = mModel.Count() == 0 ? -1 : std::clamp(row, 0, mModel.Count() - 1);
    mForward = true;
    mFitted = QImage();
    mFull = QImage();
    if (!isVisible()) {
        if (!mPlaced && parentWidget() != nullptr) {
            // The first time over the middle of the main window; later where the user left it.
            move(parentWidget()->geometry().center() - rect().center());
            mPlaced = true;
        }
        show();
    }
    raise();
    activateWindow();
    mPictures.SetBox(Canvas->size() * Canvas->devicePixelRatioF());
    showCurrent();
}

void TViewerWindow::Step(TViewerStep step) {
    const int next = SteppedRow(mRow, mModel.Count(), step);
    // A step that stays at an end does nothing. mForward steers which neighbour is decoded ahead
    // first. Only mFull is cleared, so the canvas keeps the previous photo until the next one is
    // ready.
    if (next == mRow) {
        return;
    }
    mForward = next > mRow;
    mRow = next;
    mFull = QImage();
    showCurrent();
}

void TViewerWindow::requestTurn(TRotation rotation) {
    // With an empty list there is no file and no request is sent.
    if (!mFile.empty()) {
        emit RotateRequested(mFile, rotation);
    }
}

void TViewerWindow::ToggleMark() {
    if (mRow < 0) {
        return;
    }
    const QModelIndex mark = mModel.index(mRow, 0);
    // The mark is flipped through the model's check state on column 0. The info line follows
    // through rowsChanged when the model reports dataChanged.
    mModel.setData(mark, mModel.Row(mRow).Marked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QString TViewerWindow::InfoText() const {
    return InfoLine->text();
}

void TViewerWindow::updateInfo() {
    InfoLine->setText(mRow < 0 ? kEmptyList : ViewerInfoLine(mModel.Row(mRow), mRow, mModel.Count()));
    // The tool tip repeats the text because the label may be cut.
    InfoLine->setToolTip(InfoLine->text());
}

void TViewerWindow::showCurrent() {
    // A closed viewer decodes nothing; ShowRow starts it again.
    if (!isVisible()) {
        return;
    }
    updateInfo();
    if (mRow < 0) {
        mFile.clear();
        Canvas->SetMessage(kEmptyList);
        emit PictureShown(mRow);
        return;
    }
    // mFile is set before asking, so pictureReady can tell the result for this photo from the
    // others.
    mFile = mModel.Row(mRow).RealPath();
    setWindowTitle(QStringLiteral("Bild anzeigen - ") + mModel.Row(mRow).Caption);
    QImage picture;
    QString error;
    // True with a null picture means an earlier failure, whose text replaces the picture. False
    // means the picture is still being decoded; pictureReady calls this method again when it
    // arrives. The neighbours are requested ahead in either case.
    if (mPictures.Show(mFile, &picture, &error)) {
        if (picture.isNull()) {
            Canvas->SetMessage(error);
        } else {
            mFitted = picture;
            Canvas->SetPictures(mFitted, mFull);
        }
        emit PictureShown(mRow);
    } else if (Canvas->Fitted().isNull()) {
        // The picture before stays until the new one is there, which takes a moment at most.
        Canvas->SetMessage(kLoading);
    }
    std::vector<fs::path> ahead;
    for (const int row : PrefetchRows(mRow, mModel.Count(), mForward)) {
        ahead.push_back(mModel.Row(row).RealPath());
    }
    mPictures.Prefetch(ahead);
}

void TViewerWindow::pictureReady(const fs::path& file, const QImage& picture, const QString& error,
                                 bool fullSize) {
    // Results for neighbours decoded ahead, or for a photo stepped away from, are dropped here.
    if (file != mFile) {
        return;
    }
    if (fullSize) {
        // A full-size picture is taken only while a fitted one is shown, so it never appears alone
        // after the fitted decode failed.
        if (!picture.isNull() && !mFitted.isNull()) {
            mFull = picture;
            Canvas->SetPictures(mFitted, mFull);
        }
        return;
    }
    // Asked again: a decode of the file from before a turn is not the picture to show.
    (void)error;
    showCurrent();
}

void TViewerWindow::followModel() {
    int found = -1;
    // The search is linear by real path and is skipped when no file is shown. If the photo is
    // gone, the old row is clamped: removing row 5 of 6 leaves row 4.
    for (int row = 0; row < mModel.Count() && !mFile.empty(); ++row) {
        if (mModel.Row(row).RealPath() == mFile) {
            found = row;
            break;
        }
    }
    mRow = found >= 0 ? found : (mModel.Count() == 0 ? -1 : std::clamp(mRow, 0, mModel.Count() - 1));
    showCurrent();
}

void TViewerWindow::rowsChanged(const QModelIndex& first, const QModelIndex& last) {
    // The bounds check guards the Row call after rows were removed.
    const bool shownRow = mRow >= first.row() && mRow <= last.row() && mRow < mModel.Count();
    // A renamed or moved photo is followed to its new place.
    if (shownRow && mModel.Row(mRow).RealPath() != mFile) {
        mFull = QImage();
        showCurrent();
        return;
    }
    updateInfo();
}

void TViewerWindow::pictureChanged(int row) {
    // Forget comes before showCurrent so Show does not return the picture from before the turn. It
    // is called for every changed row, since neighbours may be kept too.
    mPictures.Forget(mModel.Row(row).RealPath());
    // A turned photo is decoded again.
    if (row == mRow) {
        mFull = QImage();
        showCurrent();
    }
}

void TViewerWindow::zoomBy(double factor, QPointF anchor) {
    // Anything at or just above the fit scale (0.01 % tolerance for rounding) snaps back to 0,
    // meaning fitted. For example, with a fit of 0.2, zooming out from 0.25 gives 0.2, which fits.
    const double current = Canvas->Scale() > 0 ? Canvas->Scale() : Canvas->FitScale();
    const double next = current * factor;
    zoomTo(next <= Canvas->FitScale() * 1.0001 ? 0 : std::min(next, kMaxScale), anchor);
}

void TViewerWindow::zoomTo(double scale, QPointF anchor) {
    if (mFitted.isNull()) {
        return;
    }
    Canvas->ZoomTo(scale, anchor);
    // Beyond the fitted picture's pixels the photo is decoded at full size.
    if (scale > 0 && mFull.isNull() && scale * PhotoSizeOf(mFitted).width() > mFitted.width() + 0.5) {
        QImage full;
        QString error;
        if (mPictures.ShowFullSize(mFile, &full, &error) && !full.isNull()) {
            mFull = full;
            Canvas->SetPictures(mFitted, mFull);
        }
    }
}

void TViewerWindow::keyPressEvent(QKeyEvent* event) {
    const QPointF middle = QRectF(Canvas->rect()).center();
    // Each handled key is accepted; any other key goes to QWidget so it can propagate.
    switch (event->key()) {
    case Qt::Key_Right:
        Step(TViewerStep::Next);
        break;
    case Qt::Key_Left:
        Step(TViewerStep::Previous);
        break;
    case Qt::Key_PageDown:
        Step(TViewerStep::PageDown);
        break;
    case Qt::Key_PageUp:
        Step(TViewerStep::PageUp);
        break;
    case Qt::Key_Home:
        Step(TViewerStep::First);
        break;
    case Qt::Key_End:
        Step(TViewerStep::Last);
        break;
    case Qt::Key_Plus:
        zoomBy(kZoomStep, middle);
        break;
    case Qt::Key_Minus:
        zoomBy(1 / kZoomStep, middle);
        break;
    case Qt::Key_1:
        zoomTo(1, middle);
        break;
    case Qt::Key_0:
        zoomTo(0, middle);
        break;
    case Qt::Key_F11:
        setWindowState(windowState() ^ Qt::WindowFullScreen);
        break;
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Space:
        ToggleMark();
        break;
    case Qt::Key_L:
        requestTurn(TRotation::Left);
        break;
    case Qt::Key_R:
        requestTurn(TRotation::Right);
        break;
    case Qt::Key_A:
        requestTurn(TRotation::Auto);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TViewerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new box changes the cache key, so showCurrent asks for the picture fitted to the new size.
    mPictures.SetBox(Canvas->size() * Canvas->devicePixelRatioF());
    if (mRow >= 0 && isVisible()) {
        showCurrent();
    }
}

void TViewerWindow::closeEvent(QCloseEvent* event) {
    // Full screen is left first so the window reopens in a normal state. The empty message blanks
    // the canvas, and showCurrent decodes nothing while the window is hidden.
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    // The pictures are decoded again next time; a closed viewer holds no memory.
    mPictures.Clear();
    mFitted = QImage();
    mFull = QImage();
    Canvas->SetMessage(QString());
    event->accept();
}
