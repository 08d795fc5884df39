// SPDX-License-Identifier: MIT
#include "lumora/shelltools/Kopieren.h"

#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/shelltools/CopyImages.h"
#include "lumora/shelltools/CopyList.h"
#include "lumora/shelltools/CopyListFile.h"
#include "support/FileWriter.h"
#include "support/eFileTools.h"
#include "support/widgets/ScreenFit.h"
#include "support/widgets/ShellTools.h"
#include "support/widgets/UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The topic sent with HelpRequested when the help button is clicked.
constexpr int HelpTopic = 330;

/// Shows the progress of a copy run in the window's panel and keeps the window responsive.
class TPanelProgress final : public TCopyObserver {
public:
    // Does not own the bar or the labels. copyRun creates it on the stack, so it lives only for
    // one run.
    TPanelProgress(QProgressBar* bar, QLabel* source, QLabel* target)
        : mBar(bar), mSource(source), mTarget(target) {}

    // The row numbers are ignored. The percent goes straight to the bar, whose range is 0 to 100,
    // and the paths go to the two labels.
    void RowStarted(int, int, int percent, const QString& source, const QString& target) override {
        mSource->setText(source);
        mTarget->setText(target);
        mBar->setValue(percent);
    }
    // Reasons are kept in the order they arrive, for FailureLines once the run has ended.
    void RowFailed(int, const QString& reason) override { mFailures.append(reason); }
    // When the copy loop calls this, pending events are handled. The window repaints, and clicks
    // on Abbrechen or the close button reach the handlers that set the abort flag.
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    /// The reasons of the rows not copied, one line each; a long list is cut after the first five, so the
    /// box still fits the screen at twice the usual scale.
    QString FailureLines() const {
        // With 8 failures, the first 5 reasons are shown plus the line "... und 3 weitere ...";
        // with exactly 5, no extra line is added. With none the result is empty, and copyRun then
        // adds nothing to its message.
        constexpr qsizetype shown = 5;
        QStringList lines = mFailures.mid(0, shown);
        if (mFailures.size() > shown) {
            lines << QStringLiteral("... und %1 weitere Bilder wurden nicht kopiert.")
                         .arg(mFailures.size() - shown);
        }
        return lines.join(u'\n');
    }

private:
    QProgressBar* mBar;
    QLabel* mSource;
    QLabel* mTarget;
    QStringList mFailures;
};

// autoDefault is off so Enter does not go to whichever button has focus. Only Kopieren, set as the
// default, answers it.
QPushButton* newButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmKopieren::TfrmKopieren(TCopyListModel* compilation, const QString& folderHistoryFile,
                           std::atomic<bool>* abortRequested, QWidget* parent)
    : QDialog(parent), mCompilation(compilation), mAbortRequested(abortRequested) {
    setObjectName(QStringLiteral("frmKopieren"));
    setWindowTitle(QStringLiteral("Kopieren von Bildern"));
    resize(780, 540);

    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The view shows the compilation model itself, so loading, removing and clearing through
    // mCompilation appear at once.
    ListView1->setModel(mCompilation);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnWidth(0, 420);
    // A right click shows the view's actions. Its only action is the remove entry, which calls the
    // same handler as the button.
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* removeItem = new QAction(QStringLiteral("Bild aus der Liste entfernen"), ListView1);
    removeItem->setObjectName(QStringLiteral("Bildausderlisteentfernen1"));
    ListView1->addAction(removeItem);
    connect(removeItem, &QAction::triggered, this, &TfrmKopieren::ButtonEntfernenClick);

    LabelAnzahl = new QLabel(this);
    LabelAnzahl->setObjectName(QStringLiteral("LabelAnzahl"));

    auto* folderLabel = new QLabel(QStringLiteral("Ordner auswählen:"), this);
    // This folder model is separate from the list and shows folders only. It starts with the home
    // folder current and in view.
    mFolders = new QFileSystemModel(this);
    mFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    mFolders->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(mFolders);
    for (int column = 1; column < mFolders->columnCount(); ++column) {
        ShellTreeView1->hideColumn(column);
    }
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setContextMenuPolicy(Qt::PreventContextMenu);
    const QModelIndex home = mFolders->index(QDir::homePath());
    ShellTreeView1->setCurrentIndex(home);
    ShellTreeView1->scrollTo(home);
    // A click copies the clicked folder's path into the target field; see ShellTreeView1Click.
    connect(ShellTreeView1, &QTreeView::clicked, this, &TfrmKopieren::ShellTreeView1Click);

    ButtonEntfernen = newButton(QStringLiteral("Bild aus der Liste entfernen"), "ButtonEntfernen", this);
    ButtonLaden = newButton(QStringLiteral("Auswahl laden"), "ButtonLaden", this);
    ButtonSpeichern = newButton(QStringLiteral("Auswahl speichern unter ..."), "ButtonSpeichern", this);

    PanelFortschritt = new QGroupBox(this);
    PanelFortschritt->setObjectName(QStringLiteral("PanelFortschritt"));
    ProgressBar1 = new QProgressBar(PanelFortschritt);
    ProgressBar1->setRange(0, 100);
    LabelQuelle = new QLabel(PanelFortschritt);
    LabelZiel = new QLabel(PanelFortschritt);
    // Plain text keeps characters such as '<' or '&' in paths from being read as markup.
    for (QLabel* path : {LabelQuelle, LabelZiel}) {
        path->setTextFormat(Qt::PlainText);
        path->setMinimumWidth(200);
    }
    auto* progress = new QGridLayout(PanelFortschritt);
    progress->addWidget(new QLabel(QStringLiteral("Fortschritt:"), PanelFortschritt), 0, 0);
    progress->addWidget(ProgressBar1, 0, 1);
    progress->addWidget(new QLabel(QStringLiteral("Kopiere:"), PanelFortschritt), 1, 0);
    progress->addWidget(LabelQuelle, 1, 1);
    progress->addWidget(new QLabel(QStringLiteral("Nach:"), PanelFortschritt), 2, 0);
    progress->addWidget(LabelZiel, 2, 1);
    progress->setColumnStretch(1, 1);
    // The panel stays hidden until copyRun shows it.
    PanelFortschritt->hide();

    auto* targetLabel = new QLabel(QStringLiteral("Ziel:"), this);
    EditZiel = new THistoryEdit(this);
    EditZiel->setObjectName(QStringLiteral("EditZiel"));
    EditZiel->SetHistoryFile(folderHistoryFile);
    ButtonOrdner = new QToolButton(this);
    ButtonOrdner->setObjectName(QStringLiteral("ButtonOrdner"));
    ButtonOrdner->setText(QStringLiteral("..."));
    ButtonOrdner->setToolTip(QStringLiteral("Ordner auswählen ..."));
    CheckBoxLeeren = new QCheckBox(QStringLiteral("Nach dem Kopieren die Auswahlsliste leeren"), this);
    CheckBoxLeeren->setObjectName(QStringLiteral("CheckBoxLeeren"));

    ButtonHilfe = new QToolButton(this);
    ButtonHilfe->setObjectName(QStringLiteral("ButtonHilfe"));
    ButtonHilfe->setText(QStringLiteral("?"));
    ButtonKopieren = newButton(QStringLiteral("Kopieren"), "ButtonKopieren", this);
    ButtonAbbrechen = newButton(QStringLiteral("Abbrechen"), "ButtonAbbrechen", this);
    // Enter in the window starts a copy.
    ButtonKopieren->setDefault(true);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(ListView1, 1);
    listColumn->addWidget(LabelAnzahl);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(ButtonEntfernen);
    listButtons->addStretch();
    listButtons->addWidget(ButtonLaden);
    listButtons->addWidget(ButtonSpeichern);
    listColumn->addLayout(listButtons);
    listColumn->addWidget(PanelFortschritt);
    auto* folderColumn = new QVBoxLayout;
    folderColumn->addWidget(folderLabel);
    folderColumn->addWidget(ShellTreeView1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(listColumn, 3);
    top->addLayout(folderColumn, 2);
    auto* target = new QHBoxLayout;
    target->addWidget(targetLabel);
    target->addWidget(EditZiel, 1);
    target->addWidget(ButtonOrdner);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonHilfe);
    buttons->addStretch();
    buttons->addWidget(ButtonKopieren);
    buttons->addWidget(ButtonAbbrechen);
    // On a small screen (or at a large scale) the list, the folders and the target scroll, so that the
    // buttons below stay reachable.
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(top, 1);
    contentLayout->addLayout(target);
    contentLayout->addWidget(CheckBoxLeeren);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ScrollingPages(content), 1);
    layout->addLayout(buttons);
    // Tab reads the list column with its buttons first, then the folder tree beside it.
    QWidget::setTabOrder(ButtonSpeichern, ShellTreeView1);

    connect(ButtonLaden, &QPushButton::clicked, this, &TfrmKopieren::ButtonLadenClick);
    connect(ButtonSpeichern, &QPushButton::clicked, this, &TfrmKopieren::ButtonSpeichernClick);
    connect(ButtonEntfernen, &QPushButton::clicked, this, &TfrmKopieren::ButtonEntfernenClick);
    connect(ButtonOrdner, &QToolButton::clicked, this, &TfrmKopieren::ButtonOrdnerClick);
    connect(ButtonKopieren, &QPushButton::clicked, this, &TfrmKopieren::ButtonKopierenClick);
    connect(ButtonAbbrechen, &QPushButton::clicked, this, &TfrmKopieren::ButtonAbbrechenClick);
    connect(ButtonHilfe, &QToolButton::clicked, this, [this] { emit HelpRequested(HelpTopic); });
}

// The count is refreshed and the history reloaded at every opening, because the compilation and
// the history file can change while the window is hidden.
int TfrmKopieren::Execute() {
    showCount();
    EditZiel->LoadHistory();
    return exec();
}

void TfrmKopieren::showCount() {
    LabelAnzahl->setText(QStringLiteral("Ausgewählte Dateien: %1").arg(mCompilation->Count()));
}

void TfrmKopieren::ButtonLadenClick() {
    // An empty name means the dialog was cancelled.
    const QString file = userDialogs().getOpenFileName(QStringLiteral("Auswahl laden"), QString(), QString());
    if (file.isEmpty()) {
        return;
    }
    TCopyListFile list;
    QString error;
    // On a read error the compilation is left as it was and only the message is shown.
    if (!ReadCopyListFile(file, &list, &error)) {
        showError(error);
        return;
    }
    // The rows are turned back into real paths and replace the whole compilation.
    mCompilation->SetRealPaths(CopyListFiles(list.Rows));
    if (list.ColumnWidths.contains(0)) {
        // Only the width of column 0 is used, clamped to 20 to 4000 px: 9000 becomes 4000 and 5
        // becomes 20. Other columns' widths are ignored.
        ListView1->setColumnWidth(0, std::clamp(list.ColumnWidths.value(0), 20, 4000));
    }
    showCount();
}

void TfrmKopieren::ButtonSpeichernClick() {
    const QString file =
        ConfirmSaveFileName(userDialogs().getSaveFileName(QStringLiteral("Auswahl speichern unter ..."),
                                                          QString(), QStringLiteral("Kopierauswahl (*.lst)")),
                            QStringLiteral("lst"));
    // A cancelled dialog, or a name ConfirmSaveFileName does not confirm, writes nothing.
    if (file.isEmpty()) {
        return;
    }
    QString error;
    // The current width of column 0 goes into the file's "cw" line, so the next load restores it.
    if (!WriteWholeFile(file,
                        CopyListFileBytes(CopyListRows(mCompilation->RealPaths()), ListView1->columnWidth(0)),
                        &error)) {
        showError(error);
    }
}

void TfrmKopieren::ButtonEntfernenClick() {
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    // QModelIndex ordering compares rows first, so the topmost selected row is taken; only that
    // one row is removed, and only after confirmation.
    const int row = std::min_element(selected.begin(), selected.end())->row();
    if (askYesNo(QStringLiteral("Wollen Sie wirklich das Bild aus der Liste entfernen ?"))) {
        mCompilation->RemoveRow(row);
    }
}

void TfrmKopieren::ButtonOrdnerClick() {
    const QString folder =
        BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen ...")).trimmed();
    // A cancelled dialog, or one that gives only blanks, leaves the target field unchanged.
    if (!folder.isEmpty()) {
        EditZiel->setText(folder);
    }
}

void TfrmKopieren::ShellTreeView1Click() {
    const QModelIndex index = ShellTreeView1->currentIndex();
    if (index.isValid()) {
        // The path is written with native separators, the same form ButtonOrdnerClick puts in the
        // field.
        EditZiel->setText(QDir::toNativeSeparators(mFolders->filePath(index)));
    }
}

bool TfrmKopieren::targetFolderReady(const QString& folder) {
    // An existing folder is accepted without asking. On No, or if creating the folder and its
    // parents fails, the result is false and no copy starts.
    if (FolderExists(folder)) {
        return true;
    }
    if (userDialogs().showMessage(
            TMsgKind::Error,
            QStringLiteral("Der angegebene Ordner existiert nicht !\n\r\n\rWollen Sie den "
                           "Ordner erstellen ?"),
            TMsgButtons::YesNo) != TMsgResult::Yes) {
        return false;
    }
    QString error;
    if (!CreateFolderWithParents(folder, &error)) {
        showError(QStringLiteral("Der angegebene Ordner konnten nicht erstellt werden !\n\r\n\r") + error);
        return false;
    }
    return true;
}

void TfrmKopieren::ButtonKopierenClick() {
    // Guards against a second run started from inside a run. processEvents delivers events while
    // copying, and the handlers are public and can be called directly.
    if (mCopying) {
        return;
    }
    // An empty list is refused before the target is checked.
    if (mCompilation->Count() == 0) {
        showError(
            QStringLiteral("Die Liste mit den zu kopierenden Bildern ist leer.\r\nBitte wählen Sie zuerst "
                           "Bilder zum Kopieren aus."));
        return;
    }
    const QString folder = EditZiel->text().trimmed();
    // The target is trimmed first, so a field holding only blanks counts as empty.
    if (folder.isEmpty()) {
        showError(QStringLiteral("Bitte geben Sie eine Zielordner für die Bilder an !"));
        return;
    }
    if (targetFolderReady(folder)) {
        copyRun(folder);
    }
}

void TfrmKopieren::copyRun(const QString& folder) {
    mCopying = true;
    // The flag is cleared before starting, so an abort left over from an earlier run or press does
    // not stop this run at once.
    mAbortRequested->store(false);
    // Nothing else may change the list or start a second run while the files are copied.
    for (QWidget* control :
         std::initializer_list<QWidget*>{ButtonKopieren, ButtonLaden, ButtonSpeichern, ListView1}) {
        control->setEnabled(false);
    }
    // The remove button is hidden, not disabled, during the run.
    ButtonEntfernen->hide();
    ProgressBar1->setValue(0);
    PanelFortschritt->show();

    TPanelProgress progress(ProgressBar1, LabelQuelle, LabelZiel);
    // Returns the number of images copied once the run ends, whether it finished or was aborted.
    // Failures have by then reached the progress object.
    const int copied = CopyImages(mCompilation->RealPaths(), folder, progress, *mAbortRequested);

    // The controls are restored and mCopying cleared before the message box, so the window can be
    // closed normally once the result is shown.
    PanelFortschritt->hide();
    ButtonEntfernen->show();
    for (QWidget* control :
         std::initializer_list<QWidget*>{ButtonKopieren, ButtonLaden, ButtonSpeichern, ListView1}) {
        control->setEnabled(true);
    }
    mCopying = false;
    const QString failures = progress.FailureLines();
    // The message gives the count, then the failure lines after a blank line when there are any.
    showInformation(QStringLiteral("Es wurden %1 Bilder erfolgreich kopiert.").arg(copied) +
                    (failures.isEmpty() ? QString() : QStringLiteral("\n\n") + failures));
    // The list is cleared after the message whenever the box is ticked, even if images failed or
    // the run was aborted.
    if (CheckBoxLeeren->isChecked()) {
        mCompilation->Clear();
    }
}

void TfrmKopieren::ButtonAbbrechenClick() {
    if (mCopying) {
        // During a run the button stops it after the image being copied.
        mAbortRequested->store(true);
        return;
    }
    QDialog::reject();
}

// During a run, a close request only asks the run to stop and the window stays open. The user
// closes it after the result message.
void TfrmKopieren::closeEvent(QCloseEvent* event) {
    if (mCopying) {
        mAbortRequested->store(true);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape and other reject paths behave like Abbrechen: during a run they set the abort flag
// instead of closing.
void TfrmKopieren::reject() {
    if (mCopying) {
        mAbortRequested->store(true);
        return;
    }
    QDialog::reject();
}
