// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <filesystem>

// The picture of the mini preview: decoded no larger than the window needs, stood upright as the camera
// noted (EXIF orientation), scaled to fit with its proportions at the top left (nearest neighbour), turned
// in quarter turns in memory only.

/// The size `picture` takes when scaled to fit `box` with its proportions kept (up or down); at least 1x1.
/// Empty when either size is empty.
QSize FittedSize(QSize picture, QSize box);

/// Decodes the image file `file` (its real path) for a window of size `box`, through its TPhotoPicture
/// (lumora/imaging): JPEG files with the DCT scaling of libjpeg-turbo to the smallest scale that still fills
/// the fitted size in either orientation, so a 24-megapixel photo is never decoded whole for a small
/// window; a raw file through the largest JPEG preview it embeds (never its sensor data); HEIC, HEIF and
/// AVIF through libheif; other formats Qt can read whole. The picture comes upright: a photo the camera
/// stored on its side, with the EXIF orientation saying so, is turned (and mirrored) as that says. False
/// with a German `error` when the file is not a picture this can read.
bool LoadPreviewPicture(const std::filesystem::path& file, QSize box, QImage* picture, QString* error);

/// `picture` scaled to its fitted size in `box` by nearest neighbour.
QImage FitPicture(const QImage& picture, QSize box);

/// `picture` turned clockwise by `quarterTurns` quarter turns (negative turns counter-clockwise).
QImage RotatedPicture(const QImage& picture, int quarterTurns);
