// SPDX-License-Identifier: MIT
#include "lumora/app/Haupt.h"

#include "lumora/app/Einstellungen.h"
#include "lumora/app/GridItemDelegate.h"
#include "lumora/app/HTMLStatusBar.h"
#include "lumora/app/HelpRouter.h"
#include "lumora/app/MiniMarkup.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/app/SettingsFile.h"
#include "lumora/app/StartupRules.h"
#include "lumora/catalogue/Fortschritt.h"
#include "lumora/catalogue/History.h"
#include "lumora/catalogue/HistoryEdit.h"
#include "lumora/catalogue/ImageListCommands.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageListView.h"
#include "lumora/catalogue/Suchbegriff.h"
#include "lumora/shelltools/CopyList.h"
#include "support/eFileTools.h"
#include "support/eSysInfo.h"
#include "support/widgets/UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kFilesPrefix = QStringLiteral("Dateien: ");

/// A menu text that shows a shortcut another command owns; a second owner would make the key ambiguous,
/// and then it would run neither command.
QString withShownShortcut(const QString& text, const QKeySequence& shortcut) {
    return text + QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
}

QSize primaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

} // namespace

TfrmHaupt::TfrmHaupt(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmHaupt"));
    resize(1024, 768);
    move(QRect(QPoint(0, 0), primaryScreenSize()).center() - rect().center());

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    buildHeader();
    buildMenus();
    buildToolBar();
    buildWorkArea();
    column->addWidget(Panel4);
    column->addWidget(ToolBar1);
    column->addWidget(Panel1, 1);

    HTMLStatusBar1 = new THTMLStatusBar(this);
    HTMLStatusBar1->setObjectName(QStringLiteral("HTMLStatusBar1"));
    setStatusBar(HTMLStatusBar1);

    // Key preview: the window sees key presses before its controls.
    qApp->installEventFilter(this);
    Panel1->installEventFilter(this);

    wireCatalogueCommands();
    FormCreate();
}

TfrmHaupt::~TfrmHaupt() {
    // FormDestroy: zip packing loads no library at run time, so there is nothing to release here.
    qApp->removeEventFilter(this);
}

QAction* TfrmHaupt::newAction(const char* name, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // Commands stay disabled until the part that carries them out is wired in.
    action->setEnabled(false);
    return action;
}

QAction* TfrmHaupt::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

void TfrmHaupt::buildHeader() {
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(57);
    Panel4->setAutoFillBackground(true);
    QPalette white = Panel4->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel4->setPalette(white);

    auto* icon = new QLabel(Panel4);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32));
    icon->setFixedSize(32, 32);

    AdvReflectionLabel1 = new QLabel(Panel4);
    AdvReflectionLabel1->setObjectName(QStringLiteral("AdvReflectionLabel1"));
    AdvReflectionLabel1->setTextFormat(Qt::RichText);
    QFont bold = AdvReflectionLabel1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    AdvReflectionLabel1->setFont(bold);

    GradientLabel1 = new QLabel(Panel4);
    GradientLabel1->setObjectName(QStringLiteral("GradientLabel1"));
    GradientLabel1->setFixedHeight(5);
    GradientLabel1->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #a6caf0, stop:1 #ffffff);"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(icon);
    row->addSpacing(8);
    row->addWidget(AdvReflectionLabel1, 1);
    auto* column = new QVBoxLayout(Panel4);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(GradientLabel1);
}

void TfrmHaupt::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* datei = bar->addMenu(QStringLiteral("Datei"));
    datei->setObjectName(QStringLiteral("Datei1"));
    mBildhinzufgen1 = newAction("Bildhinzufgen1", QStringLiteral("Bild hinzufügen"), Qt::Key_F2);
    mOrdnerauswhlen1 = newAction("Ordnerauswhlen1", QStringLiteral("Ordner auswählen"), Qt::Key_F3);
    mWeiterenOrdnerhinzufgen1 =
        newAction("WeiterenOrdnerhinzufgen1", QStringLiteral("Weiteren Ordner hinzufügen"), Qt::Key_F4);
    mOrdnereinlesenabbrechen1 =
        newAction("Ordnereinlesenabbrechen1", QStringLiteral("Ordner einlesen abbrechen"));
    malsXLS1 = newAction("alsXLS1", QStringLiteral("als XLS"));
    malsHTML1 = newAction("alsHTML1", QStringLiteral("als HTML"));
    malsCSV1 = newAction("alsCSV1", QStringLiteral("als CSV"));
    mAuswahllschen1 = newAction("Auswahllschen1", QStringLiteral("Auswahl löschen"), Qt::Key_F8);
    mProgrammbeenden1 =
        newAction("Programmbeenden1", QStringLiteral("Programm beenden"), QKeySequence(Qt::ALT | Qt::Key_F4));
    datei->addAction(mBildhinzufgen1);
    datei->addAction(mOrdnerauswhlen1);
    datei->addAction(mWeiterenOrdnerhinzufgen1);
    datei->addAction(mOrdnereinlesenabbrechen1);
    datei->addSeparator();
    QMenu* listeSpeichern = datei->addMenu(QStringLiteral("Liste speichern"));
    listeSpeichern->setObjectName(QStringLiteral("Listespeichern1"));
    listeSpeichern->addAction(malsXLS1);
    listeSpeichern->addAction(malsHTML1);
    listeSpeichern->addAction(malsCSV1);
    datei->addAction(mAuswahllschen1);
    datei->addSeparator();
    datei->addAction(mProgrammbeenden1);

    QMenu* bearbeiten = bar->addMenu(QStringLiteral("Bearbeiten"));
    bearbeiten->setObjectName(QStringLiteral("Bearbeiten1"));
    mEXIFDatenextrahieren1 =
        newAction("EXIFDatenextrahieren1", QStringLiteral("Exif exportieren"), Qt::Key_F10);
    mIPTCbearbeiten1 = newAction("IPTCbearbeiten1", QStringLiteral("IPTC-Tags setzen"), Qt::Key_F11);
    mUmbenennen1 = newAction("Umbenennen1", QStringLiteral("Bilder umbenennen"), Qt::Key_F6);
    mSortieren1 =
        newAction("Sortieren1", QStringLiteral("Bilder sortieren"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mBilderzusammenstellen1 =
        newAction("Bilderzusammenstellen1", QStringLiteral("Bilder zusammenstellen && kopieren"), Qt::Key_F5);
    mBildmerken1 =
        newAction("Bildmerken1", QStringLiteral("Bild merken"), QKeySequence(Qt::CTRL | Qt::Key_M));
    bearbeiten->addAction(mEXIFDatenextrahieren1);
    bearbeiten->addAction(mIPTCbearbeiten1);
    bearbeiten->addSeparator();
    bearbeiten->addAction(mUmbenennen1);
    bearbeiten->addAction(mSortieren1);
    bearbeiten->addAction(mBilderzusammenstellen1);
    bearbeiten->addSeparator();
    bearbeiten->addAction(mBildmerken1);

    QMenu* extras = bar->addMenu(QStringLiteral("Extras"));
    extras->setObjectName(QStringLiteral("Extras1"));
    // F10 belongs to "Exif exportieren"; the preview only shows it.
    mVorschau1 = newAction("Vorschau1", withShownShortcut(QStringLiteral("Vorschau"), Qt::Key_F10));
    mImExplorerffnen1 = newAction("ImExplorerffnen1", QStringLiteral("Im Explorer öffnen"));
    mExplorer1 = newAction("Explorer1", QStringLiteral("Explorer"), QKeySequence(Qt::CTRL | Qt::Key_E));
    mBearbeiten2 =
        newAction("Bearbeiten2", QStringLiteral("Bild bearbeiten"), QKeySequence(Qt::CTRL | Qt::Key_B));
    mGeoTaggerstarten1 = newAction("GeoTaggerstarten1", QStringLiteral("GeoTagger starten"),
                                   QKeySequence(Qt::CTRL | Qt::Key_G));
    mProtokollanzeigen1 = newAction("Protokollanzeigen1", QStringLiteral("Protokolle anzeigen"));
    mLaufwerkverbinden1 = newAction("Laufwerkverbinden1", QStringLiteral("Laufwerk verbinden"));
    mLaufwerktrennen1 = newAction("Laufwerktrennen1", QStringLiteral("Laufwerk trennen"));
    mOrdneranlegen1 = newAction("Ordneranlegen1", QStringLiteral("Ordner anlegen"));
    extras->addAction(mVorschau1);
    extras->addAction(mImExplorerffnen1);
    extras->addAction(mExplorer1);
    extras->addSeparator();
    extras->addAction(mBearbeiten2);
    extras->addAction(mGeoTaggerstarten1);
    extras->addSeparator();
    extras->addAction(mProtokollanzeigen1);
    extras->addSeparator();
    extras->addAction(mLaufwerkverbinden1);
    extras->addAction(mLaufwerktrennen1);
    extras->addAction(mOrdneranlegen1);

    QMenu* optionen = bar->addMenu(QStringLiteral("Optionen"));
    optionen->setObjectName(QStringLiteral("Optionen1"));
    mEinstellungen1 =
        newAction("Einstellungen1", QStringLiteral("Einstellungen"), QKeySequence(Qt::CTRL | Qt::Key_O));
    mHistorie1 = newAction("Historie1", QStringLiteral("Historie"), QKeySequence(Qt::CTRL | Qt::Key_H));
    optionen->addAction(mEinstellungen1);
    optionen->addAction(mHistorie1);

    QMenu* hilfe = bar->addMenu(QStringLiteral("Hilfe"));
    hilfe->setObjectName(QStringLiteral("Hilfe1"));
    mHilfe2 = newAction("Hilfe2", QStringLiteral("Hilfe"), Qt::Key_F1);
    mNeuerungen1 = newAction("Neuerungen1", QStringLiteral("Neuerungen"));
    mOnlineUpdate1 = newAction("OnlineUpdate1", QStringLiteral("Online-Update"));
    mInfo1 = newAction("Info1", QStringLiteral("Info ..."));
    hilfe->addAction(mHilfe2);
    hilfe->addAction(mNeuerungen1);
    hilfe->addSeparator();
    hilfe->addAction(mOnlineUpdate1);
    hilfe->addSeparator();
    hilfe->addAction(mInfo1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mVorschau2 = newAction("Vorschau2", QStringLiteral("Vorschau"));
    mMinivorschau1 = newAction("Minivorschau1", QStringLiteral("Minivorschau"));
    mImExplorerffnen2 = newAction("ImExplorerffnen2", QStringLiteral("Im Explorer öffnen"));
    mBildhinzufgen2 = newAction("Bildhinzufgen2", QStringLiteral("Bild hinzufügen"));
    mWeiterenOrdnerhinzufgen2 =
        newAction("WeiterenOrdnerhinzufgen2", QStringLiteral("Weiteren Ordner hinzufügen"));
    mEinlesenabbrechen1 = newAction("Einlesenabbrechen1", QStringLiteral("Ordner einlesen abbrechen"));
    mAuswahllschen2 = newAction("Auswahllschen2", QStringLiteral("Auswahl löschen"));
    mBildmerken2 = newAction("Bildmerken2", QStringLiteral("Bild merken"));
    mUmbenennen2 = newAction("Umbenennen2", QStringLiteral("Umbenennen"));
    mBearbeiten3 = newAction("Bearbeiten3", QStringLiteral("Bild bearbeiten"));
    // Ctrl+G belongs to the menu item "GeoTagger starten"; the context item only shows it.
    mGeoTaggerstarten2 =
        newAction("GeoTaggerstarten2",
                  withShownShortcut(QStringLiteral("GeoTagger starten"), QKeySequence(Qt::CTRL | Qt::Key_G)));
    mAllesmarkieren1 = newAction("Allesmarkieren1", QStringLiteral("Alles markieren"));
    mAllesdemakieren1 = newAction("Allesdemakieren1", QStringLiteral("Alle Markierungen aufheben"));
    mM1 = newAction("M1", QStringLiteral("Markierungen umkehren"));
    mEXIF1 = newAction("EXIF1", QStringLiteral("Exif"));
    mEigenschaften1 = newAction("Eigenschaften1", QStringLiteral("Eigenschaften"));
    PopupMenu1->addAction(mVorschau2);
    PopupMenu1->addAction(mMinivorschau1);
    PopupMenu1->addAction(mImExplorerffnen2);
    PopupMenu1->addSeparator();
    QMenu* hinzufuegen = PopupMenu1->addMenu(QStringLiteral("Hinzufügen"));
    hinzufuegen->setObjectName(QStringLiteral("Hinzufgen1"));
    hinzufuegen->addAction(mBildhinzufgen2);
    hinzufuegen->addAction(mWeiterenOrdnerhinzufgen2);
    hinzufuegen->addAction(mEinlesenabbrechen1);
    PopupMenu1->addAction(mAuswahllschen2);
    PopupMenu1->addAction(mBildmerken2);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(mUmbenennen2);
    PopupMenu1->addAction(mBearbeiten3);
    PopupMenu1->addAction(mGeoTaggerstarten2);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(mAllesmarkieren1);
    PopupMenu1->addAction(mAllesdemakieren1);
    PopupMenu1->addAction(mM1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(mEXIF1);
    PopupMenu1->addAction(mEigenschaften1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    mBildhinzufgen3 = newAction("Bildhinzufgen3", QStringLiteral("Bild hinzufügen"));
    mWeiterenOrdnerhinzufgen3 =
        newAction("WeiterenOrdnerhinzufgen3", QStringLiteral("Weiteren Ordner hinzufügen"));
    PopupMenu2->addAction(mBildhinzufgen3);
    PopupMenu2->addAction(mWeiterenOrdnerhinzufgen3);

    mProgrammbeenden1->setEnabled(true);
    mEinstellungen1->setEnabled(true);
    mHilfe2->setEnabled(true);
    mNeuerungen1->setEnabled(true);
    connect(mProgrammbeenden1, &QAction::triggered, this, &TfrmHaupt::Programmbeenden1Click);
    connect(mEinstellungen1, &QAction::triggered, this, &TfrmHaupt::Einstellungen1Click);
    connect(mHilfe2, &QAction::triggered, this, &TfrmHaupt::Hilfe2Click);
    connect(mNeuerungen1, &QAction::triggered, this, &TfrmHaupt::Neuerungen1Click);
}

void TfrmHaupt::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);

    const auto button = [this](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        QAction* action = newAction(name, hint);
        action->setToolTip(QString(hint).replace(QStringLiteral("&&"), QStringLiteral("&")));
        action->setIcon(style()->standardIcon(icon));
        ToolBar1->addAction(action);
        return action;
    };
    mToolButton1 = button("ToolButton1", QStringLiteral("Bild hinzufügen"), QStyle::SP_FileIcon);
    ToolBar1->addSeparator();
    mToolButton3 = button("ToolButton3", QStringLiteral("Ordner hinzufügen und Auswahl vorher löschen"),
                          QStyle::SP_DirOpenIcon);
    mToolButton6 = button("ToolButton6", QStringLiteral("Ordner zur Auswahl hinzufügen"),
                          QStyle::SP_FileDialogNewFolder);
    ToolBar1->addSeparator();
    mToolButton8 = button("ToolButton8", QStringLiteral("Auswahl löschen"), QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    mToolButton10 =
        button("ToolButton10", QStringLiteral("Exif extrahieren"), QStyle::SP_FileDialogDetailedView);
    mToolButton13 = button("ToolButton13", QStringLiteral("IPTC Tags den Bildern hinzufügen"),
                           QStyle::SP_FileDialogInfoView);
    ToolBar1->addSeparator();
    mToolButton14 =
        button("ToolButton14", QStringLiteral("Bilder umbenennen"), QStyle::SP_FileDialogContentsView);
    mToolButton16 = button("ToolButton16", QStringLiteral("Bilder sortieren"), QStyle::SP_ArrowDown);
    mToolButton18 = button("ToolButton18", QStringLiteral("Bilder zusammenstellen && kopieren"),
                           QStyle::SP_DialogSaveButton);
}

void TfrmHaupt::buildWorkArea() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    Label1 = new QLabel(QStringLiteral("Ordner auswählen:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new THistoryEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    AdvToolButton1 = new QToolButton(Panel1);
    AdvToolButton1->setObjectName(QStringLiteral("AdvToolButton1"));
    AdvToolButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    AdvToolButton1->setToolTip(QStringLiteral("Ordner auswählen"));
    AdvToolButton1->setMenu(PopupMenu2);
    AdvToolButton1->setPopupMode(QToolButton::MenuButtonPopup);

    AdvListView1 = new QTreeView(Panel1);
    AdvListView1->setObjectName(QStringLiteral("AdvListView1"));
    AdvListView1->setRootIsDecorated(false);
    AdvListView1->setUniformRowHeights(true);
    AdvListView1->setItemsExpandable(false);
    AdvListView1->setAllColumnsShowFocus(true);
    AdvListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AdvListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    AdvListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(AdvListView1->viewport()->mapToGlobal(pos)); });
    mListDelegate = new TGridItemDelegate(AdvListView1);
    AdvListView1->setItemDelegate(mListDelegate);

    ImageList = new TImageListModel(this);
    SetupImageListView(AdvListView1, ImageList);
    CopyList = new TCopyListModel(this);
    ListCommands = new TImageListCommands(
        {this, ImageList, AdvListView1, Edit1, nullptr, CopyList, &AbortRequested}, this);
}

void TfrmHaupt::FormCreate() {
    MiniPreviewOpen = false;
    ProgramFolder = AddBackslash(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    HTMLStatusBar1->SetPanelText(0, kFilesPrefix);
    // The help pages lie in ProgramFolder + "help" (HelpRouter).

    QString error;
    const bool dataFolderReady = PrepareDataFolder(TSysInfo().GetAppDataFolder(), DataFolder, &error);
    if (!dataFolderReady) {
        // Without a data folder the settings, the log folder and the history cannot be used; the window
        // opens with the defaults.
        showError(error);
    } else {
        ReadSettings(SettingsFilePath(), ProgramSettings, primaryScreenSize());
        if (ProgramSettings.Position) {
            setGeometry(ProgramSettings.Left, ProgramSettings.Top, ProgramSettings.Width,
                        ProgramSettings.Height);
            if (ProgramSettings.Maximized) {
                setWindowState(windowState() | Qt::WindowMaximized);
            }
        }

        const bool tagsmith = QFileInfo::exists(ProgramFolder + QStringLiteral("tagsmith.exe"));
        mToolButton13->setEnabled(tagsmith);
        mIPTCbearbeiten1->setEnabled(tagsmith);

        for (const QString& warning : MissingFolderWarnings(ProgramSettings)) {
            showWarning(warning);
        }

        setAcceptDrops(true);
        // Zip packing loads no library at run time; there is no library to load and no folder to set.

        if (!EnsureFolder(DataFolder + QStringLiteral("Logdat"))) {
            showError(QStringLiteral("Ordner für die Log-Dateien konnte nicht angelegt werden !"));
        }

        AbortRequested = false;
        ApplyListSettings();

        mStartFolderPending = ProgramSettings.Start && !ProgramSettings.StartOrdner.isEmpty();

        LoadFolderHistory();
    }

    // The caption is set even when the data folder failed, so the window never opens without it.
    const TSysInfo sysInfo;
    const QString programFile = QCoreApplication::applicationFilePath();
    ProgramVersion = sysInfo.GetVersionInfo(programFile, QStringLiteral("ProductVersion"));
    BuildStamp = sysInfo.GetVersionInfo(programFile, QStringLiteral("Stand"));
    setWindowTitle(MainWindowCaption(ProgramVersion));
    AdvReflectionLabel1->setText(MiniMarkupToRichText(HeaderProductLine(ProgramVersion)));
}

void TfrmHaupt::CreateWindows() {
    // Every window of the program is created here once, in this order, and lives until the program ends:
    // TForm2 (Umbenennen), TForm3 (Fortschritt / Protokoll), TForm4 (Information), then TForm5
    // (Einstellungen), TForm6 (Passwort), TForm7 (Exif), TForm10 (Exif-Daten extrahieren), TVerzForm
    // (Ordner anlegen), TForm8 (Vorschau), TForm11 (Sortieren), TForm12 (Explorer), TfrmSuchbegriff
    // (Historie löschen), TfrmKopieren (Kopieren von Bildern), TfrmFortschritt (Fortschritt).
    // Windows of parts not yet built are added at their place in this order.
    Form5 = new TForm5(this);
    connect(Form5, &TForm5::SettingsApplied, this, &TfrmHaupt::ApplyListSettings);
    frmSuchbegriff = new TfrmSuchbegriff(DataFolder, this);
    // Entries deleted in the dialog must not come back when the folder edit saves its list next time.
    connect(frmSuchbegriff, &TfrmSuchbegriff::HistoryFileWritten, this, [this](const QString& file) {
        if (file == Edit1->HistoryFile()) {
            Edit1->LoadHistory();
        }
    });
    connect(frmSuchbegriff, &TfrmSuchbegriff::HelpRequested, this, [](int topic) { ShowHelpTopic(topic); });
    frmFortschritt = new TfrmFortschritt(this);
    ListCommands->SetBusyWindow(frmFortschritt);
}

void TfrmHaupt::ReadStartFolder() {
    mStartFolderPending = false;
    // The folder edit and the folder history stay untouched.
    ListCommands->ReadStartFolder(ProgramSettings.StartOrdner);
}

void TfrmHaupt::LoadFolderHistory() {
    Edit1->SetHistoryFile(HistoryFilePath(DataFolder, FolderHistoryFileName));
    Edit1->LoadHistory();
}

void TfrmHaupt::OpenMiniPreview() {
    // Filled by the mini preview (TForm8): set MiniPreviewOpen and show it beside this window.
}

void TfrmHaupt::OpenExplorerWindow() {
    // Filled by the explorer window (TForm12): show it beside this window, not modally.
}

void TfrmHaupt::ApplyListSettings() {
    mListDelegate->SetGridLines(ProgramSettings.Gitter);
    // The model shades the rows when they are drawn; the palette colours the empty part of the list.
    ImageList->SetNortonLook(ProgramSettings.Norton);
    QPalette colours = AdvListView1->palette();
    if (ProgramSettings.Norton) {
        colours.setColor(QPalette::Base, MarkupColor(QStringLiteral("clNavy")));
        colours.setColor(QPalette::AlternateBase, MarkupColor(QStringLiteral("clNavy")));
        colours.setColor(QPalette::Text, MarkupColor(QStringLiteral("clAqua")));
    } else {
        // Odd rows (0-based) on light grey, even rows on white.
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::AlternateBase, QColor(242, 242, 242));
        colours.setColor(QPalette::Text, Qt::black);
    }
    AdvListView1->setAlternatingRowColors(!ProgramSettings.Norton);
    AdvListView1->setPalette(colours);
    AdvListView1->viewport()->update();
}

void TfrmHaupt::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!mShownOnce && !event->spontaneous()) {
        mShownOnce = true;
        FormShow();
    }
}

void TfrmHaupt::FormShow() {
    if (ProgramSettings.Vorschau) {
        OpenMiniPreview();
    }
    if (ProgramSettings.Explorer) {
        OpenExplorerWindow();
    }
}

void TfrmHaupt::FormResize() {
    const int width = Panel1->width();
    const int height = Panel1->height();
    Label1->setGeometry(8, 6, width - 16, 16);
    Edit1->setGeometry(8, 24, width - 70, 24);
    AdvToolButton1->setGeometry(width - 55, 22, 47, 28);
    AdvListView1->setGeometry(8, 56, width - 16, std::max(0, height - 62));
    HTMLStatusBar1->update();
}

bool TfrmHaupt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        FormResize();
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Key preview: look at the key once, where it first arrives (the focused control of this window),
        // and let it go on.
        const auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool firstReceiver = focus ? widget == focus : widget == this;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (firstReceiver && widget->window() == this) {
            FormKeyDown(key);
        }
        // The list's own keys, delivered to it once whether or not the window holds the focus.
        if (widget == AdvListView1) {
            AdvListView1KeyDown(key);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmHaupt::FormKeyDown(int key) {
    if (key != Qt::Key_Insert) {
        return false;
    }
    switch (InsertKeyCommand(ProgramSettings)) {
    case TInsertCommand::ChooseFolder:
        mOrdnerauswhlen1->trigger();
        return true;
    case TInsertCommand::AddImages:
        mBildhinzufgen1->trigger();
        return true;
    case TInsertCommand::AddFolder:
        mWeiterenOrdnerhinzufgen1->trigger();
        return true;
    case TInsertCommand::None:
        break;
    }
    return false;
}

void TfrmHaupt::Programmbeenden1Click() {
    if (ProgramSettings.Beenden || askYesNo(QStringLiteral("Wollen Sie wirklich das Programm beenden ?"))) {
        close();
    }
}

void TfrmHaupt::Einstellungen1Click() {
    Form5->ShowModal();
}

void TfrmHaupt::Hilfe2Click() {
    ShowHelpTopic(150);
}

void TfrmHaupt::Neuerungen1Click() {
    ShowHelpTopic(110);
}

void TfrmHaupt::closeEvent(QCloseEvent* event) {
    // A read-in still running in an event loop below this one ends at its next row.
    AbortRequested = true;
    FormClose();
    event->accept();
}

void TfrmHaupt::FormClose() {
    if (!ProgramSettings.Position) {
        return;
    }
    QString error;
    // The window closes in any case; a position that cannot be saved is only reported.
    if (!WritePosition(SettingsFilePath(), geometry(), isMaximized(), &error)) {
        showError(QStringLiteral("Die Fensterposition konnte nicht gespeichert werden !\r\n\r\n") + error);
    }
}

void TfrmHaupt::wireCatalogueCommands() {
    const auto wire = [this](QAction* action, void (TfrmHaupt::*handler)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, handler);
    };
    wire(mBildhinzufgen1, &TfrmHaupt::Bildhinzufgen1Click);
    wire(mBildhinzufgen2, &TfrmHaupt::Bildhinzufgen1Click);
    wire(mBildhinzufgen3, &TfrmHaupt::Bildhinzufgen1Click);
    wire(mToolButton1, &TfrmHaupt::Bildhinzufgen1Click);
    wire(mOrdnerauswhlen1, &TfrmHaupt::Ordnerauswhlen1Click);
    wire(mToolButton3, &TfrmHaupt::Ordnerauswhlen1Click);
    wire(mWeiterenOrdnerhinzufgen1, &TfrmHaupt::WeiterenOrdnerhinzufgen1Click);
    wire(mWeiterenOrdnerhinzufgen2, &TfrmHaupt::WeiterenOrdnerhinzufgen1Click);
    wire(mWeiterenOrdnerhinzufgen3, &TfrmHaupt::WeiterenOrdnerhinzufgen1Click);
    wire(mToolButton6, &TfrmHaupt::WeiterenOrdnerhinzufgen1Click);
    wire(mOrdnereinlesenabbrechen1, &TfrmHaupt::Ordnereinlesenabbrechen1Click);
    wire(mEinlesenabbrechen1, &TfrmHaupt::Ordnereinlesenabbrechen1Click);
    wire(malsCSV1, &TfrmHaupt::alsCSV1Click);
    wire(malsHTML1, &TfrmHaupt::alsHTML1Click);
    wire(malsXLS1, &TfrmHaupt::alsXLS1Click);
    wire(mAuswahllschen1, &TfrmHaupt::Auswahllschen1Click);
    wire(mAuswahllschen2, &TfrmHaupt::Auswahllschen1Click);
    wire(mToolButton8, &TfrmHaupt::Auswahllschen1Click);
    wire(mBildmerken1, &TfrmHaupt::Bildmerken1Click);
    wire(mBildmerken2, &TfrmHaupt::Bildmerken1Click);
    wire(mAllesmarkieren1, &TfrmHaupt::Allesmarkieren1Click);
    wire(mAllesdemakieren1, &TfrmHaupt::Allesdemakieren1Click);
    wire(mM1, &TfrmHaupt::M1Click);
    wire(mHistorie1, &TfrmHaupt::Historie1Click);
    // The abort is only offered while there is something to abort.
    mOrdnereinlesenabbrechen1->setEnabled(false);
    mEinlesenabbrechen1->setEnabled(false);

    AdvToolButton1->setEnabled(true);
    connect(AdvToolButton1, &QToolButton::clicked, this, &TfrmHaupt::AdvToolButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmHaupt::Edit1KeyPress);
    connect(AdvListView1, &QAbstractItemView::clicked, this, &TfrmHaupt::AdvListView1Click);
    connect(AdvListView1, &QAbstractItemView::doubleClicked, this, &TfrmHaupt::AdvListView1DblClick);

    connect(ListCommands, &TImageListCommands::CountTextChanged, this,
            [this](const QString& text) { HTMLStatusBar1->SetPanelText(0, text); });
    connect(ListCommands, &TImageListCommands::MessageTextChanged, this,
            [this](const QString& text) { HTMLStatusBar1->SetPanelText(1, text); });
    connect(ListCommands, &TImageListCommands::ReadInRunningChanged, this, &TfrmHaupt::holdBackCommands);
}

void TfrmHaupt::holdBackCommands(bool readInRunning) {
    mOrdnereinlesenabbrechen1->setEnabled(readInRunning);
    mEinlesenabbrechen1->setEnabled(readInRunning);
    if (readInRunning) {
        // Every command that changes the rows or starts a job; sorting, marks and the windows that only
        // show something stay usable. Each one gets back the state it had, so commands that are not wired
        // yet stay disabled.
        const QList<QAction*> commands{mBildhinzufgen1,
                                       mBildhinzufgen2,
                                       mBildhinzufgen3,
                                       mToolButton1,
                                       mOrdnerauswhlen1,
                                       mToolButton3,
                                       mWeiterenOrdnerhinzufgen1,
                                       mWeiterenOrdnerhinzufgen2,
                                       mWeiterenOrdnerhinzufgen3,
                                       mToolButton6,
                                       malsCSV1,
                                       malsHTML1,
                                       malsXLS1,
                                       mAuswahllschen1,
                                       mAuswahllschen2,
                                       mToolButton8,
                                       mEXIFDatenextrahieren1,
                                       mToolButton10,
                                       mIPTCbearbeiten1,
                                       mToolButton13,
                                       mUmbenennen1,
                                       mUmbenennen2,
                                       mToolButton14,
                                       mSortieren1,
                                       mToolButton16,
                                       mBilderzusammenstellen1,
                                       mToolButton18,
                                       mExplorer1};
        mHeldBack.clear();
        for (QAction* action : commands) {
            mHeldBack.append({action, action->isEnabled()});
            action->setEnabled(false);
        }
        AdvToolButton1->setEnabled(false);
        Edit1->setReadOnly(true);
    } else {
        for (const auto& [action, enabled] : std::as_const(mHeldBack)) {
            action->setEnabled(enabled);
        }
        mHeldBack.clear();
        AdvToolButton1->setEnabled(true);
        Edit1->setReadOnly(false);
    }
}

void TfrmHaupt::Bildhinzufgen1Click() {
    ListCommands->AddImages();
}

void TfrmHaupt::Ordnerauswhlen1Click() {
    AdvToolButton1Click();
}

void TfrmHaupt::AdvToolButton1Click() {
    ListCommands->ChooseFolder(true);
}

void TfrmHaupt::WeiterenOrdnerhinzufgen1Click() {
    ListCommands->ChooseFolder(false);
}

void TfrmHaupt::Ordnereinlesenabbrechen1Click() {
    ListCommands->AbortReadIn();
}

void TfrmHaupt::alsCSV1Click() {
    ListCommands->ExportList(TImageListCommands::TExportKind::Csv, ProgramSettings.Delimeter,
                             ProgramSettings.ShowSave);
}

void TfrmHaupt::alsHTML1Click() {
    ListCommands->ExportList(TImageListCommands::TExportKind::Html, ProgramSettings.Delimeter,
                             ProgramSettings.ShowSave);
}

void TfrmHaupt::alsXLS1Click() {
    ListCommands->ExportList(TImageListCommands::TExportKind::Xls, ProgramSettings.Delimeter,
                             ProgramSettings.ShowSave);
}

void TfrmHaupt::Auswahllschen1Click() {
    ListCommands->ClearList();
}

void TfrmHaupt::Bildmerken1Click() {
    ListCommands->RememberImage();
}

void TfrmHaupt::Allesmarkieren1Click() {
    ListCommands->MarkAll();
}

void TfrmHaupt::Allesdemakieren1Click() {
    ListCommands->UnmarkAll();
}

void TfrmHaupt::M1Click() {
    ListCommands->InvertMarks();
}

void TfrmHaupt::Historie1Click() {
    frmSuchbegriff->Execute();
}

void TfrmHaupt::AdvListView1Click() {
    ListCommands->ListClicked(MiniPreviewOpen);
}

void TfrmHaupt::AdvListView1DblClick() {
    ListCommands->ListDoubleClicked();
}

void TfrmHaupt::AdvListView1KeyDown(int key) {
    ListCommands->ListKeyPressed(key, ProgramSettings.Delete);
}

void TfrmHaupt::Edit1KeyPress() {
    ListCommands->FolderEditEnter();
}

void TfrmHaupt::FormDropFiles(const QStringList& paths) {
    ListCommands->DropPaths(paths);
}

void TfrmHaupt::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !ListCommands->ReadInRunning()) {
        event->acceptProposedAction();
    }
}

void TfrmHaupt::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
    }
    event->acceptProposedAction();
    FormDropFiles(paths);
}
