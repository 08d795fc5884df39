// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenameJob.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePlan.h"
#include "lumora/jobs/ResizeImage.h"
#include "lumora/jobs/ZipPacker.h"
#include "support/FileWriter.h"
#include "support/eFileTools.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

QString RenameVerb(RenameMode mode) {
    switch (mode) {
    case RenameMode::InPlace:
        break;
    case RenameMode::CopyTo:
        return QStringLiteral("Kopieren: ");
    case RenameMode::MoveTo:
        return QStringLiteral("Verschieben: ");
    }
    return QStringLiteral("Umbenennen: ");
}

QString RenameFailureLine(RenameMode mode, const QString& folder, const QString& caption) {
    QString verb = QStringLiteral("umbenannt");
    if (mode == RenameMode::CopyTo) {
        verb = QStringLiteral("kopiert");
    } else if (mode == RenameMode::MoveTo) {
        verb = QStringLiteral("verschoben");
    }
    return QStringLiteral("Datei: ") + folder + caption + QStringLiteral(" konnte nicht ") + verb +
           QStringLiteral(" werden !");
}

QStringList RenameOptionLines(const RenameOptions& options, int checkedRows) {
    QStringList lines{QString(), QStringLiteral(" --- Optionen --- "), QString(),
                      QStringLiteral("- Neuer Dateiname: ") + options.NamePattern, QString()};
    if (options.UseSeparator) {
        lines << QStringLiteral("- Trennzeichen: ") + options.Separator;
    }
    if (options.TimeOffsetSeconds != 0) {
        lines << QStringLiteral("- Zeitkorrektur: ") + TimeOffsetText(options.TimeOffsetSeconds);
    }
    if (options.UpperCase) {
        lines << QStringLiteral("- Dateinamen in Großbuchstaben umwandeln");
    }
    if (options.LowerCase) {
        lines << QStringLiteral("- Dateinamen in Kleinbuchstaben umwandeln");
    }
    if (options.Description) {
        lines << QStringLiteral("- Datei mit zusätzlicher Beschreibung anlegen");
    }
    if (options.Resize) {
        lines << QStringLiteral("- Auflösung ändern");
    }
    if (options.ExifFile) {
        lines << (options.ExifAllInOne ? QStringLiteral("- Eine EXIF-Datei für alle Bilder erstellen")
                                       : QStringLiteral("- EXIF-Datei für jedes Bild erstellen"));
    }
    switch (options.Mode) {
    case RenameMode::InPlace:
        lines << QStringLiteral("- Originale Dateien umbenennnen");
        break;
    case RenameMode::CopyTo:
        lines << QStringLiteral("- Dateien umbenennnen und kopieren")
              << QStringLiteral("- Zielordner: ") + options.TargetFolder;
        break;
    case RenameMode::MoveTo:
        lines << QStringLiteral("- Dateien umbenennnen und verschieben")
              << QStringLiteral("- Zielordner: ") + options.TargetFolder;
        break;
    }
    if (options.Pack) {
        if (options.MoveIntoZip) {
            lines << QStringLiteral("- Dateien in Zipdatei verschieben");
        }
        if (options.StorePaths) {
            lines << QStringLiteral("- Pfadnamen der Dateien mitspeichern");
        }
        if (options.Encrypt) {
            lines << QStringLiteral("- Zip mit Passwort schützen");
        }
        lines << QStringLiteral("- Dateien packen: ") + ArchivePath(options);
    }
    lines << QString() << QStringLiteral("Anzahl Bilder zum umbenennen: ") + QString::number(checkedRows);
    return lines;
}

namespace {

bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::status(path, error));
}

/// One run of the rename job.
class TRenameRun {
public:
    TRenameRun(const RenameOptions& options, TJobContext& context, const TRenameJobParts& parts)
        : mOptions(options), mContext(context), mSink(context.Sink), mParts(parts),
          mFiles(parts.Files != nullptr     ? *parts.Files
                 : context.Files != nullptr ? *context.Files
                                            : mOwnFiles) {}

    TJobResult Run();

private:
    /// False when the job was aborted.
    bool processRows();
    void processRow(int index);
    bool act(const TPlannedRename& plan, QString* error);
    /// The follow-up steps on the new file; false when one of them failed (its line is written).
    bool followUps(const TPlannedRename& plan);
    void writeCombinedReport();
    void writeDescription();
    /// False when the packing was cancelled by an abort.
    bool pack();
    void line(const QString& text) { mSink.AddProtocolLine(text); }
    void fail(const QString& text) {
        mSink.PlayErrorSound();
        line(text);
    }
    /// The folder of the last processed image, with a separator, for the files written after the rows.
    bool lastFolderKnown(const QString& whatIsSkipped);

    const RenameOptions& mOptions;
    TJobContext& mContext;
    TProtocolSink& mSink;
    const TRenameJobParts& mParts;
    TFileActions mOwnFiles;
    TFileActions& mFiles;

    TJobResult mResult;
    fs::path mLastFolder; ///< real folder of the last processed image; empty before the first
    QStringList mCombinedReport;
    fs::path mDescriptionFile; ///< set once written
    int mProcessed = 0;
};

TJobResult TRenameRun::Run() {
    mSink.ClearAbortRequested();
    mSink.ProcessPendingMessages();
    line(QString());
    line(RenameText::Processing);
    line(QString());
    mSink.SetStatusText(StatusRenaming);

    if (!processRows()) {
        mResult.Aborted = true;
        return mResult;
    }
    if (mOptions.ExifFile && mOptions.ExifAllInOne) {
        writeCombinedReport();
    }
    if (mOptions.Description) {
        writeDescription();
    }
    if (mOptions.Pack && !pack()) {
        mResult.Aborted = true;
        return mResult;
    }
    if (mContext.Settings.ClearView) {
        mContext.Rows.Clear();
    } else {
        mContext.Rows.UnmarkAll();
    }
    mSink.FinishJob();
    return mResult;
}

bool TRenameRun::processRows() {
    for (int index = 0; index < mContext.Rows.Count(); ++index) {
        if (mSink.ShouldStop()) {
            return false;
        }
        processRow(index);
        if (mSink.AbortRequested()) {
            return false;
        }
    }
    return true;
}

void TRenameRun::processRow(int index) {
    const TImageRow row = mContext.Rows.Row(index);
    TRowResult outcome{index, TRowOutcome::Skipped, QString(), QString()};
    if (!row.Marked || row.Cells[CellResolution].trimmed() == QLatin1String("-") || mSink.ShouldStop()) {
        mResult.Rows.append(outcome);
        return;
    }
    const TPlannedRename plan = PlanRow(mOptions, row, index, mContext.Clock.Now());
    outcome.Source = PathDisplayText(plan.Source);
    if (!fileExists(plan.Source) || mSink.ShouldStop()) {
        mResult.Rows.append(outcome);
        return;
    }
    line(RenameVerb(mOptions.Mode) + PrintableText(plan.OldCaption) + QStringLiteral(" ---> ") +
         PrintableText(plan.NewFileName));
    QString error;
    if (plan.State != TPlanState::Planned || !act(plan, &error)) {
        fail(RenameFailureLine(mOptions.Mode, PrintableText(plan.OldFolder), PrintableText(plan.OldCaption)));
        line(plan.State == TPlanState::Planned ? PrintableText(error)
                                               : PlanProblemText({}, TPlanEntry{plan}));
        outcome.Outcome = TRowOutcome::Failed;
        mResult.Rows.append(outcome);
        return;
    }
    // The file has its new name now, whatever the follow-up steps bring: the row says so at once.
    mContext.Rows.SetRowFile(index, plan.Target);
    mLastFolder = plan.Target.parent_path();
    ++mProcessed;
    mSink.SetProgress(std::min(100, mProcessed * 100 / std::max(1, mContext.Rows.Count())));
    outcome.Target = PathDisplayText(plan.Target);
    // The row's file has changed even when a follow-up step failed: it counts as done, the step apart.
    outcome.Outcome = TRowOutcome::Done;
    if (!followUps(plan)) {
        ++mResult.FailedSteps;
    }
    mResult.Rows.append(outcome);
}

bool TRenameRun::act(const TPlannedRename& plan, QString* error) {
    switch (mOptions.Mode) {
    case RenameMode::InPlace:
        return mFiles.MoveNoReplace(plan.Source, plan.Target, TFileActionKind::Rename, error);
    case RenameMode::CopyTo:
        return mFiles.CopyNoReplace(plan.Source, plan.Target, error);
    case RenameMode::MoveTo:
        return mFiles.MoveNoReplace(plan.Source, plan.Target, TFileActionKind::Move, error);
    }
    return false;
}

bool TRenameRun::followUps(const TPlannedRename& plan) {
    const QString shown = PathDisplayText(plan.Target);
    if (mOptions.Resize && !mSink.ShouldStop()) {
        QString error;
        const TResizeBox box = ResizeBoxOf(mOptions);
        bool resized = false;
        if (!ResizeImage(plan.Target, mOptions.Quality, box, &resized, &error)) {
            fail(QStringLiteral("Datei: ") + shown + QStringLiteral(" konnte nicht verkleinert werden !"));
            line(PrintableText(error));
            return false;
        }
        if (resized) {
            mFiles.Record({TFileActionKind::ReplaceImage, {}, plan.Target});
        } else {
            line(RenameText::SmallEnough.arg(shown, ResizeBoxText(box)));
        }
    }
    if (mOptions.ExifFile && !mSink.ShouldStop()) {
        if (!mOptions.ExifAllInOne) {
            QString error;
            if (!mParts.WriteImageReport ||
                !mParts.WriteImageReport(plan.Target, plan.Target.parent_path(), mOptions.ExifHtml, &error)) {
                fail(QStringLiteral("EXIF-Datei für ") + shown +
                     QStringLiteral(" konnte nicht geschrieben werden !"));
                line(PrintableText(error));
                return false;
            }
        } else {
            line(RenameText::ExtractPrefix + shown);
            if (mParts.AppendImageReport) {
                mParts.AppendImageReport(plan.Target, mCombinedReport, mOptions.ExifHtml);
            }
        }
    }
    return true;
}

bool TRenameRun::lastFolderKnown(const QString& whatIsSkipped) {
    if (!mLastFolder.empty()) {
        return true;
    }
    // Without a processed image there is no folder of the job; the program's current folder is none.
    line(QStringLiteral("Es wurde kein Bild verarbeitet: ") + whatIsSkipped +
         QStringLiteral(" wird nicht angelegt."));
    return false;
}

void TRenameRun::writeCombinedReport() {
    if (!lastFolderKnown(QStringLiteral("die EXIF-Datei"))) {
        return;
    }
    const QString name = mOptions.ExifFileName.trimmed() + QStringLiteral(".html");
    const fs::path file = mLastFolder / NativePath(name);
    QString error = NameRefusalText(name);
    if (!IsPlainFileName(name) ||
        !mFiles.WriteFile(file, ProtocolFileBytes(mCombinedReport), false, &error)) {
        fail(QStringLiteral("Die EXIF-Datei ") + PathDisplayText(file) +
             QStringLiteral(" konnte nicht geschrieben werden !"));
        line(PrintableText(error));
        ++mResult.FailedSteps;
    }
}

void TRenameRun::writeDescription() {
    if (!lastFolderKnown(QStringLiteral("die Beschreibungsdatei"))) {
        return;
    }
    const QString name = mOptions.DescriptionFileName.trimmed();
    const fs::path file = mLastFolder / NativePath(name);
    QString error = NameRefusalText(name);
    if (!IsPlainFileName(name) ||
        !mFiles.WriteFile(file, ProtocolFileBytes(mOptions.DescriptionText), false, &error)) {
        fail(QStringLiteral("Die Beschreibungsdatei ") + PathDisplayText(file) +
             QStringLiteral(" konnte nicht geschrieben werden !"));
        line(PrintableText(error));
        ++mResult.FailedSteps;
        return;
    }
    mDescriptionFile = file;
}

bool TRenameRun::pack() {
    const QString archive = ArchivePath(mOptions);
    line(QString());
    line(RenameText::PackingStarts);
    line(RenameText::ArchivePrefix + archive);
    mSink.SetStatusText(StatusPacking);

    TPackRequest request;
    request.Archive = NativePath(archive);
    request.MoveIntoZip = mOptions.MoveIntoZip;
    request.StorePaths = mOptions.StorePaths;
    request.Encrypt = mOptions.Encrypt;
    if (mOptions.Encrypt) {
        request.Password = mOptions.Password;
        request.Encryption = mOptions.ZipEncryption;
    }
    if (!mDescriptionFile.empty()) {
        request.Files.push_back(mDescriptionFile);
    }
    for (const TImageRow& row : mContext.Rows.Rows()) {
        if (row.Marked) {
            request.Files.push_back(RowFile(row));
        }
    }
    TPackProgress progress;
    progress.Progress = [this](int percent) {
        mSink.SetProgress(percent);
        mSink.ProcessPendingMessages();
    };
    progress.Cancel = [this] {
        return mSink.AbortRequested();
    };
    const TPackResult result = PackFiles(request, mFiles, progress);
    switch (result.Outcome) {
    case TPackOutcome::Cancelled:
        return false;
    case TPackOutcome::Failed:
        ++mResult.FailedSteps;
        mSink.PlayErrorSound();
        if (mParts.ShowError) {
            mParts.ShowError(RenameText::PackingFailed);
        }
        line(RenameText::PackingFailed);
        line(result.Error);
        break;
    case TPackOutcome::Packed:
        line(RenameText::Packed);
        for (const QString& error : result.DeleteErrors) {
            line(error);
        }
        mResult.FailedSteps += static_cast<int>(result.DeleteErrors.size());
        break;
    }
    mSink.SetProgress(0);
    return true;
}

} // namespace

TJobResult RunRenameJob(const RenameOptions& options, TJobContext& context, const TRenameJobParts& parts) {
    TRenameRun run(options, context, parts);
    return run.Run();
}
