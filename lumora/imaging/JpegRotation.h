// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/PictureTransform.h"

#include <QSize>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

/// The turns a user asks for; each turns the photo as it is seen (upright as its EXIF orientation says).
enum class TRotation {
    Left,  ///< "links drehen": a quarter turn counter-clockwise
    Right, ///< "rechts drehen": a quarter turn clockwise
    Half,  ///< half a turn
    Auto,  ///< "automatisch (nach EXIF)": stored as it is seen, as the orientation says (mirrored ones too)
};

/// What a rotation did.
struct TRotationOutcome {
    bool Changed = false;  ///< false: nothing to do (an upright photo turned automatically), nothing written
    QSize Size;            ///< the picture's size afterwards
    int TrimmedWidth = 0;  ///< pixels cut from the width: edge blocks that cannot move (at most 15)
    int TrimmedHeight = 0; ///< pixels cut from the height
    bool ThumbnailTurned = false; ///< the EXIF thumbnail was turned with the photo (false when there is none)
};

/// The step the stored pixels of a photo with the EXIF orientation `orientation` take for `rotation`:
/// first stood upright, then turned as asked.
TPictureTransform RotationStep(TRotation rotation, int orientation);

/// Turns the JPEG stream `jpeg` without recompressing it (libjpeg-turbo's lossless transforms: the DCT
/// blocks move, no pixel is decoded). Where the turn would move a partial block at the right or bottom
/// edge to the left or top, the partial blocks are cut off, as `jpegtran -trim` does. Every APP segment
/// (Exif with maker notes, IPTC, XMP, ICC profiles) and comment is kept; in the Exif data the orientation
/// becomes 1, the sizes follow the picture, and the embedded thumbnail is turned too; an orientation in
/// the XMP data becomes 1 as well. False with a German `error` for damaged data, which is never turned.
bool RotateJpeg(std::string_view jpeg, TRotation rotation, std::string* result, TRotationOutcome* outcome,
                QString* error);

/// True when the file `file` (its real path) may be turned in place: it can be opened for writing. A
/// write-protected file, which the user would not want replaced, is refused with a German `error` naming
/// it, before anything is done.
bool MayTurnFile(const std::filesystem::path& file, QString* error);

/// Turns the JPEG file `file` (its real path) in place (see RotateJpeg), through the safe writer: the file
/// is replaced completely or not at all and keeps its modification time and permissions. A write-protected
/// file is not turned. False with a German `error` naming the file; the file is then unchanged.
bool RotateJpegFile(const std::filesystem::path& file, TRotation rotation, TRotationOutcome* outcome,
                    QString* error);
