// SPDX-License-Identifier: MIT
#include "lumora/metadata/RandomSource.h"

#include "lumora/metadata/FileAccess.h"

#include <algorithm>

std::string TRandomSource::Read(std::int64_t offset, std::int64_t n) {
    if (offset < 0 || n <= 0 || offset >= Size()) {
        return {};
    }
    // Clamped to the bytes left, so the allocation never exceeds the size: size 100, offset 90 and
    // n 50 give 10 bytes.
    const std::int64_t count = std::min(n, Size() - offset);
    std::string out(static_cast<std::size_t>(count), '\0');
    // Shrinks to what was actually read, so a short read yields a shorter string, not trailing
    // NULs.
    out.resize(readInto(offset, out.data(), out.size()));
    return out;
}

std::size_t TRandomSource::ReadInto(std::int64_t offset, char* dst, std::size_t n) {
    if (offset < 0 || offset >= Size() || n == 0) {
        return 0;
    }
    const auto count = static_cast<std::size_t>(
        std::min(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(Size() - offset)));
    return readInto(offset, dst, count);
}

std::uint64_t TRandomSource::Unsigned(std::int64_t offset, int width, bool bigEndian) {
    // A read that falls short also gives 0, which cannot be told from a stored zero.
    if (width <= 0 || width > 8 || !Contains(offset, width)) {
        return 0;
    }
    char bytes[8] = {};
    const auto n = static_cast<std::size_t>(width);
    if (readInto(offset, bytes, n) != n) {
        return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Builds the most significant byte first: bytes 12 34 give 0x1234 big-endian and 0x3412
        // little-endian.
        value = (value << 8) | static_cast<unsigned char>(bytes[bigEndian ? i : n - 1 - i]);
    }
    return value;
}

std::size_t TMemoryRandomSource::readInto(std::int64_t offset, char* dst, std::size_t n) {
    const auto at = static_cast<std::size_t>(offset);
    // Every caller in the base class has checked that offset lies before the end, so the
    // subtraction cannot wrap.
    const std::size_t count = std::min(n, mBytes.size() - at);
    std::copy_n(mBytes.data() + at, count, dst);
    return count;
}

TFileRandomSource::TFileRandomSource(const TReadOnlyFile& file) : mFile(file), mSize(file.Facts().Size) {
    // The head is min(size, 16 KiB), 0 for a negative size, and then shrinks to what the file
    // delivered.
    mHead.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(mSize, 0, HeadSize)));
    mHead.resize(mFile.ReadAt(0, mHead.data(), mHead.size()));
    mFetched = static_cast<std::int64_t>(mHead.size());
}

std::size_t TFileRandomSource::readInto(std::int64_t offset, char* dst, std::size_t n) {
    const auto headSize = static_cast<std::int64_t>(mHead.size());
    std::size_t done = 0;
    // A read crossing the head's end takes its first part from the head: with a 16384-byte head,
    // offset 16000 and n 1000 give 384 bytes from the head and 616 from the file.
    if (offset < headSize) {
        done = std::min(n, static_cast<std::size_t>(headSize - offset));
        std::copy_n(mHead.data() + offset, done, dst);
    }
    if (done < n) {
        const std::size_t got = mFile.ReadAt(offset + static_cast<std::int64_t>(done), dst + done, n - done);
        // Only bytes read from the file are added; the head was counted once, at construction.
        mFetched += static_cast<std::int64_t>(got);
        done += got;
    }
    return done;
}
