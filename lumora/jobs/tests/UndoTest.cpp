// SPDX-License-Identifier: MIT
// The undo journal and the undo of rename and sort jobs, end to end on copies of real photos.
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePlan.h"
#include "lumora/jobs/Sorter.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/UndoJournal.h"
#include "lumora/jobs/tests/RenameTestSupport.h"

#include <QCryptographicHash>
#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// Every folder and file below `root` (the log folder left out), files with the SHA-256 of their bytes:
/// two equal listings are the same tree, names and contents.
QStringList treeListing(const QString& root) {
    // Each entry is a path relative to `root`: folders end in '/', files are followed by a space
    // and the hex SHA-256 of their bytes. The same name with other content therefore gives another
    // entry.
    QStringList listing;
    const QDir base(root);
    // The walk is held in a std::function so that the lambda can call itself for each subfolder.
    // It captures `listing` and `base` by reference.
    const std::function<void(const QString&)> walk = [&](const QString& folder) {
        // QDir::Hidden takes dot files in as well, so temporary names and leftovers starting with
        // ".lumora-" make two listings differ.
        for (const QFileInfo& info :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString relative = base.relativeFilePath(info.filePath());
            // Only the entry right below `root` is passed over, because the relative path is
            // compared whole. The log folder gains journals and logs with every job and undo, so
            // keeping it in would make no two listings equal.
            if (relative == QLatin1String("Logdat")) {
                continue;
            }
            if (info.isDir()) {
                listing << relative + QLatin1Char('/');
                walk(info.filePath());
            } else {
                listing << relative + QLatin1Char(' ') +
                               QString::fromLatin1(QCryptographicHash::hash(readAll(info.filePath()),
                                                                            QCryptographicHash::Sha256)
                                                       .toHex());
            }
        }
    };
    walk(root);
    // The order entryInfoList gives is left out of the comparison: two trees with the same entries
    // always give equal lists.
    listing.sort();
    return listing;
}

/// The rename and sort jobs with their journal, run by the job runner as the window runs them.
class UndoTest : public RenameJobFixture {
protected:
    // The base fixture's setup runs first. RegisterStandardJobs then lets the runner start rename,
    // sort and undo requests. The log folder is the "Logdat" below the temporary root, the entry
    // treeListing passes over when that root is listed.
    void SetUp() override {
        RenameJobFixture::SetUp();
        RegisterStandardJobs(mRunner);
        mLogFolder = mTemp.path() + QStringLiteral("/Logdat");
    }

    /// Runs `request` on a fresh protocol; the journal it wrote.
    fs::path runJob(const JobRequest& request) {
        // The runner's protocol is cleared, so Lines() and protocolHas only see this job's lines.
        // A failed Start is reported but the test goes on. The journal path is returned even when
        // nothing was written, since a job that changed nothing leaves no journal.
        mRunner.ClearProtocol();
        mRunner.SetRequest(request);
        EXPECT_TRUE(mRunner.Start());
        return mRunner.JournalPath();
    }

    /// Undoes `journal` in the runner; its protocol.
    QStringList undo(const fs::path& journal) {
        // The log folder goes with the journal: the undo job holds the journal against it and
        // refuses journals from anywhere else.
        const TUndoOptions options{journal, NativePath(mLogFolder)};
        PrepareJob(mRunner, JobRequest(options), UndoHeaderLines(options));
        EXPECT_TRUE(mRunner.Start());
        // Most callers ignore this result and read mRunner.Lines() or protocolHas afterwards,
        // which see the same protocol.
        return mRunner.Lines();
    }

    // A whole protocol line must match; a part of a line is not enough.
    bool protocolHas(const QString& line) const { return mRunner.Lines().contains(line); }

    QString mLogFolder;
};

// For each case the folder is rebuilt from the same three photos, the job runs, its journal is
// undone, and the tree, the rows and the journal's mark are checked.
TEST_F(UndoTest, RenameMoveCopyAndSortAreUndoneToTheExactTree) {
    struct TCase {
        const char* name;
        std::function<JobRequest(const QString& folder)> request;
    };
    // Returns a request maker for `folder`. `folder` ends in a separator, as mFolder does, so
    // `folder + "Ziel"` names the target folder inside it.
    const auto rename = [](RenameMode mode, bool resize = false) {
        return [mode, resize](const QString& folder) {
            RenameOptions options = urlaubOptions();
            options.Mode = mode;
            options.Resize = resize;
            // The quality only matters when the job resizes.
            options.Quality = 80;
            // In place, no target folder is set; move and copy go to "Ziel", which each case
            // creates before the job.
            if (mode != RenameMode::InPlace) {
                options.TargetFolder = folder + QStringLiteral("Ziel");
            }
            // Follow-up files the undo removes as well: a report per image and a description.
            options.ExifFile = true;
            options.Description = true;
            options.DescriptionText = {QStringLiteral("Urlaub 2009")};
            return JobRequest(options);
        };
    };
    // Only the case whose name contains "resized" is expected to leave a ReplaceImage entry, as
    // the check after the undo tests.
    const TCase cases[] = {
        {"in place", rename(RenameMode::InPlace)},
        {"move", rename(RenameMode::MoveTo)},
        {"copy", rename(RenameMode::CopyTo)},
        {"copy, then resized", rename(RenameMode::CopyTo, true)},
        {"sort into new folders",
         [](const QString&) {
             // This request needs no folder and ignores its argument.
             return JobRequest(SortOptions{true, QStringLiteral("yyyymmdd"), true});
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows and files of the previous case are cleared. "Ziel" is created again because
        // removeRecursively took it, so the empty target folder is part of `before`.
        mRows.Clear();
        QDir(mFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mFolder + QStringLiteral("Ziel")));
        addPhoto(QStringLiteral("IMG_0001.JPG"), QStringLiteral("Canon_40D.jpg"));
        addPhoto(QStringLiteral("IMG_0002.JPG"), QStringLiteral("Nikon_D70.jpg"));
        // Large enough to be resized: smaller photos stay as they are.
        addPhoto(QStringLiteral("IMG_0003.JPG"), QStringLiteral("Reconyx_HC500_Hyperfire.jpg"));
        // The snapshot the undo must restore byte for byte, including the empty "Ziel".
        const QStringList before = treeListing(mFolder);
        // The row paths are taken before the job, so the list can be checked to name the original
        // files again after the undo.
        QStringList rowsBefore;
        for (const TImageRow& row : mRows.Rows()) {
            rowsBefore << row.DisplayPath();
        }

        const fs::path journal = runJob(c.request(mFolder));
        ASSERT_TRUE(fs::exists(journal)) << "the job wrote its journal";
        // The job must have changed the tree; otherwise the equality after the undo would prove
        // nothing.
        ASSERT_NE(treeListing(mFolder), before);
        undo(journal);

        EXPECT_EQ(treeListing(mFolder), before);
        // Any step the undo could not take counts here. The protocol is printed to show which one.
        EXPECT_EQ(mRunner.LastResult().FailedSteps, 0) << str(mRunner.Lines());
        QStringList rowsAfter;
        for (const TImageRow& row : mRows.Rows()) {
            rowsAfter << row.DisplayPath();
        }
        EXPECT_EQ(rowsAfter, rowsBefore) << "the rows name the files where they are again";
        TJournal read;
        // The journal is read back after the undo to see its mark and which kinds of entries it
        // holds.
        ASSERT_TRUE(ReadJournal(journal, &read, nullptr));
        EXPECT_TRUE(read.Undone);
        // A ReplaceImage entry stands for a resized picture, which the undo cannot reverse.
        const bool resized =
            std::any_of(read.Entries.cbegin(), read.Entries.cend(),
                        [](const TJournalEntry& e) { return e.Kind == TFileActionKind::ReplaceImage; });
        EXPECT_EQ(resized, QByteArray(c.name).contains("resized"));
        // The log folder is not cleared between cases. Each earlier case's journal was undone as
        // well, so no journal in the folder is left to undo.
        EXPECT_FALSE(NewestJournalToUndo(NativePath(mLogFolder))) << "an undone job is never undone twice";
    }
    // The protocol of the last undo, a sort with new folders: folders go after the files that left them.
    const QStringList lines = mRunner.Lines();
    // The first line that moves IMG_0001.JPG back out of its dated folder.
    const qsizetype firstMove = lines.indexOf(
        QRegularExpression(QStringLiteral("^Rückgängig: .*20080530/IMG_0001.JPG ---> .*IMG_0001.JPG$")));
    // The line that removes a "Canon" folder. indexOf gives -1 when no line matches.
    const qsizetype folderGone =
        lines.indexOf(QRegularExpression(QStringLiteral("^Ordner entfernt: .*/Canon$")));
    EXPECT_GE(firstMove, 0) << str(lines);
    // The removal must come after the move. A missing removal (-1) fails here too, since
    // `firstMove` is at least 0.
    EXPECT_GT(folderGone, firstMove);
}

// Three photos are renamed, and the job is aborted as soon as the protocol announces the second
// rename.
TEST_F(UndoTest, AfterAnAbortOnlyWhatHappenedIsUndone) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    const QStringList before = treeListing(mFolder);
    // The handler calls Abort from the protocol line itself. As the listing checked next shows,
    // the announced second rename still happens and the third file is never touched.
    QObject::connect(&mRunner, &TJobRunner::LineAdded, &mRunner, [this](const QString& line) {
        if (line.startsWith(QStringLiteral("Umbenennen: IMG_0002.JPG"))) {
            mRunner.Abort();
        }
    });
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    ASSERT_TRUE(mRunner.LastResult().Aborted);
    // Two renamed files and one untouched one: the journal holds two steps.
    ASSERT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0003.JPG"), QStringLiteral("Urlaub_001.jpg"),
                           QStringLiteral("Urlaub_002.jpg")}));

    undo(journal);

    EXPECT_EQ(treeListing(mFolder), before);
    // The count line built by UndoCountLine(2, 2): both steps of the journal went back.
    EXPECT_TRUE(protocolHas(UndoCountLine(2, 2))) << str(mRunner.Lines());
}

// After the job, a new file takes an old name. The undo must leave that file alone and keep the
// renamed photo under its new name.
TEST_F(UndoTest, AnOldNameTakenMeanwhileIsSkippedAndNothingIsOverwritten) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    // The original bytes of the second photo, to check that it stays untouched under its new name.
    const QByteArray photo = readAll(mFolder + QStringLiteral("IMG_0002.JPG"));
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    // Other content under the old name of the second photo, written after the job.
    writeAll(mFolder + QStringLiteral("IMG_0002.JPG"), "neu");

    undo(journal);

    // The new file is not overwritten by the undo.
    EXPECT_EQ(readAll(mFolder + QStringLiteral("IMG_0002.JPG")), QByteArray("neu"));
    EXPECT_EQ(readAll(mFolder + QStringLiteral("Urlaub_002.jpg")), photo);
    // The first and third photos are back under their old names, and the second keeps its new one
    // beside the new file.
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
                           QStringLiteral("IMG_0003.JPG"), QStringLiteral("Urlaub_002.jpg")}));
    EXPECT_TRUE(protocolHas(
        QStringLiteral("Übersprungen: %1Urlaub_002.jpg (der alte Name ist vergeben: %1IMG_0002.JPG)")
            .arg(mFolder)))
        << str(mRunner.Lines());
    // Two of the three steps went back, and the skipped one counts as the single failed step.
    EXPECT_TRUE(protocolHas(UndoCountLine(2, 3)));
    EXPECT_EQ(mRunner.LastResult().FailedSteps, 1);
}

// A copy changed after the job but keeping its size and time must stay. Only the unchanged copy is
// deleted.
TEST_F(UndoTest, ACopyChangedMeanwhileIsKept) {
    ASSERT_TRUE(QDir().mkpath(mFolder + QStringLiteral("Ziel")));
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"));
    RenameOptions options = urlaubOptions();
    options.Mode = RenameMode::CopyTo;
    options.TargetFolder = mFolder + QStringLiteral("Ziel");
    const fs::path journal = runJob(JobRequest(options));
    const QString changed = options.TargetFolder + QStringLiteral("/Urlaub_002.jpg");
    // Same size and time, other content: only the hash tells.
    QByteArray bytes = readAll(changed);
    // XOR with 0x55 always gives another byte, so the content differs while the size stays the
    // same.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    // The modification time before the rewrite, put back below so that the stamp in the journal
    // still matches.
    const QDateTime time = QFileInfo(changed).lastModified();
    writeAll(changed, bytes);
    {
        // The file is opened read-write only to set its time, and the scope closes it before the
        // undo reads it.
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    undo(journal);

    // Only the changed copy is left in the target folder.
    EXPECT_EQ(entriesOf(options.TargetFolder), QStringList{QStringLiteral("Urlaub_002.jpg")});
    EXPECT_EQ(readAll(changed), bytes);
    EXPECT_TRUE(protocolHas(
        QStringLiteral("Übersprungen: %1 (Datei wurde seitdem verändert und bleibt erhalten)").arg(changed)))
        << str(mRunner.Lines());
    // The unchanged copy is deleted and the protocol names it.
    EXPECT_TRUE(protocolHas(QStringLiteral("Gelöscht: %1/Urlaub_001.jpg").arg(options.TargetFolder)));
}

// The journal is shortened into its last line. The undo must still take both renames back, and
// write its mark on a line of its own.
TEST_F(UndoTest, AJournalCutOffMidLineIsUndoneFromItsWholeLinesAndTheFilesAndABrokenHeaderIsRefused) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    // Two renames, each with its beginning and its outcome in the journal.
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    // As after a crash while the outcome of the second rename was written: its beginning is whole, and the
    // files tell that it happened.
    fs::resize_file(journal, fs::file_size(journal) - 20);

    undo(journal);

    // The protocol says that the journal ended in the middle of a line.
    EXPECT_TRUE(protocolHas(UndoText::CutOff)) << str(mRunner.Lines());
    // Both files have their old names again. The second rename's outcome line is cut off, but its
    // beginning line is whole and the files show that it happened.
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG")}));
    EXPECT_TRUE(protocolHas(UndoCountLine(2, 2))) << str(mRunner.Lines());
    TJournal read;
    ASSERT_TRUE(ReadJournal(journal, &read, nullptr));
    EXPECT_TRUE(read.Undone) << "the mark stands on a line of its own after the cut-off one";
    // The beginning of the second step is read as an unfinished entry; the cut-off part yields no
    // entry.
    ASSERT_EQ(read.Entries.size(), 2);
    EXPECT_TRUE(read.Entries[0].Finished);
    EXPECT_FALSE(read.Entries[1].Finished);

    // A journal with a header whose format number is not one the reader takes.
    const fs::path broken = NativePath(mLogFolder + QStringLiteral("/kaputt.undo"));
    writeAll(PathDisplayText(broken), "LumoraUndo\t7\t2009-12-31T14:35:07\r\n");
    undo(broken);
    // The journal is refused as a whole, with the one protocol line checked below.
    EXPECT_TRUE(mRunner.LastResult().Refused);
    EXPECT_TRUE(mRunner.Lines().filter(QStringLiteral("kein Journal dieses Programms")).size() == 1)
        << str(mRunner.Lines());
    // A refused journal is not marked: its bytes stay as they were written.
    EXPECT_EQ(readAll(PathDisplayText(broken)), QByteArray("LumoraUndo\t7\t2009-12-31T14:35:07\r\n"));
}

// With AutoSave every job writes a log. A log and its journal share a name, and jobs within one
// minute are numbered after the first.
TEST_F(UndoTest, TheNewestJobNotUndoneIsChosenAndLogAndJournalShareTheirName) {
    TJobSettings settings;
    settings.AutoSave = true;
    mRunner.SetSettings(settings);
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    // The runner's clock gives these jobs the same minute, so their names differ only by the
    // number after the first.
    const fs::path first = runJob(JobRequest(urlaubOptions()));
    mRows.MarkAll();
    RenameOptions again = urlaubOptions();
    again.NamePattern = QStringLiteral("Reise");
    // The second job renames the file again under another pattern, which gives a second journal in
    // the same minute.
    const fs::path second = runJob(JobRequest(again));
    // A job that changed nothing leaves no journal, and its name goes to the next job.
    mRows.Clear();
    runJob(JobRequest(urlaubOptions()));

    EXPECT_EQ(
        entriesOf(mLogFolder),
        (QStringList{QStringLiteral("Log_1435_20091231.txt"), QStringLiteral("Log_1435_20091231.undo"),
                     QStringLiteral("Log_1435_20091231_2.txt"), QStringLiteral("Log_1435_20091231_2.undo"),
                     QStringLiteral("Log_1435_20091231_3.txt")}));
    // Of two journals in the same minute, the one with the higher number is chosen.
    EXPECT_EQ(NewestJournalToUndo(NativePath(mLogFolder)), second) << "the higher number in one minute";
    undo(second);
    EXPECT_EQ(NewestJournalToUndo(NativePath(mLogFolder)), first) << "an undone job is passed over";
    // The undo's own log takes the next free number, 4.
    EXPECT_EQ(mRunner.LogFilePath(), mLogFolder + QStringLiteral("/Log_1435_20091231_4.txt"))
        << "the undo writes a log of its own, also without AutoSave";
    // An older minute loses against a later one whatever its number; a file that is no journal is passed
    // over.
    writeAll(mLogFolder + QStringLiteral("/Log_1436_20091231.undo"),
             "LumoraUndo\t1\t2009-12-31T14:36:00\r\n");
    writeAll(mLogFolder + QStringLiteral("/Log_1437_20091231.undo"), "kein Journal\r\n");
    // The later minute wins although the second journal has a number. The file that is no journal
    // is skipped even though its minute is later still.
    EXPECT_EQ(NewestJournalToUndo(NativePath(mLogFolder)),
              NativePath(mLogFolder + QStringLiteral("/Log_1436_20091231.undo")));
}

// Writes a journal with TUndoJournal and reads it back, then parses journals whose lines come out
// of turn.
TEST(UndoJournal, EachStepIsWrittenAheadAndItsOutcomeAfter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path file = NativePath(dir.filePath(QStringLiteral("job.undo")));
    const fs::path a = NativePath(dir.filePath(QStringLiteral("a.jpg")));
    const fs::path b = NativePath(dir.filePath(QStringLiteral("b.jpg")));
    writeAll(PathDisplayText(a), "Bild");
    {
        // The journal is closed when this scope ends, before it is read.
        TUndoJournal journal(file, QDateTime(QDate(2009, 12, 31), QTime(14, 35, 7)));
        // Begin is called before the file operation and Add after it succeeds, so a crash in
        // between leaves a beginning without an outcome.
        const TFileAction rename{TFileActionKind::Rename, a, b};
        ASSERT_TRUE(journal.Begin(rename, nullptr));
        fs::rename(a, b);
        ASSERT_TRUE(journal.Add(rename, nullptr));
        // A rename whose file is gone: begun, failed, nothing happened.
        ASSERT_TRUE(journal.Begin(rename, nullptr));
        ASSERT_TRUE(journal.AddFailure(nullptr));
        // A report begun when the program was killed.
        const TFileAction write{TFileActionKind::WriteFile, {}, b.parent_path() / "b.txt", false, "Bericht"};
        ASSERT_TRUE(journal.Begin(write, nullptr));
        ASSERT_TRUE(journal.Finish(nullptr));
    }
    TJournal read;
    ASSERT_TRUE(ReadJournal(file, &read, nullptr));
    EXPECT_EQ(read.Version, 2);
    EXPECT_EQ(read.UnreadableLines, 0);
    // The failed step leaves no entry: one finished rename and one unfinished write.
    ASSERT_EQ(read.Entries.size(), 2);
    EXPECT_TRUE(read.Entries[0].Finished);
    // The outcome holds the stamp of the renamed file as it is on disk.
    EXPECT_EQ(read.Entries[0].Result, *FileStampOf(b));
    EXPECT_FALSE(read.Entries[1].Finished);
    // An unfinished write still carries the size of its planned content: 7 bytes, the length of
    // "Bericht".
    EXPECT_EQ(read.Entries[1].Result.Size, 7) << "what the file was going to be";
    // The content hash was also written ahead, with the beginning.
    EXPECT_EQ(read.Entries[1].Sha256,
              QCryptographicHash::hash("Bericht", QCryptographicHash::Sha256).toHex());

    // Lines out of turn: an outcome without its beginning stands for itself, a beginning followed by
    // another one is unfinished, a failure without a beginning is none of the journal's lines.
    TJournalEntry x;
    // A default entry is read back as a Rename, as the check on the first entry shows. Only the
    // paths are set.
    x.Source = "/f/x.jpg";
    x.Target = "/f/y.jpg";
    TJournalEntry y = x;
    y.Kind = TFileActionKind::Move;
    TJournalEntry z;
    z.Kind = TFileActionKind::Pack;
    z.Target = "/f/a.zip";
    const QByteArray header = "LumoraUndo\t2\t2009-12-31T14:35:07\r\n";
    // Order: a beginning of x, a beginning of y, the outcome of y, an outcome of z with no
    // beginning, and a failure line with no beginning.
    ASSERT_TRUE(ParseJournal(header + "begin\t" + JournalLine(x) + "begin\t" + JournalLine(y) +
                                 JournalLine(y) + JournalLine(z) + "failed\r\n",
                             &read));
    // x is unfinished because another beginning followed it. y is finished by its outcome. z
    // stands alone.
    ASSERT_EQ(read.Entries.size(), 3);
    EXPECT_FALSE(read.Entries[0].Finished);
    EXPECT_EQ(read.Entries[0].Kind, TFileActionKind::Rename);
    EXPECT_TRUE(read.Entries[1].Finished);
    EXPECT_EQ(read.Entries[2].Target, z.Target);
    // Only the lone failure line counts as unreadable.
    EXPECT_EQ(read.UnreadableLines, 1);
    // Format 1, written by earlier versions, is read as it was: it knows no beginnings.
    ASSERT_TRUE(ParseJournal(
        "LumoraUndo\t1\t2009-12-31T14:35:07\r\n" + JournalLine(y) + "begin\t" + JournalLine(x), &read));
    EXPECT_EQ(read.Version, 1);
    EXPECT_EQ(read.Entries.size(), 1);
    EXPECT_EQ(read.UnreadableLines, 1);
    // A format number above 2 makes the whole journal fail to parse.
    EXPECT_FALSE(ParseJournal("LumoraUndo\t3\t2009-12-31T14:35:07\r\n", &read));
}

// Seven files whose new names form chains and a cycle. The sixth's new name is held by the
// unchecked seventh. The run, once whole and once aborted, must be undone to the exact tree.
TEST_F(UndoTest, RenumberingGoesThroughChainsAndCyclesAndIsUndoneToTheExactTree) {
    struct TFile {
        const char* name;
        const char* photo;
    };
    // In list order, renamed "Urlaub_" plus the row's number: the first two swap their names, the third
    // takes the name of the fourth, which takes a free one, the fifth takes the third's; the sixth would
    // take the name of the unchecked seventh, whose file stays.
    const TFile files[] = {
        {"Urlaub_002.jpg", "Canon_40D.jpg"},       {"Urlaub_001.jpg", "Nikon_D70.jpg"},
        {"Urlaub_005.jpg", "Pentax_K10D.jpg"},     {"Urlaub_003.jpg", "Kodak_CX7530.jpg"},
        {"IMG_0005.JPG", "Olympus_C8080WZ.jpg"},   {"Urlaub_007.jpg", "Ricoh_Caplio_RR330.jpg"},
        {"Urlaub_006.jpg", "Nikon_COOLPIX_P1.jpg"}};
    // Maps a photo's bytes to its name, so a file's content can be named whatever it is called.
    // The test photos must differ in content for this to work.
    QHash<QByteArray, QString> photoOf;
    for (const TFile& file : files) {
        photoOf.insert(readAll(testPhoto(QLatin1String(file.photo))), QLatin1String(file.photo));
    }
    // Every name in the folder, hidden ones too, with the photo it holds.
    const auto contents = [&] {
        QStringList listing;
        for (const QString& name : entriesOf(mFolder)) {
            // "?" marks content that is none of the test photos.
            listing << name + QLatin1Char('=') + photoOf.value(readAll(mFolder + name), QStringLiteral("?"));
        }
        return listing;
    };
    struct TCase {
        const char* name;
        bool abortAtFirstRow;
        QStringList after;
    };
    // In both cases two files are moved aside under temporary names, as the SteppedAside check
    // below shows.
    const TCase cases[] = {
        {"the whole list",
         false,
         {"Urlaub_001.jpg=Canon_40D.jpg", "Urlaub_002.jpg=Nikon_D70.jpg", "Urlaub_003.jpg=Pentax_K10D.jpg",
          "Urlaub_004.jpg=Kodak_CX7530.jpg", "Urlaub_005.jpg=Olympus_C8080WZ.jpg",
          "Urlaub_006.jpg=Nikon_COOLPIX_P1.jpg", "Urlaub_007.jpg=Ricoh_Caplio_RR330.jpg"}},
        // No file keeps its temporary name: the second row's file gets its new one, as the first took its
        // old one; the fourth row's file gets its own back.
        {"aborted at the first row",
         true,
         {"IMG_0005.JPG=Olympus_C8080WZ.jpg", "Urlaub_001.jpg=Canon_40D.jpg", "Urlaub_002.jpg=Nikon_D70.jpg",
          "Urlaub_003.jpg=Kodak_CX7530.jpg", "Urlaub_005.jpg=Pentax_K10D.jpg",
          "Urlaub_006.jpg=Nikon_COOLPIX_P1.jpg", "Urlaub_007.jpg=Ricoh_Caplio_RR330.jpg"}},
    };
    // Each case starts from the seven files freshly added, with only the last row unchecked.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        mRows.Clear();
        QDir(mFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mFolder));
        for (const TFile& file : files) {
            addPhoto(QLatin1String(file.name), QLatin1String(file.photo));
        }
        // Row 6 is the seventh file: unchecked, so its file keeps the name Urlaub_006.jpg.
        mRows.setData(mRows.index(6, 0), Qt::Unchecked, Qt::CheckStateRole);
        const QStringList before = treeListing(mFolder);

        // What the dialog's preview and the dry run show: the chains are fine, the name held by the
        // unchecked row's file is not.
        const QList<TPlanEntry> plan = PlanRename(urlaubOptions(), mRows.Rows(), mClock);
        QStringList problems;
        for (const TPlanEntry& entry : plan) {
            if (!PlanProblemText(plan, entry).isEmpty()) {
                problems << entry.Plan.OldCaption;
            }
        }
        // Only the sixth row, old caption Urlaub_007.jpg, has a problem: its new name is taken by
        // the unchecked file. The chains and the cycle raise none.
        EXPECT_EQ(problems, QStringList{QStringLiteral("Urlaub_007.jpg")});

        bool aborted = false;
        // The handle is kept so the handler can be removed after the job and cannot fire during
        // the undo or the next case. `aborted` makes it call Abort only once.
        const QMetaObject::Connection abortAtFirstRow =
            QObject::connect(&mRunner, &TJobRunner::LineAdded, &mRunner, [&](const QString& line) {
                if (c.abortAtFirstRow && !aborted && line.startsWith(QStringLiteral("Umbenennen: "))) {
                    aborted = true;
                    mRunner.Abort();
                }
            });
        const fs::path journal = runJob(JobRequest(urlaubOptions()));
        QObject::disconnect(abortAtFirstRow);

        // The names and contents right after the job, as listed in the case.
        EXPECT_EQ(contents(), c.after) << str(mRunner.Lines());
        EXPECT_TRUE(protocolHas(RenameText::SteppedAside.arg(2))) << str(mRunner.Lines());
        EXPECT_EQ(mRunner.LastResult().Aborted, c.abortAtFirstRow);
        // Without the abort, only the sixth row fails to rename. After the abort no such line
        // appears.
        EXPECT_EQ(mRunner.Lines().filter(QStringLiteral(" konnte nicht umbenannt werden")).size(),
                  c.abortAtFirstRow ? 0 : 1)
            << str(mRunner.Lines());

        // Whatever the job left, the undo must restore the tree with no failed step.
        undo(journal);
        EXPECT_EQ(treeListing(mFolder), before);
        EXPECT_EQ(mRunner.LastResult().FailedSteps, 0) << str(mRunner.Lines());
        QStringList names;
        for (const TFile& file : files) {
            names << QLatin1String(file.name);
        }
        // The rows' captions follow the files back to their original names.
        EXPECT_EQ(captions(), names) << "the rows name the files under their old names again";
    }
}

// Two photos swap names through a temporary name. The journal then runs out of room, so the third
// step cannot begin and one photo is left under the temporary name.
TEST_F(UndoTest, APhotoStuckUnderItsTemporaryNameIsNamedInTheProtocolAndTheListAndTheUndoBringsItBack) {
    // Two photos that swap their names; the disk fills up once the first has its new name.
    const QString canon = addPhoto(QStringLiteral("Urlaub_002.jpg"), QStringLiteral("Canon_40D.jpg"));
    const QString nikon = addPhoto(QStringLiteral("Urlaub_001.jpg"), QStringLiteral("Nikon_D70.jpg"));
    const QStringList before = treeListing(mFolder);
    // The temporary name holds the process id and a counter: the first photo moved aside gets 1.
    const QString temporary = mFolder + QStringLiteral(".lumora-umbenennen-%1-1.jpg").arg(getpid());
    // Bytes one step takes in the journal: its beginning line plus its outcome line, both the same
    // entry line, with the stamp the file has before the job.
    const auto stepLength = [](const QString& source, const QString& target, const QString& file) {
        TJournalEntry entry;
        entry.Source = NativePath(source);
        entry.Target = NativePath(target);
        entry.Result = *FileStampOf(NativePath(file));
        return QByteArray("begin\t").size() + 2 * JournalLine(entry).size();
    };
    // The header and the first two steps (Nikon to the temporary name, Canon to Urlaub_001.jpg),
    // plus 8 bytes, too few for the third step's beginning line.
    const qint64 room = QByteArray("LumoraUndo\t2\t2009-12-31T14:35:07\r\n").size() +
                        stepLength(nikon, temporary, nikon) + stepLength(canon, nikon, canon) + 8;
    fs::path journal;
    {
        // Larger journal writes fail while this limit is active, and it ends with the scope,
        // before the undo writes anything.
        const TFileSizeLimit fullDisk(static_cast<rlim_t>(room));
        ASSERT_TRUE(fullDisk.Active());
        journal = runJob(JobRequest(urlaubOptions()));
    }

    // Two files remain: the Nikon photo under the temporary name and the Canon photo under
    // Urlaub_001.jpg.
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QFileInfo(temporary).fileName(), QStringLiteral("Urlaub_001.jpg")}));
    EXPECT_EQ(readAll(temporary), readAll(testPhoto(QStringLiteral("Nikon_D70.jpg"))));
    // The protocol names the photo and the temporary name it was left under.
    EXPECT_TRUE(protocolHas(RenameText::LeftUnderTemporaryName.arg(nikon, temporary)))
        << str(mRunner.Lines());
    // The second row, the Nikon photo, shows the temporary name its file has now.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Urlaub_001.jpg"), QFileInfo(temporary).fileName()}))
        << "the list names the file where it is";

    // Both finished steps go back, so the temporary file becomes Urlaub_001.jpg again and the
    // Canon photo returns to Urlaub_002.jpg.
    undo(journal);
    EXPECT_EQ(treeListing(mFolder), before);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Urlaub_002.jpg"), QStringLiteral("Urlaub_001.jpg")}));
}

// Hand-written journals whose lines would move or delete files no job produced. Each is skipped
// with its own reason and leaves the whole temporary tree as it was.
TEST_F(UndoTest, JournalLinesNeverMoveOrDeleteAFileTheJobDidNotProduce) {
    const QString photo = addPhoto(QStringLiteral("Urlaub_001.jpg"));
    // Folders beside the photo folder, to stand as targets that a rename must never reach.
    const QString autostart = mTemp.path() + QStringLiteral("/autostart/");
    const QString other = mTemp.path() + QStringLiteral("/andere/");
    ASSERT_TRUE(QDir().mkpath(autostart) && QDir().mkpath(other));
    writeAll(mFolder + QStringLiteral("evil.desktop"), "[Desktop Entry]\nExec=evil\n");
    writeAll(other + QStringLiteral("notiz.txt"), "eigene Notiz");
    // A step as a job records it, of the file as it is now: only its paths give it away.
    const auto step = [](TFileActionKind kind, const QString& source, const QString& target) {
        TJournalEntry entry;
        entry.Kind = kind;
        entry.Source = source.isEmpty() ? fs::path() : NativePath(source);
        entry.Target = NativePath(target);
        // A missing target gets an empty stamp. In the cases below every target exists.
        entry.Result = FileStampOf(entry.Target).value_or(TFileStamp{});
        if (kind == TFileActionKind::WriteFile) {
            entry.Sha256 = FileSha256(entry.Target);
        }
        return entry;
    };
    struct TCase {
        const char* name;
        TJournalEntry entry;
        QString reason;
    };
    // Each case pairs an entry with the word its skip line must contain.
    const TCase cases[] = {
        {"a file that is no photo, into the autostart folder",
         step(TFileActionKind::Move, autostart + QStringLiteral("evil.desktop"),
              mFolder + QStringLiteral("evil.desktop")),
         QStringLiteral("keine Bilddatei")},
        {"a photo renamed into another folder",
         step(TFileActionKind::Rename, autostart + QStringLiteral("x.jpg"), photo),
         QStringLiteral("Umbenennung in einen anderen Ordner")},
        {"a relative path", step(TFileActionKind::Rename, QStringLiteral("IMG_0001.JPG"), photo),
         QStringLiteral("nicht absolut")},
        {"a path through \"..\"",
         step(TFileActionKind::Rename, mFolder + QStringLiteral("../autostart/x.jpg"), photo),
         QStringLiteral("nicht absolut")},
        {"an unrelated file deleted as one the job wrote",
         step(TFileActionKind::WriteFile, {}, other + QStringLiteral("notiz.txt")),
         QStringLiteral("in keinem Ordner")},
    };
    // The listing from the temporary root takes in the photo folder and the two side folders, and
    // passes over the log folder.
    const QStringList before = treeListing(mTemp.path());
    int number = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a journal of its own in the log folder, so none is refused as already
        // undone.
        const fs::path journal = NativePath(mLogFolder + QStringLiteral("/Handarbeit_%1.undo").arg(++number));
        // A format 2 header and one outcome line without a beginning, which stands for itself.
        writeAll(PathDisplayText(journal), "LumoraUndo\t2\t2009-12-31T14:35:07\r\n" + JournalLine(c.entry));
        undo(journal);
        EXPECT_EQ(treeListing(mTemp.path()), before);
        // The single step counts as failed and is named once in a skip line with its reason.
        EXPECT_EQ(mRunner.LastResult().FailedSteps, 1);
        EXPECT_EQ(mRunner.Lines().filter(QStringLiteral("Übersprungen: ")).filter(c.reason).size(), 1)
            << str(mRunner.Lines());
    }

    // The same step as a job wrote it, in the format of earlier versions, goes back.
    const fs::path journal = NativePath(mLogFolder + QStringLiteral("/Version1.undo"));
    writeAll(PathDisplayText(journal),
             "LumoraUndo\t1\t2009-12-31T14:35:07\r\n" +
                 JournalLine(step(TFileActionKind::Rename, mFolder + QStringLiteral("IMG_0001.JPG"), photo)));
    undo(journal);
    // The photo is back under IMG_0001.JPG, and evil.desktop still stands beside it.
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("evil.desktop")}));
    EXPECT_EQ(mRunner.LastResult().FailedSteps, 0) << str(mRunner.Lines());

    // Raw and HEIF photos, which the list shows when asked to, go back as well.
    for (const char* extension : {"NEF", "heic"}) {
        SCOPED_TRACE(extension);
        const QString renamed = mFolder + QStringLiteral("Urlaub_009.") + QLatin1String(extension);
        writeAll(renamed, "raw");
        const fs::path rawJournal =
            NativePath(mLogFolder + QStringLiteral("/Raw_%1.undo").arg(QLatin1String(extension)));
        writeAll(
            PathDisplayText(rawJournal),
            "LumoraUndo\t2\t2009-12-31T14:35:07\r\n" +
                JournalLine(step(TFileActionKind::Rename,
                                 mFolder + QStringLiteral("DSC_0009.") + QLatin1String(extension), renamed)));
        undo(rawJournal);
        EXPECT_TRUE(QFile::exists(mFolder + QStringLiteral("DSC_0009.") + QLatin1String(extension)));
        EXPECT_FALSE(QFile::exists(renamed));
        EXPECT_EQ(mRunner.LastResult().FailedSteps, 0) << str(mRunner.Lines());
    }
}

// Another program deletes the renamed photo and writes a file of its own under its name. The undo
// must not give that file the photo's old name.
TEST_F(UndoTest, AFileThatTookThePlaceOfTheRenamedPhotoStaysWhereItIs) {
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"), QStringLiteral("Nikon_D70.jpg"));
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    // Another program replaced the renamed photo by a file of its own.
    ASSERT_TRUE(QFile::remove(mFolder + QStringLiteral("Urlaub_002.jpg")));
    writeAll(mFolder + QStringLiteral("Urlaub_002.jpg"), "ein anderes Bild");

    undo(journal);

    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("Urlaub_002.jpg")}));
    EXPECT_EQ(readAll(mFolder + QStringLiteral("Urlaub_002.jpg")), QByteArray("ein anderes Bild"));
    EXPECT_TRUE(protocolHas(
        QStringLiteral(
            "Übersprungen: %1Urlaub_002.jpg (Datei wurde seitdem verändert und bleibt, wo sie ist)")
            .arg(mFolder)))
        << str(mRunner.Lines());
    // Only the step of the replaced photo fails; the first photo goes back.
    EXPECT_EQ(mRunner.LastResult().FailedSteps, 1);
}

// A resized photo is renamed back, but its smaller picture stays, and the resize step is reported
// as one the undo cannot take.
TEST_F(UndoTest, APhotoResizedUnderItsNewNameGetsItsOldNameBack) {
    addPhoto(QStringLiteral("IMG_0001.JPG"), QStringLiteral("Canon_PowerShot_S40.jpg"));
    RenameOptions options = urlaubOptions();
    options.Resize = true;
    options.ResizeTo = TResizeChoice::LongSide;
    // A long side of 100 pixels makes the job replace the picture, as the check below confirms.
    options.ResizeLongSide = 100;
    options.Quality = 80;
    const fs::path journal = runJob(JobRequest(options));
    const QByteArray resized = readAll(mFolder + QStringLiteral("Urlaub_001.jpg"));
    ASSERT_NE(resized, readAll(testPhoto(QStringLiteral("Canon_PowerShot_S40.jpg"))));

    undo(journal);

    // The smaller picture cannot be undone, but the name can: the file the job left goes back.
    EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("IMG_0001.JPG")});
    EXPECT_EQ(readAll(mFolder + QStringLiteral("IMG_0001.JPG")), resized);
    EXPECT_TRUE(protocolHas(QStringLiteral("Übersprungen: %1Urlaub_001.jpg (%2: Bild verkleinert)")
                                .arg(mFolder, NotUndoableText)))
        << str(mRunner.Lines());
    // The resize step is the one failed step.
    EXPECT_EQ(mRunner.LastResult().FailedSteps, 1);
}

// A journal outside the log folder, a link inside it, and a journal or log folder that others may
// write are each refused without touching a file. Then the user's own journal is undone.
TEST_F(UndoTest, OnlyTheUsersOwnJournalsInTheLogFolderAreUndone) {
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    const QString elsewhere = mTemp.path() + QStringLiteral("/evil.undo");
    // A byte-for-byte copy of the real journal, outside the log folder.
    writeAll(elsewhere, readAll(journal));
    const QString linked = mLogFolder + QStringLiteral("/verweis.undo");
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    // ASSERT_EQ inside a lambda that returns void. A failed chmod ends only the lambda, and the
    // test still records the failure.
    const auto openTo = [](const QString& path, mode_t mode) {
        ASSERT_EQ(chmod(NativePath(path).c_str(), mode), 0) << path.toStdString();
    };
    struct TCase {
        const char* name;
        QString journal;
        QString reason;
        std::function<void()> prepare;
        std::function<void()> restore;
    };
    const QString own = PathDisplayText(journal);
    // The last two cases use the real journal and change its mode, or the log folder's, for one
    // run only.
    const TCase cases[] = {
        {"a journal elsewhere", elsewhere, QStringLiteral("nur aus dem Log-Ordner"), {}, {}},
        {"a link in the log folder", linked, QStringLiteral("keine gewöhnliche Datei"), {}, {}},
        {"a journal others may write", own, QStringLiteral("auch für andere Benutzer beschreibbar"),
         [&] { openTo(own, 0666); },
         [&] {
             openTo(own, 0644);
         }},
        {"a log folder others may write", own, QStringLiteral("auch für andere Benutzer beschreibbar"),
         [&] { openTo(mLogFolder, 0777); },
         [&] {
             openTo(mLogFolder, 0755);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) {
            c.prepare();
        }
        undo(NativePath(c.journal));
        // The mode is put back before the checks, so a failed expectation cannot leave the journal
        // open to writing in the next case.
        if (c.restore) {
            c.restore();
        }
        EXPECT_TRUE(mRunner.LastResult().Refused);
        EXPECT_EQ(mRunner.Lines().filter(c.reason).size(), 1) << str(mRunner.Lines());
        EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("Urlaub_001.jpg")});
    }
    // Both files still hold the same bytes: no refused run wrote an undone mark into either.
    EXPECT_EQ(readAll(elsewhere), readAll(journal)) << "no journal was marked undone";

    // With modes restored, the same journal is accepted and the photo gets its old name.
    undo(journal);
    EXPECT_FALSE(mRunner.LastResult().Refused);
    EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("IMG_0001.JPG")});
}

// Paths with tab, backslash, newline, carriage return and a non-UTF-8 byte are escaped in the line
// and come back byte for byte.
TEST(UndoJournal, FieldsKeepTheirBytesWhateverTheyHold) {
    TJournalEntry entry;
    entry.Kind = TFileActionKind::Copy;
    entry.Source = fs::path(std::string("/fotos/a\tb\\c\nd\re\xff.jpg"));
    entry.Target = fs::path(std::string("/ziel/\\t wörtlich.jpg"));
    // A size and a time stamp in nanoseconds, both written as numbers.
    entry.Result = {12345, 1262266506000000000};
    entry.Sha256 = QByteArray(64, 'a');
    const QByteArray line = JournalLine(entry);
    ASSERT_TRUE(line.endsWith("\r\n"));
    // The only newline is the line's own end, and six tabs divide seven fields. None of the field
    // bytes survives raw.
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(line.count('\t'), 6);
    // The trailing "\r\n" is cut before parsing, as the journal reader does with whole lines.
    const std::optional<TJournalEntry> back = ParseJournalLine(line.chopped(2));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Source, entry.Source);
    EXPECT_EQ(back->Target, entry.Target);
    EXPECT_EQ(back->Result, entry.Result);
    EXPECT_EQ(back->Sha256, entry.Sha256);
    EXPECT_TRUE(back->Undoable);
    // A trailing backslash, an unknown escape and a raw tab are each refused.
    for (const char* bad : {"a\\", "a\\x", "a\tb"}) {
        EXPECT_FALSE(UnescapeJournalField(QByteArray(bad))) << bad;
    }
    // A line one field short is refused.
    EXPECT_FALSE(ParseJournalLine("rename\t/a\t/b\t1\t2\t"));
    // Seven fields, but a kind word that is not one the parser knows.
    EXPECT_FALSE(ParseJournalLine("umbenennen\t/a\t/b\t1\t2\t\t"));
}

// When a journal line cannot be written, the job stops before the file operation that line was to
// cover, so every change it made is in the journal.
TEST_F(UndoTest, AJournalThatCannotBeWrittenStopsTheJobBeforeItsNextFileOperation) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    // Room for the header and the first step (its beginning and its outcome) only: the beginning of the
    // second is cut off by the full disk, before its file is touched.
    const QByteArray header = "LumoraUndo\t2\t2009-12-31T14:35:07\r\n";
    TJournalEntry first;
    first.Source = NativePath(mFolder + QStringLiteral("IMG_0001.JPG"));
    first.Target = NativePath(mFolder + QStringLiteral("Urlaub_001.jpg"));
    // The stamp of the first photo before the job, used only to size the outcome line.
    first.Result = {*FileStampOf(first.Source)};
    // The header and both lines of the first step, plus 8 bytes, too few for the second step's
    // beginning.
    const qint64 room = header.size() + QByteArray("begin\t").size() + 2 * JournalLine(first).size() + 8;
    fs::path journal;
    {
        const TFileSizeLimit fullDisk(static_cast<rlim_t>(room));
        ASSERT_TRUE(fullDisk.Active());
        journal = runJob(JobRequest(urlaubOptions()));
    }

    EXPECT_TRUE(mRunner.LastResult().Aborted);
    EXPECT_EQ(entriesOf(mFolder), (QStringList{QStringLiteral("IMG_0002.JPG"), QStringLiteral("IMG_0003.JPG"),
                                               QStringLiteral("Urlaub_001.jpg")}))
        << "the second and third files are untouched";
    // The second rename is announced and then refused. Its file stays, since its beginning never
    // reached the journal.
    EXPECT_EQ(mRunner.Lines().filter(QStringLiteral("Umbenennen: ")).size(), 2) << str(mRunner.Lines());
    EXPECT_EQ(mRunner.Lines().filter(JournalStopMessage).size(), 1) << str(mRunner.Lines());
    EXPECT_EQ(mRunner.Lines().filter(QStringLiteral("IMG_0002.JPG konnte nicht umbenannt werden")).size(), 1)
        << str(mRunner.Lines());
    // The one journaled step goes back.
    undo(journal);
    EXPECT_EQ(entriesOf(mFolder), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
                                               QStringLiteral("IMG_0003.JPG")}));

    // Nothing written at all: not even the first file is renamed.
    mRows.Clear();
    QDir(mFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(mFolder));
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    {
        // Four bytes leave no room even for the header, so the job stops before its first rename.
        const TFileSizeLimit fullDisk(4);
        runJob(JobRequest(urlaubOptions()));
    }
    EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("IMG_0001.JPG")});
    EXPECT_EQ(mRunner.Lines().filter(JournalStopMessage).size(), 1) << str(mRunner.Lines());
}

/// Runs `program` with `args` and the data folder `dataHome`; its exit code, -1 when it crashed or was
/// killed. Its output goes to `out`.
int runWithDataFolder(const QString& program, const QStringList& args, const QString& dataHome,
                      QString* out = nullptr) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // The wait is two minutes at most. A timeout is reported but the exit status is read all the
    // same.
    EXPECT_TRUE(process.waitForFinished(120000));
    if (out != nullptr) {
        *out = QString::fromLocal8Bit(process.readAll());
    }
    // A crash or kill gives -1, which tells a killed child from one that exited with a code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

/// A job killed at every moment of its file operations, each time on a fresh copy of the tree (a child
/// that kills itself at the N-th moment: once a step's beginning is in the journal, or once the step
/// happened, before its outcome is; before a copy it leaves a half-written temporary file, as a copy
/// killed midway does), then undone with lumora-batch: the tree is back byte for byte, no temporary file
/// is left, and the undo says so with exit 0.
TEST(KilledJob, IsUndoneToTheExactTreeWhereverItWasKilled) {
    struct TCase {
        const char* mode;
        // These are passed to the child in this order, after the target folder if there is one.
        QList<QPair<QString, QString>> files; ///< name in the folder, test photo; in list order
        bool toTarget;
    };
    const QList<QPair<QString, QString>> threePhotos{{"IMG_0001.JPG", "Canon_40D.jpg"},
                                                     {"IMG_0002.JPG", "Nikon_D70.jpg"},
                                                     {"IMG_0003.JPG", "Pentax_K10D.jpg"}};
    // The rename case goes through a temporary name. Move and copy go to the target folder, and
    // sort builds new folders in the photo folder.
    const TCase cases[] = {
        // The first two swap their names through a temporary one.
        {"rename",
         {{"Urlaub_002.jpg", "Canon_40D.jpg"},
          {"Urlaub_001.jpg", "Nikon_D70.jpg"},
          {"IMG_0003.JPG", "Pentax_K10D.jpg"}},
         false},
        {"move", threePhotos, true},
        {"copy", threePhotos, true},
        // By maker, model and date: three new folders for each photo.
        {"sort", threePhotos, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("Baum"));
    const QString photos = tree + QStringLiteral("/Fotos");
    const QString target = tree + QStringLiteral("/Ziel");
    const QString dataHome = dir.filePath(QStringLiteral("daten"));
    // The log folder below the data folder, created again for each run, so each undo only finds
    // the journal of the latest kill.
    const QString logFolder = dataHome + QStringLiteral("/Brasko/LumoraTool/Logdat");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mode);
        QStringList childArgs;
        // The tree and the data folder are built from scratch before each run, so every moment
        // starts from the same photos and an empty log folder.
        const auto prepare = [&] {
            QDir(tree).removeRecursively();
            QDir(dataHome).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(target) && QDir().mkpath(logFolder));
            for (const auto& [name, photo] : c.files) {
                copyPhoto(photo, photos, name);
            }
        };
        // `moment` 0 lets the child run to its end and print how many moments it passed. Any other
        // value makes it kill itself at that moment.
        const auto childArguments = [&](int moment) {
            QStringList args{QLatin1String(c.mode), logFolder, QString::number(moment)};
            if (c.toTarget) {
                args << QStringLiteral("--target") << target;
            }
            for (const auto& file : c.files) {
                args << photos + QLatin1Char('/') + file.first;
            }
            return args;
        };
        prepare();
        const QStringList before = treeListing(tree);
        QString out;
        // The run with moment 0 must finish normally and print the count.
        ASSERT_EQ(runWithDataFolder(QStringLiteral(LUMORA_KILL_CHILD), childArguments(0), dataHome, &out), 0)
            << out.toStdString();
        const QRegularExpressionMatch counted =
            QRegularExpression(QStringLiteral("moments: (\\d+)")).match(out);
        ASSERT_TRUE(counted.hasMatch()) << out.toStdString();
        const int moments = counted.captured(1).toInt();
        // At least two moments per photo: once its beginning is journaled and once its step
        // happened.
        EXPECT_GE(moments, 6);

        int leftovers = 0;
        // Each moment is tried on a fresh copy of the tree.
        for (int moment = 1; moment <= moments; ++moment) {
            SCOPED_TRACE(moment);
            prepare();
            ASSERT_EQ(
                runWithDataFolder(QStringLiteral(LUMORA_KILL_CHILD), childArguments(moment), dataHome, &out),
                -1)
                << "the child was killed: " << out.toStdString();
            // The writer's temporary file, not a photo under a temporary name.
            const bool leftover = !filesBelow(tree)
                                       .filter(QRegularExpression(QStringLiteral("/\\.lumora-\\w{6}\\.tmp$")))
                                       .isEmpty();
            leftovers += leftover ? 1 : 0;
            // lumora-batch undo without a journal argument takes the newest journal not yet undone
            // in the data folder's log folder.
            EXPECT_EQ(
                runWithDataFolder(QStringLiteral(LUMORA_BATCH), {QStringLiteral("undo")}, dataHome, &out), 0)
                << out.toStdString();
            EXPECT_EQ(treeListing(tree), before) << out.toStdString();
            // Neither a leftover nor a photo under a temporary name may survive the undo.
            EXPECT_TRUE(filesBelow(tree).filter(QStringLiteral(".lumora-")).isEmpty())
                << str(filesBelow(tree));
            // The undo reports the removal exactly when a leftover was found before it.
            EXPECT_EQ(out.contains(LeftoverRemovedPrefix), leftover) << out.toStdString();
        }
        // Only the copy mode leaves a half-written file, once per photo: three photos give 3.
        EXPECT_EQ(leftovers, QLatin1String(c.mode) == QLatin1String("copy") ? 3 : 0)
            << "a copy killed midway leaves its temporary file, which the undo removes";
    }
}

// The child is killed during its copy into "Ziel" and leaves a temporary file. The next copy job
// into that folder removes it and names it in the protocol.
TEST_F(UndoTest, ALeftoverOfAKilledCopyIsRemovedByTheNextJobInItsFolder) {
    const QString target = mTemp.path() + QStringLiteral("/Ziel");
    ASSERT_TRUE(QDir().mkpath(target));
    const QString photo = addPhoto(QStringLiteral("IMG_0001.JPG"));
    // Killed in the middle of its copy into the target folder.
    EXPECT_EQ(runWithDataFolder(QStringLiteral(LUMORA_KILL_CHILD),
                                {QStringLiteral("copy"), mLogFolder, QStringLiteral("1"),
                                 QStringLiteral("--target"), target, photo},
                                mTemp.path()),
              -1);
    // The kill must have left exactly one file, and it carries the temporary prefix.
    const QStringList leftovers = entriesOf(target);
    ASSERT_EQ(leftovers.size(), 1);
    ASSERT_TRUE(leftovers.first().startsWith(QStringLiteral(".lumora-")));

    RenameOptions options = urlaubOptions();
    options.Mode = RenameMode::CopyTo;
    options.TargetFolder = target;
    runJob(JobRequest(options));

    // Only the new copy is left; the leftover is gone.
    EXPECT_EQ(entriesOf(target), QStringList{QStringLiteral("Urlaub_001.jpg")});
    EXPECT_TRUE(protocolHas(LeftoverRemovedPrefix + target + QLatin1Char('/') + leftovers.first()))
        << str(mRunner.Lines());
}

/// lumora-batch undo on what lumora-batch rename and sort did, with a data folder of the test's own.
TEST(BatchUndo, RenameAndSortAreUndoneFromTheCommandLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photos = dir.filePath(QStringLiteral("Fotos"));
    copyPhoto(QStringLiteral("Canon_40D.jpg"), photos);
    copyPhoto(QStringLiteral("Nikon_D70.jpg"), photos);
    // Each run gets the test's own data folder, so the log folder lies below the temporary folder.
    const auto batch = [&dir](const QStringList& args, QString* out = nullptr) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("daten")));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(LUMORA_BATCH), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        if (out != nullptr) {
            *out = QString::fromLocal8Bit(process.readAll());
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    QString out;
    // With no journal yet, the undo exits 2 and says there is nothing to undo.
    EXPECT_EQ(batch({QStringLiteral("undo")}, &out), 2) << "no journal yet";
    EXPECT_TRUE(out.contains(UndoText::NothingToUndo)) << out.toStdString();
    ASSERT_EQ(
        batch({QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("Urlaub"), photos}), 0);
    ASSERT_EQ(batch({QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("yyyymmdd"), photos}),
              0);
    const QString logFolder = dir.filePath(QStringLiteral("daten/Brasko/LumoraTool/Logdat"));
    // Each of the two jobs left one journal.
    EXPECT_EQ(entriesOf(logFolder).filter(QStringLiteral(".undo")).size(), 2);

    // The sort first (the newest), then the rename; an explicit journal works as well.
    EXPECT_EQ(batch({QStringLiteral("undo")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Ordner entfernt: ") + photos + QStringLiteral("/20091231")))
        << out.toStdString();
    // With the sort undone, the rename's journal is the newest one left.
    const auto journal = NewestJournalToUndo(NativePath(logFolder));
    ASSERT_TRUE(journal);
    // A journal from anywhere else is refused before anything is touched.
    const QString foreign = dir.filePath(QStringLiteral("evil.undo"));
    ASSERT_TRUE(QFile::copy(PathDisplayText(*journal), foreign));
    // The copy holds the same bytes but lies outside the log folder: exit 2, and the photos stay
    // as they are.
    EXPECT_EQ(batch({QStringLiteral("undo"), foreign}, &out), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("nur aus dem Log-Ordner"))) << out.toStdString();
    // A name taken meanwhile: skipped, exit 1; the file there stays, the other file goes back.
    writeAll(photos + QStringLiteral("/Canon_40D.jpg"), "belegt");
    // The Canon step is skipped and the Nikon photo goes back, so the exit code is 1.
    EXPECT_EQ(batch({QStringLiteral("undo"), PathDisplayText(*journal)}, &out), 1) << out.toStdString();
    EXPECT_EQ(readAll(photos + QStringLiteral("/Canon_40D.jpg")), QByteArray("belegt"));
    EXPECT_EQ(readAll(photos + QStringLiteral("/Nikon_D70.jpg")),
              readAll(testPhotos() + QStringLiteral("Nikon_D70.jpg")));
    // The new file, the Canon photo still under its new name, and the Nikon photo.
    EXPECT_EQ(entriesOf(photos).size(), 3) << "the renamed Canon photo stays beside the new file";
    // A bare name is one of the log folder.
    EXPECT_EQ(batch({QStringLiteral("undo"), PathDisplayText(journal->filename())}, &out), 2)
        << "undone already";
    EXPECT_TRUE(out.contains(UndoText::AlreadyUndone)) << out.toStdString();
    // No journal is left that is not undone.
    EXPECT_EQ(batch({QStringLiteral("undo")}), 2) << "nothing left to undo";
    EXPECT_EQ(entriesOf(logFolder).filter(QStringLiteral(".txt")).size(), 2) << "each undo wrote its log";
    // The help text names the undo command with its optional journal.
    EXPECT_EQ(batch({QStringLiteral("--help")}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("lumora-batch undo [JOURNAL]")));
}

} // namespace
