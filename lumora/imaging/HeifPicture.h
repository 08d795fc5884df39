// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <string>

struct heif_context;

/// The picture of a HEIC, HEIF or AVIF file, decoded by libheif. libheif turns and mirrors it as the
/// file's own transformations say, so what it gives is upright already; the Exif orientation of such a
/// file describes the same turn and must not be applied again.
class THeifPicture {
public:
    THeifPicture();
    ~THeifPicture();
    THeifPicture(const THeifPicture&) = delete;
    THeifPicture& operator=(const THeifPicture&) = delete;

    /// Takes the file's bytes and reads its structure (no decoding yet). False with a German `reason`
    /// when libheif cannot read it or it has no picture of a sensible size.
    bool Open(std::string bytes, QString* reason);
    /// The size of the upright primary picture.
    [[nodiscard]] QSize Size() const { return mSize; }
    /// Decodes the smallest of the primary picture and its thumbnails whose sides are both at least those
    /// of `minSize` (the primary picture for an empty `minSize`). False with a German `reason`.
    bool Decode(QSize minSize, QImage* picture, QString* reason) const;

private:
    struct TContextFree {
        void operator()(heif_context* context) const;
    };

    std::string mBytes; ///< libheif reads from these without a copy
    std::unique_ptr<heif_context, TContextFree> mContext;
    QSize mSize;
};
