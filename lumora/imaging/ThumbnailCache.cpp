// SPDX-License-Identifier: MIT
#include "lumora/imaging/ThumbnailCache.h"

#include "lumora/imaging/WholeFile.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"
#include "support/SystemErrorText.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A thumbnail PNG is a few dozen KiB; anything far larger is no thumbnail of ours to read.
constexpr std::size_t kMaxThumbnailFile = 4 * 1024 * 1024;

// Any value other than Normal maps to "large".
const char* folderName(TThumbnailFolder folder) {
    return folder == TThumbnailFolder::Normal ? "normal" : "large";
}

// Decides byte by byte, so each byte of a multi-byte UTF-8 character is percent-encoded on its
// own.
bool keptInUri(unsigned char c) {
    static constexpr std::string_view kMarks = "-._~!$&'()*+,=:@/";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

// When the absolute path cannot be formed, the path stays as given. Either way, "." and ".." are
// folded lexically, without following links.
fs::path absolutePath(const fs::path& file) {
    std::error_code code;
    const fs::path absolute = fs::absolute(file, code);
    return (code ? file : absolute).lexically_normal();
}

/// The CRC-32 of PNG chunks (the polynomial of ISO 3309) over the chunk's type and data.
std::uint32_t pngCrc(std::string_view bytes) {
    // The table is built once, on first use; initialising a local static is thread-safe in C++.
    static const std::array<std::uint32_t, 256> kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        return table;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG stores lengths and CRCs: 0x0000010A becomes the bytes 00 00
// 01 0A.
void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

/// A tEXt chunk: uncompressed Latin-1 text under a keyword, as the cache's readers expect its keys.
std::string textChunk(std::string_view key, std::string_view value) {
    std::string body = "tEXt";
    body.append(key);
    body += '\0';
    body.append(value);
    std::string chunk;
    // The length leaves out the four type bytes that the CRC still covers. Example: key
    // "Thumb::Size" (11 bytes), a NUL and value "12345" make a body of 4 + 11 + 1 + 5 = 21 bytes,
    // so the length field is 17.
    appendBigEndian(chunk, static_cast<std::uint32_t>(body.size() - 4));
    chunk += body;
    appendBigEndian(chunk, pngCrc(body));
    return chunk;
}

/// `png` with `chunks` put right behind its header chunk, so that readers find them before the pixels.
bool insertBehindHeader(QByteArray* png, const std::string& chunks) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
    constexpr qsizetype kHeaderEnd = 8 + 4 + 4 + 13 + 4; // signature, then IHDR: length, type, data, CRC
    // Only a PNG whose first chunk is IHDR is accepted. IHDR data is 13 bytes, so the chunk always
    // ends at offset 33.
    if (png->size() < kHeaderEnd || std::string_view(png->constData(), 8) != kSignature ||
        png->mid(12, 4) != "IHDR") {
        return false;
    }
    // The keys go straight after IHDR, ahead of everything else QImageWriter wrote, so readers
    // meet them before the pixel data.
    png->insert(kHeaderEnd, chunks.data(), static_cast<qsizetype>(chunks.size()));
    return true;
}

/// Creates the folders from the first missing one down to `folder`, each readable only by its owner.
bool createPrivateFolders(const fs::path& folder, QString* error) {
    std::error_code code;
    // An existing folder is left with its permissions untouched. The recursion stops at the first
    // ancestor that exists.
    if (fs::is_directory(folder, code)) {
        return true;
    }
    // The parent_path() != folder test stops at a root such as "/", whose parent is itself.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !createPrivateFolders(folder.parent_path(), error)) {
        return false;
    }
    // create_directory returns false with no error when the folder already exists, for example
    // when another thread made it meanwhile. That case still goes on to set the permissions.
    if (!fs::create_directory(folder, code) && code) {
        return ReportFailure(error, FolderCreateErrorText(PathDisplayText(folder), code.value()));
    }
    // replace sets exactly rwx for the owner (0700), whatever the umask gave.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, code);
    if (code) {
        return ReportFailure(error, FolderCreateErrorText(PathDisplayText(folder), code.value()));
    }
    return true;
}

// Spaces around the number are ignored, but any other text fails the match: " 42 " matches 42,
// while "42s" does not.
bool matchesNumber(const QString& text, std::int64_t number) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value == number;
}

} // namespace

int ThumbnailFolderSize(TThumbnailFolder folder) {
    return folder == TThumbnailFolder::Normal ? 128 : 256;
}

std::string ThumbnailFileUri(const fs::path& file) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    const fs::path absolute = absolutePath(file);
    for (const char c : absolute.native()) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptInUri(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

TThumbnailCache::TThumbnailCache(fs::path root) : mRoot(std::move(root)) {}

// A relative or unset XDG_CACHE_HOME falls back to HOME. With HOME unset too, the result is the
// relative path .cache/thumbnails.
fs::path TThumbnailCache::UserRoot() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && fs::path(cacheHome).is_absolute()) {
        return fs::path(cacheHome) / "thumbnails";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "") / ".cache" / "thumbnails";
}

// The name is the lowercase hex MD5 of the URI's bytes. The path is neither resolved nor
// canonicalised, so the same file reached through a link gets a different name.
fs::path TThumbnailCache::ThumbnailPath(const fs::path& file, TThumbnailFolder folder) const {
    const std::string uri = ThumbnailFileUri(file);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(uri.data(), static_cast<qsizetype>(uri.size())),
                                 QCryptographicHash::Md5)
            .toHex();
    return mRoot / folderName(folder) / (digest.toStdString() + ".png");
}

// Errors, a missing file among them, are ignored, so Forget suits files that never had thumbnails.
void TThumbnailCache::Forget(const fs::path& file) const {
    for (const TThumbnailFolder folder : {TThumbnailFolder::Normal, TThumbnailFolder::Large}) {
        std::error_code ignored;
        fs::remove(ThumbnailPath(file, folder), ignored);
    }
}

bool TThumbnailCache::Holds(const fs::path& file) const {
    // Links are resolved where they exist, so a link into the cache counts as inside.
    const auto resolved = [](const fs::path& path) {
        std::error_code code;
        // weakly_canonical resolves the part that exists and keeps the rest lexically, so paths
        // not yet created still compare. On error, the plain absolute path is used.
        const fs::path canonical = fs::weakly_canonical(absolutePath(path), code);
        return code ? absolutePath(path) : canonical;
    };
    const fs::path root = resolved(mRoot);
    const fs::path path = resolved(file);
    // Compares whole path parts rather than strings, so /c/thumbnailsX does not count as inside
    // /c/thumbnails. The root itself counts as inside.
    auto rootPart = root.begin();
    for (auto pathPart = path.begin(); rootPart != root.end() && pathPart != path.end();
         ++rootPart, ++pathPart) {
        if (*rootPart != *pathPart) {
            break;
        }
    }
    // A root written with a closing separator ends in an empty part.
    return rootPart == root.end() || (rootPart->empty() && std::next(rootPart) == root.end());
}

bool TThumbnailCache::Find(const fs::path& file, const TThumbnailStamp& stamp, int longSide,
                           QImage* thumbnail) const {
    const std::string uri = ThumbnailFileUri(file);
    for (const TThumbnailFolder folder : {TThumbnailFolder::Normal, TThumbnailFolder::Large}) {
        // Folders too small are skipped. For longSide 200 only "large" is read; for 100, "normal"
        // is tried first, then "large".
        if (ThumbnailFolderSize(folder) < longSide) {
            continue;
        }
        std::string bytes;
        // An entry that is missing or cannot be read just moves the search to the next folder; no
        // error is reported.
        if (!ReadFileStart(ThumbnailPath(file, folder), kMaxThumbnailFile, &bytes, nullptr)) {
            continue;
        }
        // fromRawData borrows the bytes without copying, so the image must be detached before
        // bytes goes out of scope.
        QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "png");
        QImage image = reader.read();
        // Thumb::URI and Thumb::MTime are required. An entry without them, or one made for another
        // path or version, is skipped.
        if (image.isNull() || image.text(QStringLiteral("Thumb::URI")).toStdString() != uri ||
            !matchesNumber(image.text(QStringLiteral("Thumb::MTime")), stamp.MTime)) {
            continue;
        }
        const QString size = image.text(QStringLiteral("Thumb::Size"));
        // Thumb::Size is optional: an entry without it is judged on URI and time alone.
        if (!size.isEmpty() && !matchesNumber(size, stamp.Size)) {
            continue;
        }
        // A thumbnail smaller than asked for still serves when it shows the picture at its full size.
        const int originalLongSide = std::max(image.text(QStringLiteral("Thumb::Image::Width")).toInt(),
                                              image.text(QStringLiteral("Thumb::Image::Height")).toInt());
        const int imageLongSide = std::max(image.width(), image.height());
        // Example: asked for 200, a 150-pixel image passes only when the original's recorded long
        // side is at most 150. With no size recorded, toInt gives 0 and the entry is skipped.
        if (imageLongSide < longSide && (originalLongSide <= 0 || imageLongSide < originalLongSide)) {
            continue;
        }
        *thumbnail = image.copy(); // detached from the bytes read
        return true;
    }
    return false;
}

bool TThumbnailCache::Store(const fs::path& file, const TThumbnailStamp& stamp, const QImage& thumbnail,
                            QSize original, std::string_view mimeType, TThumbnailFolder folder,
                            QString* error) const {
    // A file inside the cache reports success without anything being written.
    if (Holds(file)) {
        return true;
    }
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer must be open before QImageWriter can write into it.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // URI and MTime are what Find requires; Width and Height let Find accept a small thumbnail of
    // a small original. Mime is added only when known.
    const std::string keys = textChunk("Thumb::URI", ThumbnailFileUri(file)) +
                             textChunk("Thumb::MTime", std::to_string(stamp.MTime)) +
                             textChunk("Thumb::Size", std::to_string(stamp.Size)) +
                             (mimeType.empty() ? std::string() : textChunk("Thumb::Mime", mimeType)) +
                             textChunk("Thumb::Image::Width", std::to_string(original.width())) +
                             textChunk("Thumb::Image::Height", std::to_string(original.height())) +
                             textChunk("Software", "Lumora");
    const fs::path target = ThumbnailPath(file, folder);
    // A failed encoding, or a PNG that does not start with IHDR, is reported as EINVAL, since no
    // system call failed.
    if (!writer.write(thumbnail) || !insertBehindHeader(&png, keys)) {
        return ReportFailure(error, FileWriteErrorText(PathDisplayText(target), EINVAL));
    }
    // Folders are created only once the PNG is complete, so a failed encoding leaves no new
    // folders behind.
    if (!createPrivateFolders(target.parent_path(), error)) {
        return false;
    }
    TFileWriter out(target);
    out.KeepPrivate();
    // Each step runs only when the one before succeeded; the first failure fills error and stops.
    return out.Open(error) && out.Write(png, error) && out.Commit(error);
}
