// SPDX-License-Identifier: MIT
// The undo journal and the undo of rename and sort jobs, end to end on copies of real photos.
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/Sorter.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/UndoJournal.h"
#include "lumora/jobs/tests/RenameTestSupport.h"

#include <QCryptographicHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

/// Every folder and file below `root` (the log folder left out), files with the SHA-256 of their bytes:
/// two equal listings are the same tree, names and contents.
QStringList treeListing(const QString& root) {
    QStringList listing;
    const QDir base(root);
    const std::function<void(const QString&)> walk = [&](const QString& folder) {
        for (const QFileInfo& info :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString relative = base.relativeFilePath(info.filePath());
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
    listing.sort();
    return listing;
}

/// The rename and sort jobs with their journal, run by the job runner as the window runs them.
class UndoTest : public RenameJobFixture {
protected:
    void SetUp() override {
        RenameJobFixture::SetUp();
        RegisterStandardJobs(mRunner);
        mLogFolder = mTemp.path() + QStringLiteral("/Logdat");
    }

    /// Runs `request` on a fresh protocol; the journal it wrote.
    fs::path runJob(const JobRequest& request) {
        mRunner.ClearProtocol();
        mRunner.SetRequest(request);
        EXPECT_TRUE(mRunner.Start());
        return mRunner.JournalPath();
    }

    /// Undoes `journal` in the runner; its protocol.
    QStringList undo(const fs::path& journal) {
        const TUndoOptions options{journal};
        PrepareJob(mRunner, JobRequest(options), UndoHeaderLines(options));
        EXPECT_TRUE(mRunner.Start());
        return mRunner.Lines();
    }

    bool protocolHas(const QString& line) const { return mRunner.Lines().contains(line); }

    QString mLogFolder;
};

TEST_F(UndoTest, RenameMoveCopyAndSortAreUndoneToTheExactTree) {
    struct TCase {
        const char* name;
        std::function<JobRequest(const QString& folder)> request;
    };
    const auto rename = [](RenameMode mode, bool resize = false) {
        return [mode, resize](const QString& folder) {
            RenameOptions options = urlaubOptions();
            options.Mode = mode;
            options.Resize = resize;
            options.Quality = 80;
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
    const TCase cases[] = {
        {"in place", rename(RenameMode::InPlace)},
        {"move", rename(RenameMode::MoveTo)},
        {"copy", rename(RenameMode::CopyTo)},
        {"copy, then resized", rename(RenameMode::CopyTo, true)},
        {"sort into new folders",
         [](const QString&) {
             return JobRequest(SortOptions{true, QStringLiteral("yyyymmdd"), true});
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        mRows.Clear();
        QDir(mFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mFolder + QStringLiteral("Ziel")));
        addPhoto(QStringLiteral("IMG_0001.JPG"), QStringLiteral("Canon_40D.jpg"));
        addPhoto(QStringLiteral("IMG_0002.JPG"), QStringLiteral("Nikon_D70.jpg"));
        // Large enough to be resized: smaller photos stay as they are.
        addPhoto(QStringLiteral("IMG_0003.JPG"), QStringLiteral("Reconyx_HC500_Hyperfire.jpg"));
        const QStringList before = treeListing(mFolder);
        QStringList rowsBefore;
        for (const TImageRow& row : mRows.Rows()) {
            rowsBefore << row.DisplayPath();
        }

        const fs::path journal = runJob(c.request(mFolder));
        ASSERT_TRUE(fs::exists(journal)) << "the job wrote its journal";
        ASSERT_NE(treeListing(mFolder), before);
        undo(journal);

        EXPECT_EQ(treeListing(mFolder), before);
        EXPECT_EQ(mRunner.LastResult().FailedSteps, 0) << str(mRunner.Lines());
        QStringList rowsAfter;
        for (const TImageRow& row : mRows.Rows()) {
            rowsAfter << row.DisplayPath();
        }
        EXPECT_EQ(rowsAfter, rowsBefore) << "the rows name the files where they are again";
        TJournal read;
        ASSERT_TRUE(ReadJournal(journal, &read, nullptr));
        EXPECT_TRUE(read.Undone);
        const bool resized =
            std::any_of(read.Entries.cbegin(), read.Entries.cend(),
                        [](const TJournalEntry& e) { return e.Kind == TFileActionKind::ReplaceImage; });
        EXPECT_EQ(resized, QByteArray(c.name).contains("resized"));
        EXPECT_FALSE(NewestJournalToUndo(NativePath(mLogFolder))) << "an undone job is never undone twice";
    }
    // The protocol of the last undo, a sort with new folders: folders go after the files that left them.
    const QStringList lines = mRunner.Lines();
    const qsizetype firstMove = lines.indexOf(
        QRegularExpression(QStringLiteral("^Rückgängig: .*20080530/IMG_0001.JPG ---> .*IMG_0001.JPG$")));
    const qsizetype folderGone =
        lines.indexOf(QRegularExpression(QStringLiteral("^Ordner entfernt: .*/Canon$")));
    EXPECT_GE(firstMove, 0) << str(lines);
    EXPECT_GT(folderGone, firstMove);
}

TEST_F(UndoTest, AfterAnAbortOnlyWhatHappenedIsUndone) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    const QStringList before = treeListing(mFolder);
    QObject::connect(&mRunner, &TJobRunner::LineAdded, &mRunner, [this](const QString& line) {
        if (line.startsWith(QStringLiteral("Umbenennen: IMG_0002.JPG"))) {
            mRunner.Abort();
        }
    });
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    ASSERT_TRUE(mRunner.LastResult().Aborted);
    ASSERT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0003.JPG"), QStringLiteral("Urlaub_001.jpg"),
                           QStringLiteral("Urlaub_002.jpg")}));

    undo(journal);

    EXPECT_EQ(treeListing(mFolder), before);
    EXPECT_TRUE(protocolHas(UndoCountLine(2, 2))) << str(mRunner.Lines());
}

TEST_F(UndoTest, AnOldNameTakenMeanwhileIsSkippedAndNothingIsOverwritten) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    const QByteArray photo = readAll(mFolder + QStringLiteral("IMG_0002.JPG"));
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    writeAll(mFolder + QStringLiteral("IMG_0002.JPG"), "neu");

    undo(journal);

    EXPECT_EQ(readAll(mFolder + QStringLiteral("IMG_0002.JPG")), QByteArray("neu"));
    EXPECT_EQ(readAll(mFolder + QStringLiteral("Urlaub_002.jpg")), photo);
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
                           QStringLiteral("IMG_0003.JPG"), QStringLiteral("Urlaub_002.jpg")}));
    EXPECT_TRUE(protocolHas(
        QStringLiteral("Übersprungen: %1Urlaub_002.jpg (der alte Name ist vergeben: %1IMG_0002.JPG)")
            .arg(mFolder)))
        << str(mRunner.Lines());
    EXPECT_TRUE(protocolHas(UndoCountLine(2, 3)));
    EXPECT_EQ(mRunner.LastResult().FailedSteps, 1);
}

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
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    const QDateTime time = QFileInfo(changed).lastModified();
    writeAll(changed, bytes);
    {
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    undo(journal);

    EXPECT_EQ(entriesOf(options.TargetFolder), QStringList{QStringLiteral("Urlaub_002.jpg")});
    EXPECT_EQ(readAll(changed), bytes);
    EXPECT_TRUE(protocolHas(
        QStringLiteral("Übersprungen: %1 (Datei wurde seitdem verändert und bleibt erhalten)").arg(changed)))
        << str(mRunner.Lines());
    EXPECT_TRUE(protocolHas(QStringLiteral("Gelöscht: %1/Urlaub_001.jpg").arg(options.TargetFolder)));
}

TEST_F(UndoTest, AJournalCutOffMidLineIsUndoneUpToItsLastWholeLineAndABrokenHeaderIsRefused) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    const fs::path journal = runJob(JobRequest(urlaubOptions()));
    // As after a crash while the second line was written.
    fs::resize_file(journal, fs::file_size(journal) - 20);

    undo(journal);

    EXPECT_TRUE(protocolHas(UndoText::CutOff)) << str(mRunner.Lines());
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("Urlaub_002.jpg")}));
    TJournal read;
    ASSERT_TRUE(ReadJournal(journal, &read, nullptr));
    EXPECT_TRUE(read.Undone) << "the mark stands on a line of its own after the cut-off one";
    EXPECT_EQ(read.Entries.size(), 1);

    const fs::path broken = NativePath(mLogFolder + QStringLiteral("/kaputt.undo"));
    writeAll(PathDisplayText(broken), "LumoraUndo\t7\t2009-12-31T14:35:07\r\n");
    undo(broken);
    EXPECT_TRUE(mRunner.LastResult().Refused);
    EXPECT_TRUE(mRunner.Lines().filter(QStringLiteral("kein Journal dieses Programms")).size() == 1)
        << str(mRunner.Lines());
    EXPECT_EQ(readAll(PathDisplayText(broken)), QByteArray("LumoraUndo\t7\t2009-12-31T14:35:07\r\n"));
}

TEST_F(UndoTest, TheNewestJobNotUndoneIsChosenAndLogAndJournalShareTheirName) {
    TJobSettings settings;
    settings.AutoSave = true;
    mRunner.SetSettings(settings);
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    const fs::path first = runJob(JobRequest(urlaubOptions()));
    mRows.MarkAll();
    RenameOptions again = urlaubOptions();
    again.NamePattern = QStringLiteral("Reise");
    const fs::path second = runJob(JobRequest(again));
    // A job that changed nothing leaves no journal, and its name goes to the next job.
    mRows.Clear();
    runJob(JobRequest(urlaubOptions()));

    EXPECT_EQ(
        entriesOf(mLogFolder),
        (QStringList{QStringLiteral("Log_1435_20091231.txt"), QStringLiteral("Log_1435_20091231.undo"),
                     QStringLiteral("Log_1435_20091231_2.txt"), QStringLiteral("Log_1435_20091231_2.undo"),
                     QStringLiteral("Log_1435_20091231_3.txt")}));
    EXPECT_EQ(NewestJournalToUndo(NativePath(mLogFolder)), second) << "the higher number in one minute";
    undo(second);
    EXPECT_EQ(NewestJournalToUndo(NativePath(mLogFolder)), first) << "an undone job is passed over";
    EXPECT_EQ(mRunner.LogFilePath(), mLogFolder + QStringLiteral("/Log_1435_20091231_4.txt"))
        << "the undo writes a log of its own, also without AutoSave";
    // An older minute loses against a later one whatever its number; a file that is no journal is passed
    // over.
    writeAll(mLogFolder + QStringLiteral("/Log_1436_20091231.undo"),
             "LumoraUndo\t1\t2009-12-31T14:36:00\r\n");
    writeAll(mLogFolder + QStringLiteral("/Log_1437_20091231.undo"), "kein Journal\r\n");
    EXPECT_EQ(NewestJournalToUndo(NativePath(mLogFolder)),
              NativePath(mLogFolder + QStringLiteral("/Log_1436_20091231.undo")));
}

TEST(UndoJournal, FieldsKeepTheirBytesWhateverTheyHold) {
    TJournalEntry entry;
    entry.Kind = TFileActionKind::Copy;
    entry.Source = fs::path(std::string("/fotos/a\tb\\c\nd\re\xff.jpg"));
    entry.Target = fs::path(std::string("/ziel/\\t wörtlich.jpg"));
    entry.Result = {12345, 1262266506000000000};
    entry.Sha256 = QByteArray(64, 'a');
    const QByteArray line = JournalLine(entry);
    ASSERT_TRUE(line.endsWith("\r\n"));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(line.count('\t'), 6);
    const std::optional<TJournalEntry> back = ParseJournalLine(line.chopped(2));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Source, entry.Source);
    EXPECT_EQ(back->Target, entry.Target);
    EXPECT_EQ(back->Result, entry.Result);
    EXPECT_EQ(back->Sha256, entry.Sha256);
    EXPECT_TRUE(back->Undoable);
    for (const char* bad : {"a\\", "a\\x", "a\tb"}) {
        EXPECT_FALSE(UnescapeJournalField(QByteArray(bad))) << bad;
    }
    EXPECT_FALSE(ParseJournalLine("rename\t/a\t/b\t1\t2\t"));
    EXPECT_FALSE(ParseJournalLine("umbenennen\t/a\t/b\t1\t2\t\t"));
}

TEST_F(UndoTest, AJournalThatCannotBeWrittenStopsTheJobBeforeItsNextFileOperation) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
        addPhoto(QLatin1String(name));
    }
    // Room for the header and the first line only: the second line is cut off by the full disk.
    const QByteArray header = "LumoraUndo\t1\t2009-12-31T14:35:07\r\n";
    TJournalEntry first;
    first.Source = NativePath(mFolder + QStringLiteral("IMG_0001.JPG"));
    first.Target = NativePath(mFolder + QStringLiteral("Urlaub_001.jpg"));
    first.Result = {*FileStampOf(first.Source)};
    const qint64 room = header.size() + JournalLine(first).size() + 8;
    fs::path journal;
    {
        const TFileSizeLimit fullDisk(static_cast<rlim_t>(room));
        ASSERT_TRUE(fullDisk.Active());
        journal = runJob(JobRequest(urlaubOptions()));
    }

    EXPECT_TRUE(mRunner.LastResult().Aborted);
    EXPECT_TRUE(QFileInfo::exists(mFolder + QStringLiteral("IMG_0003.JPG"))) << "the third file is untouched";
    EXPECT_EQ(mRunner.Lines().filter(QStringLiteral("Umbenennen: ")).size(), 2) << str(mRunner.Lines());
    EXPECT_EQ(mRunner.Lines().filter(JournalStopMessage).size(), 1) << str(mRunner.Lines());
    EXPECT_EQ(mRunner.Lines()
                  .filter(QStringLiteral("dieser Schritt fehlt darin: %1IMG_0002.JPG").arg(mFolder))
                  .size(),
              1)
        << str(mRunner.Lines());

    // Nothing written at all: not even the first file is renamed.
    mRows.Clear();
    QDir(mFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(mFolder));
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    {
        const TFileSizeLimit fullDisk(4);
        runJob(JobRequest(urlaubOptions()));
    }
    EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("IMG_0001.JPG")});
    EXPECT_EQ(mRunner.Lines().filter(JournalStopMessage).size(), 1) << str(mRunner.Lines());
}

/// lumora-batch undo on what lumora-batch rename and sort did, with a data folder of the test's own.
TEST(BatchUndo, RenameAndSortAreUndoneFromTheCommandLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photos = dir.filePath(QStringLiteral("Fotos"));
    copyPhoto(QStringLiteral("Canon_40D.jpg"), photos);
    copyPhoto(QStringLiteral("Nikon_D70.jpg"), photos);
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
    EXPECT_EQ(batch({QStringLiteral("undo")}, &out), 2) << "no journal yet";
    EXPECT_TRUE(out.contains(UndoText::NothingToUndo)) << out.toStdString();
    ASSERT_EQ(
        batch({QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("Urlaub"), photos}), 0);
    ASSERT_EQ(batch({QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("yyyymmdd"), photos}),
              0);
    const QString logFolder = dir.filePath(QStringLiteral("daten/Brasko/LumoraTool/Logdat"));
    EXPECT_EQ(entriesOf(logFolder).filter(QStringLiteral(".undo")).size(), 2);

    // The sort first (the newest), then the rename; an explicit journal works as well.
    EXPECT_EQ(batch({QStringLiteral("undo")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Ordner entfernt: ") + photos + QStringLiteral("/20091231")))
        << out.toStdString();
    const auto journal = NewestJournalToUndo(NativePath(logFolder));
    ASSERT_TRUE(journal);
    // A name taken meanwhile: skipped, exit 1; the file there stays, the other file goes back.
    writeAll(photos + QStringLiteral("/Canon_40D.jpg"), "belegt");
    EXPECT_EQ(batch({QStringLiteral("undo"), PathDisplayText(*journal)}, &out), 1) << out.toStdString();
    EXPECT_EQ(readAll(photos + QStringLiteral("/Canon_40D.jpg")), QByteArray("belegt"));
    EXPECT_EQ(readAll(photos + QStringLiteral("/Nikon_D70.jpg")),
              readAll(testPhotos() + QStringLiteral("Nikon_D70.jpg")));
    EXPECT_EQ(entriesOf(photos).size(), 3) << "the renamed Canon photo stays beside the new file";
    EXPECT_EQ(batch({QStringLiteral("undo"), PathDisplayText(*journal)}, &out), 2) << "undone already";
    EXPECT_EQ(batch({QStringLiteral("undo")}), 2) << "nothing left to undo";
    EXPECT_EQ(entriesOf(logFolder).filter(QStringLiteral(".txt")).size(), 2) << "each undo wrote its log";
    EXPECT_EQ(batch({QStringLiteral("--help")}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("lumora-batch undo [JOURNAL]")));
}

} // namespace
