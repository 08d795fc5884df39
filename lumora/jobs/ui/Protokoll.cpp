// SPDX-License-Identifier: MIT
#include "lumora/jobs/ui/Protokoll.h"

#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/UndoJournal.h"
#include "support/MiniMarkup.h"
#include "support/NativePath.h"
#include "support/widgets/ShellTools.h"
#include "support/widgets/UserDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sent unchanged with HelpRequested when the help button is clicked; the receiver decides what it
// opens.
constexpr int HelpTopic = 260;

} // namespace

// Each line is drawn at a baseline y that starts at the font ascent and grows by the line spacing.
// When the next line's descent would pass the viewport height, a new page starts and y goes back
// to the ascent. Example: ascent 10, descent 3, spacing 14, height 40: lines go at 10 and 24, then
// 38 + 3 = 41 > 40 starts page two. Lines are not wrapped; only the height decides a page break.
bool PrintProtocolLines(QPrinter& printer, const QStringList& lines) {
    QPainter painter;
    // Without an active painter nothing is drawn and the caller reports the failure.
    if (!painter.begin(&printer)) {
        return false;
    }
    QFont font(QStringLiteral("Courier"), 10);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    // Measured against the printer device, so ascent and spacing are in the same device units as
    // the painter's viewport.
    const QFontMetrics metrics(font, &printer);
    const QRect page = painter.viewport();
    int y = metrics.ascent();
    for (const QString& line : lines) {
        // The check runs before drawing, so a line is never split across two pages. An empty list
        // draws nothing.
        if (y + metrics.descent() > page.height()) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
    // The result of end() is the result of the whole print.
    return painter.end();
}

// The runner is owned here and gets the clock, the rows and the abort flag. After building the
// menu, protocol view, buttons and status row, the constructor wires the runner's signals to these
// widgets, so the runner drives everything the window shows.
TForm3::TForm3(TImageListModel& rows, const TJobClock& clock, std::atomic<bool>& abortFlag, QWidget* parent)
    : QDialog(parent), mRunner(std::make_unique<TJobRunner>(clock, rows, abortFlag)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Fortschritt / Protokoll"));
    resize(616, 459);

    auto* menu = new QMenuBar(this);
    QMenu* datei = menu->addMenu(QStringLiteral("&Datei"));
    Speichernunter1 = datei->addAction(QStringLiteral("&Speichern unter ..."));
    Speichernunter1->setObjectName(QStringLiteral("Speichernunter1"));
    datei->addSeparator();
    Drucken1 = datei->addAction(QStringLiteral("&Drucken"));
    Drucken1->setObjectName(QStringLiteral("Drucken1"));
    datei->addSeparator();
    Rueckgaengig1 = datei->addAction(QStringLiteral("Letzten Auftrag &rückgängig machen"));
    Rueckgaengig1->setObjectName(QStringLiteral("Rueckgaengig1"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Read-only with no wrapping, so each protocol line stays one row, with a button-coloured
    // background.
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette face = Memo1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    Memo1->setPalette(face);

    HelpButton = new QToolButton(this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    Button1 = new QPushButton(QStringLiteral("Start"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Schließen"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // With auto-default off on all three, focus on a button does not make that button the default,
    // so Button1 keeps the Enter key.
    for (QPushButton* button : {Button1, Button2, Button3}) {
        button->setAutoDefault(false);
    }
    Button1->setDefault(true); // Enter starts the job
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFixedWidth(150);
    StatusPanel->setTextFormat(Qt::RichText);
    StatusPanel->setFrameShape(QFrame::StyledPanel);
    ProgressPanel = new QProgressBar(this);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    // The runner's ProgressChanged values go straight to setValue, so they are read as percent in
    // 0..100; QProgressBar leaves its value as it is for a value outside the range.
    ProgressPanel->setRange(0, 100);
    ProgressPanel->setFixedWidth(50);
    ProgressPanel->setFormat(QStringLiteral("%p%"));
    auto* status = new QHBoxLayout;
    status->addWidget(StatusPanel);
    status->addWidget(ProgressPanel);
    status->addStretch(1);

    // The menu bar sits above the column, and the protocol view takes all extra height (stretch
    // 1).
    auto* column = new QVBoxLayout(this);
    column->setMenuBar(menu);
    column->addWidget(Memo1, 1);
    column->addLayout(buttons);
    column->addLayout(status);

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(HelpButton, &QToolButton::clicked, this, [this] { emit HelpRequested(HelpTopic); });
    connect(Speichernunter1, &QAction::triggered, this, &TForm3::Speichernunter1Click);
    connect(Drucken1, &QAction::triggered, this, &TForm3::Drucken1Click);
    connect(Rueckgaengig1, &QAction::triggered, this, &TForm3::Rueckgaengig1Click);

    TJobRunner& runner = *mRunner;
    // Whenever the runner calls this hook, queued events are handled, which lets repaints and
    // clicks such as Abbrechen through while the runner works.
    runner.SetPendingMessagesHook([] { QCoreApplication::processEvents(); });
    connect(&runner, &TJobRunner::ProtocolCleared, Memo1, &QPlainTextEdit::clear);
    // Plain text only, and the control characters of file names and image texts shown as '.': a line
    // break in a name must not fake a protocol line.
    connect(&runner, &TJobRunner::LineAdded, Memo1,
            [this](const QString& line) { Memo1->appendPlainText(PrintableText(line)); });
    // The status text comes as the program's mini markup and is shown as rich text, which is why
    // the label's format is RichText.
    connect(&runner, &TJobRunner::StatusTextChanged, this,
            [this](const QString& markup) { StatusPanel->setText(MiniMarkupToRichText(markup)); });
    connect(&runner, &TJobRunner::ProgressChanged, ProgressPanel, &QProgressBar::setValue);
    connect(&runner, &TJobRunner::BusyChanged, this, &TForm3::setBusyCursor);
    // From here on the runner decides when Schließen may be used; OpenForJob only enables it at
    // opening.
    connect(&runner, &TJobRunner::CloseAllowedChanged, Button3, &QWidget::setEnabled);
    // Undo is offered only while no job runs, matching prepareUndo's own check.
    connect(&runner, &TJobRunner::RunningChanged, Rueckgaengig1,
            [this](bool running) { Rueckgaengig1->setEnabled(!running); });
    connect(&runner, &TJobRunner::SoundRequested, this,
            [](const QString& path) { PlaySoundFile(path, true); });
    // The wait cursor is dropped first so the error message is not shown under it.
    connect(&runner, &TJobRunner::ErrorOccurred, this, [this](const QString& text) {
        setBusyCursor(false);
        showError(text);
    });
    // The default question is the modal print dialog; SetPrinterQuestion replaces it, and a false
    // answer cancels printing.
    mAskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

// Restores the cursor if the window goes away while still busy, so the application is not left
// with a wait cursor.
TForm3::~TForm3() {
    setBusyCursor(false);
}

// mBusyCursor keeps exactly one override cursor pushed per busy phase, so every setOverrideCursor
// here is matched by one restoreOverrideCursor. Example: true, true, false pushes once and pops
// once.
void TForm3::setBusyCursor(bool busy) {
    if (busy == mBusyCursor) {
        return;
    }
    mBusyCursor = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// exec() blocks until the window closes; only then is the opener rejected and the main window
// possibly raised.
void TForm3::OpenForJob(const JobRequest& request, QDialog* opener) {
    mRunner->SetRequest(request);
    mOpener = opener;
    // Enabled on each opening; the runner's CloseAllowedChanged changes it afterwards.
    Button3->setEnabled(true);
    exec();
    // No hidden dialog may keep the main window blocked.
    if (mOpener) {
        mOpener->reject();
    }
    mOpener = nullptr;
    // A request without a kind, or with a kind that does not raise the main window, emits nothing.
    if (request.Kind() != nullptr && request.Kind()->RaisesMainWindow) {
        emit MainWindowWanted();
    }
}

void TForm3::OpenForDialogJob(const JobRequest& request, const QStringList& optionLines, QDialog* dialog) {
    // The runner gets the request and its protocol start before the window is shown.
    PrepareJob(*mRunner, request, optionLines);
    OpenForJob(request, dialog);
}

void TForm3::Button1Click() {
    mRunner->Start();
}

void TForm3::Button2Click() {
    mRunner->Abort();
}

void TForm3::Button3Click() {
    close();
}

// Covers the window's close button; reject below covers the Escape key, which does not go through
// closeEvent.
void TForm3::closeEvent(QCloseEvent* event) {
    // A running job walks the rows still: closing now would let the main window start another job on them.
    if (mRunner->Running()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key and Abbrechen-like rejects are ignored while a job runs, for the same reason as
// in closeEvent.
void TForm3::reject() {
    if (mRunner->Running()) {
        return;
    }
    QDialog::reject();
}

void TForm3::Speichernunter1Click() {
    // An empty name means the user cancelled the choice or the confirmation; "txt" is passed to
    // ConfirmSaveFileName along with the chosen name.
    const QString fileName = ConfirmSaveFileName(
        ChooseSaveFile(QStringLiteral("Speichern unter ..."), QStringLiteral("Text (*.txt)")),
        QStringLiteral("txt"));
    if (fileName.isEmpty()) {
        return;
    }
    QString error;
    // The runner writes the protocol and fills `error` on failure, which is shown as it comes.
    if (!mRunner->SaveProtocolAs(fileName, &error)) {
        showError(error);
    }
}

void TForm3::Drucken1Click() {
    QPrinter printer;
    QFont font(QStringLiteral("Courier"), 10);
    // The document name is set before the dialog, so the print queue shows it.
    printer.setDocName(QStringLiteral("Lumora-Renamer Protokoll"));
    if (!mAskPrinter(printer)) {
        return;
    }
    // Prints the runner's lines, not the text in the view.
    if (!PrintProtocolLines(printer, mRunner->Lines())) {
        showError(QStringLiteral("Das Protokoll konnte nicht gedruckt werden !"));
    }
}

bool TForm3::prepareUndo() {
    // While a job runs, nothing is asked and nothing is prepared.
    if (mRunner->Running()) {
        return false;
    }
    // An empty log folder means there is no journal to look for.
    const std::optional<std::filesystem::path> journal =
        mRunner->LogFolder().isEmpty() ? std::nullopt : NewestJournalToUndo(NativePath(mRunner->LogFolder()));
    TJournal read;
    // A journal that is missing or cannot be read is both reported to the user as nothing to undo.
    if (!journal || !ReadJournal(*journal, &read, nullptr)) {
        userDialogs().showMessage(TMsgKind::Information, UndoText::NothingToUndo, TMsgButtons::Ok);
        return false;
    }
    // The question shows the journal's start time, its step count and the journal path, so the
    // user can tell which job would be undone.
    const QString question =
        QStringLiteral("Soll der Auftrag vom %1 (%2 Schritte) rückgängig gemacht werden ?\r\n\r\nJournal: %3")
            .arg(read.Started.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
            .arg(read.Entries.size())
            .arg(PathDisplayText(*journal));
    if (userDialogs().showMessage(TMsgKind::Confirmation, question, TMsgButtons::YesNo) != TMsgResult::Yes) {
        return false;
    }
    // The undo works on the chosen journal and writes into the same log folder; PrepareJob starts
    // its new protocol with UndoHeaderLines.
    const TUndoOptions options{*journal, NativePath(mRunner->LogFolder())};
    PrepareJob(*mRunner, JobRequest(options), UndoHeaderLines(options));
    return true;
}

void TForm3::Rueckgaengig1Click() {
    // The window is already open here, so the undo starts at once.
    if (prepareUndo()) {
        mRunner->Start();
    }
}

void TForm3::OpenForUndo() {
    if (!prepareUndo()) {
        return;
    }
    // The undo starts once the window is shown, so its protocol is seen as it grows.
    QTimer::singleShot(0, this, [this] { mRunner->Start(); });
    // The request is the undo that prepareUndo left in the runner; there is no opener to close.
    OpenForJob(mRunner->Request());
}
