// SPDX-License-Identifier: MIT
#include "lumora/imaging/HeifPicture.h"

#include "support/ErrorReport.h"

#include <cstring>
#include <libheif/heif.h>
#include <vector>

namespace {

// Headers may claim sizes no real photo has; above this many pixels a picture is refused.
constexpr long long kMaxPixels = 400LL * 1000 * 1000;

QString damagedText() {
    return QStringLiteral("Die Bilddaten sind beschädigt oder kein HEIF-Bild");
}

// These deleters let every early return in Open, Decode and coveringThumbnail release what libheif
// handed out.
struct THandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
using THandle = std::unique_ptr<heif_image_handle, THandleRelease>;

struct TImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using TImage = std::unique_ptr<heif_image, TImageRelease>;

struct TOptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

QSize sizeOf(const heif_image_handle* handle) {
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

bool sensible(QSize size) {
    // 1LL widens the product before multiplying. A claimed 70000x70000 picture (4.9 billion
    // pixels) therefore does not overflow int and is refused against kMaxPixels.
    return !size.isEmpty() && 1LL * size.width() * size.height() <= kMaxPixels;
}

/// The smallest thumbnail of `primary` that covers `minSize`; empty when none does.
THandle coveringThumbnail(const heif_image_handle* primary, QSize minSize) {
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (minSize.isEmpty() || count <= 0) {
        return {};
    }
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    // The vector is sized by the count just asked for, so libheif fills exactly `count` IDs.
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    THandle best;
    for (const heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &raw).code != heif_error_Ok) {
            continue;
        }
        THandle thumbnail(raw);
        const QSize size = sizeOf(thumbnail.get());
        // Keeps the thumbnail with the fewest pixels among those at least minSize in both
        // directions. With minSize 300x200, a 320x240 thumbnail beats 1024x768, and 400x150 is
        // skipped as too low. Handles not kept are released when `thumbnail` leaves scope.
        if (sensible(size) && size.width() >= minSize.width() && size.height() >= minSize.height() &&
            (!best || 1LL * size.width() * size.height() < 1LL * heif_image_handle_get_width(best.get()) *
                                                               heif_image_handle_get_height(best.get()))) {
            best = std::move(thumbnail);
        }
    }
    return best;
}

} // namespace

void THeifPicture::TContextFree::operator()(heif_context* context) const {
    heif_context_free(context);
}

THeifPicture::THeifPicture() = default;
THeifPicture::~THeifPicture() = default;

bool THeifPicture::Open(std::string bytes, QString* reason) {
    // The context reads from mBytes without copying, so the bytes are moved into the member first
    // and must stay there while mContext lives.
    mBytes = std::move(bytes);
    mContext.reset(heif_context_alloc());
    heif_image_handle* raw = nullptr;
    if (!mContext ||
        heif_context_read_from_memory_without_copy(mContext.get(), mBytes.data(), mBytes.size(), nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(mContext.get(), &raw).code != heif_error_Ok) {
        // Resetting mContext on failure makes a later Decode report damage instead of using a
        // half-read context.
        mContext.reset();
        return ReportFailure(reason, damagedText());
    }
    // The primary handle is released when Open returns; only mContext and mSize are kept, and
    // Decode fetches the handle again.
    const THandle primary(raw);
    mSize = sizeOf(primary.get());
    if (!sensible(mSize)) {
        mContext.reset();
        return ReportFailure(reason, damagedText());
    }
    return true;
}

bool THeifPicture::Decode(QSize minSize, QImage* picture, QString* reason) const {
    heif_image_handle* raw = nullptr;
    if (!mContext || heif_context_get_primary_image_handle(mContext.get(), &raw).code != heif_error_Ok) {
        return ReportFailure(reason, damagedText());
    }
    const THandle primary(raw);
    const THandle thumbnail = coveringThumbnail(primary.get(), minSize);
    const std::unique_ptr<heif_decoding_options, TOptionsFree> options(heif_decoding_options_alloc());
    // Only option structs of version 2 or later have this field.
    if (options && options->version >= 2) {
        options->convert_hdr_to_8bit = 1; // 10-bit photos (iPhone HDR, AVIF) come as 8-bit RGB
    }
    heif_image* decodedRaw = nullptr;
    // Decodes the covering thumbnail when there is one, and the full picture otherwise; an empty
    // minSize always means the full picture.
    if (heif_decode_image(thumbnail ? thumbnail.get() : primary.get(), &decodedRaw, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, options.get())
            .code != heif_error_Ok) {
        return ReportFailure(reason, damagedText());
    }
    const TImage decoded(decodedRaw);
    // The size comes from the decoded image, not from mSize, because a thumbnail is smaller than
    // the photo.
    const QSize size(heif_image_get_width(decoded.get(), heif_channel_interleaved),
                     heif_image_get_height(decoded.get(), heif_channel_interleaved));
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    // The stride must hold at least 3 bytes for each pixel of a row, or the copy below would read
    // past the row's end.
    if (pixels == nullptr || !sensible(size) || stride < 3 * size.width() || image.isNull()) {
        return ReportFailure(reason, damagedText());
    }
    // The copy goes row by row because libheif's stride may include padding that QImage's
    // scanlines do not share.
    for (int row = 0; row < size.height(); ++row) {
        std::memcpy(image.scanLine(row), pixels + static_cast<std::ptrdiff_t>(row) * stride,
                    static_cast<std::size_t>(3 * size.width()));
    }
    *picture = std::move(image);
    return true;
}
