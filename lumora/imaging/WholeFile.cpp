// SPDX-License-Identifier: MIT
#include "lumora/imaging/WholeFile.h"

#include "support/ErrorReport.h"
#include "support/NativePath.h"
#include "support/SystemErrorText.h"

#include <cerrno>
#include <fstream>
#include <limits>

namespace {

constexpr std::uintmax_t kMaxFileSize = 1024ULL * 1024 * 1024;

bool readFailed(const std::filesystem::path& file, int errorNumber, QString* error) {
    return ReportFailure(error, QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                                    .arg(PathDisplayText(file), SystemErrorText(errorNumber)));
}

} // namespace

bool ReadFileStart(const std::filesystem::path& file, std::size_t limit, std::string* bytes, QString* error) {
    std::error_code code;
    // A directory is reported as EISDIR before any open is tried; the error_code overload keeps a
    // failed check from throwing and leaves the open below to report it.
    if (std::filesystem::is_directory(file, code)) {
        return readFailed(file, EISDIR, error);
    }
    // errno is cleared so a value from an earlier call is not reported; EIO stands in when the
    // open fails without setting it.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return readFailed(file, errno != 0 ? errno : EIO, error);
    }
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        return readFailed(file, code.value(), error);
    }
    // The whole file's size is checked, not the limit, so a file over 1 GiB fails even when only
    // its start is asked for.
    if (size > kMaxFileSize) {
        return readFailed(file, EFBIG, error);
    }
    std::string content(std::min<std::uintmax_t>(size, limit), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // Only bad() means failure: reading fewer bytes than asked sets eof and fail, and those are
    // handled by the resize below.
    if (in.bad()) {
        return readFailed(file, errno != 0 ? errno : EIO, error);
    }
    // A file that shrank since its size was taken keeps what was there.
    content.resize(static_cast<std::size_t>(in.gcount()));
    *bytes = std::move(content);
    return true;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string* bytes, QString* error) {
    // The largest size_t as the limit makes the amount read simply the file's size.
    return ReadFileStart(file, std::numeric_limits<std::size_t>::max(), bytes, error);
}
