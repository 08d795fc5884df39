// SPDX-License-Identifier: MIT
#include "lumora/app/Haupt.h"

#include "lumora/app/AppWindows.h"
#include "lumora/app/Einstellungen.h"
#include "lumora/app/GridItemDelegate.h"
#include "lumora/app/HTMLStatusBar.h"
#include "lumora/app/HauptCommands.h"
#include "lumora/app/HelpRouter.h"
#include "lumora/app/JobCommands.h"
#include "lumora/app/ListThumbnails.h"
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
#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/CopyList.h"
#include "lumora/shelltools/Info.h"
#include "lumora/shelltools/Kopieren.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/ShellCommands.h"
#include "lumora/shelltools/ShellPlatform.h"
#include "lumora/shelltools/Vorschau.h"
#include "lumora/shelltools/myExplorer.h"
#include "lumora/viewer/ViewerWindow.h"
#include "support/DataFolder.h"
#include "support/FileWriter.h"
#include "support/MiniMarkup.h"
#include "support/eFileTools.h"
#include "support/eSysInfo.h"
#include "support/widgets/ProgramIcons.h"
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
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Text of the count panel before any list is read; FormCreate sets it once, and afterwards the
// CountTextChanged signal replaces it.
const QString kFilesPrefix = QStringLiteral("Dateien: ");

/// A menu text that shows a shortcut another command owns.
QString withShownShortcut(const QString& text, const QKeySequence& shortcut) {
    // The tab splits the caption from the key text, which QMenu draws in its shortcut column. The
    // action itself gets no shortcut, so the key still reaches only its real owner; for example,
    // "Kopieren" with Ctrl+C gives "Kopieren\tCtrl+C".
    return text + QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
}

// Only a QMenu or a QToolBar can take a separator here; any other container, such as the menu bar,
// silently gets none.
void addSeparatorTo(QWidget* container) {
    if (auto* menu = qobject_cast<QMenu*>(container)) {
        menu->addSeparator();
    } else if (auto* toolBar = qobject_cast<QToolBar*>(container)) {
        toolBar->addSeparator();
    }
}

QSize primaryScreenSize() {
    // With no primary screen, the size falls back to 1024×768, the same size the window starts
    // with. The result centres the window and is passed to ReadSettings.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

} // namespace

// Builds the window in a fixed order: the header, tool bar and menus come before the work area,
// because the work area hangs PopupMenu2 on the folder button. The work area comes before the
// keyboard shortcuts, which are parented to AdvListView1. Commands are wired only once the list
// and ListCommands exist. FormCreate runs last, since it uses the status bar, the delegate and the
// actions.
TfrmHaupt::TfrmHaupt(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmHaupt"));
    resize(1024, 768);
    // Centres the starting 1024×768 window on the primary screen; FormCreate may later replace
    // this with the saved geometry.
    move(QRect(QPoint(0, 0), primaryScreenSize()).center() - rect().center());

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    buildHeader();
    buildToolBar();
    buildCommands();
    buildWorkArea();
    // Header, tool bar and work area are stacked in one column, and stretch 1 gives all extra
    // height to the work area. The tool bar is a plain widget in this layout, not in the main
    // window's tool bar area.
    column->addWidget(Panel4);
    column->addWidget(ToolBar1);
    column->addWidget(Panel1, 1);

    HTMLStatusBar1 = new THTMLStatusBar(this);
    HTMLStatusBar1->setObjectName(QStringLiteral("HTMLStatusBar1"));
    setStatusBar(HTMLStatusBar1);

    // Key preview: the window sees key presses before its controls.
    qApp->installEventFilter(this);
    // Panel1 has no layout of its own; its Resize events reach eventFilter, which calls FormResize
    // to place its children by hand.
    Panel1->installEventFilter(this);

    wireCommands();
    buildKeyboardAccess();
    FormCreate();
}

TfrmHaupt::~TfrmHaupt() {
    // FormDestroy: zip packing loads no library at run time, so there is nothing to release here.
    qApp->removeEventFilter(this);
}

// Looks up a command action by the object name newCommandAction gave it, searching all
// descendants; returns nullptr when no action has that name. Callers here dereference the result
// directly, so the name must come from HauptCommands.
QAction* TfrmHaupt::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

void TfrmHaupt::buildHeader() {
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // A 57-pixel band: the gradient strip takes 5 pixels at the bottom, and the icon-and-title
    // row, with stretch 1, gets the other 52.
    Panel4->setFixedHeight(57);
    Panel4->setAutoFillBackground(true);
    QPalette white = Panel4->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel4->setPalette(white);

    auto* icon = new QLabel(Panel4);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(ProgramIcon(QStringLiteral("folder-pictures")).pixmap(32, 32));
    icon->setFixedSize(32, 32);

    AdvReflectionLabel1 = new QLabel(Panel4);
    AdvReflectionLabel1->setObjectName(QStringLiteral("AdvReflectionLabel1"));
    AdvReflectionLabel1->setTextFormat(Qt::RichText);
    QFont bold = AdvReflectionLabel1->font();
    bold.setBold(true);
    // Bold at 1.4 times the default point size, so a 9 pt default becomes 12.6 pt; FormCreate
    // fills in the text.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    AdvReflectionLabel1->setFont(bold);
    // The long title is cut on a narrow screen rather than widening the window beyond it.
    AdvReflectionLabel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    GradientLabel1 = new QLabel(Panel4);
    GradientLabel1->setObjectName(QStringLiteral("GradientLabel1"));
    GradientLabel1->setFixedHeight(5);
    // The 5-pixel strip runs horizontally from light blue on the left to white on the right,
    // across the full header width.
    GradientLabel1->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #a6caf0, stop:1 #ffffff);"));

    auto* row = new QHBoxLayout;
    // 10-pixel margins at both sides and an 8-pixel gap between icon and title; the title takes
    // the remaining width.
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

void TfrmHaupt::buildToolBar() {
    // Starts empty; fillMenu puts in it the items of the layout named "ToolBar1", and the commands
    // whose Place is "ToolBar1".
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
}

void TfrmHaupt::buildCommands() {
    // Menu bar and tool bar are found by the names "MainMenu1" and "ToolBar1" in the layouts and
    // command places, so these object names must stay as they are.
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // The containers first, so that a layout can name a submenu defined after it.
    QHash<QString, QWidget*> containers{{QStringLiteral("MainMenu1"), menuBar()},
                                        {QStringLiteral("ToolBar1"), ToolBar1}};
    // First pass over the layouts: a QMenu is made for each layout name that is not already a
    // container. A layout can therefore name a submenu that the list defines later.
    for (const THauptMenu& layout : HauptMenus()) {
        const QString name = QLatin1String(layout.Name);
        if (!containers.contains(name)) {
            auto* menu = new QMenu(QString::fromUtf8(layout.Title), this);
            menu->setObjectName(name);
            containers.insert(name, menu);
        }
    }
    // The two popup menus exist only if HauptMenus has layouts with these names. Both are used
    // later without a check, by the folder button and by the context menu.
    PopupMenu1 = findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    PopupMenu2 = findChild<QMenu*>(QStringLiteral("PopupMenu2"));

    QHash<QString, QAction*> commands;
    for (const THauptCommand& command : HauptCommands()) {
        // All actions are parented to the window; commands are keyed by object name so that
        // fillMenu can place them by the names in the layouts.
        QAction* action = newCommandAction(command);
        commands.insert(action->objectName(), action);
    }
    for (const THauptMenu& layout : HauptMenus()) {
        fillMenu(layout, containers, commands);
    }
}

// Builds one action from a command entry: the UTF-8 caption, either a real shortcut or one only
// shown in the text, the checkable flag and the icon. Commands placed on the tool bar also get a
// tool tip. Every action starts disabled; wireCommands switches on those it connects.
QAction* TfrmHaupt::newCommandAction(const THauptCommand& command) {
    const QString caption = QString::fromUtf8(command.Caption);
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(command.Name));
    // A command with no key has Key_unknown here and gets neither a shortcut nor a shown one.
    if (command.Shortcut.key() != Qt::Key_unknown) {
        if ((command.Flags & kShortcutShownOnly) != 0) {
            // A second owner would make the key ambiguous, and then it would run neither command.
            action->setText(withShownShortcut(caption, command.Shortcut));
        } else {
            action->setShortcut(command.Shortcut);
        }
    }
    action->setCheckable((command.Flags & kCheckable) != 0);
    if (command.Icon != nullptr) {
        action->setIcon(ProgramIcon(QLatin1String(command.Icon)));
    }
    if (qstrcmp(command.Place, "ToolBar1") == 0) {
        // Menu captions write a literal ampersand as "&&"; the tool tip collapses it, so "Bild &&
        // Text" shows as "Bild & Text".
        action->setToolTip(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    // Commands stay disabled until the part that carries them out is wired in.
    action->setEnabled(false);
    return action;
}

// Fills one container in layout order. Each item is the separator marker, the name of a submenu
// (its menu action nests it), or a command name; any other name is skipped. "placed" stops the
// closing loop from adding a command twice. A command named in another container's layout appears
// in both places.
void TfrmHaupt::fillMenu(const THauptMenu& layout, const QHash<QString, QWidget*>& containers,
                         const QHash<QString, QAction*>& commands) {
    QWidget* container = containers.value(QLatin1String(layout.Name));
    QSet<QString> placed;
    for (const char* item : layout.Items) {
        const QString name = QLatin1String(item);
        if (qstrcmp(item, kMenuSeparator) == 0) {
            addSeparatorTo(container);
        } else if (auto* submenu = qobject_cast<QMenu*>(containers.value(name))) {
            container->addAction(submenu->menuAction());
        } else if (QAction* action = commands.value(name)) {
            container->addAction(action);
            placed.insert(name);
        }
    }
    // A command its menu's layout leaves out comes last.
    for (const THauptCommand& command : HauptCommands()) {
        const QString name = QLatin1String(command.Name);
        if (qstrcmp(command.Place, layout.Name) == 0 && !placed.contains(name)) {
            container->addAction(commands.value(name));
        }
    }
}

void TfrmHaupt::buildKeyboardAccess() {
    // F10 opens the first menu, as on the common desktops; no command owns the key.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuBarKey"));
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().value(0)); });
    // Shift+F10 and the Menu key open the list's context menu at the current row.
    for (const QKeySequence& key : {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(key, AdvListView1);
        // WidgetShortcut limits these keys to the list having focus, so Shift+F10 in the folder
        // edit keeps its usual meaning there.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &TfrmHaupt::ShowListContextMenuAtCurrentRow);
    }
}

// Gives the global point where the keyboard-opened context menu appears. With no current row, that
// is the viewport's top-left corner. Otherwise it is the left edge of the row's first cell, one
// pixel below the row, clamped into the viewport. For example, a 400×300 viewport with a row whose
// bottom is at y 299 gives y 300, clamped to 299.
QPoint TfrmHaupt::ListContextMenuPosition() const {
    QWidget* viewport = AdvListView1->viewport();
    const QModelIndex current = AdvListView1->currentIndex();
    if (!current.isValid()) {
        return viewport->mapToGlobal(QPoint(0, 0));
    }
    // Scrolling first keeps visualRect inside the viewport; an off-screen row would otherwise pin
    // the clamped point to an edge far from the row.
    AdvListView1->scrollTo(current);
    const QRect row = AdvListView1->visualRect(current.siblingAtColumn(0));
    // Below the row, so that the menu leaves the row in sight.
    const QPoint below(std::clamp(row.left(), 0, viewport->width() - 1),
                       std::clamp(row.bottom() + 1, 0, viewport->height() - 1));
    return viewport->mapToGlobal(below);
}

void TfrmHaupt::ShowListContextMenuAtCurrentRow() {
    // The menu's commands act on the selected row; after a read-in the keyboard's current row is not yet
    // selected, and "Exif" or "Vorschau" would do nothing.
    const QModelIndex current = AdvListView1->currentIndex();
    if (current.isValid() && !AdvListView1->selectionModel()->hasSelection()) {
        AdvListView1->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    }
    // Skipped while the menu is already open, so a key and a system context-menu event arriving
    // together open only one menu.
    if (!PopupMenu1->isVisible()) {
        PopupMenu1->popup(ListContextMenuPosition());
    }
}

// Creates the folder controls and the list inside Panel1 without a layout; FormResize gives them
// their places. The tree view is set up as a flat list of whole rows, with multiple selection and
// no editing.
void TfrmHaupt::buildWorkArea() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    Label1 = new QLabel(QStringLiteral("Ordner auswählen:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new THistoryEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    AdvToolButton1 = new QToolButton(Panel1);
    AdvToolButton1->setObjectName(QStringLiteral("AdvToolButton1"));
    AdvToolButton1->setIcon(ProgramIcon(QStringLiteral("folder-open")));
    AdvToolButton1->setToolTip(QStringLiteral("Ordner auswählen"));
    AdvToolButton1->setMenu(PopupMenu2);
    // MenuButtonPopup: the arrow opens PopupMenu2, and the main part emits clicked, which
    // wireCommands connects to AdvToolButton1Click.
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
    connect(AdvListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Some systems follow the Menu key with a context-menu event of their own; one menu is enough.
        if (!PopupMenu1->isVisible()) {
            PopupMenu1->popup(AdvListView1->viewport()->mapToGlobal(pos));
        }
    });
    ListDelegate = new TGridItemDelegate(AdvListView1);
    AdvListView1->setItemDelegate(ListDelegate);

    ImageList = new TImageListModel(this);
    // The model must exist before SetupImageListView, and the thumbnails need both the view and
    // the model. The delegate only draws thumbnails once SetThumbnails has handed them over.
    SetupImageListView(AdvListView1, ImageList);
    ListThumbnails = new TListThumbnails(AdvListView1, ImageList, this);
    ListDelegate->SetThumbnails(ListThumbnails);
    CopyList = new TCopyListModel(this);
    ListCommands = new TImageListCommands(
        {this, ImageList, AdvListView1, Edit1, nullptr, CopyList, &AbortRequested}, this);
}

// Reads the settings and applies them: window geometry, command states, list look and the folder
// history. If the data folder cannot be prepared, that whole branch is skipped and the defaults
// stay. The window caption and header line are set in every case.
void TfrmHaupt::FormCreate() {
    MiniPreviewOpen = false;
    ProgramFolder = AddBackslash(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    ShellCommands = new TShellCommands({this, ImageList, AdvListView1, ProgramFolder}, this);
    // The count panel starts with its bare prefix, before any list has been read.
    HTMLStatusBar1->SetPanelText(0, kFilesPrefix);
    // The help file lies in ProgramFolder + "help", or in ../share/lumora/help once installed (HelpFiles).

    QString error;
    const bool dataFolderReady = PrepareDataFolder(TSysInfo().GetAppDataFolder(), DataFolder, &error);
    if (!dataFolderReady) {
        // Without a data folder the settings, the log folder and the history cannot be used; the window
        // opens with the defaults.
        showError(error);
    } else {
        ReadSettings(SettingsFilePath(), ProgramSettings, primaryScreenSize());
        // Position gates both sides: the saved geometry is applied only when it is set, and
        // FormClose writes it only when it is set.
        if (ProgramSettings.Position) {
            setGeometry(ProgramSettings.Left, ProgramSettings.Top, ProgramSettings.Width,
                        ProgramSettings.Height);
            if (ProgramSettings.Maximized) {
                setWindowState(windowState() | Qt::WindowMaximized);
            }
        }

        // Commands flagged kNeedsTaggingProgram stay usable only when ShellCommands finds the
        // tagging program.
        enableCommands(kNeedsTaggingProgram, ShellCommands->TaggingProgramExists());

        for (const QString& warning : MissingFolderWarnings(ProgramSettings)) {
            showWarning(warning);
        }

        setAcceptDrops(true);
        // Zip packing loads no library at run time; there is no library to load and no folder to set.

        if (!EnsureFolder(DataFolder + LogFolderName)) {
            showError(QStringLiteral("Ordner für die Log-Dateien konnte nicht angelegt werden !"));
        }

        AbortRequested = false;
        ApplyListSettings();

        // Only records the wish to read the start folder; ReadStartFolder clears it, and so do
        // command-line paths.
        mStartFolderPending = ProgramSettings.Start && !ProgramSettings.StartOrdner.isEmpty();

        LoadFolderHistory();
    }

    // The caption is set even when the data folder failed, so the window never opens without it.
    const TSysInfo sysInfo;
    const QString programFile = QCoreApplication::applicationFilePath();
    // Both values are read from the running program file, and they feed the caption, the header
    // line and the Info dialog.
    ProgramVersion = sysInfo.GetVersionInfo(programFile, QStringLiteral("ProductVersion"));
    BuildStamp = sysInfo.GetVersionInfo(programFile, QStringLiteral("Stand"));
    setWindowTitle(MainWindowCaption(ProgramVersion));
    AdvReflectionLabel1->setText(MiniMarkupToRichText(HeaderProductLine(ProgramVersion)));
}

void TfrmHaupt::CreateWindows() {
    CreateAppWindows(*this);
}

void TfrmHaupt::ReadStartFolder() {
    // Cleared first, so the start folder is read at most once.
    mStartFolderPending = false;
    // The folder edit and the folder history stay untouched.
    ListCommands->ReadStartFolder(ProgramSettings.StartOrdner);
}

void TfrmHaupt::ReadCommandLinePaths(const QStringList& paths) {
    // The user asked for these pictures; the start folder's would bury them.
    mStartFolderPending = false;
    QStringList absolute;
    for (const QString& path : paths) {
        // Relative paths are resolved against the current working directory; for example,
        // "bild.jpg" becomes its absolute path in native separators.
        absolute << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    }
    FormDropFiles(absolute);
}

void TfrmHaupt::LoadFolderHistory() {
    // The history file must be set before LoadHistory, which reads from it; this runs only when
    // the data folder is ready.
    Edit1->SetHistoryFile(HistoryFilePath(DataFolder, FolderHistoryFileName));
    Edit1->LoadHistory();
}

void TfrmHaupt::OpenMiniPreview() {
    // The flag is passed to ListClicked, so list clicks then feed the mini preview.
    MiniPreviewOpen = true;
    Form8->ShowPreview();
}

void TfrmHaupt::OpenExplorerWindow() {
    Explorer1Click();
}

// Pushes the list settings into the delegate, the model, the palette, the thumbnails and
// ListCommands, then repaints the viewport so that grid lines and colours change at once.
void TfrmHaupt::ApplyListSettings() {
    ListDelegate->SetGridLines(ProgramSettings.Gitter);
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
    // Alternating colours are switched off in the Norton look, where both bases are the same navy.
    AdvListView1->setAlternatingRowColors(!ProgramSettings.Norton);
    AdvListView1->setPalette(colours);
    applyThumbnailSettings();
    ListCommands->SetListedTypes(ProgramSettings.ListedTypes());
    ListCommands->SetMetadataCacheUsed(ProgramSettings.Zwischenspeicher);
    AdvListView1->viewport()->update();
}

void TfrmHaupt::applyThumbnailSettings() {
    // A size of 0 switches thumbnails off.
    const int size = ProgramSettings.Miniaturen ? ProgramSettings.MiniaturGroesse : 0;
    Action(QStringLiteral("Miniaturenanzeigen1"))->setChecked(ProgramSettings.Miniaturen);
    Action(QStringLiteral("KleineMiniaturen1"))->setChecked(ProgramSettings.MiniaturGroesse == 64);
    Action(QStringLiteral("GrosseMiniaturen1"))->setChecked(ProgramSettings.MiniaturGroesse == 128);
    const int before = ListThumbnails->Size();
    // The cache limit is given in MiB and turned into bytes, so 50 becomes 52,428,800. The cast to
    // size_t comes before the multiplications, so they do not run in int.
    ListThumbnails->Apply(size, static_cast<std::size_t>(ProgramSettings.MiniaturSpeicher) * 1024 * 1024);
    // With an unchanged size, the column and rows keep their geometry.
    if (size == before) {
        return;
    }
    // The caption's column makes room for the thumbnail (or gives it back); the rows take its height.
    QHeaderView* header = AdvListView1->header();
    // The 4 matches the delegate's two 2-pixel margins. Switching from off to 64 gives 68 − 0 =
    // 68; from 64 to 128 it gives 132 − 68 = 64; from 128 to off it gives −132. The max keeps the
    // column at least its minimum width.
    const int slotChange = (size == 0 ? 0 : size + 4) - (before == 0 ? 0 : before + 4);
    header->resizeSection(0, std::max(header->sectionSize(0) + slotChange, header->minimumSectionSize()));
    // Relays the items out so rows ask the delegate's sizeHint again and take the new thumbnail
    // height.
    AdvListView1->doItemsLayout();
}

void TfrmHaupt::Miniaturenanzeigen1Click() {
    // The action's checked state has already been toggled by the trigger when this runs, so it is
    // the new choice.
    ProgramSettings.Miniaturen = Action(QStringLiteral("Miniaturenanzeigen1"))->isChecked();
    saveThumbnailOptions();
}

void TfrmHaupt::KleineMiniaturen1Click() {
    ProgramSettings.Miniaturen = true;
    // Choosing a size also switches thumbnails on.
    ProgramSettings.MiniaturGroesse = 64;
    saveThumbnailOptions();
}

void TfrmHaupt::GrosseMiniaturen1Click() {
    ProgramSettings.Miniaturen = true;
    ProgramSettings.MiniaturGroesse = 128;
    saveThumbnailOptions();
}

void TfrmHaupt::saveThumbnailOptions() {
    // The choice is applied first, so the list shows it even when writing fails.
    applyThumbnailSettings();
    QString error;
    // The list shows the choice in any case; one that cannot be kept is only reported.
    if (!WriteThumbnailOptions(SettingsFilePath(), ProgramSettings, &error)) {
        showError(QStringLiteral("Die Einstellungen wurden nicht erfolgreich gespeichert !\r\n\r\n") + error);
    }
}

void TfrmHaupt::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs FormShow once, on the first show the program causes; a spontaneous show from the window
    // system, such as restoring from minimised, does not count.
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

// Places the work area in fixed pixels. For an 800×500 panel: the label is 784 wide; the edit is
// 730 wide; the button sits at x 745 and ends at 792, matching the 8-pixel right margin; the list
// is 438 tall, from y 56. max(0, …) keeps the height from going negative below 62 pixels.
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
    // A key press a control ignores travels on to its parents as the same event, with no other event in
    // between; any other event ends its travel.
    if (event != mKeyPreviewed) {
        mKeyPreviewed = nullptr;
    }
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        FormResize();
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Key preview: look at the key once, where it first arrives (the focused control of this window),
        // and let it go on. The command may move the focus (a modal dialog leaves none behind), so the press
        // is remembered, or it would run again when it reaches the window on its way up.
        const auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // Without any focus widget, the window itself counts as where the press first arrives.
        const bool firstReceiver = focus ? widget == focus : widget == this;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // window() == this keeps presses in dialogs and other top-level windows out of the key
        // preview.
        if (firstReceiver && widget->window() == this && mKeyPreviewed == nullptr) {
            FormKeyDown(key);
            mKeyPreviewed = event;
        }
        // The list's own keys, delivered to it once whether or not the window holds the focus.
        if (widget == AdvListView1) {
            // Runs each time the list receives the press, independent of mKeyPreviewed.
            AdvListView1KeyDown(key);
        }
    }
    // This filter never swallows a press itself; passing it on is left to the base class.
    return QMainWindow::eventFilter(watched, event);
}

// Only Insert is handled here. The command it runs comes from the settings, and nullptr means none
// is chosen. The return value tells whether a command ran, but eventFilter ignores it.
bool TfrmHaupt::FormKeyDown(int key) {
    if (key != Qt::Key_Insert) {
        return false;
    }
    const char* command = InsertKeyCommandName(InsertKeyCommand(ProgramSettings));
    if (command == nullptr) {
        return false;
    }
    Action(QLatin1String(command))->trigger();
    return true;
}

void TfrmHaupt::Programmbeenden1Click() {
    // With Beenden set, the program closes without asking.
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

// The close is always accepted; FormClose only reports a failure to save.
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

// Connects each command that has a Handler or a ListExport, and enables it; all others stay
// disabled, as newCommandAction left them. Then the read-in-only and network-drive commands are
// set. This comes after the loop, so it overrides the enabling done in the loop.
void TfrmHaupt::wireCommands() {
    for (const THauptCommand& command : HauptCommands()) {
        QAction* action = Action(QLatin1String(command.Name));
        if (command.Handler != nullptr) {
            action->setEnabled(true);
            connect(action, &QAction::triggered, this, command.Handler);
        } else if (command.ListExport != nullptr) {
            action->setEnabled(true);
            // The format pointer is captured by value. The delimiter and the show-after-save
            // choice are read when the command runs, so later settings changes apply.
            connect(action, &QAction::triggered, this, [this, format = command.ListExport] {
                ListCommands->ExportList(*format, ProgramSettings.Delimeter, ProgramSettings.ShowSave);
            });
        }
    }
    // The abort is only offered while there is something to abort.
    enableCommands(kOnlyDuringReadIn, false);
    enableCommands(kNeedsNetworkDriveDialogs, NetworkDriveDialogsAvailable());

    AdvToolButton1->setEnabled(true);
    connect(AdvToolButton1, &QToolButton::clicked, this, &TfrmHaupt::AdvToolButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmHaupt::Edit1KeyPress);
    connect(AdvListView1, &QAbstractItemView::clicked, this, &TfrmHaupt::AdvListView1Click);
    connect(AdvListView1, &QAbstractItemView::doubleClicked, this, &TfrmHaupt::AdvListView1DblClick);
    // Moving through the list with the keys feeds the mini preview as clicks do.
    connect(AdvListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmHaupt::AdvListView1Click);
    connect(ListCommands, &TImageListCommands::PreviewRequested, this, &TfrmHaupt::Vorschau1Click);

    connect(ListCommands, &TImageListCommands::CountTextChanged, this,
            [this](const QString& text) { HTMLStatusBar1->SetPanelText(0, text); });
    connect(ListCommands, &TImageListCommands::MessageTextChanged, this,
            [this](const QString& text) { HTMLStatusBar1->SetPanelText(1, text); });
    connect(ListCommands, &TImageListCommands::ReadInRunningChanged, this, &TfrmHaupt::holdBackCommands);
}

// Sets every command that shares at least one bit with flags, whether or not it has a handler.
void TfrmHaupt::enableCommands(unsigned flags, bool enabled) {
    for (const THauptCommand& command : HauptCommands()) {
        if ((command.Flags & flags) != 0) {
            Action(QLatin1String(command.Name))->setEnabled(enabled);
        }
    }
}

// Switches the commands on and off around a read-in. While it runs, commands flagged
// kHeldBackDuringReadIn are disabled, and their previous states are kept in mHeldBack. When it
// ends, they get those states back. The folder button and the folder edit are locked and released
// with them.
void TfrmHaupt::holdBackCommands(bool readInRunning) {
    enableCommands(kOnlyDuringReadIn, readInRunning);
    if (readInRunning) {
        // Sorting, marks and the windows that only show something stay usable. Each held-back command gets
        // back the state it had, so commands that are not wired yet stay disabled.
        mHeldBack.clear();
        for (const THauptCommand& command : HauptCommands()) {
            if ((command.Flags & kHeldBackDuringReadIn) != 0) {
                QAction* action = Action(QLatin1String(command.Name));
                mHeldBack.append({action, action->isEnabled()});
                action->setEnabled(false);
            }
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
    // The folder button and Ordnerauswhlen1Click pass true; WeiterenOrdnerhinzufgen1Click passes
    // false.
    ListCommands->ChooseFolder(true);
}

void TfrmHaupt::WeiterenOrdnerhinzufgen1Click() {
    ListCommands->ChooseFolder(false);
}

void TfrmHaupt::Ordnereinlesenabbrechen1Click() {
    ListCommands->AbortReadIn();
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

void TfrmHaupt::Ordneranlegen1Click() {
    VerzForm->exec();
}

void TfrmHaupt::Explorer1Click() {
    // The Explorer window is centred on this window only when it is hidden, so one the user has
    // moved keeps its place.
    if (!Form12->isVisible()) {
        Form12->move(geometry().center() - Form12->rect().center());
    }
    Form12->show();
    Form12->raise();
    Form12->activateWindow();
}

void TfrmHaupt::Info1Click() {
    Form4->Execute(BuildStamp, ProgramVersion);
}

void TfrmHaupt::AdvListView1Click() {
    ListCommands->ListClicked(MiniPreviewOpen);
}

void TfrmHaupt::AdvListView1DblClick() {
    ListCommands->ListDoubleClicked();
}

void TfrmHaupt::AdvListView1KeyDown(int key) {
    // The Delete setting is passed with each key, so a settings change applies to the next press.
    ListCommands->ListKeyPressed(key, ProgramSettings.Delete);
}

void TfrmHaupt::Edit1KeyPress() {
    ListCommands->FolderEditEnter();
}

void TfrmHaupt::FormDropFiles(const QStringList& paths) {
    ListCommands->DropPaths(paths);
}

void TfrmHaupt::dragEnterEvent(QDragEnterEvent* event) {
    // URL drags are refused while a read-in runs, so no drop reaches dropEvent then.
    if (event->mimeData()->hasUrls() && !ListCommands->ReadInRunning()) {
        event->acceptProposedAction();
    }
}

void TfrmHaupt::dropEvent(QDropEvent* event) {
    QStringList paths;
    // Non-local URLs are dropped silently; an empty path list is still passed on.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
    }
    event->acceptProposedAction();
    FormDropFiles(paths);
}

void TfrmHaupt::EXIFDatenextrahieren1Click() {
    OpenExifExport(*this);
}

void TfrmHaupt::Umbenennen1Click() {
    OpenRename(*this);
}

void TfrmHaupt::Sortieren1Click() {
    OpenSort(*this);
}

void TfrmHaupt::LetztenAuftragrckgngigmachen1Click() {
    OpenUndo(*this);
}

void TfrmHaupt::EXIF1Click() {
    ShowSelectedExif(*this);
}

void TfrmHaupt::Linksdrehen1Click() {
    RunRotate(*this, TRotateOptions{TRotation::Left, {}});
}

void TfrmHaupt::Rechtsdrehen1Click() {
    RunRotate(*this, TRotateOptions{TRotation::Right, {}});
}

void TfrmHaupt::Automatischdrehen1Click() {
    RunRotate(*this, TRotateOptions{TRotation::Auto, {}});
}

void TfrmHaupt::Bildanzeigen1Click() {
    ShowViewer(*this);
}

void TfrmHaupt::Protokollanzeigen1Click() {
    ShowLogFolder();
}

namespace {

// Built anew on each call from ProgramSettings, reached here outside the window, so the
// external-program commands always see the current settings.
TExternalPrograms externalPrograms() {
    return {ProgramSettings.EigenBTSoft, ProgramSettings.BTSoft, ProgramSettings.BASoft,
            ProgramSettings.GeoTagger};
}

} // namespace

// Vorschau1Click is also connected to ListCommands' PreviewRequested.
void TfrmHaupt::Vorschau1Click() {
    ShellCommands->Vorschau1Click(externalPrograms());
}

void TfrmHaupt::Minivorschau1Click() {
    OpenMiniPreview();
}

void TfrmHaupt::ImExplorerffnen1Click() {
    ShellCommands->ImExplorerffnen1Click();
}

void TfrmHaupt::Bearbeiten2Click() {
    ShellCommands->Bearbeiten2Click(externalPrograms());
}

void TfrmHaupt::GeoTaggerstarten1Click() {
    ShellCommands->GeoTaggerstarten1Click(externalPrograms());
}

void TfrmHaupt::IPTCbearbeiten1Click() {
    ShellCommands->IPTCbearbeiten1Click();
}

void TfrmHaupt::Eigenschaften1Click() {
    ShellCommands->Eigenschaften1Click();
}

void TfrmHaupt::Laufwerkverbinden1Click() {
    ShellCommands->Laufwerkverbinden1Click();
}

void TfrmHaupt::Laufwerktrennen1Click() {
    ShellCommands->Laufwerktrennen1Click();
}

void TfrmHaupt::OnlineUpdate1Click() {
    // The updater replaces this program's files, so lumora ends once it runs.
    if (ShellCommands->OnlineUpdate1Click()) {
        close();
    }
}

void TfrmHaupt::Bilderzusammenstellen1Click() {
    frmKopieren->Execute();
}
