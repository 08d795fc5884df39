// SPDX-License-Identifier: MIT
#include "lumora/jobs/ZipPacker.h"

#include "lumora/jobs/FileActions.h"
#include "support/FileStatus.h"
#include "support/FileWriter.h"
#include "support/SystemErrorText.h"
#include "support/eFileTools.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

// Extensions, lowercase and without their dot, that IsStoredUncompressed matches: a file with one
// of them goes into the archive with ZIP_CM_STORE and level 0 instead of being deflated.
constexpr std::array<std::string_view, 17> kStoredSuffixes{"gif", "png", "z",   "zip",  "zoo", "arc",
                                                           "lzh", "arj", "taz", "tgz",  "lha", "rar",
                                                           "ace", "cab", "gz",  "gzip", "jar"};
// The deflate level for every other file, the highest that deflate has.
constexpr int kStrongestDeflate = 9;

// Deleter of the archive handle: zip_discard drops the handle without writing, so an early return
// from PackFiles leaves the archive on disk as it was. After a successful zip_close the handle is
// released first, so this does not run twice.
struct TZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipDiscard>;

/// German text of a libzip error, with the system's reason where libzip names one.
QString zipErrorText(zip_error_t* error) {
    // Codes with a text of their own come first. For any other code, the system's reason is used
    // when libzip reports one, and failing that the bare number with libzip's own text.
    const int code = zip_error_code_zip(error);
    const int system = zip_error_code_system(error);
    switch (code) {
    case ZIP_ER_EXISTS:
        return QStringLiteral("Ein Eintrag dieses Namens ist schon im Archiv");
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
        return QStringLiteral("Die vorhandene Datei ist kein lesbares Zip-Archiv");
    case ZIP_ER_CANCELLED:
        return QStringLiteral("Das Packen wurde abgebrochen");
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("Diese Verschlüsselung wird nicht unterstützt");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Zu wenig Arbeitsspeicher");
    default:
        break;
    }
    if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0) {
        return SystemErrorText(system);
    }
    return QStringLiteral("Zip-Fehler %1 (%2)").arg(code).arg(QString::fromUtf8(zip_error_strerror(error)));
}

// For the bare code that zip_open reports: it is wrapped in a temporary zip_error_t, so the same
// mapping applies, and then freed.
QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

// A failed result carries only its text and no delete errors.
TPackResult failure(const QString& text) {
    return {TPackOutcome::Failed, text, {}};
}

// What PackFiles learns about one file before the archive is touched: its entry name, and the size
// and whole-second modification time from its status. heldInArchive later compares that size with
// the entry in the closed archive.
struct TFileFacts {
    std::string EntryName;
    zip_uint64_t Size = 0;
    time_t Modified = 0;
};

// Called by libzip while zip_close writes. The share done, from 0 to 1, is clamped and scaled to
// whole percent: 0.374 gives 37.
void onProgress(zip_t*, double done, void* state) {
    const auto* progress = static_cast<const TPackProgress*>(state);
    if (progress->Progress) {
        progress->Progress(static_cast<int>(std::clamp(done, 0.0, 1.0) * 100.0));
    }
}

// A nonzero return makes libzip stop, and zip_close then fails with ZIP_ER_CANCELLED. Without a
// Cancel function the packing is never cancelled.
int onCancel(zip_t*, void* state) {
    const auto* progress = static_cast<const TPackProgress*>(state);
    return progress->Cancel && progress->Cancel() ? 1 : 0;
}

/// The files of `facts` that the closed archive holds with their full size.
std::vector<bool> heldInArchive(const fs::path& archivePath, const std::vector<TFileFacts>& facts) {
    // Every file starts as not held, so an archive that cannot be reopened keeps all source files
    // from being deleted.
    std::vector<bool> held(facts.size(), false);
    int code = 0;
    const TZipHandle archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        return held;
    }
    for (std::size_t i = 0; i < facts.size(); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry counts only when it is found under the file's entry name and its uncompressed
        // size equals the file's size from before packing.
        held[i] = zip_stat(archive.get(), facts[i].EntryName.c_str(), ZIP_FL_ENC_RAW, &stat) == 0 &&
                  (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size == facts[i].Size;
    }
    return held;
}

} // namespace

// The trimmed folder in native separators, passed through AddBackslash, followed by the trimmed
// name and ".zip".
QString ArchivePath(const RenameOptions& options) {
    return AddBackslash(QDir::toNativeSeparators(options.ZipFolder.trimmed())) + options.ZipName.trimmed() +
           QStringLiteral(".zip");
}

// extension() keeps the dot, which is erased before matching. Only ASCII letters are lowered, so
// "PNG" matches and "photo.tar.gz" is stored because of ".gz". A file without an extension is
// always deflated.
bool IsStoredUncompressed(const fs::path& file) {
    std::string extension = file.extension().string();
    if (extension.empty()) {
        return false;
    }
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return std::find(kStoredSuffixes.begin(), kStoredSuffixes.end(), extension) != kStoredSuffixes.end();
}

// With paths, the entry name is the normalized absolute path without its root, in forward slashes:
// "/home/a/../b/x.jpg" becomes "home/b/x.jpg". When absolute() fails, the path as given is used.
std::string ZipEntryName(const fs::path& file, bool storePaths) {
    if (!storePaths) {
        return file.filename().string();
    }
    std::error_code error;
    fs::path absolute = fs::absolute(file, error);
    if (error) {
        absolute = file;
    }
    return absolute.lexically_normal().relative_path().generic_string();
}

// Order: check the input, check every file, open the archive, add the entries, close, then delete
// the packed files if asked. Any failure before the close returns with the archive discarded, so
// it stays unchanged.
TPackResult PackFiles(const TPackRequest& request, TFileActions& actions, const TPackProgress& progress) {
    if (request.Files.empty()) {
        return failure(QStringLiteral("Es gibt keine Dateien zum Packen"));
    }
    const QByteArray password = request.Password.toUtf8();
    if (request.Encrypt && password.isEmpty()) {
        return failure(QStringLiteral("Es wurde kein Passwort angegeben"));
    }
    // The method is ignored unless Encrypt is set; every entry gets the same method and password.
    const zip_uint16_t method =
        request.Encryption == TZipEncryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    std::vector<TFileFacts> facts;
    facts.reserve(request.Files.size());
    // Links are followed, so a link to a regular file is packed with its target's size. One
    // missing file fails the whole job before the archive is opened.
    for (const fs::path& file : request.Files) {
        const std::optional<TFileStatus> status = FileStatusOf(file, TLinkHandling::Follow);
        if (!status || !status->RegularFile) {
            return failure(QStringLiteral("Die Datei %1 ist nicht vorhanden").arg(PathDisplayText(file)));
        }
        facts.push_back({ZipEntryName(file, request.StorePaths), status->Size,
                         static_cast<time_t>(status->ModifiedSeconds)});
    }

    // An archive is added to, but never through a link: that could lead the packed photos into any file
    // the link names.
    const std::optional<TFileStatus> archiveStatus =
        FileStatusOf(request.Archive, TLinkHandling::DoNotFollow);
    // A missing archive passes this check; ZIP_CREATE below then creates it.
    if (archiveStatus && archiveStatus->SymbolicLink) {
        return failure(QStringLiteral("Das Archiv %1 kann nicht geöffnet werden: %2")
                           .arg(PathDisplayText(request.Archive), SystemErrorText(ELOOP)));
    }
    int code = 0;
    TZipHandle archive(zip_open(request.Archive.c_str(), ZIP_CREATE, &code));
    if (!archive) {
        return failure(QStringLiteral("Das Archiv %1 kann nicht geöffnet werden: %2")
                           .arg(PathDisplayText(request.Archive), zipErrorText(code)));
    }
    // The newest modification time of the old entries and the added files becomes the archive's
    // own time.
    time_t newest = 0;
    const zip_int64_t existing = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < existing; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_MTIME) != 0) {
            newest = std::max(newest, stat.mtime);
        }
    }

    for (std::size_t i = 0; i < request.Files.size(); ++i) {
        const fs::path& file = request.Files[i];
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_file_create(file.c_str(), 0, -1, &error);
        if (source == nullptr) {
            const QString text = zipErrorText(&error);
            zip_error_fini(&error);
            return failure(QStringLiteral("Die Datei %1: %2").arg(PathDisplayText(file), text));
        }
        zip_error_fini(&error);
        const zip_int64_t index =
            zip_file_add(archive.get(), facts[i].EntryName.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            // On a failed add the source still belongs to the caller and must be freed here.
            zip_source_free(source);
            return failure(QStringLiteral("Die Datei %1: %2")
                               .arg(PathDisplayText(file), zipErrorText(zip_get_error(archive.get()))));
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        const bool stored = IsStoredUncompressed(file);
        // Compression, and encryption when asked for, are set for each entry on its own, right
        // after it is added.
        if (zip_set_file_compression(archive.get(), entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     stored ? 0 : kStrongestDeflate) != 0 ||
            (request.Encrypt &&
             zip_file_set_encryption(archive.get(), entry, method, password.constData()) != 0)) {
            return failure(zipErrorText(zip_get_error(archive.get())));
        }
        newest = std::max(newest, facts[i].Modified);
    }

    // Reports about every 1%. The const_cast is only there because libzip takes a plain pointer;
    // both callbacks only read the progress.
    zip_register_progress_callback_with_state(archive.get(), 0.01, onProgress, nullptr,
                                              const_cast<TPackProgress*>(&progress));
    zip_register_cancel_callback_with_state(archive.get(), onCancel, nullptr,
                                            const_cast<TPackProgress*>(&progress));
    // zip_close does all the compressing and writing, so a cancel or a write error only appears
    // here.
    if (zip_close(archive.get()) != 0) {
        // zip_close keeps the handle on failure; the discard removes libzip's temporary file.
        const bool cancelled = zip_error_code_zip(zip_get_error(archive.get())) == ZIP_ER_CANCELLED;
        const QString text = zipErrorText(zip_get_error(archive.get()));
        return {cancelled ? TPackOutcome::Cancelled : TPackOutcome::Failed, text, {}};
    }
    (void)archive.release();
    // libzip renames its finished file into place without a flush; the archive must survive a power cut.
    SyncFileAndFolder(request.Archive);
    SetModificationTime(request.Archive, newest);
    // The archive is recorded as a pack step with no source, after it is complete on disk.
    actions.Record({TFileActionKind::Pack, {}, request.Archive});

    TPackResult result{TPackOutcome::Packed, {}, {}};
    // Deletion happens only after the written archive is reopened and checked. A file not fully
    // held, or one that cannot be deleted, adds a text to DeleteErrors, and the outcome still
    // stays Packed.
    if (request.MoveIntoZip) {
        const std::vector<bool> held = heldInArchive(request.Archive, facts);
        for (std::size_t i = 0; i < request.Files.size(); ++i) {
            QString error;
            if (!held[i]) {
                result.DeleteErrors.append(
                    QStringLiteral("Die Datei %1 ist nicht vollständig im Archiv und bleibt erhalten")
                        .arg(PathDisplayText(request.Files[i])));
            } else if (!actions.Delete(request.Files[i], &error)) {
                result.DeleteErrors.append(error);
            }
        }
    }
    return result;
}
