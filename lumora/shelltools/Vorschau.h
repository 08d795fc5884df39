// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/shelltools/PreviewLoader.h"

#include <QImage>
#include <QWidget>

class QAction;
class QMenu;

/// The picture area of the mini preview: the picture scaled to fit with its proportions, at the top left,
/// nearest neighbour, on white.
class TPictureView final : public QWidget {
    Q_OBJECT
public:
    explicit TPictureView(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return mPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mPicture;
};

/// "Vorschau": the small floating preview that shows the image of the row clicked in the main list. It
/// stays above the program's windows, decodes off the window thread and shows only the latest image
/// asked for. Rotations act on the shown picture only and add up; the next image comes unrotated.
class TForm8 final : public QWidget {
    Q_OBJECT
public:
    /// `owner` is the main window, above which the preview stays.
    explicit TForm8(QWidget* owner);

    /// Shows the window beside its owner, not modally.
    void ShowPreview();
    /// Loads the image `file` (its real path) in place of the shown one; a file that cannot be read shows
    /// the error and keeps the picture.
    void LoadPicture(const std::filesystem::path& file);
    /// The photo of `file` changed in place (turned): shown, it is loaded again.
    void PictureChanged(const std::filesystem::path& file);
    /// Turns the shown picture clockwise by quarter turns.
    void Rotate(int quarterTurns);

    /// The picture as shown (turned, not yet scaled to the window).
    QImage ShownPicture() const;
    /// The file of the shown picture.
    const std::filesystem::path& PictureFile() const { return mFile; }
    /// The loader, for tests that wait for a picture.
    TPreviewLoader* Loader() { return &mLoader; }

    // The controls, named as the form names them.
    TPictureView* Image321;
    QMenu* PopupMenu1; ///< context menu of the picture
    QAction* N90Grad1;
    QAction* N180Grad1;
    QAction* N270Grad1;

signals:
    /// The user closed the window: the main list no longer feeds it.
    void Closed();
    /// A picture of the latest request is shown.
    void PictureShown(const std::filesystem::path& file);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void pictureLoaded(const std::filesystem::path& file, const QImage& picture);
    void pictureFailed(const std::filesystem::path& file, const QString& error);
    void request(const std::filesystem::path& file);
    void showTurned();

    TPreviewLoader mLoader;
    QImage mPicture; ///< as decoded, unturned
    int mQuarterTurns = 0;
    std::filesystem::path mFile;
    std::filesystem::path mRequestedFile; ///< the file of the latest request
    QSize mRequestedFor;                  ///< the window size of the latest request
    bool mReloadForSize = false; ///< the latest request decodes the shown image again for a larger window
};
