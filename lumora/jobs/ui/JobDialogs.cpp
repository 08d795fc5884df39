// SPDX-License-Identifier: MIT
#include "lumora/jobs/ui/JobDialogs.h"

#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/Sorter.h"
#include "lumora/jobs/StandardJobs.h"
#include "support/NameRules.h"
#include "support/eFileTools.h"
#include "support/widgets/ShellTools.h"
#include "support/widgets/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown by both Open methods when the list has no rows; the dialog then does not open at all.
const QString NoRowsMessage = QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !");
const QString InvalidNameMessage = QStringLiteral("Bitte geben Sie einen gültigen Dateinamen an !");
// Topic numbers passed unchanged through HelpRequested by the help button of the sort dialog and
// of the extract dialog.
constexpr int SortHelpTopic = 300;
constexpr int ExtractHelpTopic = 270;

// Creates the help, Ok and Cancel buttons as children of `dialog` and hands them back through the
// reference parameters. Only Cancel is connected here, to reject; the caller connects help and Ok.
// Ok is the default button, so Enter triggers it. The returned layout has no parent until the
// caller adds it with addLayout.
QHBoxLayout* buttonRow(QDialog* dialog, QToolButton*& help, QPushButton*& ok, QPushButton*& cancel) {
    help = new QToolButton(dialog);
    help->setObjectName(QStringLiteral("HelpButton"));
    help->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogHelpButton));
    ok = new QPushButton(QStringLiteral("Ok"), dialog);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    cancel->setObjectName(QStringLiteral("Button2"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Plain text, so a '<' or '&' in a message is shown as typed and not read as rich text.
QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// A combined report's name must name a file in the output folder, nothing else.
bool isUsableFileName(const QString& name) {
    // An empty name passes on purpose: in per-image mode no name is needed, and Button1Click
    // rejects an empty name on its own when one combined file is chosen.
    return name.isEmpty() || (IsValidFileName(name) && StaysInItsFolder(name));
}

} // namespace

// Builds a header widget with its own copy of the parent's palette, changed only in the window and
// text roles, so its background is filled white with black text whatever colours the dialog's
// style uses.
QWidget* MakeDialogHeader(QWidget* parent, const QString& first, const QString& second) {
    auto* header = new QWidget(parent);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(white);
    auto* column = new QVBoxLayout(header);
    column->addWidget(note(first, header));
    column->addWidget(note(second, header));
    return header;
}

TForm11::TForm11(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Sortieren"));
    // 319 x 315 as designed; wider where this system's font needs it, so no text is cut.
    setMinimumSize(319, 315);
    setSizeGripEnabled(false);

    // The group box is the parent of both radio buttons, which makes them exclusive among
    // themselves.
    auto* group = new QGroupBox(QStringLiteral("Bilder nach"), this);
    RadioFileDate = new QRadioButton(QStringLiteral("Datei - Datum sortieren"), group);
    RadioExifDate = new QRadioButton(QStringLiteral("Exif - Datum sortieren"), group);
    RadioFileDate->setChecked(true);
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->addWidget(RadioFileDate);
    groupColumn->addWidget(RadioExifDate);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Button1Click reads the current text, not the index, so the entry's own wording is what goes
    // into SortOptions.
    ComboBox1->addItems(SortDateFormats());
    ComboBox1->setCurrentIndex(0);
    CheckBox1 = new QCheckBox(QStringLiteral("Erst nach Hersteller und Modell sortieren"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    EditTimeOffset = new QLineEdit(this);
    EditTimeOffset->setObjectName(QStringLiteral("EditTimeOffset"));
    // The hint appears only while the field is empty; what the text means is decided by
    // ParseTimeOffset when Ok is pressed.
    EditTimeOffset->setPlaceholderText(TimeOffsetHint);

    auto* column = new QVBoxLayout(this);
    column->addWidget(
        MakeDialogHeader(this, QStringLiteral("Diese Funktion erlaubt Ihnen die Bilder nach Datei- oder"),
                         QStringLiteral("EXIF-Datum zu sortieren.")));
    column->addWidget(group);
    column->addWidget(note(QStringLiteral("Format des Datums:"), this));
    column->addWidget(ComboBox1);
    column->addWidget(CheckBox1);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(new QLabel(QStringLiteral("Zeitkorrektur:"), this));
    offsetRow->addWidget(EditTimeOffset, 1);
    column->addLayout(offsetRow);
    column->addWidget(note(QStringLiteral("Erstellt zuerst Ordner nach Hersteller --> Modell und"), this));
    column->addWidget(note(QStringLiteral("erstellt dort drunter die Ordner mit dem Datum."), this));
    column->addStretch(1);
    // buttonRow fills HelpButton, Button1 and Button2, so it must run before the two connects
    // below use those pointers.
    column->addLayout(buttonRow(this, HelpButton, Button1, Button2));
    connect(HelpButton, &QToolButton::clicked, this, [this] { emit HelpRequested(SortHelpTopic); });
    connect(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
}

// With zero rows only the information is shown. Otherwise the dialog runs modally and waits.
void TForm11::OpenSortDialog(int rowCount) {
    if (rowCount == 0) {
        showInformation(NoRowsMessage);
        return;
    }
    exec();
}

void TForm11::Button1Click() {
    SortOptions options;
    options.ByExifDate = RadioExifDate->isChecked();
    options.DateFormat = ComboBox1->currentText();
    options.MakerModelFirst = CheckBox1->isChecked();
    // The offset is parsed before anything else happens. If it cannot be parsed, the error is
    // shown and the dialog stays visible, with no job emitted.
    const std::optional<qint64> offset = ParseTimeOffset(EditTimeOffset->text());
    if (!offset) {
        showError(TimeOffsetProblem);
        return;
    }
    options.TimeOffsetSeconds = *offset;
    hide();
    // The job and its protocol header lines are built from the same options, so the head of the
    // protocol always describes the job that runs.
    emit JobRequested(JobRequest(options), SortHeaderLines(options));
}

TForm10::TForm10(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Exif-Daten extrahieren"));
    // 319 x 315 as designed; wider where this system's font needs it, so no text is cut.
    setMinimumSize(319, 315);
    setSizeGripEnabled(false);

    // A group box without a title that only makes the per-image and all-in-one buttons exclusive.
    // The text/HTML pair has its own group, so the two choices are made independently.
    auto* kind = new QGroupBox(this);
    RadioPerImage = new QRadioButton(QStringLiteral("Für jedes Bild eine einzelne Datei anlegen"), kind);
    RadioAllInOne = new QRadioButton(QStringLiteral("Für alle Bilder eine Datei anlegen"), kind);
    RadioPerImage->setChecked(true);
    auto* kindColumn = new QVBoxLayout(kind);
    kindColumn->addWidget(RadioPerImage);
    kindColumn->addWidget(RadioAllInOne);

    // This field's history file is set each time the dialog opens, in OpenExifExportDialog.
    Edit1 = new THistoryEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* format = new QGroupBox(QStringLiteral("Anlegen"), this);
    RadioText = new QRadioButton(QStringLiteral("als Text"), format);
    RadioHtml = new QRadioButton(QStringLiteral("als HTML"), format);
    RadioText->setChecked(true);
    auto* formatRow = new QHBoxLayout(format);
    formatRow->addWidget(RadioText);
    formatRow->addWidget(RadioHtml);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(note(QStringLiteral("Name:"), this));
    nameRow->addWidget(Edit1, 1);

    auto* column = new QVBoxLayout(this);
    column->addWidget(
        MakeDialogHeader(this, QStringLiteral("Diese Funktion erlaubt Ihnen aus den Bildern die Exif-"),
                         QStringLiteral("Informationen zu extrahieren.")));
    column->addWidget(kind);
    column->addLayout(nameRow);
    column->addWidget(note(QStringLiteral("Geben Sie bitte den Dateinamen immer ohne einen Ordner"), this));
    column->addWidget(note(QStringLiteral("an."), this));
    column->addWidget(format);
    column->addStretch(1);
    column->addLayout(buttonRow(this, HelpButton, Button1, Button2));
    connect(HelpButton, &QToolButton::clicked, this, [this] { emit HelpRequested(ExtractHelpTopic); });
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    // Leaving the name field runs the name check at once, before Ok is pressed.
    connect(Edit1, &THistoryEdit::Exited, this, &TForm10::Edit1Exit);
}

// SetHistoryFile has to come before LoadHistory, because loading reads from the file just set.
// Both run on every opening.
void TForm10::OpenExifExportDialog(int rowCount, const QString& historyFile) {
    if (rowCount == 0) {
        showInformation(NoRowsMessage);
        return;
    }
    Edit1->SetHistoryFile(historyFile);
    Edit1->LoadHistory();
    exec();
}

// The check uses the trimmed text. An invalid name turns the field light red and shows an error. A
// valid or empty name clears the style sheet, so a corrected name loses the red.
void TForm10::Edit1Exit() {
    const bool valid = isUsableFileName(Edit1->text().trimmed());
    Edit1->setStyleSheet(valid ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; }"));
    if (!valid) {
        showError(InvalidNameMessage);
    }
}

// The checks run in this order: a name for the combined file, then that name's validity, then the
// folder choice. Both name checks apply only when one combined file is chosen; per-image export
// ignores the field.
void TForm10::Button1Click() {
    const QString name = Edit1->text().trimmed();
    if (RadioAllInOne->isChecked() && name.isEmpty()) {
        showError(QStringLiteral("Bitte geben Sie ein Dateinamen an !"));
        return;
    }
    // The name check of the field also holds on "Ok": a name with a folder part would lead the report out
    // of the chosen folder.
    if (RadioAllInOne->isChecked() && !isUsableFileName(name)) {
        showError(InvalidNameMessage);
        return;
    }
    // Cancelling the folder choice gives an empty string. The method then returns and the dialog
    // stays open without emitting a job.
    const QString folder = BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen"));
    if (folder.isEmpty()) {
        return;
    }
    ExifExportOptions options;
    options.AllInOne = RadioAllInOne->isChecked();
    options.Html = RadioHtml->isChecked();
    options.CombinedFileName = Edit1->text();
    options.OutputFolder = folder;
    // The dialog is hidden before the request is emitted, so it is no longer shown while the
    // receiver starts the job.
    hide();
    emit JobRequested(JobRequest(options), ExifExportHeaderLines(options));
}
