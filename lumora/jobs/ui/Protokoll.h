// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QToolButton;
class TImageListModel;
class TJobClock;
class TJobRunner;

/// Prints the protocol lines on `printer`, one text line each, in order, breaking pages where the page is
/// full. False when the printer could not be started.
bool PrintProtocolLines(QPrinter& printer, const QStringList& lines);

/// The job window "Fortschritt / Protokoll": shows the protocol, runs the request on "Start", stops it on
/// "Abbrechen", saves and prints the protocol. The work is the runner's; this window only shows it.
class TForm3 final : public QDialog {
    Q_OBJECT
public:
    /// `rows` is the image list the jobs walk; `clock` (not owned) gives "now" to the protocol.
    TForm3(TImageListModel& rows, const TJobClock& clock, std::atomic<bool>& abortFlag,
           QWidget* parent = nullptr);
    ~TForm3() override;

    TJobRunner& Runner() const { return *mRunner; }

    /// Stores the request and shows the window modally; returns when it closes, and closes `opener` (the
    /// hidden dialog that set the job up) with it.
    void OpenForJob(const JobRequest& request, QDialog* opener = nullptr);
    /// A dialog's job (its JobRequested): a new protocol with the request's start line and `optionLines`,
    /// then OpenForJob, which closes `dialog` with this window.
    void OpenForDialogJob(const JobRequest& request, const QStringList& optionLines, QDialog* dialog);

    /// "Letzten Auftrag rückgängig machen" from the main window: asks (nothing to undo: says so), then
    /// shows this window running the undo of the newest job not undone yet, with a protocol of its own.
    void OpenForUndo();

    /// Asks for the printer (the print dialog); tests answer it themselves.
    void SetPrinterQuestion(std::function<bool(QPrinter&)> ask) { mAskPrinter = std::move(ask); }

    // Handlers of the window's controls.
    void Button1Click(); ///< Start
    void Button2Click(); ///< Abbrechen
    void Button3Click(); ///< Schließen
    void Speichernunter1Click();
    void Drucken1Click();
    /// "Letzten Auftrag rückgängig machen": asks, then runs the undo here with a new protocol.
    void Rueckgaengig1Click();

    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QToolButton* HelpButton;
    QLabel* StatusPanel;
    QProgressBar* ProgressPanel;
    QAction* Speichernunter1;
    QAction* Drucken1;
    QAction* Rueckgaengig1;

signals:
    /// The window was closed after a rename or EXIF export request: the main window comes to the front.
    void MainWindowWanted();
    /// The help button asks for its help topic.
    void HelpRequested(int topic);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setBusyCursor(bool busy);
    /// Finds the newest job not undone yet in the log folder and asks the user; on "Ja" the runner holds
    /// the undo with its new protocol. False when there is nothing to undo or the user declined.
    bool prepareUndo();

    std::unique_ptr<TJobRunner> mRunner;
    std::function<bool(QPrinter&)> mAskPrinter;
    QPointer<QDialog> mOpener;
    bool mBusyCursor = false;
};
