// SPDX-License-Identifier: MIT
#include "lumora/jobs/RotateJob.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/imaging/JpegRotation.h"
#include "lumora/imaging/ThumbnailCache.h"
#include "lumora/imaging/WholeFile.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePattern.h"
#include "lumora/jobs/RowWalk.h"
#include "lumora/metadata/PhotoFileTypes.h"
#include "support/ErrorReport.h"
#include "support/NativePath.h"

#include <string>

namespace fs = std::filesystem;

namespace {

inline const QString StatusRotating = QStringLiteral("<B><FONT color=\"clBlue\">Drehen</B></FONT>");

QString shown(const fs::path& path) {
    return PrintableText(PathDisplayText(path));
}

/// The photo `file` read and turned in memory; false with a German `error` naming it.
bool turnedBytes(const fs::path& file, TRotation rotation, std::string* original, std::string* turned,
                 TRotationOutcome* outcome, QString* error) {
    // Raw and HEIF photos hold their pictures in forms no lossless JPEG step can turn; they are not read.
    if (PhotoFamilyOfName(file.native()) != TPhotoFamily::Jpeg) {
        return ReportFailure(error, QStringLiteral("Die Datei \"%1\" kann nicht gedreht werden: verlustfrei "
                                                   "drehen lassen sich nur JPEG-Dateien.")
                                        .arg(PathDisplayText(file)));
    }
    if (!MayTurnFile(file, error) || !ReadWholeFile(file, original, error)) {
        return false;
    }
    QString reason;
    if (!RotateJpeg(*original, rotation, turned, outcome, &reason)) {
        return ReportFailure(error, QStringLiteral("Die Datei \"%1\" kann nicht gedreht werden: %2.")
                                        .arg(PathDisplayText(file), reason));
    }
    return true;
}

QByteArray bytesOf(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// One run of the rotate job.
class TRotateRun {
public:
    TRotateRun(const TRotateOptions& options, TJobContext& context)
        : mOptions(options), mContext(context), mSink(context.Sink),
          mFiles(context.Files != nullptr ? *context.Files : mOwnFiles) {}

    TJobResult Run();

private:
    /// Turns the photo of row `index`; its outcome.
    TRowResult turnRow(int index);
    /// Writes the photo's bytes from before into the job's folder of originals; where it went, or an empty
    /// path without a journal. False with `error` when it could not be written.
    bool keepOriginal(const fs::path& file, const std::string& bytes, fs::path* kept, QString* error);

    const TRotateOptions& mOptions;
    TJobContext& mContext;
    TProtocolSink& mSink;
    TFileActions mOwnFiles;
    TFileActions& mFiles;
    TJobResult mResult;
    int mKept = 0;
};

TJobResult TRotateRun::Run() {
    mSink.ClearAbortRequested();
    mSink.SetStatusText(StatusRotating);
    mSink.AddProtocolLine(QString());
    const auto wanted = [this](const TImageRow& row) {
        return mOptions.OnlyFile.empty() ? row.Marked : row.RealPath() == mOptions.OnlyFile;
    };
    int turned = 0;
    const auto turn = [this, &turned](int index) -> TRowStep {
        const TRowResult outcome = turnRow(index);
        turned += outcome.Outcome == TRowOutcome::Done ? 1 : 0;
        return {outcome};
    };
    if (WalkRows(mContext, mResult, wanted, turn) == TWalkEnd::Aborted) {
        return mResult;
    }
    mSink.AddProtocolLine(QString());
    mSink.AddProtocolLine(RotateCountLine(turned));
    mSink.FinishJob();
    return mResult;
}

TRowResult TRotateRun::turnRow(int index) {
    const TImageRow& row = mContext.Rows.Row(index);
    const fs::path file = row.RealPath();
    TRowResult result{index, TRowOutcome::Failed, row.DisplayPath(), {}};
    std::string original;
    std::string turned;
    TRotationOutcome outcome;
    QString error;
    fs::path kept;
    const bool ready = turnedBytes(file, mOptions.Rotation, &original, &turned, &outcome, &error);
    if (ready && !outcome.Changed) {
        mSink.AddProtocolLine(RotateText::AlreadyUpright + shown(file));
        result.Outcome = TRowOutcome::Skipped;
        return result;
    }
    if (ready && keepOriginal(file, original, &kept, &error) &&
        mFiles.RotateInPlace(file, bytesOf(turned), kept, &error)) {
        mSink.AddProtocolLine(RotateText::Turned + shown(file) +
                              TrimmedEdgesText(outcome.TrimmedWidth, outcome.TrimmedHeight));
        result.Outcome = TRowOutcome::Done;
        result.Target = row.DisplayPath();
        // The resolution cell swaps its sides with the photo. The file keeps its modification time, so
        // the desktop's thumbnails of it would pass for current.
        mContext.Rows.RereadExifCells(index);
        TThumbnailCache(TThumbnailCache::UserRoot()).Forget(file);
        return result;
    }
    mSink.PlayErrorSound();
    mSink.AddProtocolLine(RotateText::Failure);
    mSink.AddProtocolLine(PrintableText(error));
    return result;
}

bool TRotateRun::keepOriginal(const fs::path& file, const std::string& bytes, fs::path* kept,
                              QString* error) {
    if (mContext.Journal.empty()) {
        return true;
    }
    const fs::path folder = RotateOriginalsFolder(mContext.Journal);
    if (!mFiles.CreateFolders(folder, &mResult.CreatedFolders, error)) {
        return false;
    }
    // The copies are the user's photos and the data folder may be readable by others. Where the file
    // system keeps no owner (FAT), undo refuses the journal anyway, so a failure here changes nothing.
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ignored);
    // Numbered: photos of the same name from different folders keep their own.
    ++mKept;
    fs::path path = folder / NativePath(ZeroPadded(mKept, 5) + QLatin1Char('_'));
    path += file.filename();
    if (!mFiles.WriteFile(path, bytesOf(bytes), false, error)) {
        return false;
    }
    *kept = path;
    return true;
}

} // namespace

QStringList RotateHeaderLines(const TRotateOptions& options) {
    switch (options.Rotation) {
    case TRotation::Left:
        return {QStringLiteral(" --- Bilder links drehen --- ")};
    case TRotation::Right:
        return {QStringLiteral(" --- Bilder rechts drehen --- ")};
    case TRotation::Half:
        return {QStringLiteral(" --- Bilder um 180 Grad drehen --- ")};
    case TRotation::Auto:
        break;
    }
    return {QStringLiteral(" --- Bilder automatisch drehen (nach EXIF) --- ")};
}

fs::path RotateOriginalsFolder(const fs::path& journal) {
    fs::path folder = journal;
    folder.replace_extension();
    return folder += "-vorher";
}

TJobResult RunRotateJob(const TRotateOptions& options, TJobContext& context) {
    TRotateRun run(options, context);
    return run.Run();
}

QStringList RotatePlanLines(const TRotateOptions& options, const QList<TImageRow>& rows, bool* problem) {
    QStringList lines;
    for (const TImageRow& row : rows) {
        if (!row.Marked) {
            continue;
        }
        const fs::path file = row.RealPath();
        std::string original;
        std::string turned;
        TRotationOutcome outcome;
        QString error;
        if (!turnedBytes(file, options.Rotation, &original, &turned, &outcome, &error)) {
            *problem = true;
            lines << RotateText::Failure << PrintableText(error);
        } else if (!outcome.Changed) {
            lines << RotateText::AlreadyUpright + shown(file);
        } else {
            lines << RotateText::WouldTurn + shown(file) +
                         TrimmedEdgesText(outcome.TrimmedWidth, outcome.TrimmedHeight);
        }
    }
    return lines;
}

QString TrimmedEdgesText(int trimmedWidth, int trimmedHeight) {
    QStringList parts;
    if (trimmedWidth > 0) {
        parts << QStringLiteral("%1 Pixel in der Breite").arg(trimmedWidth);
    }
    if (trimmedHeight > 0) {
        parts << QStringLiteral("%1 Pixel in der Höhe").arg(trimmedHeight);
    }
    if (parts.isEmpty()) {
        return {};
    }
    return QStringLiteral(" (Randblöcke abgeschnitten: ") + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString RotateCountLine(int turned) {
    return QStringLiteral("Es wurden %1 Bilder gedreht.").arg(turned);
}
