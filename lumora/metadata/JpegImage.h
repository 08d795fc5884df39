// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/ImgData.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// What decoding does with damage the decoder can work around (a file cut short, a corrupt block).
enum class TJpegDamage {
    Tolerate, ///< decode what is there (previews): the missing part stays grey
    Refuse    ///< fail (a picture that is written back must not lose its missing part for good)
};

/// A picture decoded from or encoded to JPEG (libjpeg-turbo): 24-bit RGB pixels plus the quality used
/// when it is encoded again.
class TJpegImage : public TEncodedImage {
public:
    TJpegImage() = default;
    /// An empty 24-bit picture of the given size (black).
    TJpegImage(int width, int height);

    /// Decodes a JPEG file. With minWidth/minHeight above 0 the decoder scales down by DCT scaling as
    /// far as the result stays at least that large (cheap previews and resizes). False on any failure.
    bool LoadFromFile(const std::string& path, int minWidth = 0, int minHeight = 0,
                      TJpegDamage damage = TJpegDamage::Tolerate);
    bool LoadFromMemory(std::string_view bytes, int minWidth = 0, int minHeight = 0,
                        TJpegDamage damage = TJpegDamage::Tolerate);

    /// Reads a whole file into `bytes`; false when it cannot be read.
    static bool ReadFile(const std::string& path, std::string* bytes);
    /// The picture's width and height as the stream's header gives them, without decoding; false for a
    /// stream the decoder does not take.
    static bool StreamSize(std::string_view bytes, int* width, int* height);

    [[nodiscard]] int Width() const override { return mWidth; }
    [[nodiscard]] int Height() const override { return mHeight; }
    [[nodiscard]] bool Empty() const { return mWidth == 0 || mHeight == 0; }
    /// RGB triplets, rows top to bottom.
    [[nodiscard]] const std::vector<unsigned char>& Pixels() const { return mPixels; }

    /// This picture drawn stretched onto a 24-bit picture of the given size (bilinear).
    [[nodiscard]] TJpegImage Stretched(int width, int height) const;

    /// Quality of the next encoding, 0 to 100 (0 encodes as the lowest quality the codec knows).
    void SetQuality(int quality);
    [[nodiscard]] int Quality() const { return mQuality; }

    /// The picture encoded as a complete JPEG stream; empty on failure.
    [[nodiscard]] std::string EncodedBytes() const;
    bool SaveToStream(std::ostream& out) const override;
    bool SaveToFile(const std::string& path) const;

private:
    int mWidth = 0;
    int mHeight = 0;
    int mQuality = 90;
    std::vector<unsigned char> mPixels;
};
