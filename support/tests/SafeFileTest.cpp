// SPDX-License-Identifier: MIT
#include "support/SafeFile.h"

#include "support/AppendFile.h"
#include "support/FileWriter.h"
#include "support/SystemErrorText.h"
#include "support/tests/FileSizeLimit.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id plus a random number keep parallel runs, and repeated runs, in separate folders.
// create_directories throws if the folder cannot be made, which fails the test.
fs::path freshFolder(const fs::path& base, const std::string& prefix) {
    std::random_device random;
    fs::path folder = base / (prefix + std::to_string(getpid()) + "-" + std::to_string(random()));
    fs::create_directories(folder);
    return folder;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeRaw(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so results compare directly with octal values such as 0600.
mode_t modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

/// Names in a folder, so a test can show that no temporary file was left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting makes the comparisons with expected lists independent of the order the directory
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

class SafeFile : public ::testing::Test {
protected:
    // Every test gets a folder of its own, and TearDown removes it with everything still inside.
    void SetUp() override { mDir = freshFolder(fs::temp_directory_path(), "lumora-safefile-"); }
    void TearDown() override { fs::remove_all(mDir); }

    fs::path mDir;
};

TEST_F(SafeFile, NewFileGetsTheBytesAndTheUsualMode) {
    const fs::path target = mDir / "neu.txt";
    int error = -1;
    // error starts at -1, so reading 0 afterwards proves that success writes the value.
    ASSERT_TRUE(WriteFileSafely(target, "Hallo\r\n", TReplace::Allowed, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(readAll(target), "Hallo\r\n");
    // The umask can only be read by setting it, so the second call puts the old mask back. With
    // the usual 022, a new file is expected at 0666 & ~022 = 0644.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(modeOf(target), 0666 & ~mask);
    EXPECT_EQ(namesIn(mDir), std::vector<std::string>{"neu.txt"});
}

TEST_F(SafeFile, ReplacingKeepsThePrivateModeOfTheOldFile) {
    const fs::path target = mDir / "foto.jpg";
    writeRaw(target, "alt");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileSafely(target, "neu", TReplace::Allowed));
    EXPECT_EQ(readAll(target), "neu");
    // The replacement takes the old file's 0600, not the 0644 a new file would get under a 022
    // umask.
    EXPECT_EQ(modeOf(target), 0600u);
}

TEST_F(SafeFile, APrivateFileIsTheOwnersAloneWhateverItReplaces) {
    const fs::path fresh = mDir / "neu.png";
    const fs::path shared = mDir / "alt.png";
    writeRaw(shared, "alt");
    ASSERT_EQ(chmod(shared.c_str(), 0644), 0);
    for (const fs::path& target : {fresh, shared}) {
        TSafeFile file(target);
        // KeepPrivate gives 0600 both to a new file and to one that replaces a 0644 file. Open,
        // Write and Commit run in that order, and only Commit puts the bytes under the target
        // name.
        file.KeepPrivate();
        ASSERT_TRUE(file.Open() && file.Write("neu") && file.Commit()) << target;
        EXPECT_EQ(readAll(target), "neu");
        EXPECT_EQ(modeOf(target), 0600u) << target;
    }
}

TEST_F(SafeFile, ALinkIsWrittenAtItsDestinationAndStaysALink) {
    fs::create_directory(mDir / "archiv");
    const fs::path photo = mDir / "archiv" / "foto.jpg";
    writeRaw(photo, "alt");
    const fs::path link = mDir / "verweis.jpg";
    // The link target is relative and resolves from the link's own folder. Under Allowed the bytes
    // land at the destination, and the name in mDir stays a link.
    fs::create_symlink("archiv/foto.jpg", link);

    ASSERT_TRUE(WriteFileSafely(link, "neu", TReplace::Allowed));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(photo), "neu");
    // archiv holds only foto.jpg, so the temporary file was created beside the destination and
    // renamed over it.
    EXPECT_EQ(namesIn(mDir / "archiv"), std::vector<std::string>{"foto.jpg"});
}

TEST_F(SafeFile, WithoutFollowingAFileIsReplacedButALinkNeverFollowedNorReplaced) {
    fs::create_directory(mDir / "fotos");
    fs::create_directory(mDir / "draussen");
    const fs::path victim = mDir / "draussen" / "victim.conf";
    writeRaw(victim, "geheim");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    const fs::path link = mDir / "fotos" / "img.txt";
    fs::create_symlink("../draussen/victim.conf", link);
    const fs::path report = mDir / "fotos" / "bild.txt";
    writeRaw(report, "alter Bericht");
    ASSERT_EQ(chmod(report.c_str(), 0640), 0);

    // Both modes refuse to write through a link and report ELOOP. The link itself is neither
    // followed nor replaced.
    for (const TReplace replace : {TReplace::AllowedNoFollow, TReplace::Never}) {
        int error = 0;
        EXPECT_FALSE(WriteFileSafely(link, "Bericht", replace, &error));
        EXPECT_EQ(error, ELOOP);
        EXPECT_EQ(fs::read_symlink(link), "../draussen/victim.conf") << "the link stays as it was";
    }
    const fs::path photo = mDir / "fotos" / "a.jpg";
    writeRaw(photo, "Foto");
    int copyError = 0;
    // CopyFileSafely applies the same rule to its target, so the file behind the link keeps its
    // content and mode.
    EXPECT_FALSE(CopyFileSafely(photo, link, TReplace::Never, &copyError))
        << "a copy is no way through either";
    EXPECT_EQ(copyError, ELOOP);
    EXPECT_EQ(readAll(victim), "geheim");
    EXPECT_EQ(modeOf(victim), 0600u);

    int error = -1;
    // An ordinary file under AllowedNoFollow is replaced as usual and keeps its 0640 mode.
    ASSERT_TRUE(WriteFileSafely(report, "neuer Bericht", TReplace::AllowedNoFollow, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(readAll(report), "neuer Bericht");
    EXPECT_EQ(modeOf(report), 0640u) << "a replaced file keeps its mode, as under Allowed";
    // The listing shows no temporary file, and img.txt is still the link.
    EXPECT_EQ(namesIn(mDir / "fotos"), (std::vector<std::string>{"a.jpg", "bild.txt", "img.txt"}));
}

TEST_F(SafeFile, ALinkPutInPlaceWhileWritingIsNeitherFollowedNorReplaced) {
    fs::create_directory(mDir / "draussen");
    const fs::path victim = mDir / "draussen" / "victim.conf";
    writeRaw(victim, "geheim");
    const fs::path target = mDir / "bild.txt";
    writeRaw(target, "alter Bericht");

    // The target is checked again at Commit, not only at Open. Swapping the file for a link
    // between Write and Commit makes Commit fail with ELOOP, and ErrorNumber reports it.
    TSafeFile file(target, TReplace::AllowedNoFollow);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("neuer Bericht"));
    // Between opening and committing someone swaps the report for a link.
    fs::remove(target);
    fs::create_symlink("draussen/victim.conf", target);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.ErrorNumber(), ELOOP);
    EXPECT_EQ(fs::read_symlink(target), "draussen/victim.conf");
    EXPECT_EQ(readAll(victim), "geheim");
    // The failed Commit removed its own temporary file and left the link untouched.
    EXPECT_EQ(namesIn(mDir), (std::vector<std::string>{"bild.txt", "draussen"})) << "no temporary file left";
}

TEST_F(SafeFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path target = mDir / "Ordner.dat";
    writeRaw(target, "C:\\Bilder\r\n");
    int error = 0;
    bool written = true;
    {
        // Within this scope, writing 4000 bytes is expected to fail with EFBIG. The limit lasts
        // only for the block, so the checks after it run normally.
        const TFileSizeLimit limit(1024);
        written = WriteFileSafely(target, std::string(4000, 'x'), TReplace::Allowed, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    // The old content, including its CR LF, is unchanged because the failed bytes only ever went
    // into a temporary file.
    EXPECT_EQ(readAll(target), "C:\\Bilder\r\n");
    EXPECT_EQ(namesIn(mDir), std::vector<std::string>{"Ordner.dat"});
}

TEST_F(SafeFile, AWriterDroppedBeforeCommitChangesNothing) {
    const fs::path target = mDir / "bericht.txt";
    writeRaw(target, "alt");
    {
        // The writer is destroyed without Commit, so the half-written content is discarded
        // together with its temporary file.
        TSafeFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("halb"));
    }
    EXPECT_EQ(readAll(target), "alt");
    EXPECT_EQ(namesIn(mDir), std::vector<std::string>{"bericht.txt"});
}

TEST_F(SafeFile, LeftoversOfAKilledWriterGoAndAWriterAtWorkKeepsItsFile) {
    const fs::path target = mDir / "bild.jpg";
    writeRaw(target, "alt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, SIGKILL ends the process before any destructor runs, so the temporary file
    // stays on disk. _exit(1) is reached only if Open or Write failed, and the parent's
    // WIFSIGNALED check then fails.
    if (child == 0) {
        // Killed in the middle of its write: no destructor removes the temporary file.
        TSafeFile file(target);
        if (file.Open() && file.Write("halb")) {
            raise(SIGKILL);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The two names are bild.jpg and the temporary file the killed writer left behind.
    ASSERT_EQ(namesIn(mDir).size(), 2U) << "the killed writer left its temporary file";

    // A writer at work, a name that only looks alike and a link of the writer's naming are no leftovers.
    TSafeFile working(mDir / "bericht.txt");
    ASSERT_TRUE(working.Open() && working.Write("neu"));
    // As the comment above says, a name that only looks like a temporary file and a link named
    // like one must both survive the cleanup.
    writeRaw(mDir / ".lumora-kurz.tmp", "fremd");
    fs::create_symlink(target, mDir / ".lumora-abcdef.tmp");
    const std::vector<std::string> before = namesIn(mDir);

    // Only the killed writer's leftover may go. The working writer's temporary file must stay, or
    // its Commit below would fail.
    const std::vector<fs::path> removed = RemoveLeftoverTemporaryFiles(mDir);

    ASSERT_EQ(removed.size(), 1U);
    EXPECT_EQ(removed[0].parent_path(), mDir);
    EXPECT_FALSE(fs::exists(fs::symlink_status(removed[0])));
    std::vector<std::string> expected = before;
    std::erase(expected, removed[0].filename().string());
    EXPECT_EQ(namesIn(mDir), expected);
    // Before cleanup there were five names: bild.jpg, the leftover, the working temporary file,
    // .lumora-kurz.tmp and the link. Removing one leaves four.
    EXPECT_EQ(namesIn(mDir).size(), 4U);
    EXPECT_TRUE(working.Commit());
    EXPECT_EQ(readAll(mDir / "bericht.txt"), "neu");
    EXPECT_EQ(readAll(target), "alt");
    // A second cleanup finds nothing, and a missing folder gives an empty list rather than an
    // error.
    EXPECT_TRUE(RemoveLeftoverTemporaryFiles(mDir).empty());
    EXPECT_TRUE(RemoveLeftoverTemporaryFiles(mDir / "fehlt").empty());
}

TEST_F(SafeFile, FailuresNameTheirReason) {
    writeRaw(mDir / "datei", "x");
    fs::create_directory(mDir / "ordner");
    fs::create_symlink("nirgends", mDir / "toter-verweis");
    writeRaw(mDir / "vorhanden", "alt");
    // Each row names the errno the write must report. A dangling link gives ELOOP under Never and
    // under AllowedNoFollow, because the link is not followed to its missing target.
    const struct {
        const char* name;
        fs::path target;
        TReplace replace;
        int error;
    } cases[] = {
        {"MissingFolder", mDir / "fehlt" / "a.txt", TReplace::Allowed, ENOENT},
        {"BelowAFile", mDir / "datei" / "a.txt", TReplace::Allowed, ENOTDIR},
        {"OntoAFolder", mDir / "ordner", TReplace::Allowed, EISDIR},
        {"ExistingWithoutReplace", mDir / "vorhanden", TReplace::Never, EEXIST},
        {"DanglingLinkWithoutReplace", mDir / "toter-verweis", TReplace::Never, ELOOP},
        {"DanglingLinkWithoutFollowing", mDir / "toter-verweis", TReplace::AllowedNoFollow, ELOOP},
        {"OntoAFolderWithoutFollowing", mDir / "ordner", TReplace::AllowedNoFollow, EISDIR},
    };
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_FALSE(WriteFileSafely(c.target, "neu", c.replace, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_EQ(readAll(mDir / "vorhanden"), "alt");
    // The dangling link was not followed, so no file named nirgends was created.
    EXPECT_FALSE(fs::exists(mDir / "nirgends"));
}

TEST_F(SafeFile, CopyKeepsDateAndModeAndNeverTruncatesItsSource) {
    const fs::path source = mDir / "IMG_0815.JPG";
    // The source is 3 << 20 = 3145728 bytes, with mode 0640 and a modification time 400 days back.
    // The copy must carry the bytes, the time and the mode.
    writeRaw(source, std::string(3 << 20, 'j'));
    ASSERT_EQ(chmod(source.c_str(), 0640), 0);
    const auto oldTime = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(source, oldTime);

    const fs::path copy = mDir / "kopie.jpg";
    ASSERT_TRUE(CopyFileSafely(source, copy, TReplace::Never));
    EXPECT_EQ(readAll(copy), readAll(source));
    EXPECT_EQ(fs::last_write_time(copy), oldTime);
    EXPECT_EQ(modeOf(copy), 0640u);

    int error = 0;
    EXPECT_FALSE(CopyFileSafely(source, copy, TReplace::Never, &error));
    EXPECT_EQ(error, EEXIST);
    // A copy onto the source itself, by its own name or through a hard link, is refused with
    // EINVAL. The source keeps its full 3145728 bytes, so the target was never truncated before
    // the check.
    fs::create_hard_link(source, mDir / "zweiter-name.jpg");
    for (const fs::path& itself : {source, mDir / "zweiter-name.jpg"}) {
        EXPECT_FALSE(CopyFileSafely(source, itself, TReplace::Allowed, &error)) << itself;
        EXPECT_EQ(error, EINVAL);
    }
    EXPECT_EQ(fs::file_size(source), std::size_t{3} << 20);
}

TEST_F(SafeFile, MoveNeverReplacesAndKeepsTheFile) {
    const fs::path source = mDir / "a.jpg";
    const fs::path taken = mDir / "b.jpg";
    writeRaw(source, "A");
    writeRaw(taken, "B");
    int error = 0;
    // Moving onto an existing name fails with EEXIST and leaves both files as they were.
    EXPECT_FALSE(MoveFileNoReplace(source, taken, &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(readAll(source), "A");
    EXPECT_EQ(readAll(taken), "B");

    // A move to a free name succeeds, and the source name disappears.
    ASSERT_TRUE(MoveFileNoReplace(source, mDir / "c.jpg", &error));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(readAll(mDir / "c.jpg"), "A");
}

TEST_F(SafeFile, MoveToAnotherFileSystemCopiesThenRemoves) {
    struct stat here {};
    struct stat shm {};
    // Comparing st_dev tells whether /dev/shm is another file system. If it is not, or either stat
    // fails, there is nothing to test and the test is skipped.
    if (stat(mDir.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
    }
    const fs::path other = freshFolder("/dev/shm", "lumora-safefile-");
    const fs::path source = mDir / "a.jpg";
    writeRaw(source, "A");
    const auto oldTime = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(source, oldTime);
    writeRaw(other / "b.jpg", "B");

    int error = 0;
    // Across file systems the move must still refuse a taken name, copy the file with its
    // modification time, and then remove the source.
    EXPECT_FALSE(MoveFileNoReplace(source, other / "b.jpg", &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(readAll(other / "b.jpg"), "B");
    ASSERT_TRUE(MoveFileNoReplace(source, other / "a.jpg", &error)) << error;
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(readAll(other / "a.jpg"), "A");
    EXPECT_EQ(fs::last_write_time(other / "a.jpg"), oldTime);
    fs::remove_all(other);
}

TEST_F(SafeFile, AppendedLinesOutliveAProgramThatDiesBeforeItsFlush) {
    const fs::path journal = mDir / "job.undo";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies without destructors, straight after the lines, long before SyncInterval is over.
        TAppendFile file;
        const bool written = file.Open(journal, TAppendOpen::CreateNew) && file.Append("header\r\n") &&
                             file.Append("rename\ta\tb\r\n");
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readAll(journal), "header\r\nrename\ta\tb\r\n");

    TAppendFile again;
    // CreateNew refuses an existing journal with EEXIST, while ExistingOnly reopens it and appends
    // after the lines already there.
    EXPECT_FALSE(again.Open(journal, TAppendOpen::CreateNew)) << "an existing journal is never taken over";
    EXPECT_EQ(again.ErrorNumber(), EEXIST);
    TAppendFile more;
    ASSERT_TRUE(more.Open(journal, TAppendOpen::ExistingOnly));
    EXPECT_TRUE(more.Append("undone\r\n") && more.Sync());
    EXPECT_EQ(readAll(journal), "header\r\nrename\ta\tb\r\nundone\r\n");
}

// SystemErrorText maps each errno to German. FileWriteErrorText puts the quoted path in front of
// that text and ends it with a full stop. An unknown number still yields some non-empty text.
TEST(SystemErrorText, FileErrorsInGermanWithThePath) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei"},
        {EACCES, "Zugriff verweigert"},
        {EROFS, "Der Datenträger ist schreibgeschützt"},
        {ENOENT, "Die Datei oder der Ordner wurde nicht gefunden"},
        {EISDIR, "Das ist ein Ordner"},
        {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
        {ENAMETOOLONG, "Der Name ist zu lang"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemErrorText(c.number), QString::fromUtf8(c.text)) << c.number;
    }
    EXPECT_EQ(FileWriteErrorText(QStringLiteral("/daten/Namen.dat"), ENOSPC),
              QStringLiteral("Die Datei \"/daten/Namen.dat\" konnte nicht geschrieben werden: "
                             "Auf dem Datenträger ist kein Platz mehr frei."));
    EXPECT_FALSE(SystemErrorText(123456).isEmpty());
}

TEST_F(SafeFile, QtWriterReportsTheFileAndTheReason) {
    const QString missing = QString::fromStdString((mDir / "fehlt" / "Liste.csv").string());
    QString error;
    // The missing folder makes WriteWholeFile fail, and its message is exactly FileWriteErrorText
    // for ENOENT with the same path.
    EXPECT_FALSE(WriteWholeFile(missing, QByteArray("a;b\r\n"), &error));
    EXPECT_EQ(error, FileWriteErrorText(missing, ENOENT));

    const QString ok = QString::fromStdString((mDir / "Liste.csv").string());
    error.clear();
    EXPECT_TRUE(WriteWholeFile(ok, QByteArray("a;b\r\n"), &error));
    // On success the error text is left empty, so an earlier message must be cleared by the
    // caller, as error.clear() above does.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readAll(mDir / "Liste.csv"), "a;b\r\n");
}

} // namespace
