// SPDX-License-Identifier: MIT
#include "lumora/jobs/ui/Umbenennen.h"

#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/Placeholders.h"
#include "lumora/jobs/RenameChecks.h"
#include "lumora/jobs/RenameJob.h"
#include "lumora/jobs/RenamePreviewModel.h"
#include "lumora/jobs/ResizeImage.h"
#include "lumora/jobs/ui/Passwort.h"
#include "support/FileWriter.h"
#include "support/widgets/PageTreeKeys.h"
#include "support/widgets/ScreenFit.h"
#include "support/widgets/ShellTools.h"
#include "support/widgets/UserDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

/// `caption` as a menu text with a mnemonic on its first letter or digit not yet in `used` (which gets
/// it); a literal "&" is kept as one. Without a free character the caption has none.
QString withFreeMnemonic(const QString& caption, QString* used) {
    // The ampersands are doubled first and the scan then runs over that escaped text; '&' is no
    // letter, so it is skipped. Letters are compared in lower case, so "D" and "d" count as one
    // mnemonic. Example: "Datum & Zeit" with "d" used becomes "D&atum && Zeit", and `used` becomes
    // "da".
    QString text = caption;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i).toLower();
        if (c.isLetterOrNumber() && !used->contains(c)) {
            used->append(c);
            return text.insert(i, QLatin1Char('&'));
        }
    }
    return text;
}

// Sent unchanged with HelpRequested by the help button.
constexpr int HelpTopic = 190;
// The order must match the order in which the constructor adds the pages to Pages, because
// showPage turns a name's index in this list into the stack index. The tree's children are made
// from this list too, so Button1Click can find the preview item by the same index.
const QStringList kPageNames{QStringLiteral("Name"),         QStringLiteral("Aktion"),
                             QStringLiteral("Auflösung"),    QStringLiteral("Packen"),
                             QStringLiteral("Beschreibung"), QStringLiteral("EXIF"),
                             QStringLiteral("Vorschau")};
// Must be one of kPageNames, or showPage would never fit the preview columns and Button1Click
// would ask for child -1.
const QString kPreviewPage = QStringLiteral("Vorschau");
const QString kTextFilter = QStringLiteral("Text (*.txt)");

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QToolButton* iconButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    return button;
}

// Clearing sets an empty style sheet on the field, which drops any other style sheet set on it;
// the "invalid" property follows the same flag.
void markInvalid(QLineEdit* field, bool invalid) {
    field->setStyleSheet(invalid ? QStringLiteral("background-color: #ffd0d0;") : QString());
    field->setProperty("invalid", invalid);
}

} // namespace

// Both dialogs may be null; every use below checks before calling exec() or asking them for a
// password.
TForm2::TForm2(TImageListModel& rows, TForm6* passwordDialog, QDialog* newFolderDialog, QWidget* parent)
    : QDialog(parent), mRows(rows), mPasswordDialog(passwordDialog), mNewFolderDialog(newFolderDialog) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Umbenennen"));
    // 538 x 403 as designed; larger where this system's font needs more room, so no text is cut.
    setMinimumSize(538, 403);
    setSizeGripEnabled(false);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(130);
    // The root item's text is not a page name, so selecting it leaves the shown page as it was.
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("Vorgaben")});
    for (const QString& name : kPageNames) {
        new QTreeWidgetItem(root, {name});
    }
    TitleBar = new QLabel(this);
    TitleBar->setAutoFillBackground(true);
    QPalette grey = TitleBar->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    grey.setColor(QPalette::WindowText, Qt::white);
    TitleBar->setPalette(grey);
    QFont bold = TitleBar->font();
    bold.setBold(true);
    TitleBar->setFont(bold);
    TitleBar->setContentsMargins(6, 3, 6, 3);

    // Same order as kPageNames; see there.
    Pages = new QStackedWidget(this);
    Pages->addWidget(buildNamePage());
    Pages->addWidget(buildActionPage());
    Pages->addWidget(buildResizePage());
    Pages->addWidget(buildPackPage());
    Pages->addWidget(buildDescriptionPage());
    Pages->addWidget(buildExifPage());
    Pages->addWidget(buildPreviewPage());

    HelpButton = new QToolButton(this);
    HelpButton->setText(QStringLiteral("?"));
    ButtonNewFolder = new QPushButton(QStringLiteral("Neuer Ordner"), this);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    // Auto-default off, so a focused button does not take Enter away from Ok.
    for (QPushButton* button : {ButtonNewFolder, Button1, Button2}) {
        button->setAutoDefault(false);
    }
    // Enter in a field means "Ok", as in the other dialogs.
    Button1->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addWidget(TitleBar);
    // On a small screen (or at a large scale) the pages scroll, so that the buttons below stay reachable.
    right->addWidget(ScrollingPages(Pages), 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(TreeView1);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    buttons->addWidget(ButtonNewFolder);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Selecting the root sets the title to "Vorgaben" here, while showPage finds no page of that
    // name and leaves the page as it was.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        TitleBar->setText(item != nullptr ? item->text(0) : QString());
        // The arrow keys walk the tree; the page follows as it does on a click.
        TreeView1Click(item);
    });
    // TPageTreeKeys gets the same page-switching callback as a click.
    new TPageTreeKeys(TreeView1, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    connect(HelpButton, &QToolButton::clicked, this, [this] { emit HelpRequested(HelpTopic); });
    connect(ButtonNewFolder, &QPushButton::clicked, this, [this] {
        if (mNewFolderDialog != nullptr) {
            // The new-folder dialog runs modally on top of this one.
            mNewFolderDialog->exec();
        }
    });
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    // Abbrechen only rejects; the rejected signal also ends any wait of Ok for the preview (see
    // connectPreview).
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, because it connects to fields that the page builders create.
    connectPreview();
}

QWidget* TForm2::buildNamePage() {
    auto* page = new QWidget(this);
    EditPattern = new THistoryEdit(page);
    ButtonPlaceholders = new QToolButton(page);
    ButtonPlaceholders->setText(QStringLiteral("Platzhalter"));
    ButtonPlaceholders->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(ButtonPlaceholders);
    const char* group = nullptr;
    QString mnemonics;
    // Placeholders without a menu group can only be typed. A section header is added whenever the
    // group text differs from the one before, compared by content, so the sections follow the
    // order of Placeholders(). One `mnemonics` string serves the whole menu, so no two entries
    // share a letter.
    for (const TPlaceholder& placeholder : Placeholders()) {
        if (placeholder.MenuGroup == nullptr) {
            continue; // typed only
        }
        if (group == nullptr || qstrcmp(group, placeholder.MenuGroup) != 0) {
            group = placeholder.MenuGroup;
            menu->addSection(QString::fromUtf8(group));
        }
        // The token is captured by value, so each action appends its own text.
        const QString token = QLatin1String(placeholder.Token);
        menu->addAction(withFreeMnemonic(QString::fromUtf8(placeholder.MenuCaption), &mnemonics), this,
                        [this, token] { AppendPlaceholder(token); });
    }
    ButtonPlaceholders->setMenu(menu);

    CheckSeparator = new QCheckBox(QStringLiteral("Trennzeichen verwenden"), page);
    ComboSeparator = new QComboBox(page);
    ComboSeparator->addItems(
        {QStringLiteral("Strich"), QStringLiteral("Unterstrich"), QStringLiteral("Punkt")});
    // No entry at first: CurrentOptions then gives an empty Separator.
    ComboSeparator->setCurrentIndex(-1);
    SpinStart = new QSpinBox(page);
    // The counter starts at 1 to 9999, and 1 to 9 digits are allowed.
    SpinStart->setRange(1, 9999);
    SpinStart->setValue(1);
    CheckZeroPad = new QCheckBox(QStringLiteral("Zähler mit Nullen formatieren"), page);
    SpinDigits = new QSpinBox(page);
    SpinDigits->setRange(1, 9);
    SpinDigits->setValue(1);
    CheckCounterFirst = new QCheckBox(QStringLiteral("Zähler an Dateinamen voranstellen."), page);
    CheckUpper = new QCheckBox(QStringLiteral("Dateiname in Großbuchstaben umwandeln."), page);
    CheckLower = new QCheckBox(QStringLiteral("Dateiname in Kleinbuchstaben umwandeln."), page);
    EditTimeOffset = new QLineEdit(page);
    EditTimeOffset->setPlaceholderText(TimeOffsetHint);

    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(EditPattern, 1);
    patternRow->addWidget(ButtonPlaceholders);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(CheckSeparator);
    separatorRow->addWidget(ComboSeparator);
    separatorRow->addStretch();
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(SpinStart);
    counterRow->addWidget(CheckZeroPad);
    counterRow->addWidget(new QLabel(QStringLiteral("Stellen:"), page));
    counterRow->addWidget(SpinDigits);
    counterRow->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Geben Sie bitte hier den neuen Namen der Datei an."), page));
    layout->addLayout(patternRow);
    layout->addLayout(separatorRow);
    layout->addWidget(
        note(QStringLiteral("Leerzeichen im Dateinamen werden durch das Trennzeichen ersetzt."), page));
    layout->addWidget(note(QStringLiteral("Ansonsten ist das Trennzeichen: Blank."), page));
    layout->addWidget(
        new QLabel(QStringLiteral("Geben Sie bitte hier den Startzähler für die Numerierung an:"), page));
    layout->addLayout(counterRow);
    layout->addWidget(CheckCounterFirst);
    layout->addWidget(CheckUpper);
    layout->addWidget(CheckLower);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(new QLabel(QStringLiteral("Zeitkorrektur:"), page));
    offsetRow->addWidget(EditTimeOffset);
    offsetRow->addStretch();
    layout->addLayout(offsetRow);
    layout->addStretch();

    // The pattern is checked when the field is left, not on each key. The case boxes react to
    // clicked, not toggled, so the setChecked in CaseBoxClick does not call it again.
    connect(EditPattern, &THistoryEdit::Exited, this, [this] { NameFieldExit(EditPattern); });
    connect(CheckUpper, &QCheckBox::clicked, this, [this] { CaseBoxClick(CheckUpper); });
    connect(CheckLower, &QCheckBox::clicked, this, [this] { CaseBoxClick(CheckLower); });
    return page;
}

QWidget* TForm2::buildActionPage() {
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("Dateien umbenennen"), page);
    RadioInPlace = new QRadioButton(QStringLiteral("1. im originalen Ordner "), group);
    RadioCopy = new QRadioButton(QStringLiteral("2. und kopieren nach:"), group);
    RadioMove = new QRadioButton(QStringLiteral("3. und verschieben nach:"), group);
    RadioGroup1 = new QButtonGroup(this);
    // The button ids are the RenameMode values, so CurrentOptions can cast checkedId() back to the
    // mode.
    RadioGroup1->addButton(RadioInPlace, static_cast<int>(RenameMode::InPlace));
    RadioGroup1->addButton(RadioCopy, static_cast<int>(RenameMode::CopyTo));
    RadioGroup1->addButton(RadioMove, static_cast<int>(RenameMode::MoveTo));
    RadioInPlace->setChecked(true);
    EditTargetFolder = new THistoryEdit(group);
    ButtonTargetFolder = iconButton(group, QStyle::SP_DirOpenIcon, QStringLiteral("Ordner auswählen"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Zielordner:"), group));
    folderRow->addWidget(EditTargetFolder, 1);
    folderRow->addWidget(ButtonTargetFolder);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RadioInPlace);
    groupLayout->addWidget(RadioCopy);
    groupLayout->addWidget(RadioMove);
    groupLayout->addLayout(folderRow);

    auto* information = new QGroupBox(QStringLiteral("Information"), page);
    auto* informationLayout = new QVBoxLayout(information);
    for (const QString& text :
         {QStringLiteral(
              "1. Benennt die Originalen Dateien um. Hierzu wird kein Ordner\nbenötigt. Die Dateien werden "
              "im Originalen Ordner umbenannt."),
          QStringLiteral(
              "2. Kopiert die Dateien in den angegebenen Ordner und benennt\ndiese um. Die Originalen "
              "Dateien bleiben erhalten."),
          QStringLiteral("3. Originale Dateien werden umbenannt und in den angegeben\nOrdner verschoben.")}) {
        informationLayout->addWidget(new QLabel(text, information));
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(information);
    layout->addStretch();

    // Called once so the folder field starts disabled for the preset in-place mode.
    RadioGroup1Click();
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(ButtonTargetFolder, &QToolButton::clicked, this, [this] { FolderButtonClick(EditTargetFolder); });
    return page;
}

QWidget* TForm2::buildResizePage() {
    auto* page = new QWidget(this);
    CheckResize = new QCheckBox(
        QStringLiteral(
            "Auflösung der Bilder ändern. Bitte beachten Sie das das Format\nder Bilder geändert wird !"),
        page);
    SliderQuality = new QSlider(Qt::Horizontal, page);
    SliderQuality->setRange(0, 100);
    SliderQuality->setTickPosition(QSlider::NoTicks);
    SliderQuality->setValue(100);
    LabelQuality = new QLabel(QStringLiteral("100"), page);
    ComboSize = new QComboBox(page);
    // The entry order must match the TResizeChoice values: CurrentOptions casts the index, and the
    // spin box below is enabled only at the LongSide index.
    ComboSize->addItems({QStringLiteral("640x480"), QStringLiteral("800x600"), QStringLiteral("1024x768"),
                         QStringLiteral("Lange Seite:")});
    ComboSize->setCurrentIndex(-1);
    SpinLongSide = new QSpinBox(page);
    SpinLongSide->setRange(MinResizeLongSide, MaxResizeLongSide);
    // Starts at the default of a fresh RenameOptions.
    SpinLongSide->setValue(RenameOptions().ResizeLongSide);
    SpinLongSide->setSuffix(QStringLiteral(" Pixel"));
    SpinLongSide->setEnabled(false);

    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(new QLabel(QStringLiteral("niedrig"), page));
    sliderRow->addWidget(SliderQuality, 1);
    sliderRow->addWidget(new QLabel(QStringLiteral("hoch"), page));
    sliderRow->addWidget(LabelQuality);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Größe:"), page));
    sizeRow->addWidget(ComboSize);
    sizeRow->addWidget(SpinLongSide);
    sizeRow->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CheckResize);
    layout->addWidget(new QLabel(QStringLiteral("Kompression:"), page));
    layout->addLayout(sliderRow);
    layout->addLayout(sizeRow);
    layout->addWidget(note(QStringLiteral("Das Bild wird in die Größe eingepasst, hochkant in die gedrehte "
                                          "Größe; das Seitenverhältnis bleibt. Kleinere Bilder bleiben, wie "
                                          "sie sind."),
                           page));
    layout->addStretch();

    connect(SliderQuality, &QSlider::valueChanged, this,
            [this](int value) { LabelQuality->setText(QString::number(value)); });
    connect(ComboSize, &QComboBox::currentIndexChanged, this, [this](int index) {
        SpinLongSide->setEnabled(index == static_cast<int>(TResizeChoice::LongSide));
    });
    return page;
}

QWidget* TForm2::buildPackPage() {
    auto* page = new QWidget(this);
    CheckPack = new QCheckBox(QStringLiteral("Dateien nach dem umbenennen packen"), page);
    CheckMoveIntoZip = new QCheckBox(QStringLiteral("Dateien in Zip-Datei verschieben"), page);
    CheckStorePaths = new QCheckBox(QStringLiteral("Pfadname der Dateien mitspeichern"), page);
    CheckPassword = new QCheckBox(QStringLiteral("Zip-Datei mit Passwort schützen"), page);
    ButtonPassword = new QPushButton(QStringLiteral("Passwort"), page);
    ButtonPassword->setAutoDefault(false);
    EditZipName = new THistoryEdit(page);
    EditZipFolder = new THistoryEdit(page);
    ButtonZipFolder = iconButton(page, QStyle::SP_DirOpenIcon, QStringLiteral("Ordner suchen"));

    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(CheckPassword);
    passwordRow->addWidget(ButtonPassword);
    passwordRow->addStretch();
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(EditZipFolder, 1);
    folderRow->addWidget(ButtonZipFolder);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CheckPack);
    layout->addWidget(CheckMoveIntoZip);
    layout->addWidget(CheckStorePaths);
    layout->addLayout(passwordRow);
    layout->addWidget(new QLabel(QStringLiteral("Name der Zip-Datei:"), page));
    layout->addWidget(EditZipName);
    layout->addWidget(new QLabel(QStringLiteral("Ausgabeordner:"), page));
    layout->addLayout(folderRow);
    layout->addWidget(
        note(QStringLiteral("Hinweis: Geben Sie bitte den Dateinamen immer ohne Endung an !"), page));
    layout->addStretch();

    // Opens the password dialog only when the box has just been checked; unchecking asks nothing.
    connect(CheckPassword, &QCheckBox::clicked, this, [this] { CheckBoxPasswordClick(); });
    connect(ButtonPassword, &QPushButton::clicked, this, [this] {
        if (mPasswordDialog != nullptr) {
            mPasswordDialog->exec();
        }
    });
    connect(EditZipName, &THistoryEdit::Exited, this, [this] { NameFieldExit(EditZipName); });
    connect(ButtonZipFolder, &QToolButton::clicked, this, [this] { FolderButtonClick(EditZipFolder); });
    return page;
}

QWidget* TForm2::buildDescriptionPage() {
    auto* page = new QWidget(this);
    CheckDescription =
        new QCheckBox(QStringLiteral("Datei mit einer zusätzlichen Beschreibung der Dateien anlegen"), page);
    EditDescriptionName = new QLineEdit(QStringLiteral("Liesmich.txt"), page);
    MemoDescription = new QPlainTextEdit(page);
    MemoDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ButtonLoadText = iconButton(page, QStyle::SP_DialogOpenButton, QStringLiteral("Datei suchen"));
    ButtonSaveText = iconButton(page, QStyle::SP_DialogSaveButton, QStringLiteral("Datei speichern"));
    ButtonCopy = iconButton(page, QStyle::SP_FileDialogDetailedView, QStringLiteral("Kopieren"));
    ButtonCut = iconButton(page, QStyle::SP_DialogDiscardButton, QStringLiteral("Ausschneiden"));
    ButtonPaste = iconButton(page, QStyle::SP_FileDialogContentsView, QStringLiteral("Einfügen"));
    ButtonClearText = iconButton(page, QStyle::SP_TrashIcon, QStringLiteral("Löschen"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name der Datei:"), page));
    nameRow->addWidget(EditDescriptionName, 1);
    auto* tools = new QHBoxLayout;
    for (QToolButton* button :
         {ButtonLoadText, ButtonSaveText, ButtonCopy, ButtonCut, ButtonPaste, ButtonClearText}) {
        tools->addWidget(button);
    }
    tools->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CheckDescription);
    layout->addWidget(note(
        QStringLiteral("Legt eine externe Datei mit einer zusätzlichen Beschreibung der\nBilder an."), page));
    layout->addLayout(nameRow);
    layout->addLayout(tools);
    layout->addWidget(MemoDescription, 1);

    connect(ButtonLoadText, &QToolButton::clicked, this, &TForm2::loadDescription);
    connect(ButtonSaveText, &QToolButton::clicked, this, &TForm2::saveDescription);
    // These buttons use the text edit's own clipboard and clear slots.
    connect(ButtonCopy, &QToolButton::clicked, MemoDescription, &QPlainTextEdit::copy);
    connect(ButtonCut, &QToolButton::clicked, MemoDescription, &QPlainTextEdit::cut);
    connect(ButtonPaste, &QToolButton::clicked, MemoDescription, &QPlainTextEdit::paste);
    connect(ButtonClearText, &QToolButton::clicked, MemoDescription, &QPlainTextEdit::clear);
    return page;
}

QWidget* TForm2::buildExifPage() {
    auto* page = new QWidget(this);
    CheckExif = new QCheckBox(QStringLiteral("Datei mit Exif - Informationen anlegen"), page);
    // Radio buttons are exclusive within their parent, so the two group boxes make two independent
    // choices: one file per image or one for all, and text or HTML.
    auto* which = new QGroupBox(page);
    RadioPerImage = new QRadioButton(
        QStringLiteral("Zusätzliche Datei mit den EXIF-Informationen pro Bild anlegen"), which);
    RadioAllInOne = new QRadioButton(
        QStringLiteral("Zusätzliche Datei mit den EXIF-Informationen aller Bilder anlegen"), which);
    RadioPerImage->setChecked(true);
    auto* whichLayout = new QVBoxLayout(which);
    whichLayout->addWidget(RadioPerImage);
    whichLayout->addWidget(RadioAllInOne);
    auto* format = new QGroupBox(QStringLiteral("Anlegen"), page);
    RadioText = new QRadioButton(QStringLiteral("als Text"), format);
    RadioHtml = new QRadioButton(QStringLiteral("als HTML"), format);
    RadioText->setChecked(true);
    auto* formatLayout = new QHBoxLayout(format);
    formatLayout->addWidget(RadioText);
    formatLayout->addWidget(RadioHtml);
    EditExifName = new THistoryEdit(page);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), page));
    nameRow->addWidget(EditExifName, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CheckExif);
    layout->addWidget(which);
    layout->addWidget(format);
    layout->addLayout(nameRow);
    layout->addWidget(
        note(QStringLiteral("Geben Sie bitte bei dieser Optionen keinen Dateinamen an."), page));
    layout->addStretch();

    connect(EditExifName, &THistoryEdit::Exited, this, [this] { NameFieldExit(EditExifName); });
    return page;
}

QWidget* TForm2::buildPreviewPage() {
    auto* page = new QWidget(this);
    // The previewer is parented to the dialog, and the list shows the previewer's own model.
    Previewer = new TRenamePreviewer(this);
    LabelPreviewSummary = new QLabel(page);
    LabelPreviewSummary->setWordWrap(true);
    ListPreview = new QTreeView(page);
    // Every row is one line high: the view lays out ten thousand rows without measuring each.
    ListPreview->setUniformRowHeights(true);
    ListPreview->setRootIsDecorated(false);
    ListPreview->setItemsExpandable(false);
    ListPreview->setAlternatingRowColors(true);
    ListPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListPreview->setModel(&Previewer->Model());
    ListPreview->header()->setStretchLastSection(true);
    // These widths are kept only until fitPreviewColumns fits the columns to the rows in sight.
    ListPreview->header()->resizeSection(TRenamePreviewModel::ColumnOldName, 120);
    ListPreview->header()->resizeSection(TRenamePreviewModel::ColumnNewName, 140);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(LabelPreviewSummary);
    layout->addWidget(ListPreview, 1);
    return page;
}

TPreviewRequest TForm2::previewRequest() const {
    // Both the current field values and the list's rows at the time of the call.
    return {CurrentOptions(), mRows.Rows()};
}

void TForm2::connectPreview() {
    // The previewer can build the request itself from the fields as they are when it asks.
    Previewer->SetSource([this] { return previewRequest(); });
    connect(Previewer, &TRenamePreviewer::PreviewStarted, this,
            [this] { LabelPreviewSummary->setText(QStringLiteral("Die Vorschau wird berechnet ...")); });
    // If Ok waited for this preview while the dialog is visible, Ok is run again, so all checks
    // run again on the finished plan.
    connect(Previewer, &TRenamePreviewer::PreviewReady, this, [this] {
        LabelPreviewSummary->setText(PreviewSummary(Previewer->Model().Preview()));
        fitPreviewColumns();
        if (mOkWaitsForPreview && isVisible()) {
            stopWaitingForPreview();
            Button1Click();
        }
    });
    // A dialog closed while Ok waited does not go on by itself when it is opened again.
    connect(this, &QDialog::rejected, this, &TForm2::stopWaitingForPreview);
    // Every field the new names or the summary depend on plans again, once typing pauses.
    const auto schedule = [this] {
        Previewer->Schedule();
    };
    // Only these fields replan; the zip, description and EXIF fields are not connected.
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(EditPattern), EditTimeOffset, static_cast<QLineEdit*>(EditTargetFolder)}) {
        connect(field, &QLineEdit::textChanged, this, schedule);
    }
    for (QSpinBox* spin : {SpinStart, SpinDigits}) {
        connect(spin, &QSpinBox::valueChanged, this, schedule);
    }
    for (QCheckBox* box :
         {CheckSeparator, CheckZeroPad, CheckCounterFirst, CheckUpper, CheckLower, CheckResize, CheckPack}) {
        connect(box, &QCheckBox::toggled, this, schedule);
    }
    connect(ComboSeparator, &QComboBox::currentIndexChanged, this, schedule);
    connect(RadioGroup1, &QButtonGroup::idToggled, this, schedule);
}

// Each name column is fitted to its contents, then capped. Example: a viewport 500 wide gives a
// cap of 200, so contents 260 wide get 200 and contents 90 wide keep 90.
void TForm2::fitPreviewColumns() {
    // The names as wide as the rows in sight, but each at most two fifths of the list, so the reasons
    // stay in sight. A hidden list has no rows in sight: it is fitted when its page is shown.
    if (!ListPreview->isVisible()) {
        return;
    }
    const int widest = ListPreview->viewport()->width() * 2 / 5;
    for (const int column : {TRenamePreviewModel::ColumnOldName, TRenamePreviewModel::ColumnNewName}) {
        ListPreview->resizeColumnToContents(column);
        ListPreview->header()->resizeSection(column, std::min(ListPreview->columnWidth(column), widest));
    }
}

// Ok is usable again, and a later PreviewReady no longer runs Ok.
void TForm2::stopWaitingForPreview() {
    mOkWaitsForPreview = false;
    Button1->setEnabled(true);
}

// There are three outcomes. A current preview gives its problem count at once. A plan that must
// read files starts the preview and returns nothing, so Ok stops and goes on from PreviewReady.
// Otherwise the plan is made right here from the rows alone.
std::optional<int> TForm2::planProblems(const RenameOptions& options) {
    if (Previewer->IsCurrent()) {
        return Previewer->Model().Preview().Problems;
    }
    if (PlanReadsFiles(options)) {
        // Reading thousands of photos would hold up the window: Ok goes on when the preview has them.
        mOkWaitsForPreview = true;
        Button1->setEnabled(false);
        Previewer->Start(previewRequest());
        return std::nullopt;
    }
    // A change is still on its way to the preview; planning from the list alone is quick.
    const TSystemClock clock;
    // The current time comes from a TSystemClock made for this one plan.
    return MakeRenamePreview(PlanRename(options, mRows.Rows(), clock), options).Problems;
}

void TForm2::OpenRenameDialog(const TRenameDialogSetup& setup) {
    // An empty list shows a note and opens no dialog.
    if (mRows.Count() == 0) {
        showInformation(RenameDialogText::NoImages);
        return;
    }
    // The setup folders replace the field text only when their flag is set; otherwise the text
    // from the last opening stays.
    if (setup.StdAusgabe) {
        EditTargetFolder->setText(setup.StdOrdner);
    }
    if (setup.ZipAusgabe) {
        EditZipFolder->setText(setup.ZipOrdner);
    }
    if (mPasswordDialog != nullptr) {
        mPasswordDialog->SetEncryption(setup.ZipEncryption);
    }
    TreeView1->expandAll();
    // The first child of the root is the Name page.
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0)->child(0));
    showPage(kPageNames.first());
    // The name is what is typed first.
    EditPattern->setFocus();
    // The quality is reset on each opening; the other fields keep their values.
    SliderQuality->setValue(100);
    LabelQuality->setText(QStringLiteral("100"));
    // Names and folders each use their own history file, loaded anew on each opening.
    for (THistoryEdit* field : {EditPattern, EditZipName, EditExifName}) {
        field->SetHistoryFile(setup.NameHistoryFile);
        field->LoadHistory();
    }
    for (THistoryEdit* field : {EditTargetFolder, EditZipFolder}) {
        field->SetHistoryFile(setup.FolderHistoryFile);
        field->LoadHistory();
    }
    // The list may have changed since the dialog was last open.
    stopWaitingForPreview();
    // A fresh preview for the current list, then the dialog runs modally.
    Previewer->Start(previewRequest());
    exec();
}

void TForm2::showPage(const QString& name) {
    // A name not in kPageNames changes neither the page nor the title.
    const qsizetype index = kPageNames.indexOf(name);
    if (index >= 0) {
        Pages->setCurrentIndex(static_cast<int>(index));
        TitleBar->setText(name);
    }
    // Fitted here because fitPreviewColumns does nothing while the list is hidden.
    if (name == kPreviewPage) {
        fitPreviewColumns();
    }
}

void TForm2::TreeView1Click(QTreeWidgetItem* item) {
    if (item != nullptr) {
        showPage(item->text(0));
    }
}

void TForm2::RadioGroup1Click() {
    // Copy and move need a target folder; in place does not.
    const bool needsFolder = !RadioInPlace->isChecked();
    EditTargetFolder->setEnabled(needsFolder);
    ButtonTargetFolder->setEnabled(needsFolder);
}

void TForm2::CaseBoxClick(QCheckBox* clicked) {
    // Only the box just clicked is unchecked again. Example: Upper checked, Lower clicked: Lower
    // goes off and the conflict is shown. Its toggled signal then replans the preview.
    QCheckBox* other = clicked == CheckUpper ? CheckLower : CheckUpper;
    if (clicked->isChecked() && other->isChecked()) {
        clicked->setChecked(false);
        showError(RenameDialogText::CaseConflict);
    }
}

void TForm2::CheckBoxPasswordClick() {
    if (CheckPassword->isChecked() && mPasswordDialog != nullptr) {
        mPasswordDialog->exec();
    }
}

void TForm2::NameFieldExit(THistoryEdit* field) {
    // An empty problem text counts as valid and clears the mark.
    const QString problem = FileNameFieldProblem(field->text());
    markInvalid(field, !problem.isEmpty());
    if (!problem.isEmpty()) {
        showError(problem);
    }
}

void TForm2::FolderButtonClick(QLineEdit* field) {
    // A cancelled choice gives an empty text and leaves the field as it was.
    const QString folder = BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen"));
    if (!folder.isEmpty()) {
        field->setText(folder);
    }
}

void TForm2::AppendPlaceholder(const QString& placeholder) {
    // Placeholders go only into the pattern on page 0, the Name page.
    if (Pages->currentIndex() == 0) {
        EditPattern->setText(EditPattern->text() + placeholder);
    }
}

void TForm2::loadDescription() {
    const QString file =
        userDialogs().getOpenFileName(QStringLiteral("Datei suchen ..."), QString(), kTextFilter);
    if (file.isEmpty()) {
        return;
    }
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(file));
        return;
    }
    // The file is decoded with the local 8-bit encoding, the same one saveDescription writes.
    MemoDescription->setPlainText(QString::fromLocal8Bit(text.readAll()));
}

void TForm2::saveDescription() {
    // The save dialog leaves the question before replacing a file to us, as everywhere in the program.
    const QString file = ConfirmSaveFileName(
        userDialogs().getSaveFileName(QStringLiteral("Datei speichern ..."), QString(), kTextFilter),
        QStringLiteral("txt"));
    if (file.isEmpty()) {
        return;
    }
    QByteArray bytes;
    // Every line, the last one included, ends with "\r\n". Example: "a\nb" is written as
    // "a\r\nb\r\n"; an empty text gives a single "\r\n".
    for (const QString& line : MemoDescription->toPlainText().split(QLatin1Char('\n'))) {
        bytes += line.toLocal8Bit() + "\r\n";
    }
    QString error;
    if (!WriteWholeFile(file, bytes, &error)) {
        showError(error);
    }
}

RenameOptions TForm2::CurrentOptions() const {
    RenameOptions options;
    options.NamePattern = EditPattern->text();
    options.CounterStart = SpinStart->value();
    options.CounterDigits = SpinDigits->value();
    options.ZeroPadCounter = CheckZeroPad->isChecked();
    options.CounterFirst = CheckCounterFirst->isChecked();
    options.UseSeparator = CheckSeparator->isChecked();
    // The separator is passed as the entry's shown text, or empty while no entry is chosen.
    options.Separator = ComboSeparator->currentIndex() >= 0 ? ComboSeparator->currentText() : QString();
    options.UpperCase = CheckUpper->isChecked();
    options.LowerCase = CheckLower->isChecked();
    // The in-place button is checked from the start and the group is exclusive, so a RenameMode id
    // is checked here.
    options.Mode = static_cast<RenameMode>(RadioGroup1->checkedId());
    options.TargetFolder = EditTargetFolder->text();
    options.Resize = CheckResize->isChecked();
    // The entries stand in the order of the choices; no entry counts as the largest fixed size.
    options.ResizeTo = ComboSize->currentIndex() < 0 ? TResizeChoice::Size1024x768
                                                     : static_cast<TResizeChoice>(ComboSize->currentIndex());
    options.ResizeLongSide = SpinLongSide->value();
    options.Quality = SliderQuality->value();
    options.Pack = CheckPack->isChecked();
    options.MoveIntoZip = CheckMoveIntoZip->isChecked();
    options.StorePaths = CheckStorePaths->isChecked();
    options.Encrypt = CheckPassword->isChecked();
    // Only a job that encrypts carries the password.
    if (options.Encrypt && mPasswordDialog != nullptr) {
        options.Password = mPasswordDialog->Password();
        options.ZipEncryption = mPasswordDialog->Encryption();
    }
    options.ZipName = EditZipName->text();
    options.ZipFolder = EditZipFolder->text();
    options.Description = CheckDescription->isChecked();
    options.DescriptionFileName = EditDescriptionName->text();
    const QString text = MemoDescription->toPlainText();
    // An empty text gives an empty list, not one empty line.
    options.DescriptionText = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    options.ExifFile = CheckExif->isChecked();
    options.ExifAllInOne = RadioAllInOne->isChecked();
    options.ExifHtml = RadioHtml->isChecked();
    options.ExifFileName = EditExifName->text();
    // An unreadable offset counts as 0 here; Button1Click refuses it before a job is requested.
    options.TimeOffsetSeconds = ParseTimeOffset(EditTimeOffset->text()).value_or(0);
    return options;
}

void TForm2::Button1Click() {
    const RenameOptions options = CurrentOptions();
    // The spin box's clean text is checked along with the options.
    const QString problem = FirstRenameOptionsProblem(options, SpinStart->cleanText());
    if (!problem.isEmpty()) {
        showError(problem);
        return;
    }
    // Checked again here because CurrentOptions turned an unreadable offset into 0.
    if (!ParseTimeOffset(EditTimeOffset->text())) {
        showError(TimeOffsetProblem);
        return;
    }
    const std::optional<int> problems = planProblems(options);
    // Nothing means Ok is waiting for the preview and continues from PreviewReady.
    if (!problems) {
        return;
    }
    // If the user declines to go on despite problems, the preview page is shown so the reasons can
    // be read.
    if (*problems > 0 && !askYesNo(PreviewProblemQuestion(*problems))) {
        TreeView1->setCurrentItem(
            TreeView1->topLevelItem(0)->child(static_cast<int>(kPageNames.indexOf(kPreviewPage))));
        showPage(kPreviewPage);
        return;
    }
    int checked = 0;
    // The number of marked rows is written into the option lines of the protocol.
    for (const TImageRow& row : mRows.Rows()) {
        checked += row.Marked ? 1 : 0;
    }
    // Hidden, not accepted: the job window's OpenForJob rejects this dialog when it closes.
    hide();
    emit JobRequested(JobRequest(options), RenameOptionLines(options, checked));
}
