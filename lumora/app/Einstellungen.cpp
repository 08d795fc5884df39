// SPDX-License-Identifier: MIT
#include "lumora/app/Einstellungen.h"

#include "lumora/app/SettingsFile.h"
#include "lumora/shelltools/ShellPlatform.h"
#include "support/widgets/PageTreeKeys.h"
#include "support/widgets/ScreenFit.h"
#include "support/widgets/ShellTools.h"
#include "support/widgets/UserDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The three folder checks in ValidationError share this message. Its table holds references to
// these file-scope strings, which stay valid for the whole run.
const QString kFolderMissing = QStringLiteral("Bitte geben Sie einen Ordner an !");
const QString kSoundMissing = QStringLiteral("Bitte geben Sie ein Klangdatei an !");
const QString kViewerMissing = QStringLiteral("Bitte geben Sie einen Bildbetrachtungsprogramm an !");

// The sound file filter, used by both search buttons on the "Klänge" page.
const QString kSoundFilter = QStringLiteral("Klang (*.wav)");

// Creates the "..." button beside each path edit. Its width is fixed at 30, so in editRow only the
// edit grows with the dialog.
QPushButton* searchButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setFixedWidth(30);
    return button;
}

/// A row of an edit and its search button, below a check box or label.
QHBoxLayout* editRow(QLineEdit* edit, QPushButton* button) {
    auto* row = new QHBoxLayout;
    // Stretch factor 1 gives the edit all the spare width of the row.
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

// The folder dialog starts at the edit's current text. An empty result, as from a cancelled
// dialog, leaves the edit unchanged. Since the edit is the context object, the connection ends
// when the edit is destroyed.
void connectFolderSearch(QPushButton* button, QLineEdit* edit) {
    QObject::connect(button, &QPushButton::clicked, edit, [edit] {
        const QString folder =
            BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen"), edit->text());
        if (!folder.isEmpty()) {
            edit->setText(folder);
        }
    });
}

// The filter is captured by value, so the lambda keeps its own copy of the string.
void connectFileSearch(QPushButton* button, QLineEdit* edit, const QString& filter) {
    QObject::connect(button, &QPushButton::clicked, edit, [edit, filter] {
        const QString file = ChooseOpenFile(QStringLiteral("Datei suchen"), filter, edit->text());
        if (!file.isEmpty()) {
            edit->setText(file);
        }
    });
}

/// The search button of a program field: the dialog starts at the program the field names (a path, or a
/// name found on the search path, as starting it would find it), else in the system's program folder.
void connectProgramSearch(QPushButton* button, QLineEdit* edit) {
    QObject::connect(button, &QPushButton::clicked, edit, [edit] {
        // A bare name found on the search path becomes its full path; leading and trailing spaces
        // are trimmed first. An empty text, or a name that cannot be found, gives an empty string,
        // so the dialog falls back to ProgramsFolder.
        const QString named = QStandardPaths::findExecutable(edit->text().trimmed());
        const QString file = ChooseOpenFile(QStringLiteral("Datei suchen"), ProgramFileFilter(),
                                            named.isEmpty() ? ProgramsFolder() : named);
        if (!file.isEmpty()) {
            edit->setText(file);
        }
    });
}

} // namespace

// Builds the tree, the header bar, the four stacked pages and the buttons. The controls get their
// values only in PrepareShow.
TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(573, 397);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(150);
    // There is a single root, "Optionen". TreeView1Change ignores items without a parent, so
    // selecting the root changes no page.
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("Optionen")});
    // The children must keep the order of the pages added to PageControl1 and of TPage. A child's
    // index is used directly as the page index.
    for (const char* page : {"Allgemein", "Klänge", "Ordner", "Programme"}) {
        new QTreeWidgetItem(root, {QString::fromUtf8(page)});
    }

    // The header starts with the name of the first page, the one shown before any choice is made.
    HeaderBar = new QLabel(QStringLiteral("Allgemein"), this);
    HeaderBar->setObjectName(QStringLiteral("HeaderBar"));
    HeaderBar->setFixedHeight(24);
    HeaderBar->setIndent(8);
    HeaderBar->setStyleSheet(QStringLiteral("background-color: #808080; color: white; font-weight: bold;"));

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addWidget(buildAllgemein());
    PageControl1->addWidget(buildKlaenge());
    PageControl1->addWidget(buildOrdner());
    PageControl1->addWidget(buildProgramme());

    HelpButton = new QPushButton(QStringLiteral("Hilfe"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    // Only Button1 is the default, so Enter triggers "Ok" and never help or close.
    HelpButton->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Schließen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(HeaderBar);
    // On a small screen (or at a large scale) the pages scroll, so that the buttons below stay reachable.
    right->addWidget(ScrollingPages(PageControl1), 1);
    auto* body = new QHBoxLayout;
    body->addWidget(TreeView1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addLayout(body, 1);
    main->addLayout(buttons);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeView1Change(current); });
    // Clicking the already current item emits no currentItemChanged. After the root was selected,
    // a click re-shows the last page and restores its header text.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    // Key navigation hands the item to TreeView1Change, the same path the tree's own change signal
    // takes.
    new TPageTreeKeys(TreeView1, [this](QTreeWidgetItem* item) { TreeView1Change(item); });
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(HelpButton, &QPushButton::clicked, this, &TForm5::HelpButtonClick);
}

// Creates the controls of the "Allgemein" page and stores them in the members. This must happen in
// the constructor, before PrepareShow or SettingsFromControls touch them.
QWidget* TForm5::buildAllgemein() {
    auto* page = new QWidget(this);
    Beenden = new QCheckBox(QStringLiteral("Programm ohne Abfrage beenden"), page);
    Position = new QCheckBox(QStringLiteral("Positionen speichern"), page);
    AutoSave = new QCheckBox(QStringLiteral("Protokoll automatisch speichern"), page);
    ShowSave = new QCheckBox(QStringLiteral("Gespeicherte Liste sofort anzeigen"), page);
    Gitter = new QCheckBox(QStringLiteral("Gitterlinien anzeigen"), page);
    ClearView = new QCheckBox(QStringLiteral("Listanzeige nach der Verarbeitung löschen"), page);
    Norton = new QCheckBox(QStringLiteral("Norton-Look aktivieren"), page);
    Delete = new QCheckBox(QStringLiteral("Einträge über die Taste \"Entf\" aus der Liste entfernen"), page);
    Insert = new QCheckBox(QStringLiteral("Mit der Taste \"Einfg\" Bilder zur Liste hinzufügen"), page);
    Vorschau = new QCheckBox(QStringLiteral("Vorschau anzeigen"), page);
    Explorer = new QCheckBox(QStringLiteral("Explorer anzeigen"), page);

    // The radio buttons get ids 0, 1 and 2 in the order of their texts. These ids are the values
    // stored in InsOption.
    InsOption = new QButtonGroup(page);
    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(20, 0, 0, 0);
    choices->setSpacing(0);
    int id = 0;
    for (const char* text :
         {"Neuer Ordner, löscht die vorhandene Auswahl", "Einzelne Bilder ", "zusätzlichen Ordner"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), page);
        InsOption->addButton(radio, id++);
        choices->addWidget(radio);
    }

    // The item index 0 to 2 is stored as Delimeter as it stands, with 0 for comma and 2 for tab.
    Delimeter = new QComboBox(page);
    Delimeter->addItems({QStringLiteral("Komma"), QStringLiteral("Semikolon"), QStringLiteral("Tab")});
    auto* delimeterRow = new QHBoxLayout;
    delimeterRow->addWidget(new QLabel(QStringLiteral("Trennzeichen für den CSV-Export:"), page));
    delimeterRow->addWidget(Delimeter);
    delimeterRow->addStretch();

    MiniaturSpeicher = new QSpinBox(page);
    // QSpinBox clamps values to this range. A stored amount outside it is shown, and written back
    // on "Ok", as the nearest limit.
    MiniaturSpeicher->setRange(kThumbnailMemoryMinMb, kThumbnailMemoryMaxMb);
    MiniaturSpeicher->setSuffix(QStringLiteral(" MB"));
    auto* thumbnailRow = new QHBoxLayout;
    auto* thumbnailLabel = new QLabel(QStringLiteral("&Speicher für die Miniaturen der Liste:"), page);
    thumbnailLabel->setBuddy(MiniaturSpeicher);
    thumbnailRow->addWidget(thumbnailLabel);
    thumbnailRow->addWidget(MiniaturSpeicher);
    thumbnailRow->addStretch();

    TypJpeg = new QCheckBox(QStringLiteral("JPEG"), page);
    // JPEG stays ticked and disabled. SettingsFromControls never reads this box.
    TypJpeg->setChecked(true);
    TypJpeg->setEnabled(false);
    TypRaw = new QCheckBox(QStringLiteral("RAW"), page);
    TypHeif = new QCheckBox(QStringLiteral("HEIC/HEIF"), page);
    TypTiff = new QCheckBox(QStringLiteral("TIFF"), page);
    auto* typesRow = new QHBoxLayout;
    auto* typesLabel = new QLabel(QStringLiteral("&Dateitypen:"), page);
    // The buddy is TypRaw because a disabled box cannot take focus, so the label's shortcut moves
    // to the first type that can change.
    typesLabel->setBuddy(TypRaw);
    typesRow->addWidget(typesLabel);
    for (QCheckBox* box : {TypJpeg, TypRaw, TypHeif, TypTiff}) {
        typesRow->addWidget(box);
    }
    typesRow->addStretch();

    Zwischenspeicher = new QCheckBox(QStringLiteral("Metadaten &zwischenspeichern"), page);
    CacheLeeren = new QPushButton(QStringLiteral("Zwischenspeicher &leeren"), page);
    CacheLeeren->setAutoDefault(false);
    // The signal is forwarded on the press itself, so the cache is cleared whether the dialog is
    // then closed with "Ok" or "Schließen".
    connect(CacheLeeren, &QPushButton::clicked, this, &TForm5::MetadataCacheClearRequested);
    auto* cacheRow = new QHBoxLayout;
    cacheRow->addWidget(Zwischenspeicher);
    cacheRow->addWidget(CacheLeeren);
    cacheRow->addStretch();

    auto* windowsRow = new QHBoxLayout;
    windowsRow->addWidget(Vorschau);
    windowsRow->addWidget(Explorer);
    windowsRow->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(1);
    // The casts give the initializer list one element type, QWidget*, which the range-for needs to
    // deduce.
    for (QWidget* box :
         {static_cast<QWidget*>(Beenden), static_cast<QWidget*>(Position), static_cast<QWidget*>(AutoSave),
          static_cast<QWidget*>(ShowSave), static_cast<QWidget*>(Gitter), static_cast<QWidget*>(ClearView),
          static_cast<QWidget*>(Norton), static_cast<QWidget*>(Delete), static_cast<QWidget*>(Insert)}) {
        layout->addWidget(box);
    }
    layout->addLayout(choices);
    layout->addLayout(delimeterRow);
    layout->addLayout(thumbnailRow);
    layout->addLayout(typesRow);
    layout->addLayout(cacheRow);
    layout->addLayout(windowsRow);
    layout->addStretch();
    // Tab goes down the page as it reads: the thumbnails' memory and the window boxes stand below the
    // separator row.
    QWidget::setTabOrder(Delimeter, MiniaturSpeicher);
    QWidget::setTabOrder(MiniaturSpeicher, TypRaw);
    QWidget::setTabOrder(TypRaw, TypHeif);
    QWidget::setTabOrder(TypHeif, TypTiff);
    QWidget::setTabOrder(TypTiff, Zwischenspeicher);
    QWidget::setTabOrder(Zwischenspeicher, CacheLeeren);
    QWidget::setTabOrder(CacheLeeren, Vorschau);
    QWidget::setTabOrder(Vorschau, Explorer);
    return page;
}

// Builds two sound rows. ValidationError only checks that a path is present when its box is
// ticked; the file itself is not checked.
QWidget* TForm5::buildKlaenge() {
    auto* page = new QWidget(this);
    PlayEnd = new QCheckBox(QStringLiteral("Klang abspielen wenn Verarbeitung beendet wurde"), page);
    KlangEnd = new QLineEdit(page);
    KlangEndSearch = searchButton(page);
    PlayErr = new QCheckBox(QStringLiteral("Klang abspielen wenn ein Fehler auftritt"), page);
    KlangErr = new QLineEdit(page);
    KlangErrSearch = searchButton(page);
    connectFileSearch(KlangEndSearch, KlangEnd, kSoundFilter);
    connectFileSearch(KlangErrSearch, KlangErr, kSoundFilter);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(PlayEnd);
    layout->addLayout(editRow(KlangEnd, KlangEndSearch));
    layout->addSpacing(12);
    layout->addWidget(PlayErr);
    layout->addLayout(editRow(KlangErr, KlangErrSearch));
    layout->addStretch();
    return page;
}

// Builds the three folder rows. A folder is required, not empty, only when its box is ticked.
QWidget* TForm5::buildOrdner() {
    auto* page = new QWidget(this);
    StdAusgabe = new QCheckBox(QStringLiteral("Standart-Ausgabeordner vorblenden"), page);
    StdOrdner = new QLineEdit(page);
    StdOrdnerSearch = searchButton(page);
    ZipAusgabe = new QCheckBox(QStringLiteral("Standart-Zipordner vorblenden"), page);
    ZipOrdner = new QLineEdit(page);
    ZipOrdnerSearch = searchButton(page);
    Start = new QCheckBox(QStringLiteral("Programm immer im folgenden Ordner starten"), page);
    StartOrdner = new QLineEdit(page);
    StartOrdnerSearch = searchButton(page);
    connectFolderSearch(StdOrdnerSearch, StdOrdner);
    connectFolderSearch(ZipOrdnerSearch, ZipOrdner);
    connectFolderSearch(StartOrdnerSearch, StartOrdner);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(StdAusgabe);
    layout->addLayout(editRow(StdOrdner, StdOrdnerSearch));
    layout->addSpacing(12);
    layout->addWidget(ZipAusgabe);
    layout->addLayout(editRow(ZipOrdner, ZipOrdnerSearch));
    layout->addSpacing(12);
    layout->addWidget(Start);
    layout->addLayout(editRow(StartOrdner, StartOrdnerSearch));
    layout->addStretch();
    return page;
}

// Builds the three program rows. ValidationError requires only the viewer path, and only when
// EigenBTSoft is ticked; the other two may stay empty.
QWidget* TForm5::buildProgramme() {
    auto* page = new QWidget(this);
    EigenBTSoft =
        new QCheckBox(QStringLiteral("Eigenes Bildbetrachtungs-Software verwenden. Ansonsten"), page);
    auto* defaultNote = new QLabel(QStringLiteral("wird das Standartprogramm benutzt."), page);
    defaultNote->setIndent(20);
    BTSoft = new QLineEdit(page);
    BTSoftSearch = searchButton(page);
    BASoft = new QLineEdit(page);
    BASoftSearch = searchButton(page);
    GeoTagger = new QLineEdit(page);
    GeoTaggerSearch = searchButton(page);
    connectProgramSearch(BTSoftSearch, BTSoft);
    connectProgramSearch(BASoftSearch, BASoft);
    connectProgramSearch(GeoTaggerSearch, GeoTagger);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(EigenBTSoft);
    layout->addWidget(defaultNote);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Bildbetrachtungs-Software:"), page));
    layout->addLayout(editRow(BTSoft, BTSoftSearch));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Bildverarbeitungs-Software:"), page));
    layout->addLayout(editRow(BASoft, BASoftSearch));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Geotagger-Software:"), page));
    layout->addLayout(editRow(GeoTagger, GeoTaggerSearch));
    layout->addStretch();
    return page;
}

// Every opening overwrites all controls from ProgramSettings, so edits left behind by "Schließen"
// are dropped.
void TForm5::PrepareShow() {
    const TProgramSettings& s = ProgramSettings;
    Beenden->setChecked(s.Beenden);
    Position->setChecked(s.Position);
    AutoSave->setChecked(s.AutoSave);
    ShowSave->setChecked(s.ShowSave);
    Gitter->setChecked(s.Gitter);
    ClearView->setChecked(s.ClearView);
    Norton->setChecked(s.Norton);
    Delete->setChecked(s.Delete);
    Insert->setChecked(s.Insert);
    // An out-of-range value from the file leaves no choice ticked; "Ok" then writes -1, which the Insert
    // key ignores as well.
    InsOption->setExclusive(false);
    // An exclusive group will not uncheck its checked button, so exclusivity is off while each
    // button is set. A stored 1 ticks only "Einzelne Bilder "; a stored 5 ticks none.
    for (QAbstractButton* button : InsOption->buttons()) {
        button->setChecked(InsOption->id(button) == s.InsOption);
    }
    InsOption->setExclusive(true);
    // With three items, a stored 3 or -2 becomes -1, which shows no item. "Ok" then writes -1
    // back.
    Delimeter->setCurrentIndex(s.Delimeter >= 0 && s.Delimeter < Delimeter->count() ? s.Delimeter : -1);
    Vorschau->setChecked(s.Vorschau);
    Explorer->setChecked(s.Explorer);
    MiniaturSpeicher->setValue(s.MiniaturSpeicher);
    const TListedTypes types = s.ListedTypes();
    TypRaw->setChecked(types.Raw);
    TypHeif->setChecked(types.Heif);
    TypTiff->setChecked(types.Tiff);
    Zwischenspeicher->setChecked(s.Zwischenspeicher);

    PlayEnd->setChecked(s.PlayEnd);
    KlangEnd->setText(s.KlangEnd);
    PlayErr->setChecked(s.PlayErr);
    KlangErr->setText(s.KlangErr);

    StdAusgabe->setChecked(s.StdAusgabe);
    StdOrdner->setText(s.StdOrdner);
    ZipAusgabe->setChecked(s.ZipAusgabe);
    ZipOrdner->setText(s.ZipOrdner);
    Start->setChecked(s.Start);
    StartOrdner->setText(s.StartOrdner);

    EigenBTSoft->setChecked(s.EigenBTSoft);
    BTSoft->setText(s.BTSoft);
    BASoft->setText(s.BASoft);
    GeoTagger->setText(s.GeoTagger);

    TreeView1->expandAll();
    // setCurrentItem emits a change only when the item differs, so showPage is called explicitly
    // to reset page and header on every opening.
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0)->child(PageAllgemein));
    showPage(PageAllgemein);
}

// exec returns Accepted only after a successful "Ok". "Schließen" and Escape give Rejected.
int TForm5::ShowModal() {
    PrepareShow();
    return exec();
}

TProgramSettings TForm5::SettingsFromControls() const {
    // The result starts as a copy of ProgramSettings. Fields the dialog does not show, such as
    // ZipVerschluesselung, keep their current values.
    TProgramSettings s = ProgramSettings;
    s.Beenden = Beenden->isChecked();
    s.Position = Position->isChecked();
    s.AutoSave = AutoSave->isChecked();
    s.ShowSave = ShowSave->isChecked();
    s.Gitter = Gitter->isChecked();
    s.ClearView = ClearView->isChecked();
    s.Norton = Norton->isChecked();
    s.Delete = Delete->isChecked();
    s.Insert = Insert->isChecked();
    s.InsOption = InsOption->checkedId();
    s.Delimeter = Delimeter->currentIndex();
    s.Vorschau = Vorschau->isChecked();
    s.Explorer = Explorer->isChecked();
    s.MiniaturSpeicher = MiniaturSpeicher->value();
    // Dateitypen is built from the three changeable boxes only; JPEG is not passed.
    s.Dateitypen = QString::fromStdString(
        TListedTypes{TypRaw->isChecked(), TypHeif->isChecked(), TypTiff->isChecked()}.Text());
    s.Zwischenspeicher = Zwischenspeicher->isChecked();

    s.PlayEnd = PlayEnd->isChecked();
    s.KlangEnd = KlangEnd->text();
    s.PlayErr = PlayErr->isChecked();
    s.KlangErr = KlangErr->text();

    s.StdAusgabe = StdAusgabe->isChecked();
    s.StdOrdner = StdOrdner->text();
    s.ZipAusgabe = ZipAusgabe->isChecked();
    s.ZipOrdner = ZipOrdner->text();
    s.Start = Start->isChecked();
    s.StartOrdner = StartOrdner->text();

    s.EigenBTSoft = EigenBTSoft->isChecked();
    s.BTSoft = BTSoft->text();
    s.BASoft = BASoft->text();
    s.GeoTagger = GeoTagger->text();
    return s;
}

QString TForm5::ValidationError() const {
    // The message is held by reference, which is valid because every entry binds one of the
    // file-scope constants above.
    const struct {
        const QCheckBox* box;
        const QLineEdit* edit;
        const QString& message;
    } checks[] = {
        {Start, StartOrdner, kFolderMissing},    {StdAusgabe, StdOrdner, kFolderMissing},
        {ZipAusgabe, ZipOrdner, kFolderMissing}, {PlayEnd, KlangEnd, kSoundMissing},
        {PlayErr, KlangErr, kSoundMissing},      {EigenBTSoft, BTSoft, kViewerMissing},
    };
    // The first failing row wins. If both Start and PlayEnd are ticked with empty edits, only the
    // folder message is returned. A text of spaces counts as empty.
    for (const auto& check : checks) {
        if (check.box->isChecked() && check.edit->text().trimmed().isEmpty()) {
            return check.message;
        }
    }
    return {};
}

void TForm5::Button1Click() {
    // A failed check returns before anything is read or written, so the file and ProgramSettings
    // stay as they were.
    if (const QString error = ValidationError(); !error.isEmpty()) {
        showError(error);
        return;
    }
    const TProgramSettings settings = SettingsFromControls();
    // The file is written before the values are taken over. A failed write leaves ProgramSettings
    // unchanged and the dialog open.
    if (!WriteSettings(SettingsFilePath(), settings)) {
        showError(QStringLiteral("Einstellungen wurden nicht erfolgreich gespeichert !"));
        return;
    }
    // The settings are assigned before SettingsApplied, so receivers such as the main window read
    // the new values.
    ProgramSettings = settings;
    emit SettingsApplied();
    showInformation(QStringLiteral("Einstellungen wurden erfolgreich gespeichert !"));
    // The dialog closes only after the user has dismissed the success message.
    accept();
}

void TForm5::Button2Click() {
    reject();
}

void TForm5::HelpButtonClick() {
    emit HelpRequested(120);
}

int TForm5::CurrentPage() const {
    return PageControl1->currentIndex();
}

// Escape takes the same path as "Schließen": nothing is saved.
void TForm5::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm5::TreeView1Change(QTreeWidgetItem* current) {
    // A null item, or the root "Optionen", has no page.
    if (!current || !current->parent()) {
        return;
    }
    // The index among the root's children equals the page index, because the children and the
    // stack share their order.
    mLastPage = current->parent()->indexOfChild(current);
    HeaderBar->setText(current->text(0));
    // Showing the page here as well keeps header and page together when the tree is driven by keys.
    showPage(mLastPage);
}

// Re-shows the remembered page. Clicking the root after choosing "Ordner" keeps "Ordner" in view,
// and its header too.
void TForm5::TreeView1Click() {
    showPage(mLastPage);
}

// The page must be 0 to 3, because the header text is read from the tree child of the same index.
// Only PageAllgemein and indexes taken from the tree are passed here.
void TForm5::showPage(int page) {
    mLastPage = page;
    PageControl1->setCurrentIndex(page);
    HeaderBar->setText(TreeView1->topLevelItem(0)->child(page)->text(0));
}
