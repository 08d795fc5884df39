// SPDX-License-Identifier: MIT
#include "lumora/catalogue/SearchTool.h"

#include "lumora/catalogue/tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

void touch(const QString& path) {
    // Opening for writing creates the empty file; QFile closes it when it goes out of scope.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

/// Entries of one folder in the order the operating system lists them, read with the plain POSIX calls.
QStringList rawEntries(const QString& folder) {
    // readdir gives entries unsorted, in the file system's own order; "." and ".." are skipped,
    // and a folder that cannot be opened gives an empty list.
    QStringList names;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) {
            names.append(name);
        }
    }
    closedir(dir);
    return names;
}

/// Expected depth-first result built from the raw listing: files matching "*.jpg", subfolders in place.
void expectedDepthFirst(const QString& folder, QStringList& out) {
    // folder must end in a separator because names are appended directly; subfolders are entered
    // where they appear, which gives depth-first order.
    for (const QString& name : rawEntries(folder)) {
        const QString path = folder + name;
        if (QFileInfo(path).isDir()) {
            expectedDepthFirst(path + QLatin1Char('/'), out);
        } else if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) {
            out.append(path);
        }
    }
}

/// The found paths as texts; the test folders have plain names.
QStringList texts(const std::vector<std::filesystem::path>& paths) {
    QStringList result;
    for (const std::filesystem::path& path : paths) {
        result.append(QString::fromStdString(path.native()));
    }
    return result;
}

class SearchToolTest : public ::testing::Test {
protected:
    // x.jpg is made as a folder with mkpath so a folder with a matching name is tested; sub is
    // created along with sub/deeper.
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mRoot = mTemp.path() + QLatin1Char('/');
        QDir root(mRoot);
        ASSERT_TRUE(root.mkpath(QStringLiteral("sub/deeper")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("x.jpg")));
        // Six of these match "*.jpg": a.jpg, B.JPG, e.Jpg, sub/f.jpg, sub/deeper/g.jpg and
        // x.jpg/inner.jpg.
        for (const char* name : {"a.jpg", "B.JPG", "c.jpeg", "d.txt", "e.Jpg", "sub/f.jpg",
                                 "sub/deeper/g.jpg", "x.jpg/inner.jpg", "sub/h.jpeg"}) {
            touch(mRoot + QString::fromLatin1(name));
        }
    }

    // Search returns only when it has finished, so the tool must no longer be busy and its count
    // must equal the number of paths.
    QStringList search(const QString& root, bool recursive = true) {
        TSearchTool tool;
        tool.Search(root, QStringLiteral("*.jpg"), recursive);
        EXPECT_EQ(tool.FoundCount(), tool.FoundFiles().size());
        EXPECT_FALSE(tool.Busy());
        return texts(tool.FoundFiles());
    }

    QTemporaryDir mTemp;
    QString mRoot; // with trailing separator
};

TEST_F(SearchToolTest, FindsJpgInAnyCaseDepthFirstInFileSystemOrder) {
    QStringList expected;
    expectedDepthFirst(mRoot, expected);
    const QStringList found = search(mRoot);
    EXPECT_EQ(found, expected);
    // .JPG and .Jpg are found, .jpeg and the folder named x.jpg are not; that folder is descended into.
    EXPECT_TRUE(found.contains(mRoot + QStringLiteral("B.JPG")));
    EXPECT_TRUE(found.contains(mRoot + QStringLiteral("e.Jpg")));
    EXPECT_TRUE(found.contains(mRoot + QStringLiteral("x.jpg/inner.jpg")));
    EXPECT_FALSE(found.contains(mRoot + QStringLiteral("x.jpg")));
    EXPECT_FALSE(found.contains(mRoot + QStringLiteral("c.jpeg")));
    EXPECT_EQ(found.size(), 6);
}

TEST_F(SearchToolTest, ANameFilterTakesThePlaceOfTheMaskAndSeesOnlyFileNames) {
    TSearchTool tool;
    QStringList asked;
    // The filter overload takes the place of the mask: the callback decides on each file by its
    // bare name.
    tool.Search(
        std::filesystem::path(mRoot.toStdString()),
        [&asked](const std::filesystem::path& name) {
            asked.append(QString::fromStdString(name.native()));
            return name.extension() == ".jpeg";
        },
        true);
    QStringList found = texts(tool.FoundFiles());
    found.sort();
    EXPECT_EQ(found, (QStringList{mRoot + QStringLiteral("c.jpeg"), mRoot + QStringLiteral("sub/h.jpeg")}));
    // A search with a filter leaves no mask behind.
    EXPECT_TRUE(tool.Mask().isEmpty());
    asked.sort();
    // Files only, by name; folders are descended into, never offered.
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("B.JPG"), QStringLiteral("a.jpg"), QStringLiteral("c.jpeg"),
                           QStringLiteral("d.txt"), QStringLiteral("e.Jpg"), QStringLiteral("f.jpg"),
                           QStringLiteral("g.jpg"), QStringLiteral("h.jpeg"), QStringLiteral("inner.jpg")}));
    // A later search by mask works as before.
    tool.Search(mRoot, QStringLiteral("*.jpg"), true);
    EXPECT_EQ(tool.FoundCount(), 6);
}

TEST_F(SearchToolTest, TrailingSeparatorFormsGiveTheSameResult) {
    const QStringList withSeparator = search(mRoot);
    // The root without and with a trailing slash must give the same paths, so the tool has to even
    // out the separator before joining names.
    for (const QString& form : {mTemp.path(), mTemp.path() + QStringLiteral("/")}) {
        EXPECT_EQ(search(form), withSeparator) << form.toStdString();
    }
}

TEST_F(SearchToolTest, EmptyMissingOrFileRootFindsNothing) {
    // An empty root, a regular file and a missing path each produce an empty result, not an error.
    for (const QString& root :
         {QString(), mRoot + QStringLiteral("a.jpg"), mRoot + QStringLiteral("missing")}) {
        EXPECT_TRUE(search(root).isEmpty()) << root.toStdString();
    }
}

TEST_F(SearchToolTest, NonRecursiveStaysInTheRoot) {
    // Only a.jpg, B.JPG and e.Jpg lie directly in the root.
    const QStringList found = search(mRoot, false);
    EXPECT_EQ(found.size(), 3);
    for (const QString& path : found) {
        EXPECT_EQ(QFileInfo(path).path() + QLatin1Char('/'), mRoot);
    }
}

TEST_F(SearchToolTest, SecondSearchReplacesTheFirstAndStorageGrowsPastItsStart) {
    const QString many = mRoot + QStringLiteral("many/");
    ASSERT_TRUE(QDir().mkpath(many));
    // 250 matches, enough for the result storage to grow during the first search.
    for (int i = 0; i < 250; ++i) {
        touch(many + QStringLiteral("p%1.jpg").arg(i));
    }
    TSearchTool tool;
    tool.Search(many, QStringLiteral("*.jpg"), true);
    EXPECT_EQ(tool.FoundCount(), 250);
    // The second search must drop all 250 earlier results; sub holds f.jpg and deeper/g.jpg, while
    // h.jpeg does not match.
    tool.Search(mRoot + QStringLiteral("sub"), QStringLiteral("*.jpg"), true);
    QStringList expected;
    expectedDepthFirst(mRoot + QStringLiteral("sub/"), expected);
    EXPECT_EQ(texts(tool.FoundFiles()), expected);
    EXPECT_EQ(tool.FoundCount(), 2);
}

TEST_F(SearchToolTest, StopFromAnotherThreadEndsTheSearchAndKeepsResults) {
    // 200 folders with one file each keep the search going long enough for a stop to land in the
    // middle.
    for (int i = 0; i < 200; ++i) {
        const QString folder = mRoot + QStringLiteral("wide/%1/").arg(i);
        ASSERT_TRUE(QDir().mkpath(folder));
        touch(folder + QStringLiteral("p.jpg"));
    }
    TSearchTool tool;
    // The search is held in its fifth folder until the stop has been asked for, so the stop always lands
    // in a running search, however the threads are scheduled.
    std::promise<int> held;
    int folders = 0;
    // Called for each folder entered; at the fifth it passes the count found so far to the main
    // thread and then waits, yielding, until the stop has been asked for.
    tool.SetFolderHook([&](const std::filesystem::path&) {
        if (++folders == 5) {
            held.set_value(tool.FoundCount());
            while (!tool.StopRequested()) {
                std::this_thread::yield();
            }
        }
    });
    std::thread worker([&] { tool.Search(mRoot, QStringLiteral("*.jpg"), true); });
    // Blocks until the worker is held in its fifth folder, so the tool is surely busy here.
    const int foundWhenHeld = held.get_future().get();
    EXPECT_TRUE(tool.Busy());
    tool.Stop();
    EXPECT_FALSE(tool.Busy()) << "Stop returns once the search has ended";
    worker.join();
    // The stop flag is reset once the stopped search has ended.
    EXPECT_FALSE(tool.StopRequested());
    EXPECT_EQ(folders, 5) << "no folder is read after the stop";
    EXPECT_EQ(tool.FoundCount(), foundWhenHeld);
    EXPECT_EQ(tool.FoundFiles().size(), tool.FoundCount());
}

TEST_F(SearchToolTest, AStopWhileIdleIsClearedByTheNextSearch) {
    // A separate tool first counts every match, 6 in this fixture.
    const int all = static_cast<int>(search(mRoot).size());
    TSearchTool tool;
    // A stop asked for while idle stays pending until the next search, which clears it and runs to
    // the end instead of stopping at once.
    tool.Stop();
    EXPECT_TRUE(tool.StopRequested());
    tool.Search(mRoot, QStringLiteral("*.jpg"), true);
    EXPECT_EQ(tool.FoundCount(), all);
    EXPECT_FALSE(tool.StopRequested());
}

/// Creates an empty file; `path` may hold any bytes.
void touchNative(const std::filesystem::path& path) {
    // fopen takes the native bytes as they are, with no conversion, so names that are not UTF-8
    // are created unchanged.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fclose(file);
}

/// The found paths, below `root`, as sorted byte strings.
std::vector<std::string> relativeFound(const TSearchTool& tool, const std::filesystem::path& root) {
    std::vector<std::string> result;
    for (const std::filesystem::path& path : tool.FoundFiles()) {
        // The paths are compared as bytes; std::sort puts uppercase before lowercase, so K and U
        // come before b in the expected list.
        result.push_back(path.lexically_relative(root).native());
    }
    std::sort(result.begin(), result.end());
    return result;
}

TEST(SearchToolNames, NamesThatAreNoUtf8AreFoundWithTheirOwnBytes) {
    // As copied from an old Windows disk or a zip archive: Latin-1 file and folder names beside UTF-8 ones.
    const QTemporaryDir temp;
    const std::filesystem::path root = temp.path().toStdString();
    const std::filesystem::path latinFolder = root / "Urlaub_M\xfcnchen";
    const TRemoveTree cleanUp{root};
    ASSERT_TRUE(std::filesystem::create_directories(latinFolder / "tiefer"));
    // The .txt file must not match, and the uppercase JPG with a non-UTF-8 name still matches
    // case-insensitively.
    for (const char* name : {"bad\xff\xfename.jpg", "K\xc3\xb6ln.jpg", "Urlaub_M\xfcnchen/bild.jpg",
                             "Urlaub_M\xfcnchen/tiefer/caf\xe9.JPG", "Urlaub_M\xfcnchen/\x80.txt"}) {
        touchNative(root / name);
    }
    TSearchTool tool;
    tool.Search(root, QStringLiteral("*.jpg"), true);
    EXPECT_EQ(relativeFound(tool, root),
              (std::vector<std::string>{"K\xc3\xb6ln.jpg", "Urlaub_M\xfcnchen/bild.jpg",
                                        "Urlaub_M\xfcnchen/tiefer/caf\xe9.JPG", "bad\xff\xfename.jpg"}));
    // Every found path must name an existing file, so the bytes must not have been changed on the
    // way.
    for (const std::filesystem::path& path : tool.FoundFiles()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
}

TEST(SearchToolLinks, LinkedFoldersAreEnteredAndOnlyLoopsAreCut) {
    namespace fs = std::filesystem;
    const QTemporaryDir temp;
    const fs::path root = fs::path(temp.path().toStdString()) / "root";
    const fs::path other = fs::path(temp.path().toStdString()) / "other";
    ASSERT_TRUE(fs::create_directories(root / "sub"));
    ASSERT_TRUE(fs::create_directories(other / "deep"));
    for (const fs::path& file :
         {root / "a.jpg", root / "sub" / "f.jpg", other / "o.jpg", other / "deep" / "p.jpg"}) {
        touchNative(file);
    }
    fs::create_directory_symlink(other, root / "outside");    // photos kept elsewhere, linked in
    fs::create_directory_symlink("..", root / "sub" / "up");  // back up the tree: a loop
    fs::create_directory_symlink(".", root / "sub" / "self"); // itself: a loop
    fs::create_directory_symlink(root, other / "back");       // from the other tree back to the root: a loop
    fs::create_directory_symlink("sub", root / "twice");      // a folder seen a second time, but no loop
    fs::create_symlink("sub/f.jpg", root / "link.jpg");       // a linked file is a file
    TSearchTool tool;
    tool.Search(root, QStringLiteral("*.jpg"), true);
    // Links to outside folders and the second way into sub are followed; up, self and back would
    // lead into a folder already open above them, so they add nothing.
    EXPECT_EQ(relativeFound(tool, root),
              (std::vector<std::string>{"a.jpg", "link.jpg", "outside/deep/p.jpg", "outside/o.jpg",
                                        "sub/f.jpg", "twice/f.jpg"}));

    // Asked not to, the search stays in the root's own tree; the root itself may be a link.
    tool.SetFollowFolderLinks(false);
    tool.Search(root, QStringLiteral("*.jpg"), true);
    EXPECT_EQ(relativeFound(tool, root), (std::vector<std::string>{"a.jpg", "link.jpg", "sub/f.jpg"}));
    fs::create_directory_symlink(root, fs::path(temp.path().toStdString()) / "root-link");
    // The root given through a link is still entered, giving the same three files.
    tool.Search(fs::path(temp.path().toStdString()) / "root-link", QStringLiteral("*.jpg"), true);
    EXPECT_EQ(tool.FoundCount(), 3);
}

TEST(SearchToolMask, PathWildcardRule) {
    struct Case {
        const char* text;
        const char* mask;
        bool matches;
    };
    // Matching is case-insensitive, also for non-ASCII letters; the mask must cover the whole text
    // and '*' also spans '/'. For "abcabd" with "*ab?", '*' takes "abc" and '?' the final "d";
    // "aaa" has too few a's for the four in "a*a*a*a".
    const Case cases[] = {
        {"/p/a.jpg", "*.jpg", true},
        {"/p/A.JPG", "*.jpg", true},
        {"/p/a.jpeg", "*.jpg", false},
        {"/p/a.jpg.txt", "*.jpg", false},
        {"/p/a.jpg", "/p/?.jpg", true},
        {"/p/ab.jpg", "/p/?.jpg", false},
        {"/p/q/r.jpg", "/p*r.jpg", true},
        {"", "*", true},
        {"", "?", false},
        {"abcabd", "*ab?", true},
        {"/p/x.jpg", "/P/X.JPG", true},
        {"/p/x.jpg", "", false},
        {"/ä/Ü.jpg", "/Ä/ü.JPG", true},
        {"aaa", "a*a*a*a", false},
    };
    for (const Case& c : cases) {
        // The literals hold UTF-8 bytes, so they are read with fromUtf8 to keep the non-ASCII
        // cases intact.
        EXPECT_EQ(TSearchTool::MatchesMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask)), c.matches)
            << c.text << " ~ " << c.mask;
    }
}

} // namespace
