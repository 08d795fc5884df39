// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/JpegRotation.h"
#include "lumora/viewer/ViewerPictures.h"
#include "lumora/viewer/ViewerSteps.h"

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <filesystem>

class QLabel;
class QMenu;
class TImageListModel;

/// The picture area of the photo viewer: the picture fitted and centred on black, or zoomed (scale in
/// screen pixels per photo pixel) and moved by dragging; a message in place of a picture that failed.
class TViewerCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit TViewerCanvas(QWidget* parent = nullptr);

    /// The fitted picture, and the full-size one once zoomed in (may be null).
    void SetPictures(const QImage& fitted, const QImage& full);
    /// A text in place of the picture (loading, or why the photo cannot be shown).
    void SetMessage(const QString& text);
    const QString& Message() const { return mMessage; }
    const QImage& Fitted() const { return mFitted; }

    /// 0: fitted to the window; otherwise screen pixels per photo pixel.
    double Scale() const { return mScale; }
    /// The scale at which the whole photo fits (never above 1).
    double FitScale() const;
    /// Zooms to `scale` (0 fits), keeping the photo point under `anchor` (widget coordinates) in place.
    void ZoomTo(double scale, QPointF anchor);

signals:
    void WheelTurned(int steps, QPointF at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    /// The photo's place on the widget at the current scale and offset.
    QRectF photoRect() const;

    QImage mFitted;
    QImage mFull;
    QString mMessage;
    double mScale = 0;
    QPointF mOffset; ///< of the photo's centre from the widget's centre, in screen pixels
    QPointF mDragFrom;
};

/// "Bild anzeigen": one photo of the image list at a time in a window of its own, upright and fitted to
/// the window. The keys step through the list in its order, zoom, check the row and turn the photo; the
/// line below names the photo. Pictures are decoded off the window thread, the neighbours ahead.
class TViewerWindow final : public QWidget {
    Q_OBJECT
public:
    /// A window over `model` (not owned); `parent` owns it and stays below it.
    TViewerWindow(TImageListModel& model, QWidget* parent = nullptr);

    /// Shows row `row` (and the window, active).
    void ShowRow(int row);
    /// The row shown; -1 when none.
    int Row() const { return mRow; }
    /// Steps as a key would.
    void Step(TViewerStep step);
    /// Space: checks or unchecks the row shown.
    void ToggleMark();

    /// The text of the info line.
    QString InfoText() const;
    /// The loader, for tests and the benchmark that wait for pictures.
    TViewerPictures& Pictures() { return mPictures; }

    TViewerCanvas* Canvas;
    QLabel* InfoLine;
    QMenu* PopupMenu; ///< context menu of the picture: the keys' commands

signals:
    /// The user asked to turn the photo `file` (its real path): L, R, A or the context menu.
    void RotateRequested(const std::filesystem::path& file, TRotation rotation);
    /// The picture of the row shown is on the screen (or its message).
    void PictureShown(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    /// Shows the current row's picture when it is ready, else waits for it; decodes the neighbours ahead.
    void showCurrent();
    void pictureReady(const std::filesystem::path& file, const QImage& picture, const QString& error,
                      bool fullSize);
    /// The list changed: the shown photo is found again by its file.
    void followModel();
    /// Rows of the list changed in place (a turn rewrote the cells): their pictures are decoded again.
    void rowsChanged(const QModelIndex& first, const QModelIndex& last);
    void pictureChanged(int row);
    void requestTurn(TRotation rotation);
    void zoomBy(double factor, QPointF anchor);
    void zoomTo(double scale, QPointF anchor);
    void updateInfo();

    TImageListModel& mModel;
    TViewerPictures mPictures;
    int mRow = -1;
    std::filesystem::path mFile;
    bool mForward = true;
    bool mPlaced = false; ///< placed over the main window once
    QImage mFitted;
    QImage mFull;
};
