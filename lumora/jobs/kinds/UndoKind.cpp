// SPDX-License-Identifier: MIT
// The undo of a journaled job from its journal.
#include "lumora/jobs/BatchCommand.h"
#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/UndoJournal.h"
#include "support/NativePath.h"

namespace {

namespace fs = std::filesystem;

/// The journal the command line names: a bare name is one of the log folder, which is the only one undo
/// reads; without a name the newest one not undone yet. False with `error` when there is none to undo.
bool journalToUndo(const std::vector<fs::path>& operands, const fs::path& logFolder, fs::path* journal,
                   QString* error) {
    if (!operands.empty()) {
        const fs::path& given = operands.front();
        *journal = given.has_parent_path() ? fs::absolute(given) : logFolder / given;
    } else if (const auto newest = NewestJournalToUndo(logFolder)) {
        *journal = *newest;
    } else {
        *error = UndoText::NothingToUndo;
        return false;
    }
    TJournal read;
    if (!CheckJournalPlace(*journal, logFolder, error) || !ReadJournal(*journal, &read, error)) {
        return false;
    }
    if (read.Undone) {
        *error = UndoText::AlreadyUndone;
        return false;
    }
    return true;
}

TBatchCommand undoCommand(TBatchInvocation& invocation) {
    TBatchCommand command;
    command.Operands = QStringLiteral("[JOURNAL]");
    command.ReadsPhotos = false;
    command.Description = QStringLiteral(
        "macht einen Auftrag (rename, sort oder rotate) rückgängig: nach seinem Journal JOURNAL\n"
        "(*.undo) oder, ohne JOURNAL, den neuesten noch nicht rückgängig gemachten Auftrag im\n"
        "Log-Ordner. Nur Journale aus dem Log-Ordner werden gelesen (ein Name ohne Ordner meint\n"
        "eines dort). Nichts wird überschrieben: ein Schritt, dessen Datei fehlt, verändert ist\n"
        "oder dessen alter Name vergeben ist, wird übersprungen; Kopien werden nur gelöscht,\n"
        "solange sie unverändert sind. Auch ein abgebrochener oder beendeter (kill) Auftrag wird\n"
        "vollständig zurückgenommen.");
    command.Finish = [&invocation](JobRequest* request, QString* error) {
        if (invocation.Operands.size() > 1) {
            *error = QStringLiteral("undo erwartet höchstens ein JOURNAL");
            return false;
        }
        // The journal is found in the log folder just before the undo runs.
        *request = JobRequest(TUndoOptions{});
        return true;
    };
    command.BeforeRun = [&invocation](JobRequest* request, const QString& logFolder, QString* error) {
        TUndoOptions options{{}, NativePath(logFolder)};
        if (!journalToUndo(invocation.Operands, options.LogFolder, &options.Journal, error)) {
            return false;
        }
        *request = JobRequest(options);
        return true;
    };
    return command;
}

} // namespace

const TJobKind& TUndoOptions::Kind() {
    static const TJobKind kind{
        .Name = "undo",
        .Engine = [](const JobRequest& request,
                     TJobContext& context) { return RunUndoJob(*request.Undo(), context); },
        .HeaderLines = [](const JobRequest& request,
                          const TImageListModel&) { return UndoHeaderLines(*request.Undo()); },
        .AlwaysSavesLog = true,
        .Command = undoCommand,
    };
    return kind;
}
