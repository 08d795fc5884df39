// SPDX-License-Identifier: MIT
#include "lumora/jobs/UndoJob.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/imaging/ThumbnailCache.h"
#include "lumora/imaging/WholeFile.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePattern.h"
#include "lumora/jobs/RotateJob.h"
#include "lumora/jobs/UndoJournal.h"
#include "lumora/metadata/PhotoFileTypes.h"
#include "support/FileIdentity.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"
#include "support/SafeFile.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

QStringList UndoHeaderLines(const TUndoOptions& options) {
    return {UndoText::Title, UndoText::JournalPrefix + PrintableText(PathDisplayText(options.Journal))};
}

QString UndoCountLine(int undone, int steps) {
    return QStringLiteral("Es wurden %1 von %2 Schritten rückgängig gemacht.").arg(undone).arg(steps);
}

namespace {

QString shown(const fs::path& path) {
    return PrintableText(PathDisplayText(path));
}

bool taken(const fs::path& path) {
    std::error_code status;
    return fs::exists(fs::symlink_status(path, status));
}

/// A path as a job writes it into its journal: absolute, without "." or ".." parts or empty ones, naming
/// a file.
bool isJobPath(const fs::path& path) {
    const std::string& text = path.native();
    if (!path.is_absolute() || text.ends_with('/')) {
        return false;
    }
    for (std::size_t start = 1; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        const std::string_view part = std::string_view(text).substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

/// The jobs rename, move and copy photos: the files the list can show (JPEG, raw, HEIF and TIFF files),
/// by their extension.
bool isPhotoName(const fs::path& path) {
    return PhotoFamilyOfName(path.native()) != TPhotoFamily::None;
}

bool movesPhoto(TFileActionKind kind) {
    return kind == TFileActionKind::Rename || kind == TFileActionKind::Move || kind == TFileActionKind::Copy;
}

/// Two regular files with the same bytes (both readable).
bool sameContent(const fs::path& first, const fs::path& second) {
    const QByteArray hash = FileSha256(first);
    return !hash.isEmpty() && hash == FileSha256(second);
}

/// One run of the undo.
class TUndoRun {
public:
    TUndoRun(const TUndoOptions& options, TJobContext& context)
        : mOptions(options), mContext(context), mSink(context.Sink) {}

    TJobResult Run();

private:
    /// A step followed by a resize of its file is checked against the resized file the job left: its
    /// record takes the resized picture's size and time (and, for a copy, its hash).
    static void foldResizes(QList<TJournalEntry>& entries);
    /// Why no journal of this program can hold `entry`; empty when it can.
    QString stepProblem(const TJournalEntry& entry) const;
    void undoStep(const TJournalEntry& entry);
    /// A step begun but not finished: what happened is read from the files.
    void resolveUnfinished(const TJournalEntry& entry);
    void resolveUnfinishedMove(const TJournalEntry& entry);
    void moveBack(const TJournalEntry& entry);
    /// Moves the file at the step's target back to its source, which must be free.
    void moveFileBack(const TJournalEntry& entry);
    /// Gives a turned photo its bytes from before, kept in the file the job wrote before turning it.
    void turnBack(const TJournalEntry& entry);
    /// The step that wrote `file`, still as the job wrote it; nullptr when there is none or it changed.
    const TJournalEntry* unchangedWrite(const fs::path& file) const;
    void deleteWritten(const TJournalEntry& entry);
    void deleteFile(const fs::path& file, const QString& text);
    void removeFolder(const TJournalEntry& entry);
    /// Removes the temporary files a killed job left in the step's folders, once per folder.
    void removeLeftovers(const TJournalEntry& entry);
    void skip(const fs::path& path, const QString& reason);
    /// A step that was begun but never happened: nothing to take back.
    void notDone(const TJournalEntry& entry);
    void done(const QString& text, const fs::path& from, const fs::path& to);
    void failed(const QString& text);
    /// The rows that name `from` name `to` from now on.
    void pointRowsTo(const fs::path& from, const fs::path& to);
    void line(const QString& text) { mSink.AddProtocolLine(text); }

    const TUndoOptions& mOptions;
    TJobContext& mContext;
    TProtocolSink& mSink;
    TJobResult mResult;
    std::unordered_map<std::string, int> mRowOfFile;
    /// The folders the job put photos into: the only ones it writes other files into.
    std::set<fs::path> mJobFolders;
    std::set<fs::path> mSweptFolders;
    int mSteps = 0;
    const QList<TJournalEntry>* mEntries = nullptr;
    /// Photos' bytes from before that could not be put back: they stay, and with them their folder.
    std::set<fs::path> mKeptOriginals;
    int mUndone = 0;
};

TJobResult TUndoRun::Run() {
    mSink.ClearAbortRequested();
    mSink.ProcessPendingMessages();
    mSink.SetStatusText(UndoText::Status);
    line(QString());
    TJournal journal;
    QString error;
    const bool read = CheckJournalPlace(mOptions.Journal, mOptions.LogFolder, &error) &&
                      ReadJournal(mOptions.Journal, &journal, &error);
    if (!read || journal.Undone) {
        mSink.PlayErrorSound();
        line(read ? UndoText::AlreadyUndone : error);
        mResult.Refused = true;
        mSink.FinishJob();
        return mResult;
    }
    line(QStringLiteral(" --- Verarbeitung --- "));
    line(QString());
    if (journal.CutOff) {
        line(UndoText::CutOff);
    }
    if (journal.UnreadableLines > 0) {
        line(QStringLiteral("%1 unlesbare Zeile(n) des Journals werden übergangen.")
                 .arg(journal.UnreadableLines));
        mResult.FailedSteps += journal.UnreadableLines;
    }
    for (int index = 0; index < mContext.Rows.Count(); ++index) {
        mRowOfFile[mContext.Rows.Row(index).RealPath().native()] = index;
    }
    foldResizes(journal.Entries);
    mEntries = &journal.Entries;
    // The photos' steps first: the other files a job writes must lie in the folders they went to.
    QStringList problems;
    problems.reserve(journal.Entries.size());
    for (const TJournalEntry& entry : journal.Entries) {
        problems.append(movesPhoto(entry.Kind) ? stepProblem(entry) : QString());
        if (movesPhoto(entry.Kind) && entry.Undoable && problems.last().isEmpty()) {
            mJobFolders.insert(entry.Target.parent_path());
        }
    }
    const int entries = static_cast<int>(journal.Entries.size());
    for (int step = entries - 1; step >= 0; --step) {
        if (mSink.ShouldStop()) {
            // Not marked undone: a later undo takes back the rest (the steps done now are skipped then).
            mResult.Aborted = true;
            return mResult;
        }
        const TJournalEntry& entry = journal.Entries.at(step);
        const QString problem = movesPhoto(entry.Kind) ? problems.at(step) : stepProblem(entry);
        if (!problem.isEmpty()) {
            ++mSteps;
            skip(entry.Target.empty() ? entry.Source : entry.Target,
                 QStringLiteral("kein Schritt eines Auftrags: ") + problem);
        } else if (entry.Finished) {
            removeLeftovers(entry);
            ++mSteps;
            undoStep(entry);
        } else {
            removeLeftovers(entry);
            resolveUnfinished(entry);
        }
        mSink.SetProgress((entries - step) * 100 / entries);
    }
    line(QString());
    line(UndoCountLine(mUndone, mSteps));
    if (!MarkJournalUndone(mOptions.Journal, mContext.Clock.Now(), &error)) {
        mSink.PlayErrorSound();
        line(error);
        ++mResult.FailedSteps;
    }
    mSink.FinishJob();
    return mResult;
}

QString TUndoRun::stepProblem(const TJournalEntry& entry) const {
    if (!entry.Undoable) {
        return {}; // only named in the protocol: its files are never touched
    }
    // A turned photo names the file with its bytes from before as its source.
    const bool withSource = movesPhoto(entry.Kind) || entry.Kind == TFileActionKind::Rotate;
    if ((withSource ? !isJobPath(entry.Source) : !entry.Source.empty()) || !isJobPath(entry.Target)) {
        return QStringLiteral("ein Pfad ist nicht absolut oder nicht eindeutig");
    }
    if (withSource && (!isPhotoName(entry.Source) || !isPhotoName(entry.Target))) {
        return QStringLiteral("keine Bilddatei");
    }
    if (entry.Kind == TFileActionKind::Rename && entry.Source.parent_path() != entry.Target.parent_path()) {
        return QStringLiteral("Umbenennung in einen anderen Ordner");
    }
    // A rotate job keeps the photos' bytes from before in its own folder beside the journal, and turns
    // photos where they are.
    const fs::path originals = RotateOriginalsFolder(mOptions.Journal).lexically_normal();
    if (entry.Kind == TFileActionKind::Rotate && entry.Source.parent_path() != originals) {
        return QStringLiteral("ein gedrehtes Bild ohne seine Datei von vorher");
    }
    if (entry.Kind == TFileActionKind::WriteFile && entry.Target.parent_path() == originals) {
        return {};
    }
    if ((entry.Kind == TFileActionKind::WriteFile || entry.Kind == TFileActionKind::ReplaceImage) &&
        !mJobFolders.contains(entry.Target.parent_path())) {
        return QStringLiteral("die Datei liegt in keinem Ordner, in den der Auftrag Bilder gelegt hat");
    }
    return {};
}

void TUndoRun::undoStep(const TJournalEntry& entry) {
    if (!entry.Undoable) {
        QString what;
        switch (entry.Kind) {
        case TFileActionKind::Delete:
            skip(entry.Source, NotUndoableText + QStringLiteral(": Datei gelöscht"));
            return;
        case TFileActionKind::ReplaceImage:
            what = QStringLiteral(": Bild verkleinert");
            break;
        case TFileActionKind::Pack:
            what = QStringLiteral(": Zipdatei geschrieben");
            break;
        default:
            what = QStringLiteral(": eine vorhandene Datei wurde ersetzt");
            break;
        }
        skip(entry.Target, NotUndoableText + what);
        return;
    }
    switch (entry.Kind) {
    case TFileActionKind::Rename:
    case TFileActionKind::Move:
        moveBack(entry);
        return;
    case TFileActionKind::ReplaceImage:
        // A resized copy: deleting the copy (its own, earlier step) takes this back too.
        ++mUndone;
        return;
    case TFileActionKind::Copy:
    case TFileActionKind::WriteFile:
        deleteWritten(entry);
        return;
    case TFileActionKind::CreateFolder:
        removeFolder(entry);
        return;
    case TFileActionKind::Rotate:
        turnBack(entry);
        return;
    default:
        skip(entry.Target, NotUndoableText);
        return;
    }
}

void TUndoRun::foldResizes(QList<TJournalEntry>& entries) {
    for (qsizetype resize = 0; resize < entries.size(); ++resize) {
        const TJournalEntry& resized = entries.at(resize);
        if (resized.Kind != TFileActionKind::ReplaceImage || !resized.Finished) {
            continue;
        }
        for (qsizetype before = resize - 1; before >= 0; --before) {
            TJournalEntry& earlier = entries[before];
            if (earlier.Target != resized.Target || !earlier.Finished) {
                continue;
            }
            if (earlier.Kind == TFileActionKind::Copy || earlier.Kind == TFileActionKind::WriteFile) {
                if (resized.Undoable) {
                    earlier.Result = resized.Result;
                    earlier.Sha256 = resized.Sha256;
                }
            } else if (earlier.Kind == TFileActionKind::Rename || earlier.Kind == TFileActionKind::Move) {
                // Resized under its new name: it goes back with its new size.
                earlier.Result = resized.Result;
            }
            break;
        }
    }
}

void TUndoRun::moveBack(const TJournalEntry& entry) {
    const std::optional<TFileStamp> stamp = FileStampOf(entry.Target);
    if (!stamp) {
        skip(entry.Target, QStringLiteral("Datei nicht mehr vorhanden"));
        return;
    }
    // Only the file the job left there goes back: one that took its place since stays.
    if (*stamp != entry.Result) {
        skip(entry.Target, QStringLiteral("Datei wurde seitdem verändert und bleibt, wo sie ist"));
        return;
    }
    moveFileBack(entry);
}

void TUndoRun::moveFileBack(const TJournalEntry& entry) {
    if (taken(entry.Source)) {
        skip(entry.Target, QStringLiteral("der alte Name ist vergeben: ") + shown(entry.Source));
        return;
    }
    QString error;
    if (!MoveFileNoReplace(entry.Target, entry.Source, &error)) {
        failed(error);
        return;
    }
    pointRowsTo(entry.Target, entry.Source);
    done(QStringLiteral("Rückgängig: ") + shown(entry.Target) + QStringLiteral(" ---> ") +
             shown(entry.Source),
         entry.Target, entry.Source);
}

void TUndoRun::turnBack(const TJournalEntry& entry) {
    const std::optional<TFileStamp> stamp = FileStampOf(entry.Target);
    if (!stamp) {
        mKeptOriginals.insert(entry.Source);
        skip(entry.Target, QStringLiteral("Datei nicht mehr vorhanden"));
        return;
    }
    // Only the photo as the job turned it gets its old bytes: whatever was done to it since stays. (A step
    // whose outcome is not in the journal knows the turned bytes, not the time they were written.)
    const bool asTurned = (entry.Finished ? *stamp == entry.Result : stamp->Size == entry.Result.Size) &&
                          FileSha256(entry.Target) == entry.Sha256;
    if (!asTurned) {
        mKeptOriginals.insert(entry.Source);
        skip(entry.Target, QStringLiteral("Datei wurde seitdem verändert und bleibt erhalten; das Bild von "
                                          "vorher liegt in ") +
                               shown(entry.Source));
        return;
    }
    std::string bytes;
    if (unchangedWrite(entry.Source) == nullptr || !ReadWholeFile(entry.Source, &bytes, nullptr)) {
        mKeptOriginals.insert(entry.Source);
        skip(entry.Target,
             QStringLiteral("das Bild von vorher fehlt oder wurde verändert: ") + shown(entry.Source));
        return;
    }
    // In place, through the safe writer, with the photo's permissions and modification time.
    TFileWriter writer(entry.Target);
    QString error;
    if (!writer.Open(&error) || !writer.TakeAttributesFrom(entry.Target, &error) ||
        !writer.Write(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), &error) ||
        !writer.Commit(&error)) {
        mKeptOriginals.insert(entry.Source);
        failed(error);
        return;
    }
    done(QStringLiteral("Zurückgedreht: ") + shown(entry.Target), entry.Target, {});
    TThumbnailCache(TThumbnailCache::UserRoot()).Forget(entry.Target);
    // The resolution cell of its row swaps back with the photo.
    if (const auto row = mRowOfFile.find(entry.Target.native()); row != mRowOfFile.end()) {
        mContext.Rows.RereadExifCells(row->second);
    }
}

const TJournalEntry* TUndoRun::unchangedWrite(const fs::path& file) const {
    for (const TJournalEntry& entry : *mEntries) {
        if (entry.Kind == TFileActionKind::WriteFile && entry.Undoable && entry.Finished &&
            entry.Target == file) {
            return FileStampOf(file) == entry.Result && FileSha256(file) == entry.Sha256 ? &entry : nullptr;
        }
    }
    return nullptr;
}

void TUndoRun::deleteWritten(const TJournalEntry& entry) {
    if (mKeptOriginals.contains(entry.Target)) {
        skip(entry.Target, QStringLiteral("das Bild von vorher bleibt erhalten"));
        return;
    }
    const std::optional<TFileStamp> stamp = FileStampOf(entry.Target);
    if (!stamp) {
        skip(entry.Target, QStringLiteral("Datei nicht mehr vorhanden"));
        return;
    }
    // Only the file the job wrote goes: whatever came there since stays.
    if (*stamp != entry.Result || FileSha256(entry.Target) != entry.Sha256) {
        skip(entry.Target, QStringLiteral("Datei wurde seitdem verändert und bleibt erhalten"));
        return;
    }
    deleteFile(entry.Target, QStringLiteral("Gelöscht: "));
    if (entry.Kind == TFileActionKind::Copy && taken(entry.Source)) {
        // The row named the copy since the job: it names its original again.
        pointRowsTo(entry.Target, entry.Source);
    }
}

void TUndoRun::deleteFile(const fs::path& file, const QString& text) {
    QString error;
    if (!DeleteJobFile(file, &error)) {
        failed(error);
        return;
    }
    done(text + shown(file), file, {});
}

void TUndoRun::removeFolder(const TJournalEntry& entry) {
    std::error_code status;
    if (!fs::is_directory(fs::symlink_status(entry.Target, status))) {
        skip(entry.Target, QStringLiteral("Ordner nicht mehr vorhanden"));
        return;
    }
    if (!fs::is_empty(entry.Target, status) || status) {
        skip(entry.Target, QStringLiteral("Ordner ist nicht leer und bleibt erhalten"));
        return;
    }
    // remove() on a folder is rmdir: it never takes anything that came into the folder meanwhile.
    if (!fs::remove(entry.Target, status)) {
        failed(QStringLiteral("Der Ordner %1 konnte nicht entfernt werden: %2")
                   .arg(shown(entry.Target), QString::fromStdString(status.message())));
        return;
    }
    done(QStringLiteral("Ordner entfernt: ") + shown(entry.Target), entry.Target, {});
}

void TUndoRun::resolveUnfinished(const TJournalEntry& entry) {
    if (!entry.Undoable) {
        ++mSteps;
        undoStep(entry);
        return;
    }
    switch (entry.Kind) {
    case TFileActionKind::Rename:
    case TFileActionKind::Move:
        resolveUnfinishedMove(entry);
        return;
    case TFileActionKind::Copy:
    case TFileActionKind::WriteFile: {
        // The job's file when it has the size and time it was to get and the bytes of its original (a
        // copy) or the hash of the bytes that were to be written.
        const std::optional<TFileStamp> stamp = FileStampOf(entry.Target);
        const bool written =
            stamp && (entry.Kind == TFileActionKind::Copy
                          ? *stamp == entry.Result && sameContent(entry.Source, entry.Target)
                          : stamp->Size == entry.Result.Size && FileSha256(entry.Target) == entry.Sha256);
        if (!written) {
            notDone(entry);
            return;
        }
        ++mSteps;
        deleteFile(entry.Target, QStringLiteral("Gelöscht: "));
        return;
    }
    case TFileActionKind::Rotate: {
        // Turned when the photo holds the bytes that were to be written; else it is as it was.
        const std::optional<TFileStamp> stamp = FileStampOf(entry.Target);
        if (!stamp || stamp->Size != entry.Result.Size || FileSha256(entry.Target) != entry.Sha256) {
            notDone(entry);
            return;
        }
        ++mSteps;
        turnBack(entry);
        return;
    }
    case TFileActionKind::CreateFolder: {
        std::error_code status;
        if (!fs::is_directory(fs::symlink_status(entry.Target, status))) {
            notDone(entry);
            return;
        }
        ++mSteps;
        removeFolder(entry);
        return;
    }
    default:
        ++mSteps;
        undoStep(entry);
        return;
    }
}

void TUndoRun::resolveUnfinishedMove(const TJournalEntry& entry) {
    const std::optional<TFileStamp> source = FileStampOf(entry.Source);
    const std::optional<TFileStamp> target = FileStampOf(entry.Target);
    if (source) {
        // The file is still at its old name. A move cut short may have left a second name of it behind (a
        // file system without an atomic no-replace rename links, then unlinks) or a complete copy of it (a
        // move to another file system copies, then deletes the original).
        const bool sameFile = target && FileIdentityOf(entry.Source) == FileIdentityOf(entry.Target);
        const bool copyOfIt = target && *target == entry.Result && *source == entry.Result &&
                              sameContent(entry.Source, entry.Target);
        if (sameFile || copyOfIt) {
            ++mSteps;
            deleteFile(entry.Target,
                       sameFile ? QStringLiteral("Zweiten Namen entfernt: ") : QStringLiteral("Gelöscht: "));
            return;
        }
        notDone(entry);
        return;
    }
    ++mSteps;
    if (!target) {
        skip(entry.Target, QStringLiteral("Datei nicht mehr vorhanden"));
        return;
    }
    // It moved when the file at the target is the one that left the source: its size and time.
    if (*target != entry.Result) {
        skip(entry.Target, QStringLiteral("Datei wurde seitdem verändert und bleibt, wo sie ist"));
        return;
    }
    moveFileBack(entry);
}

void TUndoRun::removeLeftovers(const TJournalEntry& entry) {
    for (const fs::path& file : {entry.Source, entry.Target}) {
        if (file.empty() || !mSweptFolders.insert(file.parent_path()).second) {
            continue;
        }
        for (const fs::path& leftover : RemoveLeftoverTemporaryFiles(file.parent_path())) {
            line(LeftoverRemovedPrefix + shown(leftover));
        }
    }
}

void TUndoRun::skip(const fs::path& path, const QString& reason) {
    line(QStringLiteral("Übersprungen: ") + shown(path) + QStringLiteral(" (") + reason + QLatin1Char(')'));
    ++mResult.FailedSteps;
    mResult.Rows.append({-1, TRowOutcome::Skipped, PathDisplayText(path), {}});
}

void TUndoRun::notDone(const TJournalEntry& entry) {
    line(QStringLiteral("Nicht ausgeführt: ") + shown(entry.Source.empty() ? entry.Target : entry.Source) +
         QStringLiteral(" (der Auftrag endete vor diesem Schritt)"));
}

void TUndoRun::done(const QString& text, const fs::path& from, const fs::path& to) {
    line(text);
    ++mUndone;
    mResult.Rows.append(
        {-1, TRowOutcome::Done, PathDisplayText(from), to.empty() ? QString() : PathDisplayText(to)});
}

void TUndoRun::failed(const QString& text) {
    mSink.PlayErrorSound();
    line(text);
    mResult.Rows.append({-1, TRowOutcome::Failed, {}, {}});
}

void TUndoRun::pointRowsTo(const fs::path& from, const fs::path& to) {
    const auto row = mRowOfFile.find(from.native());
    if (row == mRowOfFile.end()) {
        return;
    }
    const int index = row->second;
    mRowOfFile.erase(row);
    mContext.Rows.SetRowFile(index, to);
    mRowOfFile[to.native()] = index;
}

} // namespace

TJobResult RunUndoJob(const TUndoOptions& options, TJobContext& context) {
    TUndoRun run(options, context);
    return run.Run();
}
