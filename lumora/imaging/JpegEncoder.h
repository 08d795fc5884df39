// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <string>

/// `picture` encoded as a complete JPEG stream (libjpeg-turbo, 4:2:0) at `quality` (0 to 100; 0 encodes
/// at the lowest quality the codec knows). False when it cannot be encoded.
bool EncodeJpeg(const QImage& picture, int quality, std::string* jpeg);
