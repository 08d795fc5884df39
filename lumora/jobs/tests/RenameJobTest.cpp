// SPDX-License-Identifier: MIT
// The rename job on copies of real photos, run by the job runner as the job window runs it.
#include "lumora/jobs/RenameJob.h"

#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/tests/RenameTestSupport.h"

#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Exercises the rename job end to end on photo copies. Each test fills the fixture's row model
// mRows through addPhoto or AddImageFile, adjusts cells or check marks, and builds RenameOptions,
// often from urlaubOptions. It then calls run and checks the runner's log lines, the files on
// disk, the rows' captions, paths and marks, and mRunner.LastResult. mRows, mRunner, mFolder,
// mTemp, mClock and mErrorBoxes are fixture state shared by every step of a test, so tests that
// loop over cases clear the rows, and where files matter the folder, at the start of each pass. To
// change a row's Cells, tests edit a copy taken from Rows or Row and rebuild the list with Clear
// and AppendRows.
class RenameJobTest : public RenameJobFixture {};

} // namespace

// Six rows are set up so that three are skipped for different reasons: row 1 is unchecked, row 3
// has no EXIF marker, and row 4's file is deleted. The counter is still the row's list position,
// so the survivors get 001, 003 and 006 rather than 001, 002 and 003.
TEST_F(RenameJobTest, CheckedRowsAreRenamedAndEveryRowUsesUpItsCounter) {
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"));
    addPhoto(QStringLiteral("IMG_0003.JPG"));
    addPhoto(QStringLiteral("IMG_0004.JPG"));
    const QString vanished = addPhoto(QStringLiteral("IMG_0005.JPG"));
    addPhoto(QStringLiteral("IMG_0006.JPG"));
    // Unchecks IMG_0002.JPG through the model's check-state role rather than by editing the row
    // directly.
    mRows.setData(mRows.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    // Row returns a copy here, so the edited row has to be put back by rebuilding the whole list
    // in its old order.
    TImageRow noExif = mRows.Row(3);
    // A resolution cell of " - " (spaces included) makes the job treat the row as having no EXIF
    // data. IMG_0004.JPG is left as it is, and its counter 4 is still used up.
    noExif.Cells[CellResolution] = QStringLiteral(" - ");
    mRows.RemoveRow(3);
    QList<TImageRow> rows = mRows.Rows();
    rows.insert(3, noExif);
    mRows.Clear();
    mRows.AppendRows(rows);
    // The file disappears after its row was added, so the row still names it. The job must skip it
    // without a rename line, and its caption stays IMG_0005.JPG.
    ASSERT_TRUE(QFile::remove(vanished));

    // urlaubOptions numbers with three digits from the list position: row index 5 becomes 6,
    // giving Urlaub_006.jpg.
    run(urlaubOptions());

    // No row line is expected for the three skipped rows; only the real renames are logged.
    EXPECT_EQ(rowLines(), (QStringList{QStringLiteral("Umbenennen: IMG_0001.JPG ---> Urlaub_001.jpg"),
                                       QStringLiteral("Umbenennen: IMG_0003.JPG ---> Urlaub_003.jpg"),
                                       QStringLiteral("Umbenennen: IMG_0006.JPG ---> Urlaub_006.jpg")}));
    // IMG_0005.JPG is absent because the test deleted it. The unchecked and EXIF-less files keep
    // their old names.
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0002.JPG"), QStringLiteral("IMG_0004.JPG"),
                           QStringLiteral("Urlaub_001.jpg"), QStringLiteral("Urlaub_003.jpg"),
                           QStringLiteral("Urlaub_006.jpg")}));
    // Renamed rows show their new caption, and every skipped row keeps its old one.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Urlaub_001.jpg"), QStringLiteral("IMG_0002.JPG"),
                                       QStringLiteral("Urlaub_003.jpg"), QStringLiteral("IMG_0004.JPG"),
                                       QStringLiteral("IMG_0005.JPG"), QStringLiteral("Urlaub_006.jpg")}));
    for (const TImageRow& row : mRows.Rows()) {
        EXPECT_FALSE(row.Marked) << "without ClearView every row is unchecked at the end";
    }
    // The closing line carries a stamp from the same fixture clock the test reads.
    EXPECT_EQ(mRunner.Lines().last(), StampedLine(mClock.Now(), EndOfJobMessage));
    EXPECT_EQ(mRunner.StatusText(), StatusFinished);
    // Only the three renamed rows count as done; skipped rows are not counted.
    EXPECT_EQ(mRunner.LastResult().Count(TRowOutcome::Done), 3);
}

// Each of the three modes is run once against a plain file and once against a symbolic link
// already sitting on the target name Urlaub_001.jpg. Every case must fail with the matching verb
// and reason and leave both the existing entry and the outside file untouched.
TEST_F(RenameJobTest, NoModeReplacesAFileOrFollowsALinkAtItsTarget) {
    // verb is the word that ends the row's failure line, and reason is the text that must end the
    // line after it.
    struct TCase {
        RenameMode mode;
        bool link; ///< the target is a link to a file outside, else a file
        const char* verb;
        const char* reason;
    };
    const char* taken = "Eine Datei dieses Namens ist schon vorhanden";
    const char* linked = "Dort steht eine symbolische Verknüpfung, der nicht gefolgt wird";
    const TCase cases[] = {
        {RenameMode::InPlace, false, "umbenannt", taken}, {RenameMode::MoveTo, false, "verschoben", taken},
        {RenameMode::CopyTo, false, "kopiert", taken},    {RenameMode::InPlace, true, "umbenannt", linked},
        {RenameMode::MoveTo, true, "verschoben", linked}, {RenameMode::CopyTo, true, "kopiert", linked},
    };
    // A file outside the photo folder that the planted link points at; its content must survive
    // every case.
    const QString outside = mTemp.path() + QStringLiteral("/draussen/victim.conf");
    ASSERT_TRUE(QDir().mkpath(mTemp.path() + QStringLiteral("/draussen")));
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.verb).arg(c.link).toStdString());
        mRows.Clear();
        // The folder is emptied and the outside file rewritten on every pass, so a case cannot
        // pass on what an earlier case left behind.
        QDir(mFolder).removeRecursively();
        writeAll(outside, "geheim");
        ASSERT_TRUE(QDir().mkpath(mFolder + QStringLiteral("Ziel")));
        const QString source = addPhoto(QStringLiteral("IMG_0001.JPG"));
        const QByteArray photo = readAll(source);
        RenameOptions options = urlaubOptions();
        options.Mode = c.mode;
        options.TargetFolder = mFolder + QStringLiteral("Ziel");
        // In place the new name lands next to the source in mFolder, which already ends with a
        // slash. In the other modes it lands in Ziel, which needs the slash added.
        const QString folder =
            c.mode == RenameMode::InPlace ? mFolder : options.TargetFolder + QLatin1Char('/');
        // Occupies the exact name the first row will be given, so the job meets it on its first
        // and only row.
        const QString existing = folder + QStringLiteral("Urlaub_001.jpg");
        if (c.link) {
            ASSERT_TRUE(QFile::link(outside, existing));
        } else {
            writeAll(existing, "vorhanden");
        }

        run(options);

        EXPECT_EQ(readAll(source), photo) << "the source stays in every mode here";
        EXPECT_EQ(rowLines().value(1), QStringLiteral("Datei: %1IMG_0001.JPG konnte nicht %2 werden !")
                                           .arg(mFolder, QLatin1String(c.verb)));
        EXPECT_TRUE(rowLines().value(2).contains(existing)) << rowLines().value(2).toStdString();
        EXPECT_TRUE(rowLines().value(2).endsWith(QString::fromUtf8(c.reason)))
            << rowLines().value(2).toStdString();
        EXPECT_EQ(mRows.Row(0).DisplayPath(), source) << "the row keeps its file";
        EXPECT_TRUE(mRunner.LastResult().AnyFailed());
        // Holds in the link cases too: writing through the link would have changed this file.
        EXPECT_EQ(readAll(outside), QByteArray("geheim"));
        if (c.link) {
            // The link must still point at the outside file, not be replaced by a regular file.
            EXPECT_EQ(QFileInfo(existing).symLinkTarget(), outside) << "the link stays as it was";
        } else {
            EXPECT_EQ(readAll(existing), QByteArray("vorhanden"));
        }
        // Checks that a write aborted on the taken name leaves no temporary file behind.
        EXPECT_EQ(entriesOf(options.TargetFolder).filter(QStringLiteral(".tmp")), QStringList())
            << "no temporary file left";
    }
}

// After the first copy the row points at the copy, and the counter starts again at 1 on the next
// run. The second run therefore tries to copy Urlaub_001.jpg onto itself and must fail as a taken
// name.
TEST_F(RenameJobTest, CopyOntoItselfOnASecondStartFailsAndKeepsTheCopy) {
    ASSERT_TRUE(QDir().mkpath(mFolder + QStringLiteral("Ziel")));
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    RenameOptions options = urlaubOptions();
    options.Mode = RenameMode::CopyTo;
    options.TargetFolder = mFolder + QStringLiteral("Ziel");
    const QString copy = options.TargetFolder + QStringLiteral("/Urlaub_001.jpg");
    run(options);
    const QByteArray photo = readAll(copy);
    ASSERT_FALSE(photo.isEmpty());
    // A finished run leaves every row unchecked, so the row must be checked again to take part in
    // the second run.
    mRows.MarkAll();

    // The row names the copy now, and the counter starts again: the copy would go onto itself.
    run(options);

    EXPECT_EQ(
        rowLines(),
        (QStringList{QStringLiteral("Kopieren: Urlaub_001.jpg ---> Urlaub_001.jpg"),
                     QStringLiteral("Datei: ") + copy + QStringLiteral(" konnte nicht kopiert werden !"),
                     QStringLiteral("Die Datei %1 konnte nicht nach %1 kopiert werden: Eine Datei dieses "
                                    "Namens ist schon vorhanden")
                         .arg(copy)}));
    // The failed self-copy must not have truncated or rewritten the copy.
    EXPECT_EQ(readAll(copy), photo);
}

// Maker cells that look like paths must be reduced to a plain name part, so every result stays
// directly in the photo folder.
TEST_F(RenameJobTest, ImageTextNeverSteersAPath) {
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"));
    addPhoto(QStringLiteral("IMG_0003.JPG"));
    addPhoto(QStringLiteral("IMG_0004.JPG"));
    QList<TImageRow> rows = mRows.Rows();
    rows[0].Cells[CellMaker] = QStringLiteral("../..");
    rows[1].Cells[CellMaker] = QStringLiteral("AC/DC");
    rows[2].Cells[CellMaker] = QStringLiteral("Canon");
    rows[3].Cells[CellMaker] = QStringLiteral(" .. ");
    mRows.Clear();
    mRows.AppendRows(rows);
    RenameOptions options;
    // With plain RenameOptions the counter is not padded: the second row gives AC_DC.2.jpg, with
    // the separator named Punkt giving the dot.
    options.NamePattern = QStringLiteral("%EXM");
    options.UseSeparator = true;
    options.Separator = QStringLiteral("Punkt");

    run(options);

    // The maker goes into the name made safe, as it names a maker folder when sorting.
    EXPECT_EQ(rowLines(), (QStringList{QStringLiteral("Umbenennen: IMG_0001.JPG ---> _.1.jpg"),
                                       QStringLiteral("Umbenennen: IMG_0002.JPG ---> AC_DC.2.jpg"),
                                       QStringLiteral("Umbenennen: IMG_0003.JPG ---> Canon.3.jpg"),
                                       QStringLiteral("Umbenennen: IMG_0004.JPG ---> Unbekannt.4.jpg")}));
    // filesBelow lists the whole temp tree, so a file that escaped the photo folder Bilder would
    // appear under another path.
    EXPECT_EQ(filesBelow(mTemp.path()).filter(QStringLiteral("Bilder/")),
              (QStringList{QStringLiteral("Bilder/AC_DC.2.jpg"), QStringLiteral("Bilder/Canon.3.jpg"),
                           QStringLiteral("Bilder/Unbekannt.4.jpg"), QStringLiteral("Bilder/_.1.jpg")}));
    // The temp root holds only its two fixture folders, so nothing was written above Bilder.
    EXPECT_EQ(entriesOf(mTemp.path()), (QStringList{QStringLiteral("Bilder"), QStringLiteral("Logdat")}));
}

TEST_F(RenameJobTest, PlaceholdersInTheMakerOfAPhotoStayText) {
    // A real photo (maker "NIKON CORPORATION", model "NIKON D70") whose maker holds a placeholder and the
    // start of another: inserted as it is, neither is replaced by the model.
    const QByteArray photo = readAll(testPhoto(QStringLiteral("Nikon_D70.jpg")));
    // maker is written into the photo's own EXIF with withMaker, and renamed is the single file
    // expected afterwards.
    const struct {
        QByteArray maker;
        const char* pattern;
        const char* renamed;
    } cases[] = {
        {"Foto %EXL", "%EXM %EXL", "Foto_%EXL_NIKON_D70_1.jpg"},
        {"Foto %EX", "%EXML", "Foto_%EXL_1.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        mRows.Clear();
        const QString file = mFolder + QStringLiteral("DSC_0001.JPG");
        writeAll(file, withMaker(photo, c.maker));
        ASSERT_TRUE(AddImageFile(mRows, file));
        // Confirms the row read the edited maker from the file before the job runs, so a wrong
        // name can't come from a stale cell.
        ASSERT_EQ(mRows.Row(0).Cells[CellMaker], QString::fromLatin1(c.maker));
        RenameOptions options;
        options.NamePattern = QLatin1String(c.pattern);
        options.UseSeparator = true;
        options.Separator = QStringLiteral("Unterstrich");

        run(options);

        EXPECT_EQ(entriesOf(mFolder), QStringList{QLatin1String(c.renamed)});
        // Removes this case's result so the next case's folder listing holds only its own file.
        ASSERT_TRUE(QFile::remove(mFolder + QLatin1String(c.renamed)));
    }
}

TEST_F(RenameJobTest, NamesThatAreNotValidTextAreRenamedInTheirRealFolder) {
    // A folder and a file named in Latin-1, as copied from an old Windows disk: the row shows them
    // decoded, the job must reach them by their real bytes.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(mFolder.toStdString()) / (std::string("B\xe4") + "der");
    const fs::path photo = folder / "Urlaub\xe9.JPG";
    fs::create_directories(folder);
    fs::copy_file(testPhoto(QStringLiteral("Canon_40D.jpg")).toStdString(), photo);
    // The row is added from a std::filesystem path, keeping the name's raw bytes instead of a
    // decoded QString.
    ASSERT_TRUE(AddImageFile(mRows, photo));
    const QByteArray bytes = readAll(testPhoto(QStringLiteral("Canon_40D.jpg")));

    run(urlaubOptions());

    const fs::path renamed = folder / "Urlaub_001.jpg";
    EXPECT_TRUE(fs::is_regular_file(renamed));
    EXPECT_FALSE(fs::exists(photo));
    // The row's real path must be the new byte path, not a decoded and re-encoded form of it.
    EXPECT_EQ(mRows.Row(0).RealPath(), renamed);
    // The log shows the decoded name, while the rename itself used the raw bytes.
    EXPECT_EQ(rowLines().value(0), QStringLiteral("Umbenennen: Urlaub\u00e9.JPG ---> Urlaub_001.jpg"));
    EXPECT_EQ(mRunner.LastResult().Count(TRowOutcome::Done), 1);
    // Reads through std::ifstream with the byte path, so the content check does not depend on Qt
    // decoding the name.
    std::ifstream file(renamed, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(QByteArray::fromStdString(content), bytes);
}

// %EXI inserts the capture time shifted by TimeOffsetSeconds and %EXS the fractions of a second. A
// photo without fractions keeps %EXS as literal text, as IMG_0002 shows.
TEST_F(RenameJobTest, CaptureTimeAndFractionsOfASecondNameRealPhotos) {
    // Canon_40D.jpg holds SubSecTimeOriginal "00", Nikon_D70.jpg none.
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"), QStringLiteral("Nikon_D70.jpg"));
    RenameOptions options;
    options.NamePattern = QStringLiteral("%EXI %EXS");
    // Minus one hour: the expected names show each capture time one hour earlier.
    options.TimeOffsetSeconds = -3600;
    options.UseSeparator = true;
    options.Separator = QStringLiteral("Unterstrich");

    run(options);

    EXPECT_EQ(entriesOf(mFolder), (QStringList{QStringLiteral("2008-03-15_08-52-01_%EXS_2.jpg"),
                                               QStringLiteral("2008-05-30_14-56-01_00_1.jpg")}));
    // The offset of -3600 seconds is listed in the option lines as -01:00:00.
    EXPECT_TRUE(RenameOptionLines(options, 2).contains(QStringLiteral("- Zeitkorrektur: -01:00:00")));
    options.TimeOffsetSeconds = 0;
    // With no offset the time correction line is left out entirely.
    EXPECT_FALSE(RenameOptionLines(options, 2).join(QString()).contains(QStringLiteral("Zeitkorrektur")));
}

TEST_F(RenameJobTest, CountersFollowTheListSortedByCaptureDate) {
    // Taken 30.05.2008, 15.03.2008 and 04.05.2008: by the text of the day the Pentax photo would come first.
    addPhoto(QStringLiteral("IMG_0001.JPG"), QStringLiteral("Canon_40D.jpg"));
    addPhoto(QStringLiteral("IMG_0002.JPG"), QStringLiteral("Nikon_D70.jpg"));
    addPhoto(QStringLiteral("IMG_0003.JPG"), QStringLiteral("Pentax_K10D.jpg"));
    // Model columns are one past the Cells index, so this sorts by the EXIF date cell. It must
    // compare real dates: 15.03, 04.05 and then 30.05.
    mRows.sort(1 + CellExifDate, Qt::AscendingOrder);

    run(urlaubOptions());

    // Counters follow the sorted positions, so the Nikon photo (IMG_0002) gets 001 and the Canon
    // photo (IMG_0001) gets 003.
    EXPECT_EQ(rowLines(), (QStringList{QStringLiteral("Umbenennen: IMG_0002.JPG ---> Urlaub_001.jpg"),
                                       QStringLiteral("Umbenennen: IMG_0003.JPG ---> Urlaub_002.jpg"),
                                       QStringLiteral("Umbenennen: IMG_0001.JPG ---> Urlaub_003.jpg")}));
}

// Each case produces a name the file system can't take. The job must still announce the planned
// name, then log the failure and its reason, and leave the file as IMG_0001.JPG.
TEST_F(RenameJobTest, NamesThePatternCannotGiveFailWithTheirReason) {
    struct TCase {
        const char* what;
        QString pattern;
        QString newName;
        QString reason;
    };
    // 251 letters plus " 1.jpg" (6 characters) give 257 bytes, two over the 255 the reason names.
    const QString longName = QString(251, u'x') + QStringLiteral(" 1.jpg");
    // Without UseSeparator the counter follows after a space, so "Bild %Z" becomes "Bild 14:35
    // 1.jpg" and the colon makes it invalid.
    const TCase cases[] = {
        {"the time holds a colon", QStringLiteral("Bild %Z"), QStringLiteral("Bild 14:35 1.jpg"),
         QStringLiteral("Kein gültiger Dateiname: Bild 14:35 1.jpg")},
        {"longer than a file system takes", QString(251, u'x'), longName,
         QStringLiteral("Der Name ist zu lang (257 Bytes, höchstens 255): ") + longName},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        mRows.Clear();
        const QString source = addPhoto(QStringLiteral("IMG_0001.JPG"));
        RenameOptions options;
        options.NamePattern = c.pattern;

        run(options);

        EXPECT_EQ(
            rowLines(),
            (QStringList{QStringLiteral("Umbenennen: IMG_0001.JPG ---> ") + c.newName,
                         QStringLiteral("Datei: %1IMG_0001.JPG konnte nicht umbenannt werden !").arg(mFolder),
                         c.reason}));
        EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("IMG_0001.JPG")});
    }
}

// Description and packing are switched on, yet an abort after the second rename must stop
// everything. Three files keep their names, no description file or archive appears, and the rows
// keep their marks.
TEST_F(RenameJobTest, AbortAfterTheSecondOfFiveImages) {
    for (int i = 1; i <= 5; ++i) {
        addPhoto(QStringLiteral("IMG_000%1.JPG").arg(i));
    }
    RenameOptions options = urlaubOptions();
    options.Description = true;
    options.DescriptionText = QStringList{QStringLiteral("Urlaub")};
    options.Pack = true;
    options.ZipFolder = mTemp.path();
    options.ZipName = QStringLiteral("Urlaub");
    // "Abbrechen" is pressed while the window handles its messages right after the second rename.
    bool secondDone = false;
    // The flag is set once the rename line for IMG_0002 has been logged and stays set for all
    // later lines.
    QObject::connect(&mRunner, &TJobRunner::LineAdded, &mRunner, [&secondDone](const QString& line) {
        secondDone = secondDone || line.startsWith(QStringLiteral("Umbenennen: IMG_0002"));
    });
    // The hook fires whenever the runner handles pending messages. Checking AbortRequested makes
    // it call Abort only once.
    mRunner.SetPendingMessagesHook([this, &secondDone] {
        if (secondDone && !mRunner.AbortRequested()) {
            mRunner.Abort();
        }
    });

    run(options);

    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("IMG_0003.JPG"), QStringLiteral("IMG_0004.JPG"),
                           QStringLiteral("IMG_0005.JPG"), QStringLiteral("Urlaub_001.jpg"),
                           QStringLiteral("Urlaub_002.jpg")}));
    const QStringList lines = mRunner.Lines();
    ASSERT_GE(lines.size(), 2);
    // An aborted job ends its log with an empty line and the stamped abort message.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QString(), StampedLine(mClock.Now(), ManualAbortMessage)}));
    EXPECT_EQ(mRunner.StatusText(), StatusAborted);
    // Pack was on, so a missing archive proves packing was not started after the abort.
    EXPECT_FALSE(QFile::exists(mTemp.path() + QStringLiteral("/Urlaub.zip")));
    for (const TImageRow& row : mRows.Rows()) {
        EXPECT_TRUE(row.Marked) << "an aborted job neither clears nor unchecks the list";
    }
    EXPECT_TRUE(mRunner.LastResult().Aborted);
}

// Runs once with ClearView on and once with it off. Either way no row is left checked: the list is
// emptied, or its two rows are unchecked.
TEST_F(RenameJobTest, ClearViewEmptiesTheListOtherwiseRowsAreUnchecked) {
    for (const bool clearView : {true, false}) {
        SCOPED_TRACE(clearView);
        mRows.Clear();
        QDir(mFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mFolder));
        addPhoto(QStringLiteral("IMG_0001.JPG"));
        addPhoto(QStringLiteral("IMG_0002.JPG"));
        TJobSettings settings;
        settings.ClearView = clearView;
        // Settings are set on each pass, so the runner's earlier ClearView value does not carry
        // over.
        mRunner.SetSettings(settings);

        run(urlaubOptions());

        EXPECT_EQ(mRows.Count(), clearView ? 0 : 2);
        for (const TImageRow& row : mRows.Rows()) {
            EXPECT_FALSE(row.Marked);
        }
    }
    // Start again on the emptied list: nothing to rename, the closing steps still run.
    TJobSettings settings;
    settings.ClearView = true;
    mRunner.SetSettings(settings);
    // An empty list gives no row lines, yet the job still reaches its finished status.
    mRows.Clear();
    run(urlaubOptions());
    EXPECT_EQ(rowLines(), QStringList());
    EXPECT_EQ(mRunner.StatusText(), StatusFinished);
}

// With MoveTo the last image ends up in Ziel, so the description file must be written there rather
// than in the source folder.
TEST_F(RenameJobTest, DescriptionFileLandsInTheFolderOfTheLastImage) {
    ASSERT_TRUE(QDir().mkpath(mFolder + QStringLiteral("Ziel")));
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    RenameOptions options = urlaubOptions();
    options.Mode = RenameMode::MoveTo;
    options.TargetFolder = mFolder + QStringLiteral("Ziel");
    options.Description = true;
    // The spaces around the name are trimmed: the file appears as Liesmich.txt.
    options.DescriptionFileName = QStringLiteral(" Liesmich.txt ");
    options.DescriptionText =
        QStringList{QStringLiteral("Urlaub in Köln"), QString(), QStringLiteral("2009")};

    run(options);

    EXPECT_EQ(entriesOf(options.TargetFolder),
              (QStringList{QStringLiteral("Liesmich.txt"), QStringLiteral("Urlaub_001.jpg")}));
    // Each description line is ended with CR LF, the empty middle line included.
    EXPECT_EQ(readAll(options.TargetFolder + QStringLiteral("/Liesmich.txt")),
              QByteArray("Urlaub in K\xC3\xB6ln\r\n\r\n2009\r\n"));
    // After the move, the row's folder cell names the target folder with a trailing slash.
    EXPECT_EQ(mRows.Row(0).Cells[CellFolder], options.TargetFolder + QLatin1Char('/'));
}

// The per-image report, the description and the combined report each meet a name that is already
// taken, by a link or by a regular file. Each must log a failure and leave what is there
// unchanged, while a free report name is still written.
TEST_F(RenameJobTest, ReportsAndTheDescriptionNeverReplaceAFileNorFollowALink) {
    // The report writers come from the standard jobs, so the EXIF reports are produced here by the
    // program's own code.
    RegisterStandardJobs(mRunner); // the program's own report writer
    const QString target = mFolder + QStringLiteral("Ziel");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(mTemp.path() + QStringLiteral("/draussen")));
    const QString outside = mTemp.path() + QStringLiteral("/draussen/victim.conf");
    writeAll(outside, "geheim");
    // The report of the copy Urlaub_001.jpg would be urlaub_001.txt: a link is planted there.
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/urlaub_001.txt")));
    // Both files take the names the description and the combined report would use, so those writes
    // meet an existing file.
    writeAll(target + QStringLiteral("/Liesmich.txt"), "meine Notizen");
    writeAll(target + QStringLiteral("/Alle.html"), "mein Bericht");
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"));
    RenameOptions options = urlaubOptions();
    options.Mode = RenameMode::CopyTo;
    options.TargetFolder = target;
    options.ExifFile = true;
    options.Description = true;
    options.DescriptionText = {QStringLiteral("Urlaub")};

    run(options);
    const QStringList firstRun = rowLines();
    // Again, with one report for all, into a folder that holds a file of its name.
    options.ExifAllInOne = true;
    options.ExifFileName = QStringLiteral("Alle");
    options.Description = false;
    // The first run's copies are removed so the second run's copies are not refused as taken
    // names.
    QDir(target).remove(QStringLiteral("Urlaub_001.jpg"));
    QDir(target).remove(QStringLiteral("Urlaub_002.jpg"));
    mRows.Clear();
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"));
    run(options);
    const QStringList secondRun = rowLines();

    const QString copy = target + QStringLiteral("/Urlaub_001.jpg");
    // indexOf gives -1 when the line is missing, which the assert catches. The reason is expected
    // on the line right after the failure.
    const qsizetype report = firstRun.indexOf(QStringLiteral("EXIF-Datei für ") + copy +
                                              QStringLiteral(" konnte nicht geschrieben werden !"));
    ASSERT_GE(report, 0) << str(firstRun);
    EXPECT_TRUE(firstRun.value(report + 1).contains(QStringLiteral("symbolische Verknüpfung")))
        << str(firstRun);
    const qsizetype description =
        firstRun.indexOf(QStringLiteral("Die Beschreibungsdatei ") + target +
                         QStringLiteral("/Liesmich.txt konnte nicht geschrieben werden !"));
    ASSERT_GE(description, 0) << str(firstRun);
    EXPECT_TRUE(firstRun.value(description + 1)
                    .endsWith(QStringLiteral("Eine Datei dieses Namens ist schon vorhanden.")))
        << str(firstRun);
    const qsizetype combined =
        secondRun.indexOf(QStringLiteral("Die EXIF-Datei ") + target +
                          QStringLiteral("/Alle.html konnte nicht geschrieben werden !"));
    ASSERT_GE(combined, 0) << str(secondRun);
    EXPECT_TRUE(secondRun.value(combined + 1).contains(QStringLiteral("Alle.html"))) << str(secondRun);

    EXPECT_EQ(readAll(outside), QByteArray("geheim"));
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/urlaub_001.txt")).symLinkTarget(), outside);
    EXPECT_EQ(readAll(target + QStringLiteral("/Liesmich.txt")), QByteArray("meine Notizen"));
    EXPECT_EQ(readAll(target + QStringLiteral("/Alle.html")), QByteArray("mein Bericht"));
    // The second image's report name is free, so the failure on the first report does not stop the
    // others.
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/urlaub_002.txt"))) << "a free name gets its report";
}

// No row is checked, so the EXIF file and the description must be skipped with a line each.
TEST_F(RenameJobTest, WithoutAProcessedImageNoFileIsWrittenAnywhere) {
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    mRows.UnmarkAll();
    RenameOptions options = urlaubOptions();
    options.Description = true;
    options.ExifFile = true;
    options.ExifAllInOne = true;
    options.ExifFileName = QStringLiteral("Exif");
    const QString before = QDir::currentPath();
    // Switches the working directory to the temp root, so a file written under a relative name
    // would show up in the listing below.
    ASSERT_TRUE(QDir::setCurrent(mTemp.path()));

    run(options);

    // Restored right after the run, before any check, so later tests start in the old directory.
    QDir::setCurrent(before);
    EXPECT_EQ(
        rowLines(),
        (QStringList{
            QStringLiteral("Es wurde kein Bild verarbeitet: die EXIF-Datei wird nicht angelegt."),
            QStringLiteral("Es wurde kein Bild verarbeitet: die Beschreibungsdatei wird nicht angelegt.")}));
    EXPECT_EQ(entriesOf(mTemp.path()), (QStringList{QStringLiteral("Bilder"), QStringLiteral("Logdat")}));
    EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("IMG_0001.JPG")});
}

// The first photo is truncated after its row was read, so renaming succeeds but resizing fails.
// The row must keep its new name, the failure must be logged, and the second row must carry on as
// normal.
TEST_F(RenameJobTest, FailedFollowUpKeepsTheNewNameAndSaysWhatFailed) {
    const QString damaged = mFolder + QStringLiteral("IMG_0001.JPG");
    addPhoto(QStringLiteral("IMG_0001.JPG"), QStringLiteral("Reconyx_HC500_Hyperfire.jpg"));
    const QByteArray photo = readAll(damaged);
    // Keeps only the first half of the bytes; this damaged picture is what the resize step must
    // refuse.
    writeAll(damaged, photo.left(photo.size() / 2));
    addPhoto(QStringLiteral("IMG_0002.JPG"), QStringLiteral("Reconyx_HC500_Hyperfire.jpg"));
    RenameOptions options = urlaubOptions();
    options.Resize = true;
    options.Quality = 90;
    options.ExifFile = true;

    run(options);

    const QString renamed = mFolder + QStringLiteral("Urlaub_001.jpg");
    const QStringList lines = rowLines();
    // Exactly four lines: the second row's successful resize and report add no row line of their
    // own.
    ASSERT_EQ(lines.size(), 4) << str(lines);
    EXPECT_EQ(lines.mid(0, 2), (QStringList{QStringLiteral("Umbenennen: IMG_0001.JPG ---> Urlaub_001.jpg"),
                                            QStringLiteral("Datei: ") + renamed +
                                                QStringLiteral(" konnte nicht verkleinert werden !")}));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Die Datei ") + renamed)) << "the reason follows";
    EXPECT_EQ(lines.at(3), QStringLiteral("Umbenennen: IMG_0002.JPG ---> Urlaub_002.jpg"));
    EXPECT_EQ(readAll(renamed), photo.left(photo.size() / 2)) << "the damaged picture is not written back";
    EXPECT_EQ(mRows.Row(0).Caption, QStringLiteral("Urlaub_001.jpg")) << "the row names the file where it is";
    EXPECT_EQ(mRunner.LastResult().Count(TRowOutcome::Done), 2) << "both files did get their new names";
    EXPECT_TRUE(mRunner.LastResult().AnyFailed()) << "the failed step still makes the job a failure";
    // Only Urlaub_002 gets a report; the row whose resize failed gets none.
    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("Urlaub_001.jpg"), QStringLiteral("Urlaub_002.jpg"),
                           QStringLiteral("Urlaub_002.txt")}))
        << "the report is skipped for the failed row only";
}

// Row 1 is unchecked and row 2 has no EXIF marker. Row 2 keeps its name but is still packed, while
// the description is packed first. With MoveIntoZip the packed files leave the folder.
TEST_F(RenameJobTest, PacksTheDescriptionFirstThenTheCheckedRowsInListOrder) {
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    addPhoto(QStringLiteral("IMG_0002.JPG"));
    addPhoto(QStringLiteral("IMG_0003.JPG"));
    mRows.setData(mRows.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    QList<TImageRow> rows = mRows.Rows();
    rows[2].Cells[CellResolution] = QStringLiteral("-");
    mRows.Clear();
    mRows.AppendRows(rows);
    RenameOptions options = urlaubOptions();
    options.Description = true;
    options.DescriptionText = QStringList{QStringLiteral("Urlaub")};
    options.Pack = true;
    options.MoveIntoZip = true;
    // The trailing space on the folder is trimmed: the archive is expected at temp/Urlaub.zip.
    options.ZipFolder = mTemp.path() + QLatin1Char(' ');
    options.ZipName = QStringLiteral("Urlaub");
    const QString archive = mTemp.path() + QStringLiteral("/Urlaub.zip");

    run(options);

    // Entries from index 1 on are compared: an empty line, the packing start, the archive path and
    // the packed message.
    EXPECT_EQ(str(rowLines().mid(1)), str({QString(), RenameText::PackingStarts,
                                           RenameText::ArchivePrefix + archive, RenameText::Packed}));
    int exitCode = -1;
    // bsdtar lists the archive entries in stored order: description, renamed image, then the
    // unrenamed one.
    EXPECT_EQ(runTool(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive}, &exitCode),
              QStringLiteral("Liesmich.txt\nUrlaub_001.jpg\nIMG_0003.JPG\n"));
    EXPECT_EQ(entriesOf(mFolder), QStringList{QStringLiteral("IMG_0002.JPG")})
        << "the packed files were moved";
    EXPECT_TRUE(mErrorBoxes.isEmpty());

    // The same files again: their entries exist, so nothing is packed and nothing deleted.
    addPhoto(QStringLiteral("IMG_0003.JPG"));
    mRows.Clear();
    addPhoto(QStringLiteral("IMG_0001.JPG"));
    const QByteArray before = readAll(archive);
    options.Description = false;
    run(options);
    // Urlaub_001.jpg is already in the archive, so packing fails with a single error box.
    EXPECT_EQ(mErrorBoxes, QStringList{RenameText::PackingFailed});
    const QStringList lines = rowLines();
    ASSERT_GE(lines.size(), 2);
    // The packing failure is the second-to-last log line.
    EXPECT_EQ(lines[lines.size() - 2], RenameText::PackingFailed);
    // The archive is left byte for byte as it was, and with packing failed no file is moved into
    // it.
    EXPECT_EQ(readAll(archive), before);
    EXPECT_EQ(entriesOf(mFolder), (QStringList{QStringLiteral("IMG_0002.JPG"), QStringLiteral("IMG_0003.JPG"),
                                               QStringLiteral("Urlaub_001.jpg")}));
}
