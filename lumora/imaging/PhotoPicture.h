// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/UprightDecoder.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class THeifPicture;

/// Where the picture of a photo file comes from.
enum class TPictureKind {
    Jpeg,       ///< a JPEG file: decoded by DCT scaling, turned by its own EXIF orientation
    RawPreview, ///< a camera raw file: the largest JPEG preview it embeds, turned by the raw file's
                ///< orientation
    Heif,       ///< HEIC, HEIF or AVIF: decoded by libheif, which turns it itself
    Other,      ///< anything else Qt's readers know (TIFF, PNG, ...), turned by Qt
};

/// The picture of one photo file, whatever its format: the one source that previews, thumbnails, the
/// viewer and the resize take their pictures from. Read takes in only what the picture needs: of a raw
/// file its embedded JPEG preview and the structures that lead to it, never the sensor data; other
/// files whole. Decoding comes out upright and no larger than asked for where the format allows.
class TPhotoPicture {
public:
    TPhotoPicture();
    ~TPhotoPicture();
    TPhotoPicture(const TPhotoPicture&) = delete;
    TPhotoPicture& operator=(const TPhotoPicture&) = delete;

    /// Reads the picture of `file` (its real path), told by content. False with a German `error` that
    /// names the file: it cannot be read, a raw file embeds no JPEG preview, or the picture's headers are
    /// damaged (the same text as for a damaged JPEG file).
    bool Read(const std::filesystem::path& file, QString* error);
    /// Takes `bytes`, the whole of the JPEG file `file`, read already; false as Read.
    bool TakeJpeg(const std::filesystem::path& file, std::string bytes, QString* error);

    [[nodiscard]] TPictureKind Kind() const { return mKind; }
    /// The size of the picture as stored and the turn that stands it upright (HEIF and other formats:
    /// upright already, orientation 1). For a raw file these describe its preview.
    [[nodiscard]] const TJpegFacts& Facts() const { return mFacts; }
    /// The JPEG stream that is decoded (Jpeg and RawPreview); empty for the other kinds.
    [[nodiscard]] std::string_view Jpeg() const;

    /// Decodes the picture upright, each side at least that of `minSize` where the picture is as large
    /// (DCT scaling for JPEG streams, a HEIF thumbnail that is large enough); the whole picture for an
    /// empty `minSize`. False with a German `error` naming the file.
    bool DecodeUpright(QSize minSize, QImage* picture, QString* error) const;
    /// Decodes the picture upright, just large enough that scaling it down to fit into `box` loses nothing.
    bool DecodeUprightToFit(QSize box, QImage* picture, QString* error) const;

private:
    bool readContainer(const std::filesystem::path& file, QString* error);
    bool readWhole(TPictureKind kind, QString* error);
    bool failed(const QString& reason, QString* error) const;

    std::filesystem::path mFile;
    TPictureKind mKind = TPictureKind::Other;
    std::string mBytes; ///< the JPEG stream, or the whole file for the other kinds
    TJpegFacts mFacts;
    std::unique_ptr<THeifPicture> mHeif;
};
