// SPDX-License-Identifier: MIT
#include "lumora/imaging/JpegEncoder.h"

#include <algorithm>
#include <memory>
#include <turbojpeg.h>

// Converts to packed 24-bit RGB so the rows go to turbojpeg as TJPF_RGB with Qt's own stride.
// Quality is clamped to 1..100, so 0 encodes at 1 and 150 at 100.
bool EncodeJpeg(const QImage& picture, int quality, std::string* jpeg) {
    if (picture.isNull()) {
        return false;
    }
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const std::unique_ptr<void, decltype(&tjDestroy)> handle(tjInitCompress(), &tjDestroy);
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    if (!handle || tjCompress2(handle.get(), rgb.constBits(), rgb.width(),
                               static_cast<int>(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &encoded, &size,
                               TJSAMP_420, std::clamp(quality, 1, 100), 0) != 0) {
        tjFree(encoded);
        return false;
    }
    // `jpeg` is written only here; on failure it keeps whatever it held before.
    jpeg->assign(reinterpret_cast<const char*>(encoded), size);
    tjFree(encoded);
    return true;
}
