// SPDX-License-Identifier: MIT
#include "lumora/metadata/JpegImage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <turbojpeg.h>

namespace {

// Deleter that lets a unique_ptr destroy each handle from tjInitDecompress or tjInitCompress on
// every return path, early failures included.
struct TTjCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TTjHandle = std::unique_ptr<void, TTjCloser>;

// Deleter for the output buffer that tjCompress2 allocates, which has to be released with tjFree.
struct TTjFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// Pictures above this many pixels are refused: a header may claim sizes no real photo has.
constexpr long long kMaxPixels = 400LL * 1000 * 1000;

} // namespace

// Negative sizes become 0, so the picture is Empty. Each pixel takes three zero bytes: 4 by 2
// gives 24 bytes of black.
TJpegImage::TJpegImage(int width, int height)
    : mWidth(std::max(0, width)), mHeight(std::max(0, height)),
      mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 3, 0) {}

bool TJpegImage::LoadFromFile(const std::string& path, int minWidth, int minHeight, TJpegDamage damage) {
    std::string bytes;
    // When the file cannot be read, LoadFromMemory never runs and the picture keeps its previous
    // contents.
    return ReadFile(path, &bytes) && LoadFromMemory(bytes, minWidth, minHeight, damage);
}

bool TJpegImage::ReadFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // One read of the whole file: photos are several megabytes, read character by character they cost
    // as much time as the decoding.
    bytes->clear();
    char buffer[1 << 16];
    // The last chunk is usually short: read() fails but gcount() still counts its bytes, so they
    // are appended. For a 70000-byte file, 65536 bytes come first, then 4464 in a failed read,
    // then a read of 0 bytes ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes->append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching end of file sets eof and fail, which is expected here; only badbit counts as a read
    // error.
    return !in.bad();
}

bool TJpegImage::StreamSize(std::string_view bytes, int* width, int* height) {
    const TTjHandle handle(tjInitDecompress());
    if (!handle || bytes.empty()) {
        return false;
    }
    int subsampling = 0;
    int colorspace = 0;
    return tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<unsigned long>(bytes.size()), width, height, &subsampling,
                               &colorspace) == 0 &&
           *width > 0 && *height > 0;
}

// Every failure returns before the members are assigned, so a failed load leaves the previous
// picture untouched.
bool TJpegImage::LoadFromMemory(std::string_view bytes, int minWidth, int minHeight, TJpegDamage damage) {
    const TTjHandle handle(tjInitDecompress());
    if (!handle || bytes.empty()) {
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    // The pixel cap is checked before the buffer is allocated: a header claiming 30000 by 20000
    // (600 million pixels) is refused.
    if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0 ||
        width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) {
        return false;
    }
    // The smallest DCT scaling that still covers the wanted size.
    int scaledWidth = width;
    int scaledHeight = height;
    // Among the decoder's scaling factors, this keeps the one with the smallest area that still
    // meets both minimums. The check w <= width drops enlarging factors, and the area must be
    // strictly below the current choice. When no factor qualifies, the full size stays. For 4000
    // by 3000 with a minimum of 500 by 500, the factor 1/8 gives 500 by 375 and is skipped, while
    // 1/4 gives 1000 by 750 and qualifies.
    if (minWidth > 0 || minHeight > 0) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; factors != nullptr && i < count; ++i) {
            const int w = TJSCALED(width, factors[i]);
            const int h = TJSCALED(height, factors[i]);
            if (w >= minWidth && h >= minHeight && w <= width &&
                w * 1LL * h < scaledWidth * 1LL * scaledHeight) {
                scaledWidth = w;
                scaledHeight = h;
            }
        }
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(scaledWidth) *
                                      static_cast<std::size_t>(scaledHeight) * 3);
    const int flags = TJFLAG_ACCURATEDCT | (damage == TJpegDamage::Refuse ? TJFLAG_STOPONWARNING : 0);
    // A nonzero status does not always mean failure. In Tolerate mode a warning-level error still
    // keeps the decoded pixels, and only TJERR_FATAL fails. In Refuse mode, TJFLAG_STOPONWARNING
    // turns warnings into failures.
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(bytes.size()), pixels.data(),
                      scaledWidth, 0, scaledHeight, TJPF_RGB, flags) != 0 &&
        (damage == TJpegDamage::Refuse || tjGetErrorCode(handle.get()) == TJERR_FATAL)) {
        return false;
    }
    mWidth = scaledWidth;
    mHeight = scaledHeight;
    mPixels = std::move(pixels);
    return true;
}

// Bilinear sampling aligned on pixel centres. The source coordinate is (x+0.5)*scale-0.5, clamped
// to the source bounds. Shrinking 4 pixels to 2 gives scaleX 2, so target x=0 samples at 0.5,
// halfway between source pixels 0 and 1.
TJpegImage TJpegImage::Stretched(int width, int height) const {
    TJpegImage result(width, height);
    result.mQuality = mQuality;
    // When the source or the target is empty, the black result of the requested size is returned,
    // with the quality already copied.
    if (Empty() || result.Empty()) {
        return result;
    }
    const double scaleX = static_cast<double>(mWidth) / result.mWidth;
    const double scaleY = static_cast<double>(mHeight) / result.mHeight;
    for (int y = 0; y < result.mHeight; ++y) {
        const double sy = std::clamp((y + 0.5) * scaleY - 0.5, 0.0, mHeight - 1.0);
        const int y0 = static_cast<int>(sy);
        // Clamping to the last row and column keeps the neighbour reads inside mPixels. At the
        // clamped edge, sy equals y0, so fy is 0 and the neighbour has no weight.
        const int y1 = std::min(y0 + 1, mHeight - 1);
        const double fy = sy - y0;
        for (int x = 0; x < result.mWidth; ++x) {
            const double sx = std::clamp((x + 0.5) * scaleX - 0.5, 0.0, mWidth - 1.0);
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, mWidth - 1);
            const double fx = sx - x0;
            for (int c = 0; c < 3; ++c) {
                const auto at = [this, c](int px, int py) {
                    return static_cast<double>(mPixels[(static_cast<std::size_t>(py) * mWidth + px) * 3 + c]);
                };
                const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
                const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
                result.mPixels[(static_cast<std::size_t>(y) * result.mWidth + x) * 3 + c] =
                    static_cast<unsigned char>(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return result;
}

void TJpegImage::SetQuality(int quality) {
    mQuality = std::clamp(quality, 0, 100);
}

std::string TJpegImage::EncodedBytes() const {
    if (Empty()) {
        return {};
    }
    const TTjHandle handle(tjInitCompress());
    if (!handle) {
        return {};
    }
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle.get(), mPixels.data(), mWidth, 0, mHeight, TJPF_RGB, &raw, &size,
                                   TJSAMP_420, std::max(1, mQuality), TJFLAG_ACCURATEDCT);
    // The buffer is owned before the status is checked, so it is freed on failure too.
    const std::unique_ptr<unsigned char, TTjFree> owned(raw);
    if (status != 0 || raw == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(raw), size);
}

bool TJpegImage::SaveToStream(std::ostream& out) const {
    const std::string bytes = EncodedBytes();
    // An empty encoding counts as failure, and nothing is written to the stream.
    if (bytes.empty()) {
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool TJpegImage::SaveToFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The explicit flush makes buffered bytes reach the file before success is reported.
    return out && SaveToStream(out) && static_cast<bool>(out.flush());
}
