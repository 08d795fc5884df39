// SPDX-License-Identifier: MIT
// The help as the user gets it: the compiled help file from the build, read by Qt's help engine.
#include "lumora/app/HelpFiles.h"
#include "lumora/app/HelpRouter.h"
#include "lumora/app/HelpWindow.h"
#include "lumora/app/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResult>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Both paths come from build-time macros: the compiled help file the tests read, and the source
// root that topicsAskedForInSources scans for topic numbers.
const QString kHelpFile = QStringLiteral(LUMORA_HELP_FILE);
const QString kSourceDir = QStringLiteral(LUMORA_SOURCE_DIR);
// Ceiling, in milliseconds, for each wait on one of the help engine's asynchronous signals:
// contents built, keyword index built, search indexing or a search finished.
constexpr int kSignalTimeoutMs = 60000;

// The shipped collection sits beside the help file under a fixed name; for ".../help/lumora.qch"
// this yields ".../help/lumora.qhc".
QString shippedCollection() {
    return QFileInfo(kHelpFile).dir().filePath(QStringLiteral("lumora.qhc"));
}

/// Where the program asks for a help topic: file and line, for the failure message.
using TTopicUses = QMap<int, QStringList>;

// Takes a path relative to the source root; matching files are left out of the scan, so numbers in
// the help's own code are neither counted as topics nor listed as unseen.
bool isHelpItself(const QString& relativePath) {
    return relativePath.startsWith(QLatin1String("lumora/app/Help"));
}

/// Every topic number the program's sources ask for. A number asked for is written on a line that names
/// the help (ShowHelpTopic, HelpTopic, HelpButton, HelpRequested, ...). A source file that opens help but
/// holds no such line passes its number in a way this scan cannot see; it is listed in `unseen`.
TTopicUses topicsAskedForInSources(QStringList& unseen) {
    // Exactly three digits with no leading zero between word boundaries, so topics 100 to 999:
    // "190" matches, while "1900" and "090" do not.
    static const QRegularExpression number(QStringLiteral("\\b([1-9][0-9]{2})\\b"));
    // Only decides whether a file opens help at all, for the `unseen` list; which numbers count as
    // topics is decided by the "Help" line filter below.
    static const QRegularExpression opensHelp(
        QStringLiteral("ShowHelpTopic\\s*\\(|HelpRequested\\s*\\(|HelpButton"));
    TTopicUses uses;
    const QDir root(kSourceDir);
    for (const QString& folder : {QStringLiteral("lumora"), QStringLiteral("patchwell")}) {
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = root.relativeFilePath(path);
            // Test code and the help's own files are skipped, so their numbers are not taken as
            // topics the program asks for.
            if (relative.contains(QLatin1String("/tests/")) || isHelpItself(relative)) {
                continue;
            }
            QFile file(path);
            // An unreadable source fails the test, but the scan goes on so the remaining files are
            // still checked.
            if (!file.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "cannot read " << path.toStdString();
                continue;
            }
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            bool asksForTopic = false;
            bool opensHelpHere = false;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // Only lines containing "Help" are looked at, and any three-digit number on such a
                // line counts: a line like "HelpButton->setFixedWidth(120)" would record topic
                // 120.
                if (!lines[i].contains(QLatin1String("Help"))) {
                    continue;
                }
                // Sticks once true, so one matching line anywhere marks the whole file as opening
                // help.
                opensHelpHere = opensHelpHere || opensHelp.match(lines[i]).hasMatch();
                for (const auto& match : number.globalMatch(lines[i])) {
                    // Keyed by topic; each use is stored as "relative/path.cpp:line" with a
                    // 1-based line number, for the failure message.
                    uses[match.captured(1).toInt()] << relative + QLatin1Char(':') + QString::number(i + 1);
                    asksForTopic = true;
                }
            }
            // Only .cpp files are listed, so a header that opens help without a visible number is
            // not reported.
            if (relative.endsWith(QLatin1String(".cpp")) && opensHelpHere && !asksForTopic) {
                unseen << relative;
            }
        }
    }
    return uses;
}

/// The links of a page: every href and src.
QStringList linksOf(const QByteArray& page) {
    // Captures the quoted value of each href or src attribute, in single or double quotes;
    // `href="a.html#x"` yields "a.html#x". Unquoted values are not captured.
    static const QRegularExpression link(QStringLiteral("\\b(?:href|src)\\s*=\\s*[\"']([^\"']*)[\"']"));
    QStringList links;
    for (const auto& match : link.globalMatch(QString::fromUtf8(page))) {
        links << match.captured(1);
    }
    return links;
}

// Links with these schemes are skipped by the link check; every other link, once resolved against
// its page, must be found inside the help file.
bool isOutsideTheHelp(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
           url.scheme() == QLatin1String("mailto");
}

/// Empty when `target` (a qthelp URL, perhaps with an anchor) names a file of the help file and, with an
/// anchor, a place on that page; otherwise what is wrong.
std::string whyUnresolved(const QHelpEngineCore& engine, const QUrl& target) {
    // The fragment is cut off for the file lookup; the anchor is checked separately against that
    // file's bytes.
    QUrl file = target;
    file.setFragment({});
    const QByteArray data = engine.fileData(file);
    // An existing but empty file cannot be told apart from a missing one here and is reported the
    // same way.
    if (data.isEmpty()) {
        return "no such file in the help file";
    }
    const QString anchor = target.fragment();
    // A plain byte search for id="anchor" or name="anchor" in double quotes; the anchor must
    // appear in exactly that form.
    if (!anchor.isEmpty() && !data.contains(("id=\"" + anchor + "\"").toUtf8()) &&
        !data.contains(("name=\"" + anchor + "\"").toUtf8())) {
        return "no place named " + anchor.toStdString() + " on that page";
    }
    return {};
}

// Each test gets its own engine on the shipped collection, set up fresh in SetUp.
class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(kHelpFile).isFile()) << "the build makes " << kHelpFile.toStdString();
        mEngine = std::make_unique<QHelpEngine>(shippedCollection());
        // Read-only, so the engine makes no changes to the collection the build produced.
        mEngine->setReadOnly(true);
        // setupData loads the collection; if it fails, the engine's error text is shown and the
        // test stops.
        ASSERT_TRUE(mEngine->setupData()) << mEngine->error().toStdString();
    }

    // All .html files registered under the program's help namespace, with no filter attributes
    // applied.
    QList<QUrl> pages() const { return mEngine->files(kHelpNamespace, QString(), QStringLiteral("html")); }

    std::unique_ptr<QHelpEngine> mEngine;
};

TEST_F(HelpFileTest, EveryTopicTheProgramAsksForHasAPage) {
    QStringList unseen;
    const TTopicUses uses = topicsAskedForInSources(unseen);
    // A file listed here fails the test, but the loop below still checks every number the scan did
    // find.
    EXPECT_TRUE(unseen.isEmpty()) << "these files open help with a topic number the scan cannot see; write "
                                     "the number on a line that names the help: "
                                  << unseen.join(QStringLiteral(", ")).toStdString();
    // A guard against a scan that finds nothing at all, which would otherwise leave the loop below
    // with nothing to check.
    ASSERT_TRUE(uses.contains(150)) << "the scan did not even find the topic of the Help menu";
    for (auto use = uses.cbegin(); use != uses.cend(); ++use) {
        // HelpTopicPage maps a topic number to its page URL; an empty URL means the topic has no
        // page.
        const QUrl page = HelpTopicPage(*mEngine, use.key());
        EXPECT_FALSE(page.isEmpty()) << "topic " << use.key() << " has no page; asked for at "
                                     << use.value().join(QStringLiteral(", ")).toStdString();
        if (!page.isEmpty()) {
            EXPECT_EQ(whyUnresolved(*mEngine, page), "") << page.toString().toStdString();
        }
    }
}

TEST_F(HelpFileTest, EveryLinkAndPictureOfThePagesResolves) {
    ASSERT_FALSE(pages().isEmpty());
    for (const QUrl& page : pages()) {
        const QByteArray html = mEngine->fileData(page);
        // A page without a title fails, but its links are still checked.
        EXPECT_TRUE(html.contains("<title>")) << page.toString().toStdString() << " has no title";
        for (const QString& link : linksOf(html)) {
            const QUrl target = page.resolved(QUrl(link));
            if (isOutsideTheHelp(target)) {
                continue;
            }
            EXPECT_EQ(whyUnresolved(*mEngine, target), "")
                << page.fileName().toStdString() << " links to " << link.toStdString();
        }
    }
}

TEST_F(HelpFileTest, ContentsHoldEveryPageAndContentsAndIndexEntriesOpen) {
    QHelpContentModel* contents = mEngine->contentModel();
    QSignalSpy contentsCreated(contents, &QHelpContentModel::contentsCreated);
    // The contents are built asynchronously; the model is read only after contentsCreated.
    contents->createContents(QString());
    ASSERT_TRUE(contentsCreated.wait(kSignalTimeoutMs));

    QSet<QString> inContents;
    QList<QModelIndex> open;
    for (int row = 0; row < contents->rowCount(); ++row) {
        open << contents->index(row, 0);
    }
    // Depth-first walk with an explicit stack: each entry is checked, then its children are
    // pushed.
    while (!open.isEmpty()) {
        const QModelIndex index = open.takeLast();
        const QUrl url = contents->contentItemAt(index)->url();
        EXPECT_EQ(whyUnresolved(*mEngine, url), "") << "contents entry " << url.toString().toStdString();
        // Pages are recorded without their fragment, so an entry a.html#abschnitt counts for
        // a.html in the check below.
        QUrl page = url;
        page.setFragment({});
        inContents << page.toString();
        for (int row = 0; row < contents->rowCount(index); ++row) {
            open << contents->index(row, 0, index);
        }
    }
    // Each page file must be reached by at least one contents entry, compared as URL strings.
    for (const QUrl& page : pages()) {
        EXPECT_TRUE(inContents.contains(page.toString()))
            << page.fileName().toStdString() << " is not in the contents";
    }

    QHelpIndexModel* index = mEngine->indexModel();
    QSignalSpy indexCreated(index, &QHelpIndexModel::indexCreated);
    // The keyword index is also built asynchronously; its rows are read only after indexCreated.
    index->createIndex(QString());
    ASSERT_TRUE(indexCreated.wait(kSignalTimeoutMs));
    ASSERT_GT(index->rowCount(), 0);
    for (int row = 0; row < index->rowCount(); ++row) {
        const QString keyword = index->data(index->index(row, 0), Qt::DisplayRole).toString();
        // Each keyword must lead to at least one document, and each of those documents must
        // resolve.
        const QList<QHelpLink> documents = mEngine->documentsForKeyword(keyword);
        EXPECT_FALSE(documents.isEmpty()) << "index entry " << keyword.toStdString();
        for (const QHelpLink& document : documents) {
            EXPECT_EQ(whyUnresolved(*mEngine, document.url), "") << "index entry " << keyword.toStdString();
        }
    }
}

/// The user's collection follows the help file it was made from and survives what a cache meets.
TEST(HelpCollectionTest, OpensWhereverTheHelpFileAndTheCacheStand) {
    // The help copies and the cache folder all live in this temporary folder, which is removed at
    // the end of the test.
    const QTemporaryDir work;
    const QDir folder(work.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("alt")) && folder.mkpath(QStringLiteral("neu")));
    const QString oldFile = folder.filePath(QStringLiteral("alt/lumora.qch"));
    const QString newFile = folder.filePath(QStringLiteral("neu/lumora.qch"));
    // Two identical help files in different folders, so a move of the help file can be simulated
    // by switching from one to the other.
    ASSERT_TRUE(QFile::copy(kHelpFile, oldFile) && QFile::copy(kHelpFile, newFile));
    // All cases share this cache path and run in array order, so each case meets what the earlier
    // ones left in it.
    const QString cache = folder.filePath(QStringLiteral("cache"));

    struct TCase {
        const char* name;
        QString helpFile;
        std::function<void()> before;
        QString expectedHelpFile; // empty: the engine reads the shipped collection
    };
    // Order matters: the second case finds the cache made for oldFile, the third overwrites that
    // cache's collection, and the fourth replaces the cache folder with a plain file.
    const TCase cases[] = {
        {"fresh cache", oldFile, [] {}, oldFile},
        {"program moved or updated", newFile, [] {}, newFile},
        {"damaged cache", newFile,
         [&] {
             QFile collection(QDir(cache).filePath(QStringLiteral("lumora.qhc")));
             // Overwrites the cached collection with bytes that are not an SQLite database.
             ASSERT_TRUE(collection.open(QIODevice::WriteOnly | QIODevice::Truncate));
             collection.write("kein SQLite");
         },
         newFile},
        {"cache folder unusable", kHelpFile,
         [&] {
             // The folder is removed and an empty file is created at its path, so no folder can
             // stand there.
             QDir(cache).removeRecursively();
             QFile blocker(cache);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        QString error;
        const std::unique_ptr<QHelpEngine> engine = OpenHelpEngine(c.helpFile, cache, &error);
        ASSERT_NE(engine, nullptr) << error.toStdString();
        if (c.expectedHelpFile.isEmpty()) {
            // Compared as QFileInfo rather than as strings, so different spellings of the same
            // path still match.
            EXPECT_EQ(QFileInfo(engine->collectionFile()), QFileInfo(shippedCollection()));
        } else {
            EXPECT_EQ(QFileInfo(engine->documentationFileName(kHelpNamespace)),
                      QFileInfo(c.expectedHelpFile));
        }
        // Whatever the cache looked like, topic 150 must have a page and 999 must have none.
        EXPECT_FALSE(HelpTopicPage(*engine, 150).isEmpty());
        EXPECT_TRUE(HelpTopicPage(*engine, 999).isEmpty());
    }

    QString error;
    // A help file that does not exist gives no engine and a non-empty error text.
    EXPECT_EQ(OpenHelpEngine(folder.filePath(QStringLiteral("fehlt/lumora.qch")), cache, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

class HelpWindowTest : public ::testing::Test {
protected:
    // Set before each test to the test binary's folder, with a trailing "/".
    void SetUp() override { ProgramFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/'); }
    void TearDown() override {
        // Closing the window and then running deferred deletes leaves HelpWindow() null again, as
        // the search test checks, so the next test starts without a window.
        if (HelpWindow()) {
            HelpWindow()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(HelpWindowTest, ATopicOpensItsPageAndAMissingTopicShowsNothing) {
    // The topic is recorded even though it has no page, but no window is created for it.
    ShowHelpTopic(999);
    EXPECT_EQ(CurrentHelpTopic(), 999);
    EXPECT_EQ(HelpWindow(), nullptr) << "no window for a topic without page";

    ShowHelpTopic(190);
    EXPECT_EQ(CurrentHelpTopic(), 190);
    THelpWindow* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // 190 is the rename dialog's topic, as the help-button test in JobWiringTest also expects.
    EXPECT_EQ(window->Browser->source().fileName(), QStringLiteral("umbenennen.html"));
    EXPECT_EQ(window->Browser->documentTitle(), QStringLiteral("Bilder umbenennen"));
    // The window title is the page's document title with a fixed prefix in front.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("LUMORA - Hilfe: Bilder umbenennen"));
    EXPECT_TRUE(window->Browser->toPlainText().contains(QStringLiteral("%EXD")));

    // A topic without a page, asked for while the window is open, keeps the window and the page it
    // shows.
    ShowHelpTopic(999);
    EXPECT_EQ(HelpWindow(), window);
    EXPECT_EQ(window->Browser->source().fileName(), QStringLiteral("umbenennen.html")) << "the page stays";

    // Home leads to the overview page; Back then returns to the page shown before.
    window->HomeButton->click();
    EXPECT_EQ(window->Browser->source().fileName(), QStringLiteral("uebersicht.html"));
    window->BackButton->click();
    EXPECT_EQ(window->Browser->source().fileName(), QStringLiteral("umbenennen.html"));
}

TEST_F(HelpWindowTest, AnIndexEntryTypedAndConfirmedOpensItsPage) {
    ShowHelpTopic(150);
    THelpWindow* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    QHelpIndexModel* index = window->Engine()->indexModel();
    // The index may already be complete when the window appears, and then indexCreated would not
    // come again; so the test waits only while the index is building or still empty.
    if (index->isCreatingIndex() || index->rowCount() == 0) {
        QSignalSpy indexCreated(index, &QHelpIndexModel::indexCreated);
        ASSERT_TRUE(indexCreated.wait(kSignalTimeoutMs));
    }
    // Tab 1 holds the index filter.
    window->Tabs->setCurrentIndex(1);
    QTest::keyClicks(window->IndexFilter, QStringLiteral("Platzhalter"));
    // Return confirms the typed entry, which must open its page in the browser.
    QTest::keyClick(window->IndexFilter, Qt::Key_Return);
    EXPECT_EQ(window->Browser->source().fileName(), QStringLiteral("umbenennen.html"));
}

// The second pass opens a new window after the first one was closed and deleted, and must find the
// same page again.
TEST_F(HelpWindowTest, TheSearchTabFindsTheRenamePageForPlatzhalterInEverySession) {
    for (const char* session : {"first", "later"}) {
        SCOPED_TRACE(session);
        ShowHelpTopic(150);
        THelpWindow* window = HelpWindow();
        ASSERT_NE(window, nullptr);
        QHelpSearchEngine* search = window->Engine()->searchEngine();
        // The window brings the index up to date as it opens; the search waits for that.
        QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
        ASSERT_TRUE(indexed.wait(kSignalTimeoutMs));

        // Tab 2 is the search tab.
        window->Tabs->setCurrentIndex(2);
        search->queryWidget()->setSearchInput(QStringLiteral("Platzhalter"));
        QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
        // Emitting the query widget's search signal starts the search; searchingFinished is waited
        // for below.
        emit search->queryWidget()->search();
        ASSERT_TRUE(searched.wait(kSignalTimeoutMs));
        QList<QUrl> found;
        // Takes the whole result list, from index 0 up to the result count.
        for (const QHelpSearchResult& result : search->searchResults(0, search->searchResultCount())) {
            found << result.url();
        }
        const auto renamePage = std::find_if(found.cbegin(), found.cend(), [](const QUrl& url) {
            return url.fileName() == QLatin1String("umbenennen.html");
        });
        ASSERT_NE(renamePage, found.cend()) << found.size() << " pages found";

        // Emits the signal a click on a result would send; the window must then show that page.
        emit search->resultWidget()->requestShowLink(*renamePage);
        EXPECT_EQ(window->Browser->source().fileName(), QStringLiteral("umbenennen.html"));
        window->close();
        // After the close and the deferred deletes the window is gone, so the next pass gets a new
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(HelpWindow(), nullptr);
    }
}

} // namespace
