// SPDX-License-Identifier: MIT
#include "lumora/shelltools/CopyImages.h"

#include "lumora/shelltools/IptcList.h"
#include "lumora/shelltools/tests/ShellTestFiles.h"
#include "support/tests/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

/// Copies the files named by their bytes, as a row keeps them.
int copyByBytes(const QByteArrayList& files, const QString& targetFolder, TCopyObserver& observer,
                const std::atomic<bool>& abortRequested) {
    // Each row's bytes go through toStdString into a filesystem path undecoded, so names that are
    // not UTF-8 reach CopyImages exactly as a row holds them.
    QList<TNativePath> paths;
    for (const QByteArray& file : files) {
        paths.append(TNativePath(std::filesystem::path(file.toStdString())));
    }
    return CopyImages(paths, targetFolder, observer, abortRequested);
}

/// Records what a copy run reports.
class TRecordingProgress final : public TCopyObserver {
public:
    // Every call appends to five parallel lists, so index i of each list describes the i-th row
    // that was started.
    void RowStarted(int row, int rowCount, int percent, const QString& source,
                    const QString& target) override {
        mRows.append(row);
        mRowCounts.append(rowCount);
        mPercents.append(percent);
        mSources.append(source);
        mTargets.append(target);
    }
    // Failures are kept as pairs of row index and the reason text, in the order they were
    // reported.
    void RowFailed(int row, const QString& reason) override { mFailures.append({row, reason}); }
    QList<int> mRows, mRowCounts, mPercents;
    QStringList mSources, mTargets;
    QList<QPair<int, QString>> mFailures;
};

class CopyImagesTest : public ::testing::Test {
protected:
    // The subfolder "Tag 2" lets two sources share the name "IMG 1.jpg", and the target exists
    // before each test.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mSource = mDir.filePath(QStringLiteral("Urlaub 2009"));
        mTarget = mDir.filePath(QStringLiteral("Ziel"));
        ASSERT_TRUE(QDir().mkpath(mSource + QStringLiteral("/Tag 2")));
        ASSERT_TRUE(QDir().mkpath(mTarget));
    }

    // encodeName gives the local 8-bit bytes of the path, the form a row of the list keeps.
    QByteArray source(const QString& name) const { return QFile::encodeName(mSource + u'/' + name); }

    QTemporaryDir mDir;
    QString mSource;
    QString mTarget;
    // The flag stays false unless a test's observer sets it, so runs go through every row.
    std::atomic<bool> mAbort = false;
};

TEST_F(CopyImagesTest, NeverReplacesAFileAlsoNotOneCopiedInTheSameRun) {
    writeBytes(mSource + QStringLiteral("/IMG 1.jpg"), "eins");
    writeBytes(mSource + QStringLiteral("/IMG 2.jpg"), "zwei");
    writeBytes(mSource + QStringLiteral("/IMG 3.jpg"), "drei");
    writeBytes(mSource + QStringLiteral("/Tag 2/IMG 1.jpg"), "anderes eins");
    writeBytes(mTarget + QStringLiteral("/IMG 3.jpg"), "schon da");
    // Traced: row 0 and row 1 are copied; row 2 meets the "IMG 3.jpg" already in the target; row 3
    // has the same name as row 0's copy; row 4 does not exist; row 5 repeats row 1. That gives 2
    // copies.
    const QByteArrayList files{source(QStringLiteral("IMG 1.jpg")), source(QStringLiteral("IMG 2.jpg")),
                               source(QStringLiteral("IMG 3.jpg")), source(QStringLiteral("Tag 2/IMG 1.jpg")),
                               source(QStringLiteral("fehlt.jpg")), source(QStringLiteral("IMG 2.jpg"))};
    TRecordingProgress progress;
    // The target field is trimmed.
    EXPECT_EQ(copyByBytes(files, QStringLiteral("  ") + mTarget + QStringLiteral(" "), progress, mAbort), 2);

    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 1.jpg")), "eins")
        << "the second IMG 1.jpg counts as not copied";
    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 2.jpg")), "zwei");
    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 3.jpg")), "schon da");
    // Hidden entries are counted too, so a temporary file left by a copy would make the count
    // exceed 3.
    EXPECT_EQ(QDir(mTarget).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary files left";
    // Every row is reported as started, including the four that end up not copied.
    EXPECT_EQ(progress.mRows, (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(progress.mSources.front(), mSource + QStringLiteral("/IMG 1.jpg"));
    EXPECT_EQ(progress.mTargets.front(), mTarget + QStringLiteral("/IMG 1.jpg"));
}

// Only row 4 ("IMG 3.jpg") is copied. Rows 0 to 3 each fail for a different reason, and the
// failures arrive in row order.
TEST_F(CopyImagesTest, EveryRowNotCopiedIsReportedWithItsReason) {
    const QString outside = mDir.filePath(QStringLiteral("victim.conf"));
    writeBytes(outside, "geheim");
    for (const char* name : {"IMG 1.jpg", "IMG 2.jpg", "IMG 3.jpg"}) {
        writeBytes(mSource + u'/' + QLatin1String(name), name);
    }
    writeBytes(mTarget + QStringLiteral("/IMG 1.jpg"), "schon da");
    // The target name "IMG 2.jpg" is a symbolic link to a file outside the target folder; the copy
    // must neither replace the link nor write into the file it points at.
    ASSERT_TRUE(QFile::link(outside, mTarget + QStringLiteral("/IMG 2.jpg")));
    const QByteArrayList files{source(QStringLiteral("IMG 1.jpg")), source(QStringLiteral("IMG 2.jpg")),
                               source(QStringLiteral("fehlt.jpg")), source(QStringLiteral("..")),
                               source(QStringLiteral("IMG 3.jpg"))};
    TRecordingProgress progress;
    EXPECT_EQ(copyByBytes(files, mTarget, progress, mAbort), 1);

    // Expected failure text: the full source path, a colon and a space, then the reason.
    const auto copyFailure = [this](const QString& name, const char* reason) {
        return mSource + u'/' + name + QStringLiteral(": ") + QString::fromUtf8(reason);
    };
    EXPECT_EQ(
        progress.mFailures,
        (QList<QPair<int, QString>>{
            {0, copyFailure(QStringLiteral("IMG 1.jpg"), "Eine Datei dieses Namens ist schon vorhanden")},
            {1, copyFailure(QStringLiteral("IMG 2.jpg"),
                            "Dort steht eine symbolische Verknüpfung, der nicht gefolgt wird")},
            {2, copyFailure(QStringLiteral("fehlt.jpg"), "Die Datei oder der Ordner wurde nicht gefunden")},
            {3, mSource + QStringLiteral("/..: Kein gültiger Dateiname")}}));
    // Each check below confirms that a refused row left its target exactly as it was.
    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 1.jpg")), "schon da");
    EXPECT_EQ(QFileInfo(mTarget + QStringLiteral("/IMG 2.jpg")).symLinkTarget(), outside);
    EXPECT_EQ(readBytes(outside), "geheim");
    EXPECT_EQ(readBytes(mTarget + QStringLiteral("/IMG 3.jpg")), "IMG 3.jpg");
}

TEST_F(CopyImagesTest, CopiesKeepTheirDate) {
    const QString original = mSource + QStringLiteral("/IMG 1.jpg");
    writeBytes(original, "eins");
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A fixed modification time on the source, so the copy's time can be compared to it exactly.
    const QDateTime taken(QDate(2009, 8, 15), QTime(14, 23, 4));
    ASSERT_TRUE(file.setFileTime(taken, QFileDevice::FileModificationTime));
    file.close();
    TRecordingProgress progress;
    ASSERT_EQ(copyByBytes({QFile::encodeName(original)}, mTarget, progress, mAbort), 1);
    EXPECT_EQ(QFileInfo(mTarget + QStringLiteral("/IMG 1.jpg")).lastModified(), taken);
}

TEST_F(CopyImagesTest, AFailedCopyLeavesNoPartialFile) {
    writeBytes(mSource + QStringLiteral("/gross.jpg"), QByteArray(64 * 1024, 'x'));
    writeBytes(mSource + QStringLiteral("/klein.jpg"), "klein");
    TRecordingProgress progress;
    int copied = 0;
    {
        // The limit holds only inside this block. The test relies on its 4096 bytes stopping the
        // 64 KiB copy while the 5-byte file still fits, and it ends before the folder is checked.
        const TFileSizeLimit limit(4096);
        copied = copyByBytes({source(QStringLiteral("gross.jpg")), source(QStringLiteral("klein.jpg"))},
                             mTarget, progress, mAbort);
    }
    EXPECT_EQ(copied, 1);
    // Hidden entries are listed as well, so a partial or temporary file of "gross.jpg" would show
    // up here.
    EXPECT_EQ(QDir(mTarget).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("klein.jpg")});
}

TEST_F(CopyImagesTest, NamesThatWouldLeaveTheTargetFolderAreNotCopied) {
    writeBytes(mSource + QStringLiteral("/IMG 1.jpg"), "eins");
    // The rows are the source folder with a trailing slash, "..", ".", and an empty row; none of
    // them names a file inside the folder.
    const QByteArrayList files{QFile::encodeName(mSource + u'/'), source(QStringLiteral("..")),
                               source(QStringLiteral(".")), QByteArray()};
    TRecordingProgress progress;
    EXPECT_EQ(copyByBytes(files, mTarget, progress, mAbort), 0);
    EXPECT_TRUE(QDir(mTarget).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // The source's ".." is mDir itself, so this checks that nothing was written one level above
    // the target either.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(CopyImagesTest, NamesThatAreNotUtf8ReachTheirFile) {
    // The byte 0xfc is not valid UTF-8, so the name exists only as bytes.
    const QByteArray name = "M\xfcnchen.jpg";
    const QByteArray folder = QFile::encodeName(mSource) + '/';
    {
        // Qt cannot spell this name, so the file is made by its bytes.
        const std::string path = (folder + name).toStdString();
        // Plain stdio is used because it opens the path by its bytes.
        FILE* raw = std::fopen(path.c_str(), "wb");
        ASSERT_NE(raw, nullptr);
        std::fputs("bayern", raw);
        std::fclose(raw);
    }
    TRecordingProgress progress;
    ASSERT_EQ(copyByBytes({folder + name}, mTarget, progress, mAbort), 1);
    const std::string copy = (QFile::encodeName(mTarget) + '/' + name).toStdString();
    FILE* raw = std::fopen(copy.c_str(), "rb");
    ASSERT_NE(raw, nullptr) << "the copy carries the same bytes in its name";
    char text[16] = {};
    // Six bytes are expected, the length of "bayern"; the buffer is larger, so a longer copy would
    // show up as a larger count.
    EXPECT_EQ(std::fread(text, 1, sizeof text, raw), 6U);
    std::fclose(raw);
    EXPECT_EQ(progress.mSources.front(), mSource + QStringLiteral("/München.jpg")) << "shown as Windows-1252";
}

// The percent is the share of rows already done, rounded down. For example, 2 of 3 gives 66, 1 of
// 150 gives 0 and 2 of 150 gives 1. Zero rows give 0, and 1999999 of 2000000 still gives 99, not
// 100.
TEST_F(CopyImagesTest, ProgressShowsTheShareOfRowsDone) {
    const struct {
        int done, rows, percent;
    } cases[] = {
        {0, 3, 0},     {1, 3, 33},     {2, 3, 66},      {3, 3, 100}, {1, 150, 0},           {2, 150, 1},
        {75, 150, 50}, {149, 150, 99}, {150, 150, 100}, {0, 0, 0},   {1999999, 2000000, 99}};
    for (const auto& c : cases) {
        EXPECT_EQ(CopyProgressPercent(c.done, c.rows), c.percent) << c.done << " of " << c.rows;
    }
    writeBytes(mSource + QStringLiteral("/a.jpg"), "a");
    TRecordingProgress progress;
    copyByBytes(
        {source(QStringLiteral("a.jpg")), source(QStringLiteral("a.jpg")), source(QStringLiteral("a.jpg"))},
        mTarget, progress, mAbort);
    // The percent sent with each start counts the rows done before that row: 0, 1 and 2 of 3.
    EXPECT_EQ(progress.mPercents, (QList<int>{0, 33, 66}));
    EXPECT_EQ(progress.mRowCounts, (QList<int>{3, 3, 3}));
}

TEST_F(CopyImagesTest, StopsBeforeTheNextImageWhenAskedTo) {
    writeBytes(mSource + QStringLiteral("/a.jpg"), "a");
    writeBytes(mSource + QStringLiteral("/b.jpg"), "b");
    /// Asks for the stop while the first image is copied, as the window's button would.
    class TStopAfterFirst final : public TCopyObserver {
    public:
        explicit TStopAfterFirst(std::atomic<bool>& abort) : mAbort(abort) {}
        void RowStarted(int, int, int, const QString&, const QString&) override { mAbort = true; }

    private:
        std::atomic<bool>& mAbort;
    } stop(mAbort);
    EXPECT_EQ(copyByBytes({source(QStringLiteral("a.jpg")), source(QStringLiteral("b.jpg"))}, mTarget, stop,
                          mAbort),
              1);
    EXPECT_EQ(QDir(mTarget).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
}

TEST_F(CopyImagesTest, CreatesTheTargetWithItsParentsOrSaysWhyNot) {
    QString error;
    // Both missing levels, "neu" and "tief", are created in one call.
    EXPECT_TRUE(CreateFolderWithParents(mTarget + QStringLiteral("/neu/tief"), &error));
    EXPECT_TRUE(QFileInfo(mTarget + QStringLiteral("/neu/tief")).isDir());
    writeBytes(mTarget + QStringLiteral("/datei"), "x");
    // A plain file stands where a parent folder should be, so creation must fail and give a
    // reason.
    EXPECT_FALSE(CreateFolderWithParents(mTarget + QStringLiteral("/datei/unter"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IptcListFile, HoldsEveryPathOnItsOwnCrLfLine) {
    // Each path is followed by CR LF with its bytes unchanged, including the non-UTF-8 byte; an
    // empty list gives no bytes at all.
    EXPECT_EQ(IptcListFileBytes({"/home/anna/Urlaub 2009/IMG 1.jpg", "/mnt/alt/M\xfcnchen.jpg"}),
              QByteArray("/home/anna/Urlaub 2009/IMG 1.jpg\r\n/mnt/alt/M\xfcnchen.jpg\r\n"));
    EXPECT_EQ(IptcListFileBytes({}), QByteArray());
}

TEST(IptcListFile, ReplacesAnOldListAndNeverWritesThroughALink) {
    const QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // The folder is given with a trailing slash, and the list's path is that folder followed by
    // the file name.
    const QString list = folder + IptcListFileName;
    QString error;
    ASSERT_TRUE(WriteIptcListFile(folder, {"/a.jpg"}, &error)) << error.toStdString();
    ASSERT_TRUE(WriteIptcListFile(folder, {"/b.jpg"}, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(list), "/b.jpg\r\n");

    // A link planted at the list's name, pointing at a file of the user's.
    const QString victim = dir.filePath(QStringLiteral("wichtig.txt"));
    writeBytes(victim, "meine Daten");
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QFile::link(victim, list));
    // With a link at the list's name, the write must still succeed, leave the linked file's
    // contents alone and put a regular file in the link's place.
    ASSERT_TRUE(WriteIptcListFile(folder, {"/c.jpg"}, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(victim), "meine Daten");
    EXPECT_FALSE(QFileInfo(list).isSymLink());
    EXPECT_EQ(readBytes(list), "/c.jpg\r\n");

    // A folder that does not exist makes the write fail, with an error that mentions
    // tagsmithlist.dat.
    EXPECT_FALSE(WriteIptcListFile(dir.filePath(QStringLiteral("fehlt/")), {"/d.jpg"}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("tagsmithlist.dat"))) << error.toStdString();
}

} // namespace
