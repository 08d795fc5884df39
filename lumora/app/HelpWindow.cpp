// SPDX-License-Identifier: MIT
#include "lumora/app/HelpWindow.h"

#include "lumora/app/HelpFiles.h"

#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kOverviewTopic = 150;
const QString kTitle = QStringLiteral("LUMORA - Hilfe");

QToolButton* toolButton(QStyle::StandardPixmap icon, const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setText(text);
    button->setToolTip(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Links whose scheme the browser does not load itself are handed to the system's default program
// instead of being opened in the help view.
THelpBrowser::THelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), mEngine(engine) {
    setOpenExternalLinks(true);
}

// Pages and pictures with a qthelp URL are read from the help engine's files. Any other URL goes
// to QTextBrowser's own loader. The engine is not owned here; the window that owns it passes it
// in.
QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
    if (name.scheme() == QLatin1String("qthelp")) {
        return mEngine->fileData(name);
    }
    return QTextBrowser::loadResource(type, name);
}

// Browser is made before the tab pages because their connections call ShowPage and read
// Browser->source().
THelpWindow::THelpWindow(std::unique_ptr<QHelpEngine> engine, QWidget* parent)
    : QWidget(parent, Qt::Window), mEngine(std::move(engine)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(kTitle);
    resize(900, 640);

    BackButton = toolButton(QStyle::SP_ArrowBack, QStringLiteral("Zurück"), this);
    ForwardButton = toolButton(QStyle::SP_ArrowForward, QStringLiteral("Vor"), this);
    HomeButton = toolButton(QStyle::SP_DirHomeIcon, QStringLiteral("Übersicht"), this);
    // Both start disabled; the browser's backwardAvailable and forwardAvailable signals switch
    // them once there is history to move through.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(BackButton);
    bar->addWidget(ForwardButton);
    bar->addWidget(HomeButton);
    bar->addStretch(1);

    Browser = new THelpBrowser(mEngine.get(), this);
    Tabs = new QTabWidget(this);
    Tabs->addTab(makeContentsPage(), QStringLiteral("Inhalt"));
    Tabs->addTab(makeIndexPage(), QStringLiteral("Index"));
    Tabs->addTab(makeSearchPage(), QStringLiteral("Suche"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(Tabs);
    splitter->addWidget(Browser);
    // Extra width goes to the page view; the starting split of 260 and 640 adds up to the 900
    // pixels of the initial window width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(BackButton, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    // The Home button asks for topic kOverviewTopic; when the help file has no page for it,
    // ShowTopic returns false and the click changes nothing.
    connect(HomeButton, &QToolButton::clicked, this, [this] { ShowTopic(kOverviewTopic); });
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QToolButton::setEnabled);
    // Every change of page, whether from a link, Back, Forward or ShowPage, marks the page in the
    // contents and puts its title in the window title.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        markInContents(url);
        updateTitle();
    });

    // The full-text index lives beside the user's collection; it is brought up to date in the background
    // and the search tab can be used as soon as it is ready.
    mEngine->searchEngine()->scheduleIndexDocumentation();
}

THelpWindow::~THelpWindow() = default;

QWidget* THelpWindow::makeContentsPage() {
    QHelpContentWidget* contents = mEngine->contentWidget();
    connect(contents, &QHelpContentWidget::linkActivated, this, &THelpWindow::ShowPage);
    // The contents are read in the background; the page shown before they were ready is marked then.
    connect(mEngine->contentModel(), &QHelpContentModel::contentsCreated, this, [this, contents] {
        // Expanded so that the item markInContents selects is visible.
        contents->expandAll();
        markInContents(Browser->source());
    });
    return contents;
}

QWidget* THelpWindow::makeIndexPage() {
    auto* page = new QWidget(this);
    auto* label = new QLabel(QStringLiteral("Suchbegriff:"), page);
    IndexFilter = new QLineEdit(page);
    label->setBuddy(IndexFilter);
    QHelpIndexWidget* index = mEngine->indexWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label);
    layout->addWidget(IndexFilter);
    layout->addWidget(index, 1);

    // The index list is narrowed with every keystroke.
    connect(IndexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    // Enter opens the highlighted keyword, which ends in documentActivated or documentsActivated
    // below.
    connect(IndexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& document) { ShowPage(document.url); });
    // A keyword on several pages: the first is shown, the others are reached by its links.
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& documents) {
        // The guard keeps first() from being called on an empty list.
        if (!documents.isEmpty()) {
            ShowPage(documents.first().url);
        }
    });
    return page;
}

QWidget* THelpWindow::makeSearchPage() {
    QHelpSearchEngine* search = mEngine->searchEngine();
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(search->queryWidget());
    layout->addWidget(search->resultWidget(), 1);
    // The query widget's search signal carries no text, so the query is read from searchInput; the
    // hits appear in the result widget.
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
            [search] { search->search(search->queryWidget()->searchInput()); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &THelpWindow::ShowPage);
    return page;
}

void THelpWindow::ShowPage(const QUrl& url) {
    Browser->setSource(url);
}

bool THelpWindow::ShowTopic(int topic) {
    // An empty URL means the help file has no page for the topic. The browser is then left
    // untouched, so a caller can tell from Browser->source() whether anything was ever shown.
    const QUrl page = HelpTopicPage(*mEngine, topic);
    if (page.isEmpty()) {
        return false;
    }
    ShowPage(page);
    return true;
}

void THelpWindow::markInContents(const QUrl& url) {
    QHelpContentWidget* contents = mEngine->contentWidget();
    QUrl page = url;
    // Contents entries name whole pages, so the fragment is dropped first. For example,
    // ".../hilfe/drehen.html#abschnitt" is looked up as ".../hilfe/drehen.html".
    page.setFragment({});
    const QModelIndex item = contents->indexOf(page);
    // A page not in the contents, or contents not read yet, gives an invalid index; the marked
    // item then stays as it was.
    if (item.isValid()) {
        contents->setCurrentIndex(item);
    }
}

void THelpWindow::updateTitle() {
    const QString page = Browser->documentTitle();
    // An empty documentTitle leaves the plain title. A page titled "Drehen" gives "LUMORA - Hilfe:
    // Drehen".
    setWindowTitle(page.isEmpty() ? kTitle : kTitle + QStringLiteral(": ") + page);
}
