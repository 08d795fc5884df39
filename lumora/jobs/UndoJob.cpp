// SPDX-License-Identifier: MIT
#include "lumora/jobs/UndoJob.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePattern.h"
#include "lumora/jobs/UndoJournal.h"
#include "support/NativePath.h"

#include <string>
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

/// One run of the undo.
class TUndoRun {
public:
    TUndoRun(const TUndoOptions& options, TJobContext& context)
        : mOptions(options), mContext(context), mSink(context.Sink) {}

    TJobResult Run();

private:
    /// A copy resized afterwards is deleted as the resized file the job left: its record takes the
    /// resized picture's size, time and hash.
    static void foldResizedCopies(QList<TJournalEntry>& entries);
    void undoStep(const TJournalEntry& entry);
    void moveBack(const TJournalEntry& entry);
    void deleteWritten(const TJournalEntry& entry);
    void removeFolder(const TJournalEntry& entry);
    void skip(const fs::path& path, const QString& reason);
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
    int mUndone = 0;
};

TJobResult TUndoRun::Run() {
    mSink.ClearAbortRequested();
    mSink.ProcessPendingMessages();
    mSink.SetStatusText(UndoText::Status);
    line(QString());
    TJournal journal;
    QString error;
    if (!ReadJournal(mOptions.Journal, &journal, &error) || journal.Undone) {
        mSink.PlayErrorSound();
        line(journal.Undone ? UndoText::AlreadyUndone : error);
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
    foldResizedCopies(journal.Entries);
    const int steps = static_cast<int>(journal.Entries.size());
    for (int step = steps - 1; step >= 0; --step) {
        if (mSink.ShouldStop()) {
            // Not marked undone: a later undo takes back the rest (the steps done now are skipped then).
            mResult.Aborted = true;
            return mResult;
        }
        undoStep(journal.Entries.at(step));
        mSink.SetProgress((steps - step) * 100 / steps);
    }
    line(QString());
    line(UndoCountLine(mUndone, steps));
    if (!MarkJournalUndone(mOptions.Journal, mContext.Clock.Now(), &error)) {
        mSink.PlayErrorSound();
        line(error);
        ++mResult.FailedSteps;
    }
    mSink.FinishJob();
    return mResult;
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
    default:
        skip(entry.Target, NotUndoableText);
        return;
    }
}

void TUndoRun::foldResizedCopies(QList<TJournalEntry>& entries) {
    for (qsizetype resize = 0; resize < entries.size(); ++resize) {
        const TJournalEntry& resized = entries.at(resize);
        if (resized.Kind != TFileActionKind::ReplaceImage || !resized.Undoable) {
            continue;
        }
        for (qsizetype copy = resize - 1; copy >= 0; --copy) {
            TJournalEntry& written = entries[copy];
            if ((written.Kind == TFileActionKind::Copy || written.Kind == TFileActionKind::WriteFile) &&
                written.Target == resized.Target) {
                written.Result = resized.Result;
                written.Sha256 = resized.Sha256;
                break;
            }
        }
    }
}

void TUndoRun::moveBack(const TJournalEntry& entry) {
    std::error_code status;
    if (!fs::is_regular_file(fs::symlink_status(entry.Target, status))) {
        skip(entry.Target, QStringLiteral("Datei nicht mehr vorhanden"));
        return;
    }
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

void TUndoRun::deleteWritten(const TJournalEntry& entry) {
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
    QString error;
    if (!DeleteJobFile(entry.Target, &error)) {
        failed(error);
        return;
    }
    if (entry.Kind == TFileActionKind::Copy && taken(entry.Source)) {
        // The row named the copy since the job: it names its original again.
        pointRowsTo(entry.Target, entry.Source);
    }
    done(QStringLiteral("Gelöscht: ") + shown(entry.Target), entry.Target, {});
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

void TUndoRun::skip(const fs::path& path, const QString& reason) {
    line(QStringLiteral("Übersprungen: ") + shown(path) + QStringLiteral(" (") + reason + QLatin1Char(')'));
    ++mResult.FailedSteps;
    mResult.Rows.append({-1, TRowOutcome::Skipped, PathDisplayText(path), {}});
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
