// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

/// One of the eight ways a picture can lie on its pixel grid, as a step: mirror left to right (or not),
/// then turn clockwise by quarter turns. The EXIF orientations and the lossless JPEG transforms are
/// such steps, and two steps in a row are again one.
struct TPictureTransform {
    bool Mirror = false;
    int QuarterTurns = 0; ///< 0 to 3, clockwise

    /// The step that stands up a picture stored with the EXIF orientation `orientation`: 1 as stored,
    /// 2 mirrored, 3 turned by 180 degrees, 4 upside down and mirrored, 5 mirrored along the main
    /// diagonal, 6 lying on its left side (turned clockwise to stand), 7 mirrored along the other diagonal,
    /// 8 lying on its right side. Any other value leaves the picture as stored.
    static TPictureTransform Upright(int orientation);
    /// Turning by `quarterTurns` quarter turns, clockwise (negative: counter-clockwise).
    static TPictureTransform Turn(int quarterTurns);

    /// This step followed by `next`.
    [[nodiscard]] TPictureTransform Then(TPictureTransform next) const;
    /// The step that undoes this one.
    [[nodiscard]] TPictureTransform Inverse() const;
    [[nodiscard]] bool IsIdentity() const { return !Mirror && QuarterTurns == 0; }
    /// True when width and height trade places.
    [[nodiscard]] bool SwapsSides() const { return QuarterTurns % 2 == 1; }

    bool operator==(const TPictureTransform&) const = default;
};

/// `picture` laid on its grid as `transform` says.
QImage TransformedPicture(const QImage& picture, TPictureTransform transform);

/// `picture`, stored with the EXIF orientation `orientation`, stood upright.
QImage UprightPicture(const QImage& picture, int orientation);
