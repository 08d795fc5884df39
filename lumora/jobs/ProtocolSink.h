// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>

class TFileActions;
class TImageListModel;
class TJobClock;

/// What a running job reports to, and asks of, the window it runs in (or the command line). Engines see
/// only this, never a widget.
class TProtocolSink {
public:
    virtual ~TProtocolSink() = default;

    /// Appends a protocol line; an empty text appends an empty line.
    virtual void AddProtocolLine(const QString& text) = 0;
    /// Sets the status panel (mini markup, see the Status* texts of Protocol.h).
    virtual void SetStatusText(const QString& markup) = 0;
    /// Sets the progress panel, 0 to 100.
    virtual void SetProgress(int position) = 0;
    /// Lets pending window messages be handled, so the window stays responsive and "Abbrechen" is seen.
    virtual void ProcessPendingMessages() = 0;
    /// The shared abort flag: set by "Abbrechen", polled between images.
    virtual bool AbortRequested() const = 0;
    /// Clears the abort flag; each job does so when it starts.
    virtual void ClearAbortRequested() = 0;
    /// The closing sequence shared by the jobs: empty line, stamped "Ende der Verarbeitung", the log file
    /// when AutoSave is on, the end sound, "Fertig !", normal cursor, progress 0.
    virtual void FinishJob() = 0;
    /// Plays the error sound when the settings ask for it.
    virtual void PlayErrorSound() = 0;
    /// Shows an error that ends the job (a report that cannot be written) in the error box.
    virtual void ReportError(const QString& text) = 0;

    /// Handles pending messages, then tells whether the job must stop: the check a job makes between two
    /// images.
    bool ShouldStop() {
        ProcessPendingMessages();
        return AbortRequested();
    }
};

/// How one row of a job ended; the protocol, the count lines and an undo read it.
enum class TRowOutcome {
    Done,    ///< the job did its work on the row
    Skipped, ///< the row took no part (unchecked, no EXIF data, file gone)
    Failed   ///< the job tried and failed; the row is unchanged
};

/// One row's outcome, with the files it concerned.
struct TRowResult {
    int Row = -1; ///< the row's position in the list when the job ran
    TRowOutcome Outcome = TRowOutcome::Skipped;
    QString Source; ///< the file the job took
    QString Target; ///< the file it made (empty when none)
};

/// What a job did, row by row.
struct TJobResult {
    QList<TRowResult> Rows;
    QStringList CreatedFolders; ///< folders the job created, each after the one it lies in
    bool Aborted = false;
    /// The job did not start its work at all (an undo of a journal that cannot be read or was undone).
    bool Refused = false;
    /// Steps that failed besides the rows' own work: a follow-up on a done row (its file did change), a
    /// report or description file, the packing.
    int FailedSteps = 0;

    int Count(TRowOutcome outcome) const {
        int count = 0;
        for (const TRowResult& row : Rows) {
            count += row.Outcome == outcome ? 1 : 0;
        }
        return count;
    }
    bool AnyFailed() const { return FailedSteps > 0 || Count(TRowOutcome::Failed) > 0; }
};

/// The settings a job reads (from ProgramSettings in the program, chosen by tests and the command line).
struct TJobSettings {
    bool AutoSave = false;  ///< save the log file at the end and at an abort
    bool ClearView = false; ///< empty the image list after a rename job
    bool PlayEnd = false;
    QString KlangEnd;
    bool PlayErr = false;
    QString KlangErr;
};

/// Everything an engine works with.
struct TJobContext {
    TProtocolSink& Sink;
    const TJobClock& Clock;
    TImageListModel& Rows; ///< the image list, read and written back row by row
    const TJobSettings& Settings;
    /// Where the file operations of a rename or sort job go, watched by its undo journal; the engine's own
    /// (no journal) when nullptr.
    TFileActions* Files = nullptr;
    /// The job's undo journal, with Files; empty without one. A job may keep files beside it that the
    /// undo needs (the bytes of a photo before it was turned).
    std::filesystem::path Journal{};
};
