// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/JpegRotation.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

struct TJobKind;

// What a dialog hands to the job window: the kind of job and its options. The dialogs fill these, the
// engines read them when the job runs; nothing here touches a file.

/// What the rename job does with each file.
enum class RenameMode {
    InPlace, ///< rename in the file's own folder
    CopyTo,  ///< copy under the new name into TargetFolder
    MoveTo   ///< move under the new name into TargetFolder
};

/// Size of the resolution change, the entries of the size drop-down in their order: a box the picture is
/// fitted into, its proportions kept.
enum class TResizeChoice {
    Size640x480,
    Size800x600,
    Size1024x768, ///< also when nothing was chosen
    LongSide      ///< "Lange Seite:": RenameOptions::ResizeLongSide pixels on the longer side
};

/// How a password protects the entries of a zip archive.
enum class TZipEncryption {
    ZipCrypto, ///< the traditional PKWARE method: every zip tool opens it, but it is weak
    Aes256     ///< WinZip's AES-256: strong; 7-Zip and the newer zip tools open it
};

/// Options of a rename job.
struct RenameOptions {
    QString NamePattern; ///< as typed, not trimmed
    int CounterStart = 1;
    int CounterDigits = 1;
    bool ZeroPadCounter = false;
    bool CounterFirst = false;
    bool UseSeparator = false;
    QString Separator; ///< "Strich", "Unterstrich" or "Punkt"
    bool UpperCase = false;
    bool LowerCase = false;
    RenameMode Mode = RenameMode::InPlace;
    QString TargetFolder;
    bool Resize = false;
    TResizeChoice ResizeTo = TResizeChoice::Size1024x768;
    int ResizeLongSide = 1920; ///< with TResizeChoice::LongSide, 100 to 10000
    int Quality = 100;
    bool Pack = false;
    bool MoveIntoZip = false;
    bool StorePaths = false;
    bool Encrypt = false;
    QString ZipName;
    QString ZipFolder;
    QString Password;
    TZipEncryption ZipEncryption = TZipEncryption::ZipCrypto; ///< used only with Encrypt
    bool Description = false;
    QString DescriptionFileName = QStringLiteral("Liesmich.txt");
    QStringList DescriptionText;
    bool ExifFile = false;
    bool ExifAllInOne = false; ///< false: one report per image
    bool ExifHtml = false;     ///< false: text
    QString ExifFileName;
    /// Correction of the camera clock in seconds for %EXD, %EXT and %EXI ("Zeitkorrektur"); 0: none.
    qint64 TimeOffsetSeconds = 0;

    bool operator==(const RenameOptions&) const = default;
    /// The job kind these options are for (lumora/jobs/kinds).
    static const TJobKind& Kind();
};

/// Options of a sort job.
struct SortOptions {
    bool ByExifDate = false;                           ///< false: by file date
    QString DateFormat = QStringLiteral("dd.mm.yyyy"); ///< one of SortDateFormats()
    bool MakerModelFirst = false;
    /// Correction of the camera clock in seconds for sorting by EXIF date ("Zeitkorrektur"); 0: none.
    qint64 TimeOffsetSeconds = 0;

    bool operator==(const SortOptions&) const = default;
    /// The job kind these options are for (lumora/jobs/kinds).
    static const TJobKind& Kind();
};

/// Options of an EXIF export job.
struct ExifExportOptions {
    bool AllInOne = false; ///< false: one report per image
    bool Html = false;     ///< false: text
    QString CombinedFileName;
    QString OutputFolder; ///< empty: each report next to its image (one report per image only)

    bool operator==(const ExifExportOptions&) const = default;
    /// The job kind these options are for (lumora/jobs/kinds).
    static const TJobKind& Kind();
};

/// Options of an undo: the journal of the job to take back, which must lie in the log folder.
struct TUndoOptions {
    std::filesystem::path Journal;
    std::filesystem::path LogFolder;

    bool operator==(const TUndoOptions&) const = default;
    /// The job kind these options are for (lumora/jobs/kinds).
    static const TJobKind& Kind();
};

/// Options of a rotate job: how every checked photo is turned.
struct TRotateOptions {
    TRotation Rotation = TRotation::Auto;
    /// Only the row of this photo (its real path) is turned, checked or not (the photo viewer's turn);
    /// empty: every checked row.
    std::filesystem::path OnlyFile;

    bool operator==(const TRotateOptions&) const = default;
    /// The job kind these options are for (lumora/jobs/kinds).
    static const TJobKind& Kind();
};

/// The one request the job window holds: the options of one job, and with them its kind, so a kind set by
/// an earlier opening can never run again once a new request replaced it. Any options type with a static
/// Kind() makes a request of that kind; the options are shared by the copies and never change.
class JobRequest {
public:
    JobRequest() = default;
    template <class TOptions>
    explicit JobRequest(TOptions options)
        : mKind(&TOptions::Kind()), mOptions(std::make_shared<const TOptions>(std::move(options))) {}

    /// The request's kind; nullptr for an empty request.
    const TJobKind* Kind() const { return mKind; }

    /// The options when the request is of their kind; nullptr for another kind.
    template <class TOptions>
    const TOptions* Options() const {
        return mKind == &TOptions::Kind() ? static_cast<const TOptions*>(mOptions.get()) : nullptr;
    }
    const RenameOptions* Rename() const { return Options<RenameOptions>(); }
    const SortOptions* Sort() const { return Options<SortOptions>(); }
    const ExifExportOptions* ExifExport() const { return Options<ExifExportOptions>(); }
    const TUndoOptions* Undo() const { return Options<TUndoOptions>(); }
    const TRotateOptions* Rotate() const { return Options<TRotateOptions>(); }

private:
    const TJobKind* mKind = nullptr;
    std::shared_ptr<const void> mOptions;
};
