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

const QString kFolderMissing = QStringLiteral("Bitte geben Sie einen Ordner an !");
const QString kSoundMissing = QStringLiteral("Bitte geben Sie ein Klangdatei an !");
const QString kViewerMissing = QStringLiteral("Bitte geben Sie einen Bildbetrachtungsprogramm an !");

const QString kSoundFilter = QStringLiteral("Klang (*.wav)");

QPushButton* searchButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setFixedWidth(30);
    return button;
}

/// A row of an edit and its search button, below a check box or label.
QHBoxLayout* editRow(QLineEdit* edit, QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

void connectFolderSearch(QPushButton* button, QLineEdit* edit) {
    QObject::connect(button, &QPushButton::clicked, edit, [edit] {
        const QString folder =
            BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen"), edit->text());
        if (!folder.isEmpty()) {
            edit->setText(folder);
        }
    });
}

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
        const QString named = QStandardPaths::findExecutable(edit->text().trimmed());
        const QString file = ChooseOpenFile(QStringLiteral("Datei suchen"), ProgramFileFilter(),
                                            named.isEmpty() ? ProgramsFolder() : named);
        if (!file.isEmpty()) {
            edit->setText(file);
        }
    });
}

} // namespace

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
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("Optionen")});
    for (const char* page : {"Allgemein", "Klänge", "Ordner", "Programme"}) {
        new QTreeWidgetItem(root, {QString::fromUtf8(page)});
    }

    mHeaderBar = new QLabel(QStringLiteral("Allgemein"), this);
    mHeaderBar->setObjectName(QStringLiteral("HeaderBar"));
    mHeaderBar->setFixedHeight(24);
    mHeaderBar->setIndent(8);
    mHeaderBar->setStyleSheet(QStringLiteral("background-color: #808080; color: white; font-weight: bold;"));

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addWidget(buildAllgemein());
    PageControl1->addWidget(buildKlaenge());
    PageControl1->addWidget(buildOrdner());
    PageControl1->addWidget(buildProgramme());

    mHelpButton = new QPushButton(QStringLiteral("Hilfe"), this);
    mHelpButton->setObjectName(QStringLiteral("HelpButton"));
    mHelpButton->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Schließen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(mHeaderBar);
    // On a small screen (or at a large scale) the pages scroll, so that the buttons below stay reachable.
    right->addWidget(ScrollingPages(PageControl1), 1);
    auto* body = new QHBoxLayout;
    body->addWidget(TreeView1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mHelpButton);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addLayout(body, 1);
    main->addLayout(buttons);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeView1Change(current); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    new TPageTreeKeys(TreeView1, [this](QTreeWidgetItem* item) { TreeView1Change(item); });
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(mHelpButton, &QPushButton::clicked, this, &TForm5::HelpButtonClick);
}

QWidget* TForm5::buildAllgemein() {
    auto* page = new QWidget(this);
    mBeenden = new QCheckBox(QStringLiteral("Programm ohne Abfrage beenden"), page);
    mPosition = new QCheckBox(QStringLiteral("Positionen speichern"), page);
    mAutoSave = new QCheckBox(QStringLiteral("Protokoll automatisch speichern"), page);
    mShowSave = new QCheckBox(QStringLiteral("Gespeicherte Liste sofort anzeigen"), page);
    mGitter = new QCheckBox(QStringLiteral("Gitterlinien anzeigen"), page);
    mClearView = new QCheckBox(QStringLiteral("Listanzeige nach der Verarbeitung löschen"), page);
    mNorton = new QCheckBox(QStringLiteral("Norton-Look aktivieren"), page);
    mDelete = new QCheckBox(QStringLiteral("Einträge über die Taste \"Entf\" aus der Liste entfernen"), page);
    mInsert = new QCheckBox(QStringLiteral("Mit der Taste \"Einfg\" Bilder zur Liste hinzufügen"), page);
    mVorschau = new QCheckBox(QStringLiteral("Vorschau anzeigen"), page);
    mExplorer = new QCheckBox(QStringLiteral("Explorer anzeigen"), page);

    mInsOption = new QButtonGroup(page);
    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(20, 0, 0, 0);
    choices->setSpacing(0);
    int id = 0;
    for (const char* text :
         {"Neuer Ordner, löscht die vorhandene Auswahl", "Einzelne Bilder ", "zusätzlichen Ordner"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), page);
        mInsOption->addButton(radio, id++);
        choices->addWidget(radio);
    }

    mDelimeter = new QComboBox(page);
    mDelimeter->addItems({QStringLiteral("Komma"), QStringLiteral("Semikolon"), QStringLiteral("Tab")});
    auto* delimeterRow = new QHBoxLayout;
    delimeterRow->addWidget(new QLabel(QStringLiteral("Trennzeichen für den CSV-Export:"), page));
    delimeterRow->addWidget(mDelimeter);
    delimeterRow->addStretch();

    mMiniaturSpeicher = new QSpinBox(page);
    mMiniaturSpeicher->setRange(kThumbnailMemoryMinMb, kThumbnailMemoryMaxMb);
    mMiniaturSpeicher->setSuffix(QStringLiteral(" MB"));
    auto* thumbnailRow = new QHBoxLayout;
    auto* thumbnailLabel = new QLabel(QStringLiteral("&Speicher für die Miniaturen der Liste:"), page);
    thumbnailLabel->setBuddy(mMiniaturSpeicher);
    thumbnailRow->addWidget(thumbnailLabel);
    thumbnailRow->addWidget(mMiniaturSpeicher);
    thumbnailRow->addStretch();

    auto* windowsRow = new QHBoxLayout;
    windowsRow->addWidget(mVorschau);
    windowsRow->addWidget(mExplorer);
    windowsRow->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(1);
    for (QWidget* box :
         {static_cast<QWidget*>(mBeenden), static_cast<QWidget*>(mPosition), static_cast<QWidget*>(mAutoSave),
          static_cast<QWidget*>(mShowSave), static_cast<QWidget*>(mGitter), static_cast<QWidget*>(mClearView),
          static_cast<QWidget*>(mNorton), static_cast<QWidget*>(mDelete), static_cast<QWidget*>(mInsert)}) {
        layout->addWidget(box);
    }
    layout->addLayout(choices);
    layout->addLayout(delimeterRow);
    layout->addLayout(thumbnailRow);
    layout->addLayout(windowsRow);
    layout->addStretch();
    // Tab goes down the page as it reads: the thumbnails' memory and the window boxes stand below the
    // separator row.
    QWidget::setTabOrder(mDelimeter, mMiniaturSpeicher);
    QWidget::setTabOrder(mMiniaturSpeicher, mVorschau);
    QWidget::setTabOrder(mVorschau, mExplorer);
    return page;
}

QWidget* TForm5::buildKlaenge() {
    auto* page = new QWidget(this);
    mPlayEnd = new QCheckBox(QStringLiteral("Klang abspielen wenn Verarbeitung beendet wurde"), page);
    mKlangEnd = new QLineEdit(page);
    mKlangEndSearch = searchButton(page);
    mPlayErr = new QCheckBox(QStringLiteral("Klang abspielen wenn ein Fehler auftritt"), page);
    mKlangErr = new QLineEdit(page);
    mKlangErrSearch = searchButton(page);
    connectFileSearch(mKlangEndSearch, mKlangEnd, kSoundFilter);
    connectFileSearch(mKlangErrSearch, mKlangErr, kSoundFilter);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(mPlayEnd);
    layout->addLayout(editRow(mKlangEnd, mKlangEndSearch));
    layout->addSpacing(12);
    layout->addWidget(mPlayErr);
    layout->addLayout(editRow(mKlangErr, mKlangErrSearch));
    layout->addStretch();
    return page;
}

QWidget* TForm5::buildOrdner() {
    auto* page = new QWidget(this);
    mStdAusgabe = new QCheckBox(QStringLiteral("Standart-Ausgabeordner vorblenden"), page);
    mStdOrdner = new QLineEdit(page);
    mStdOrdnerSearch = searchButton(page);
    mZipAusgabe = new QCheckBox(QStringLiteral("Standart-Zipordner vorblenden"), page);
    mZipOrdner = new QLineEdit(page);
    mZipOrdnerSearch = searchButton(page);
    mStart = new QCheckBox(QStringLiteral("Programm immer im folgenden Ordner starten"), page);
    mStartOrdner = new QLineEdit(page);
    mStartOrdnerSearch = searchButton(page);
    connectFolderSearch(mStdOrdnerSearch, mStdOrdner);
    connectFolderSearch(mZipOrdnerSearch, mZipOrdner);
    connectFolderSearch(mStartOrdnerSearch, mStartOrdner);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(mStdAusgabe);
    layout->addLayout(editRow(mStdOrdner, mStdOrdnerSearch));
    layout->addSpacing(12);
    layout->addWidget(mZipAusgabe);
    layout->addLayout(editRow(mZipOrdner, mZipOrdnerSearch));
    layout->addSpacing(12);
    layout->addWidget(mStart);
    layout->addLayout(editRow(mStartOrdner, mStartOrdnerSearch));
    layout->addStretch();
    return page;
}

QWidget* TForm5::buildProgramme() {
    auto* page = new QWidget(this);
    mEigenBTSoft =
        new QCheckBox(QStringLiteral("Eigenes Bildbetrachtungs-Software verwenden. Ansonsten"), page);
    auto* defaultNote = new QLabel(QStringLiteral("wird das Standartprogramm benutzt."), page);
    defaultNote->setIndent(20);
    mBTSoft = new QLineEdit(page);
    mBTSoftSearch = searchButton(page);
    mBASoft = new QLineEdit(page);
    mBASoftSearch = searchButton(page);
    mGeoTagger = new QLineEdit(page);
    mGeoTaggerSearch = searchButton(page);
    connectProgramSearch(mBTSoftSearch, mBTSoft);
    connectProgramSearch(mBASoftSearch, mBASoft);
    connectProgramSearch(mGeoTaggerSearch, mGeoTagger);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(mEigenBTSoft);
    layout->addWidget(defaultNote);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Bildbetrachtungs-Software:"), page));
    layout->addLayout(editRow(mBTSoft, mBTSoftSearch));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Bildverarbeitungs-Software:"), page));
    layout->addLayout(editRow(mBASoft, mBASoftSearch));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Geotagger-Software:"), page));
    layout->addLayout(editRow(mGeoTagger, mGeoTaggerSearch));
    layout->addStretch();
    return page;
}

void TForm5::PrepareShow() {
    const TProgramSettings& s = ProgramSettings;
    mBeenden->setChecked(s.Beenden);
    mPosition->setChecked(s.Position);
    mAutoSave->setChecked(s.AutoSave);
    mShowSave->setChecked(s.ShowSave);
    mGitter->setChecked(s.Gitter);
    mClearView->setChecked(s.ClearView);
    mNorton->setChecked(s.Norton);
    mDelete->setChecked(s.Delete);
    mInsert->setChecked(s.Insert);
    // An out-of-range value from the file leaves no choice ticked; "Ok" then writes -1, which the Insert
    // key ignores as well.
    mInsOption->setExclusive(false);
    for (QAbstractButton* button : mInsOption->buttons()) {
        button->setChecked(mInsOption->id(button) == s.InsOption);
    }
    mInsOption->setExclusive(true);
    mDelimeter->setCurrentIndex(s.Delimeter >= 0 && s.Delimeter < mDelimeter->count() ? s.Delimeter : -1);
    mVorschau->setChecked(s.Vorschau);
    mExplorer->setChecked(s.Explorer);
    mMiniaturSpeicher->setValue(s.MiniaturSpeicher);

    mPlayEnd->setChecked(s.PlayEnd);
    mKlangEnd->setText(s.KlangEnd);
    mPlayErr->setChecked(s.PlayErr);
    mKlangErr->setText(s.KlangErr);

    mStdAusgabe->setChecked(s.StdAusgabe);
    mStdOrdner->setText(s.StdOrdner);
    mZipAusgabe->setChecked(s.ZipAusgabe);
    mZipOrdner->setText(s.ZipOrdner);
    mStart->setChecked(s.Start);
    mStartOrdner->setText(s.StartOrdner);

    mEigenBTSoft->setChecked(s.EigenBTSoft);
    mBTSoft->setText(s.BTSoft);
    mBASoft->setText(s.BASoft);
    mGeoTagger->setText(s.GeoTagger);

    TreeView1->expandAll();
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0)->child(PageAllgemein));
    showPage(PageAllgemein);
}

int TForm5::ShowModal() {
    PrepareShow();
    return exec();
}

TProgramSettings TForm5::SettingsFromControls() const {
    TProgramSettings s = ProgramSettings;
    s.Beenden = mBeenden->isChecked();
    s.Position = mPosition->isChecked();
    s.AutoSave = mAutoSave->isChecked();
    s.ShowSave = mShowSave->isChecked();
    s.Gitter = mGitter->isChecked();
    s.ClearView = mClearView->isChecked();
    s.Norton = mNorton->isChecked();
    s.Delete = mDelete->isChecked();
    s.Insert = mInsert->isChecked();
    s.InsOption = mInsOption->checkedId();
    s.Delimeter = mDelimeter->currentIndex();
    s.Vorschau = mVorschau->isChecked();
    s.Explorer = mExplorer->isChecked();
    s.MiniaturSpeicher = mMiniaturSpeicher->value();

    s.PlayEnd = mPlayEnd->isChecked();
    s.KlangEnd = mKlangEnd->text();
    s.PlayErr = mPlayErr->isChecked();
    s.KlangErr = mKlangErr->text();

    s.StdAusgabe = mStdAusgabe->isChecked();
    s.StdOrdner = mStdOrdner->text();
    s.ZipAusgabe = mZipAusgabe->isChecked();
    s.ZipOrdner = mZipOrdner->text();
    s.Start = mStart->isChecked();
    s.StartOrdner = mStartOrdner->text();

    s.EigenBTSoft = mEigenBTSoft->isChecked();
    s.BTSoft = mBTSoft->text();
    s.BASoft = mBASoft->text();
    s.GeoTagger = mGeoTagger->text();
    return s;
}

QString TForm5::ValidationError() const {
    const struct {
        const QCheckBox* box;
        const QLineEdit* edit;
        const QString& message;
    } checks[] = {
        {mStart, mStartOrdner, kFolderMissing},    {mStdAusgabe, mStdOrdner, kFolderMissing},
        {mZipAusgabe, mZipOrdner, kFolderMissing}, {mPlayEnd, mKlangEnd, kSoundMissing},
        {mPlayErr, mKlangErr, kSoundMissing},      {mEigenBTSoft, mBTSoft, kViewerMissing},
    };
    for (const auto& check : checks) {
        if (check.box->isChecked() && check.edit->text().trimmed().isEmpty()) {
            return check.message;
        }
    }
    return {};
}

void TForm5::Button1Click() {
    if (const QString error = ValidationError(); !error.isEmpty()) {
        showError(error);
        return;
    }
    const TProgramSettings settings = SettingsFromControls();
    if (!WriteSettings(SettingsFilePath(), settings)) {
        showError(QStringLiteral("Einstellungen wurden nicht erfolgreich gespeichert !"));
        return;
    }
    ProgramSettings = settings;
    emit SettingsApplied();
    showInformation(QStringLiteral("Einstellungen wurden erfolgreich gespeichert !"));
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

void TForm5::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm5::TreeView1Change(QTreeWidgetItem* current) {
    if (!current || !current->parent()) {
        return;
    }
    mLastPage = current->parent()->indexOfChild(current);
    mHeaderBar->setText(current->text(0));
    // Showing the page here as well keeps header and page together when the tree is driven by keys.
    showPage(mLastPage);
}

void TForm5::TreeView1Click() {
    showPage(mLastPage);
}

void TForm5::showPage(int page) {
    mLastPage = page;
    PageControl1->setCurrentIndex(page);
    mHeaderBar->setText(TreeView1->topLevelItem(0)->child(page)->text(0));
}
