// SPDX-License-Identifier: MIT
#include "WebUpdateTestFixture.h"

#include <QProcess>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace patchwell_test;

class WebUpdateCheck : public WebUpdateFixture {};

// Each case writes a fresh installed program and publishes a manifest whose setup digest is
// correct, so only the version rule decides between a "found" event, a "none" event, or a
// conversion failure.
TEST_F(WebUpdateCheck, VersionRuleComparesTheFourNumbers) {
    struct TCase {
        const char* name;
        QByteArray versionSection; ///< the manifest's [Version] section
        const char* installed;     ///< the installed program's FileVersion
        const char* outcome;       ///< "found", "none" or "conversion"
    };
    const TCase cases[] = {
        {"minor 10 is newer than 9", "[Version]\r\nMajor=1\r\nMinor=10\r\nRelease=0\r\nBuild=0\r\n",
         "1.9.9.9", "found"},
        {"same version", "[Version]\r\nMajor=1\r\nMinor=2\r\nRelease=3\r\nBuild=4\r\n", "1.2.3.4", "none"},
        {"older on the server", "[Version]\r\nMajor=1\r\nMinor=2\r\nRelease=3\r\nBuild=3\r\n", "1.2.3.4",
         "none"},
        {"hexadecimal numbers", "[version]\r\nmajor=$1\r\nminor=0x2\r\nrelease=0\r\nbuild=0\r\n", "1.1.9.9",
         "found"},
        {"no version section", "[Other]\r\nMajor=5\r\n", "0.0.0.0", "none"},
        {"installed version with commas", "[Version]\r\nMajor=9\r\n", "1, 2, 0, 5", "conversion"},
        {"installed program without version", "[Version]\r\nMajor=9\r\n", "", "conversion"},
    };
    // The setup is served once outside the loop; every case names it with its right digest, so a
    // case can only differ by its version.
    Serve(QStringLiteral("setup.bin"), "setup");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Events are cleared for each case so Kinds() reflects only the current check.
        mEvents.clear();
        writeProgram(mInstalled, QString::fromUtf8(c.installed));
        Publish(c.versionSection + "[Setup]\r\nName=setup.bin\r\nSHA256=" + sha256Hex("setup").toLatin1() +
                "\r\n");
        const bool checked = Check(false);
        // A conversion failure makes Check return false, leaves the German conversion text in
        // mConversionError and raises no event at all.
        if (QByteArray(c.outcome) == "conversion") {
            EXPECT_FALSE(checked);
            EXPECT_TRUE(mConversionError.contains(QStringLiteral("kein gültiger ganzzahliger Wert")));
            EXPECT_TRUE(mEvents.isEmpty());
        } else {
            EXPECT_TRUE(checked);
            EXPECT_EQ(Kinds(), QStringList{QString::fromUtf8(c.outcome)});
        }
    }
    // After the last case, whose manifest gives only Major=9, the server version is expected as
    // 9.0.0.0. So missing parts count as 0, and the manifest is read even when the installed
    // version cannot be converted.
    EXPECT_EQ(mUpdate->NewVersion(), QStringLiteral("9.0.0.0"));
}

// The "[NEW]" marker is matched in any case but only at the start of a line, and only a newer
// version makes the following lines the news.
TEST_F(WebUpdateCheck, NewsFollowTheNewLineOnlyWhenAnUpdateExists) {
    const QByteArray setup = "setup";
    Serve(QStringLiteral("setup.bin"), setup);
    struct TCase {
        const char* name;
        const char* version;
        QByteArray tail;
        QStringList news;
    };
    const TCase cases[] = {
        {"lower-case marker",
         "1.0.0.1",
         "[new]\r\nSchnellere Suche\r\nNeue Icons\r\n",
         {QStringLiteral("Schnellere Suche"), QStringLiteral("Neue Icons")}},
        {"marker with a leading space", "1.0.0.1", " [NEW]\r\nNichts\r\n", {}},
        {"empty news", "1.0.0.1", "[NEW]\r\n", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Publish(SetupManifest(QString::fromUtf8(c.version), QStringLiteral("setup.bin"), setup, c.tail));
        // ASSERT stops the case if the check itself fails, before the news list is compared.
        ASSERT_TRUE(Check(false));
        EXPECT_EQ(mUpdate->NewsLines(), c.news);
    }
    // Without an update the whole manifest stays in the list.
    const QByteArray current =
        SetupManifest(QStringLiteral("1.0.0.0"), QStringLiteral("setup.bin"), setup, "[NEW]\r\nX\r\n");
    Publish(current);
    ASSERT_TRUE(Check(false));
    // Without an update the list holds one entry more than the manifest's non-empty CRLF-separated
    // lines, and its last entry is the news line "X".
    EXPECT_EQ(mUpdate->NewsLines().size(),
              QString::fromUtf8(current).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size() + 1);
    EXPECT_EQ(mUpdate->NewsLines().back(), QStringLiteral("X"));
}

// Sections are read from File001 upwards until a number is absent. File006 is absent, so File007
// (later.txt) is never asked for, although the server has it.
TEST_F(WebUpdateCheck, FileSectionsAreReadInOrderUntilTheFirstGap) {
    // Single-file mode, so the [FileNNN] sections are used instead of a [Setup] section.
    mUpdate->SetUseSetup(false);
    for (const char* path : {"a.txt", "bin/b.txt", "sub/bin/c.txt", "d.txt", "later.txt"}) {
        Serve(QString::fromUtf8(path), "x");
    }
    // Every served file holds "x", so one digest fits all entries.
    const QByteArray x = sha256Hex("x").toLatin1();
    Publish("[Version]\r\nMajor=1\r\nMinor=0\r\nRelease=0\r\nBuild=1\r\n"
            "[File001]\r\nName=a.txt\r\nStart=true\r\nSHA256=" +
            x +
            "\r\n"
            "[File002]\r\nName=b.txt\r\nPath=bin\r\nStart=1\r\nSHA256=" +
            x +
            "\r\n"
            "[File003]\r\nName=c.txt\r\nPath=sub\\bin\\\r\nSHA256=" +
            x +
            "\r\n"
            "[File004]\r\nName=missing.txt\r\nSHA256=" +
            x +
            "\r\n"
            "[File005]\r\nName=d.txt\r\nSHA256=" +
            x +
            "\r\n"
            "[File007]\r\nName=later.txt\r\nSHA256=" +
            x + "\r\n");
    ASSERT_TRUE(Check(false));

    const TWUFiles& files = mUpdate->Files();
    // Four entries remain: missing.txt is dropped after its HEAD answer of 404, and later.txt lies
    // past the gap.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].Name, QStringLiteral("a.txt"));
    // "bin" gains a trailing backslash, while "sub\bin\", which already ends in one, is kept as
    // written.
    EXPECT_EQ(files[1].Path, QStringLiteral("bin\\"));
    EXPECT_EQ(files[2].Path, QStringLiteral("sub\\bin\\"));
    EXPECT_EQ(files[3].Name, QStringLiteral("d.txt"));
    // Start=true is no number; Start=1 makes the start file.
    EXPECT_EQ(mUpdate->StartFile(), QStringLiteral("b.txt"));
    // Each section read gets one HEAD request, with the Path's backslashes turned into URL
    // slashes. missing.txt is asked for even though it is absent, and later.txt is not.
    EXPECT_EQ(
        mServer.Paths(QStringLiteral("HEAD")),
        (QStringList{QStringLiteral("/a.txt"), QStringLiteral("/bin/b.txt"), QStringLiteral("/sub/bin/c.txt"),
                     QStringLiteral("/missing.txt"), QStringLiteral("/d.txt")}));
    // The 404 gives exactly one ErrorFileMissing naming the file and shows the server's status
    // line. The check still ends with "found" for the remaining files.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorFileMissing);
    EXPECT_EQ(Errors()[0].p, QStringLiteral("missing.txt"));
    EXPECT_EQ(mShownErrors, QStringList{QStringLiteral("HTTP/1.1 404 Not Found")});
    EXPECT_EQ(Kinds().back(), QStringLiteral("found"));
}

// Each failure of the manifest stage, of the working folder and of the proxy settings is reported
// with its own error number or as a conversion failure.
TEST_F(WebUpdateCheck, ErrorNumbersOfTheCheck) {
    // Manifest missing on the server.
    ASSERT_TRUE(Check(false));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorManifest);
    EXPECT_EQ(Errors()[0].p, QString());

    // Nobody listening: the reason is given in German.
    mEvents.clear();
    mErrorTexts.clear();
    // Nothing listens on port 1 of the loopback address, so the connection is refused. The text
    // must be the German reason, not Qt's English one.
    mUpdate->SetUpdateURL(QStringLiteral("http://127.0.0.1:1/"));
    ASSERT_TRUE(Check(false));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorManifest);
    EXPECT_TRUE(mErrorTexts[0].contains(QStringLiteral("Keine Verbindung zum Server")))
        << mErrorTexts[0].toStdString();
    EXPECT_FALSE(mErrorTexts[0].contains(QStringLiteral("Connection refused")))
        << mErrorTexts[0].toStdString();

    // A manifest above 1 MiB is not read.
    mEvents.clear();
    mUpdate->SetUpdateURL(mServer.Url());
    // 1048576 semicolons after a valid manifest put it above 1 MiB however short the manifest head
    // is, so it is refused with ErrorManifest.
    Publish(SetupManifest(QStringLiteral("2.0.0.0"), QStringLiteral("setup.bin"), "s") +
            QByteArray(1024 * 1024, ';'));
    ASSERT_TRUE(Check(false));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorManifest);

    // The working folder cannot be made: its name is taken by a file. A check alone needs none; the
    // download does not start.
    mEvents.clear();
    Serve(QStringLiteral("setup.bin"), "s");
    Publish(SetupManifest(QStringLiteral("2.0.0.0"), QStringLiteral("setup.bin"), "s"));
    // A plain file takes the working folder's name in the temp folder, so the folder cannot be
    // created there.
    writeFile(mUpdate->GetTempFolder() + QStringLiteral("Webupates"), "a file");
    // The check-only run still reports "found", since only a download needs the working folder.
    ASSERT_TRUE(Check(false));
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("found")});
    mEvents.clear();
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    // The download run reports ErrorWorkFolder and raises no "complete". It never fetches
    // setup.bin and leaves the blocking file's content as it was.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorWorkFolder);
    EXPECT_FALSE(Kinds().contains(QStringLiteral("complete")));
    EXPECT_FALSE(mServer.Paths(QStringLiteral("GET")).contains(QStringLiteral("/setup.bin")));
    EXPECT_EQ(readFile(mUpdate->GetTempFolder() + QStringLiteral("Webupates")), QByteArray("a file"));

    // A proxy port that is no number ends the check before any request.
    mEvents.clear();
    // The request count is saved so the assertions below can prove that the bad port stops the
    // check before any network traffic.
    const qsizetype requests = mServer.Requests().size();
    mUpdate->SetUseProxy(true);
    mUpdate->SetPrxyServer(QStringLiteral("127.0.0.1"));
    // "80a" cannot be converted to a port; the conversion text quotes the value in single quotes.
    mUpdate->SetPrxyPort(QStringLiteral("80a"));
    EXPECT_FALSE(Check(false));
    EXPECT_TRUE(mConversionError.contains(QStringLiteral("'80a'")));
    EXPECT_TRUE(mEvents.isEmpty());
    EXPECT_EQ(mServer.Requests().size(), requests);
}

// Addresses without a host count as no server: the check reports that and sends nothing.
TEST_F(WebUpdateCheck, WithoutAServerTheCheckSaysSoAndAsksNobody) {
    const qsizetype requests = mServer.Requests().size();
    // An empty string, a scheme with nothing after it, and a scheme with an empty host all lack a
    // host name.
    for (const QString& address : {QString(), QStringLiteral("http://"), QStringLiteral("https:///")}) {
        SCOPED_TRACE(address.toStdString());
        mEvents.clear();
        mUpdate->SetUpdateURL(address);
        EXPECT_FALSE(mUpdate->ServerConfigured());
        ASSERT_TRUE(Check(false));
        ASSERT_EQ(Errors().size(), 1);
        EXPECT_EQ(Errors()[0].number, ErrorManifest);
        // Each case gives ErrorManifest with a fixed German text. The unchanged request count
        // after the loop shows none of them reached the network.
        EXPECT_EQ(mUpdate->LastErrorText(), QStringLiteral("Es ist kein Update-Server eingerichtet."));
    }
    EXPECT_EQ(mServer.Requests().size(), requests);
    // A host and path without a scheme still count as a configured server.
    mUpdate->SetUpdateURL(QStringLiteral("updates.example.org/lumora"));
    EXPECT_TRUE(mUpdate->ServerConfigured());
}

// A check alone, in setup mode and in single-file mode, creates no working folder anywhere.
TEST_F(WebUpdateCheck, ACheckWritesNothing) {
    Serve(QStringLiteral("setup.bin"), "s");
    Serve(QStringLiteral("good.txt"), "good");
    const QByteArray setupManifest =
        SetupManifest(QStringLiteral("2.0.0.0"), QStringLiteral("setup.bin"), "s");
    const QByteArray fileManifest =
        "[Version]\r\nMajor=2\r\n[File001]\r\nName=good.txt\r\nSHA256=" + sha256Hex("good").toLatin1() +
        "\r\n";
    // One snapshot is taken before both modes, so a change made by either run fails the
    // comparison.
    const auto before = snapshot(mProgDir.path());
    for (const bool setup : {true, false}) {
        SCOPED_TRACE(setup ? "setup program" : "single files");
        mEvents.clear();
        mUpdate->SetUseSetup(setup);
        Publish(setup ? setupManifest : fileManifest);
        ASSERT_TRUE(Check(false));
        EXPECT_EQ(Kinds(), QStringList{QStringLiteral("found")});
        // No working folder, neither in the program folder nor in the user's cache.
        EXPECT_EQ(snapshot(mProgDir.path()), before);
        // The user's cache folder, where downloads go, must not even exist after a check.
        EXPECT_FALSE(QFileInfo::exists(mHome.CacheFolder()));
    }
}

// With the proxy switched on, the request line carries the absolute URL and the Basic proxy
// credentials.
TEST_F(WebUpdateCheck, ProxyGetsTheAbsoluteAddressAndItsCredentials) {
    const QByteArray setup = "setup";
    Serve(QStringLiteral("setup.bin"), setup);
    Publish(SetupManifest(QStringLiteral("1.0.0.0"), QStringLiteral("setup.bin"), setup));
    // A host that does not resolve: only the proxy can answer for it.
    mUpdate->SetUpdateURL(QStringLiteral("http://updates.lumora.invalid/"));
    mUpdate->SetUseProxy(true);
    // Spaces around the proxy host are expected to be trimmed. The local test server itself plays
    // the proxy on its own port.
    mUpdate->SetPrxyServer(QStringLiteral(" 127.0.0.1 "));
    mUpdate->SetPrxyPort(QString::number(mServer.Port()));
    mUpdate->SetPrxyUsername(QStringLiteral("anna"));
    mUpdate->SetPrxyPassword(QStringLiteral("geheim"));
    ASSERT_TRUE(Check(false));
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("none")});
    const QList<TTestServer::TRequest> requests = mServer.Requests();
    ASSERT_FALSE(requests.isEmpty());
    // The first request is the manifest in absolute form, as a proxy needs it.
    EXPECT_EQ(requests[0].line, QStringLiteral("GET http://updates.lumora.invalid/lumora.ini HTTP/1.1"));
    // The expected header is "Basic " plus the Base64 of username, colon and password.
    EXPECT_EQ(requests[0].proxyAuthorization,
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("anna:geheim").toBase64()));

    // Switched off, the requests go direct again, also when the environment names a proxy.
    const QByteArray saved = qgetenv("http_proxy");
    // The environment proxy points at port 1, where nothing listens. If the updater honoured it,
    // the check would fail instead of reporting "none".
    qputenv("http_proxy", "http://127.0.0.1:1");
    mEvents.clear();
    mUpdate->SetUseProxy(false);
    mUpdate->SetUpdateURL(mServer.Url());
    ASSERT_TRUE(Check(false));
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("none")});
    // The last request of a check is the signature. Here it is in origin form, which shows it went
    // straight to the server.
    EXPECT_EQ(mServer.Requests().back().line, QStringLiteral("GET /lumora.ini.minisig HTTP/1.1"));
    // The variable is restored, or removed if it was unset before, so later tests see the original
    // environment.
    saved.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", saved);
}

// Empty subclass giving the tests that go on to download their own suite name.
class WebUpdateDownload : public WebUpdateFixture {};

// A check without download followed by one with download fetches the setup once, but each check
// adds the setup size to the total.
TEST_F(WebUpdateDownload, SetupSizeIsCountedOncePerCheckAndDownloadedOnce) {
    const QByteArray setup(3000, 's');
    Serve(QStringLiteral("setup.bin"), setup);
    Publish(SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), setup));
    mStartOnComplete = false;

    // The window's usual sequence: a check without download, then one with it.
    ASSERT_TRUE(Check(false));
    // After the check alone, Files holds the single setup entry.
    ASSERT_EQ(mUpdate->Files().size(), 1u);
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    // The download run adds a second entry with an empty name. TotalSize counts 3000 bytes per
    // check, 2 × 3000 = 6000, while setup.bin is fetched only once.
    ASSERT_EQ(mUpdate->Files().size(), 2u);
    EXPECT_EQ(mUpdate->Files()[0].Name, QStringLiteral("setup.bin"));
    EXPECT_EQ(mUpdate->Files()[1].Name, QString());
    EXPECT_EQ(mUpdate->TotalSize(), 2 * setup.size());
    EXPECT_EQ(mServer.Paths(QStringLiteral("GET")).count(QStringLiteral("/setup.bin")), 1);
    EXPECT_EQ(Kinds().count(QStringLiteral("complete")), 1);
    ASSERT_FALSE(mProgress.isEmpty());
    // The last progress report equals the 3000 bytes of the one transfer, not the doubled total.
    EXPECT_EQ(mProgress.back(), setup.size());
    // The download went into the private working folder below the user's cache, not into /tmp.
    EXPECT_TRUE(mUpdate->TmpDir().startsWith(mHome.CacheFolder()));
    EXPECT_EQ(readFile(mUpdate->TmpDir() + QStringLiteral("setup.bin")), setup);
    // The working folder must give the owner read, write and search permission.
    const QFileDevice::Permissions permissions = QFileInfo(mUpdate->TmpDir()).permissions();
    EXPECT_TRUE(
        permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(permissions & 0x0077, 0); // nothing for group and others

    // A fresh updater asking for the download at once counts the size once.
    MakeUpdate();
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    // One check with download on a fresh updater yields one entry and a total of exactly 3000.
    EXPECT_EQ(mUpdate->Files().size(), 1u);
    EXPECT_EQ(mUpdate->TotalSize(), setup.size());
}

// The setup is launched with "/silent" only when silent mode is set, and the updater closes once
// after a successful launch.
TEST_F(WebUpdateDownload, SetupStartsWithSilentSwitchWhenAsked) {
    const QByteArray setup(5000, 'x');
    Serve(QStringLiteral("setup.bin"), setup);
    Publish(SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), setup));
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        // The launch list and close count are reset on each pass, so each pass expects exactly one
        // of each.
        mLauncher.mStarts.clear();
        mCloseCount = 0;
        mUpdate->SetSilent(silent);
        ASSERT_TRUE(Check(true));
        WaitForRunEnd();
        ASSERT_EQ(mLauncher.mStarts.size(), 1);
        const TRecordingProgramLauncher::TStart& start = mLauncher.mStarts[0];
        EXPECT_EQ(start.program, mUpdate->TmpDir() + QStringLiteral("setup.bin"));
        EXPECT_EQ(start.arguments, silent ? QStringList{QStringLiteral("/silent")} : QStringList{});
        // The downloaded setup must carry execute permission to be launchable.
        EXPECT_TRUE(QFileInfo(start.program).isExecutable());
        EXPECT_EQ(mCloseCount, 1);
    }

    // When the setup cannot be started the updater stays open and says so.
    mLauncher.mStarts.clear();
    mCloseCount = 0;
    mEvents.clear();
    // The recording launcher is made to fail with this message.
    mLauncher.mFailWith = QStringLiteral("kein Start");
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    // Without a launch the updater does not close. It reports ErrorVerification naming setup.bin.
    EXPECT_EQ(mCloseCount, 0);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorVerification);
    EXPECT_EQ(Errors()[0].p, QStringLiteral("setup.bin"));
}

// In single-file mode the files are fetched one after another. They are installed into the program
// folder before the updater closes, and then the start file is launched.
TEST_F(WebUpdateDownload, ScriptModeDownloadsOneAfterAnotherAndReallyInstalls) {
    const QByteArray newProgram = programBytes(QStringLiteral("1.0.0.1"), "#!/bin/sh\nexit 0\n");
    const QByteArray readme = "Neu in 1.0.0.1\n";
    // 200000 bytes, so help.dat spans several progress reports.
    const QByteArray help(200000, 'h');
    Serve(QStringLiteral("lumora"), newProgram);
    Serve(QStringLiteral("doc/readme.txt"), readme);
    Serve(QStringLiteral("help.dat"), help);
    // The old readme must be replaced, while keep.txt is not named in the manifest and must
    // survive untouched.
    writeFile(mProgDir.filePath(QStringLiteral("doc/readme.txt")), "alt\n");
    writeFile(mProgDir.filePath(QStringLiteral("keep.txt")), "bleibt\n");
    Publish("[Version]\r\nMajor=1\r\nMinor=0\r\nRelease=0\r\nBuild=1\r\n"
            "[File001]\r\nName=lumora\r\nStart=1\r\nSHA256=" +
            sha256Hex(newProgram).toLatin1() +
            "\r\n"
            "[File002]\r\nName=readme.txt\r\nPath=doc\r\nSHA256=" +
            sha256Hex(readme).toLatin1() +
            "\r\n"
            "[File003]\r\nName=help.dat\r\nSHA256=" +
            sha256Hex(help).toLatin1() + "\r\n");
    mUpdate->SetUseSetup(false);

    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    // False means no "next" event arrived while the previous file was still downloading.
    EXPECT_FALSE(mDownloadRunningAtNextFile);
    QStringList order;
    // "next" events carry the file index, so the order reads next0, next1, next2 between "found"
    // and "complete".
    for (const TEvent& e : mEvents) {
        order << e.kind + (e.kind == u"next" ? QString::number(e.number) : QString());
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("found"), QStringLiteral("next0"), QStringLiteral("next1"),
                                  QStringLiteral("next2"), QStringLiteral("complete")}));
    // GET order: manifest, its signature, then the files in section order; HEAD requests are not
    // counted here.
    EXPECT_EQ(mServer.Paths(QStringLiteral("GET")),
              (QStringList{QStringLiteral("/lumora.ini"), QStringLiteral("/lumora.ini.minisig"),
                           QStringLiteral("/lumora"), QStringLiteral("/doc/readme.txt"),
                           QStringLiteral("/help.dat")}));
    // Progress runs on across the files.
    ASSERT_FALSE(mProgress.isEmpty());
    // Progress accumulates across files. The last value is the sum of all three sizes, and the
    // sequence never decreases.
    EXPECT_EQ(mProgress.back(), newProgram.size() + readme.size() + help.size());
    EXPECT_TRUE(std::is_sorted(mProgress.begin(), mProgress.end()));

    // Installed by the updater itself before it closes, so its end tells whether the update is in place.
    EXPECT_EQ(mCloseCount, 1);
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(readFile(mInstalled), newProgram);
    EXPECT_TRUE(QFileInfo(mInstalled).isExecutable()); // keeps the mode of the program it replaced
    EXPECT_EQ(readFile(mProgDir.filePath(QStringLiteral("doc/readme.txt"))), readme);
    EXPECT_EQ(readFile(mProgDir.filePath(QStringLiteral("help.dat"))), help);
    EXPECT_EQ(readFile(mProgDir.filePath(QStringLiteral("keep.txt"))), QByteArray("bleibt\n"));
    // The working folder is removed once the files are installed.
    EXPECT_FALSE(QFileInfo::exists(mUpdate->TmpDir()));
    // Nothing staged or replaced is left beside the files.
    EXPECT_EQ(QDir(mProgDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("doc"), QStringLiteral("help.dat"), QStringLiteral("keep.txt"),
                           QStringLiteral("lumora")}));
    // Then the start file is started from the program folder.
    ASSERT_EQ(mLauncher.mStarts.size(), 1);
    // The Start=1 entry, File001, is launched from its installed place, with the program folder as
    // working folder.
    EXPECT_EQ(mLauncher.mStarts[0].program, mInstalled);
    EXPECT_EQ(mLauncher.mStarts[0].workingFolder, mUpdate->ProgDir());
}

// Separate limits end a slow manifest fetch, a slow whole download and a stalled download.
TEST_F(WebUpdateDownload, ASlowServerEndsTheCheckAndTheDownloadAtTheirTimeLimits) {
    // The "trickle-" files come at a byte every 0.2 seconds for as long as anyone listens: only a limit
    // ends their transfer.
    Serve(QStringLiteral("trickle-lumora.ini"), QByteArray(100000, ';'));
    // Only CheckSeconds is set here; the other limits keep their default values.
    TUpdateTimeLimits limits;
    limits.CheckSeconds = 1;
    mUpdate->SetTimeLimits(limits);
    // The manifest name is switched to a trickle file, so the check itself meets the limit.
    mUpdate->SetIniName(QStringLiteral("trickle-lumora.ini"));
    // At 5 bytes per second, 100000 bytes would take 20000 s. The 1 s check limit ends the fetch
    // with ErrorManifest and the German timeout text, and no update is announced.
    ASSERT_TRUE(Check(false));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorManifest);
    EXPECT_TRUE(mErrorTexts[0].contains(QStringLiteral("Zeitlimit überschritten")))
        << mErrorTexts[0].toStdString();
    EXPECT_FALSE(Kinds().contains(QStringLiteral("found")));

    const QByteArray setup(100000, 't');
    Serve(QStringLiteral("trickle-setup.bin"), setup);
    // The manifest name is set back, so only the setup trickles now.
    mUpdate->SetIniName(QStringLiteral("lumora.ini"));
    Publish(SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("trickle-setup.bin"), setup));
    struct TCase {
        const char* name;
        TUpdateTimeLimits limits;
    };
    // In the first case the stall rule can never fire, since 1 byte per 3600 s is below the
    // trickle rate, so only the 1 s total limit can end the transfer. In the second, the 512-byte
    // floor over 1 s is far above 5 bytes per second, while the total limit of 3600 s is out of
    // reach.
    const TCase cases[] = {
        {"the whole download",
         {.CheckSeconds = 60, .DownloadSeconds = 1, .LowSpeedBytes = 1, .StallSeconds = 3600}},
        {"a stalled download",
         {.CheckSeconds = 60, .DownloadSeconds = 3600, .LowSpeedBytes = 512, .StallSeconds = 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        mEvents.clear();
        mErrorTexts.clear();
        mUpdate->SetTimeLimits(c.limits);
        ASSERT_TRUE(Check(true));
        WaitForRunEnd();
        ASSERT_EQ(Errors().size(), 1);
        EXPECT_EQ(Errors()[0].number, ErrorVerification);
        EXPECT_EQ(Errors()[0].p, QStringLiteral("trickle-setup.bin"));
        EXPECT_TRUE(mErrorTexts[0].contains(QStringLiteral("Zeitlimit überschritten")))
            << mErrorTexts[0].toStdString();
        // After either limit nothing is launched and the working folder is gone.
        EXPECT_TRUE(mLauncher.mStarts.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(mUpdate->TmpDir())) << "a failed update leaves no working folder";
    }
}

// The server sends no Content-Length for this file. The total size is then -1, yet the matching
// digest still lets the setup start.
TEST_F(WebUpdateDownload, MissingContentLengthCountsMinusOneAndTheDigestStillDecides) {
    const QByteArray setup(4000, 'n');
    Serve(QStringLiteral("nolength-setup.bin"), setup);
    Publish(SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("nolength-setup.bin"), setup));
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    EXPECT_EQ(mUpdate->TotalSize(), -1);
    EXPECT_EQ(mLauncher.mStarts.size(), 1);
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(WebUpdateDownload, RetryAfterAFailedDownloadAsksTheSameAddress) {
    const QByteArray setup(100000, 'r');
    // The served bytes do not match the digest of the 100000 'r' bytes the manifest names, so the
    // first run fails verification.
    Serve(QStringLiteral("setup.bin"), "damaged on the server");
    Publish(SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), setup));
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorVerification);
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());

    // Mended on the server: the retry asks the server for the setup program again, not the working folder.
    mEvents.clear();
    // The server now serves the right bytes at the same address.
    Serve(QStringLiteral("setup.bin"), setup);
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    EXPECT_TRUE(Errors().isEmpty());
    // Two GETs of setup.bin show that the retry fetched the file again rather than reusing what
    // the failed run had left.
    EXPECT_EQ(mServer.Paths(QStringLiteral("GET")).count(QStringLiteral("/setup.bin")), 2);
    EXPECT_EQ(mLauncher.mStarts.size(), 1);
}

// Destroying the updater while a download is held mid-transfer cancels it. A second install
// request during the transfer starts nothing new.
TEST_F(WebUpdateDownload, ClosingDuringADownloadCancelsItAndNeverStartsASecond) {
    // 1 MiB, so the server can hold the transfer partway through.
    const QByteArray setup(1024 * 1024, 'h');
    Serve(QStringLiteral("hold-setup.bin"), setup);
    Publish(SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("hold-setup.bin"), setup));
    ASSERT_TRUE(Check(true));
    // Check(true) returns while the download is still running.
    ASSERT_TRUE(mUpdate->IsDownloading());
    // The server holds the transfer after its first part: wait for the first report of it.
    processEventsUntil([this] { return !mProgress.isEmpty() || !mUpdate->IsDownloading(); });
    ASSERT_TRUE(mUpdate->IsDownloading());

    // "Installieren" again while the download runs: no second download, no new request.
    const qsizetype requests = mServer.Requests().size();
    ASSERT_TRUE(Check(true));
    EXPECT_TRUE(mUpdate->IsDownloading());
    EXPECT_EQ(mServer.Requests().size(), requests);

    // TmpDir is read before the reset, because mUpdate is gone afterwards.
    const QString workFolder = mUpdate->TmpDir();
    // Resetting the owning pointer models closing the window.
    mUpdate.reset(); // the window closes
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());
    EXPECT_EQ(Kinds().count(QStringLiteral("complete")), 0);
    // Nothing half-downloaded was left as the setup program.
    EXPECT_FALSE(QFileInfo::exists(workFolder + QStringLiteral("hold-setup.bin")));
}

/// Each case must install and start nothing, leave the installed folder as it was and no working folder
/// behind.
class WebUpdateSecurity : public WebUpdateFixture {
protected:
    /// `downloaded`: every file arrived and passed its checks, and the installation itself failed.
    void ExpectNothingInstalled(const QMap<QString, QByteArray>& before, int expectedError,
                                const QString& expectedName, bool downloaded = false) {
        // No launch and no close may follow any of these failures.
        EXPECT_TRUE(mLauncher.mStarts.isEmpty());
        EXPECT_EQ(mCloseCount, 0);
        // "complete" must appear exactly when the caller says every file arrived and passed its
        // checks.
        EXPECT_EQ(Kinds().contains(QStringLiteral("complete")), downloaded);
        EXPECT_EQ(snapshot(mProgDir.path()), before);
        // TmpDir may be empty when the run stopped before a working folder was chosen; otherwise
        // the folder must no longer exist.
        EXPECT_TRUE(mUpdate->TmpDir().isEmpty() || !QFileInfo::exists(mUpdate->TmpDir()))
            << mUpdate->TmpDir().toStdString();
        // ASSERT first, so Errors()[0] is only read when an error exists.
        ASSERT_FALSE(Errors().isEmpty());
        EXPECT_EQ(Errors()[0].number, expectedError);
        EXPECT_EQ(Errors()[0].p, expectedName);
        EXPECT_FALSE(mErrorTexts[0].isEmpty());
    }
};

// A missing signature, a signature from another key, a manifest changed after signing, or no
// configured key all reject the manifest before its contents are used.
TEST_F(WebUpdateSecurity, ManifestSignatureFaults) {
    const QByteArray setup(2000, 's');
    Serve(QStringLiteral("setup.bin"), setup);
    const QByteArray manifest = SetupManifest(QStringLiteral("9.0.0.0"), QStringLiteral("setup.bin"), setup);
    // A second key pair, unrelated to mKeys, for the case of the wrong signer.
    TMinisignKeys otherKeys;
    ASSERT_TRUE(otherKeys.Ok());
    const QString manifestPath = mServer.Root() + QStringLiteral("/lumora.ini");
    const QString signaturePath = manifestPath + QStringLiteral(".minisig");

    struct TCase {
        const char* name;
        std::function<void()> arrange;
    };
    const TCase cases[] = {
        {"no signature",
         [&] {
             writeFile(manifestPath, manifest);
             QFile::remove(signaturePath);
         }},
        {"signed by another key",
         [&] {
             writeFile(manifestPath, manifest);
             ASSERT_TRUE(otherKeys.Sign(manifestPath));
         }},
        {"one byte changed after signing",
         [&] {
             writeFile(manifestPath, manifest);
             ASSERT_TRUE(mKeys.Sign(manifestPath));
             QByteArray changed = manifest;
             // indexOf finds "Major=9", and +6 skips the six characters of "Major=" to reach the
             // '9'. That digit becomes '8' after signing, so the signature no longer fits.
             changed[changed.indexOf("Major=9") + 6] = '8';
             writeFile(manifestPath, changed);
         }},
        {"no key configured",
         [&] {
             Publish(manifest);
             // The key is cleared after publishing, so manifest and signature are intact but
             // nothing is there to check them against.
             mUpdate->SetUpdateKey(QString());
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        mEvents.clear();
        mErrorTexts.clear();
        // The key is set again before each arrange step, because the last case clears it.
        mUpdate->SetUpdateKey(mKeys.PublicKeyLine());
        c.arrange();
        const auto before = snapshot(mProgDir.path());
        ASSERT_TRUE(Check(true));
        WaitForRunEnd();
        // No "found" event: the manifest is refused before its version is compared. setup.bin is
        // never fetched.
        EXPECT_FALSE(Kinds().contains(QStringLiteral("found")));
        ExpectNothingInstalled(before, ErrorVerification, QStringLiteral("lumora.ini"));
        EXPECT_FALSE(mServer.Paths(QStringLiteral("GET")).contains(QStringLiteral("/setup.bin")));
    }
}

TEST_F(WebUpdateSecurity, DownloadedFileFaults) {
    const QByteArray setup(100000, 'd');
    Serve(QStringLiteral("setup.bin"), setup);
    // The same bytes under a second name, used by the case whose body arrives shorter than
    // announced.
    Serve(QStringLiteral("truncate-setup.bin"), setup);
    struct TCase {
        const char* name;
        QByteArray manifest;
        const char* file;
    };
    // The cases are a digest of other bytes, no SHA256 line at all, and a correct digest with a
    // cut-short transfer. Each is refused with ErrorVerification naming the file.
    const TCase cases[] = {
        {"digest differs",
         SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), "other bytes"), "setup.bin"},
        {"no digest in the manifest", "[Version]\r\nMajor=2\r\n[Setup]\r\nName=setup.bin\r\n", "setup.bin"},
        {"body shorter than announced",
         SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("truncate-setup.bin"), setup),
         "truncate-setup.bin"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        mEvents.clear();
        mErrorTexts.clear();
        Publish(c.manifest);
        const auto before = snapshot(mProgDir.path());
        ASSERT_TRUE(Check(true));
        WaitForRunEnd();
        ExpectNothingInstalled(before, ErrorVerification, QString::fromUtf8(c.file));
    }
}

// Every entry that would place a file outside the program folder, inside the working folder, or
// twice in one place ends the whole update at the manifest.
TEST_F(WebUpdateSecurity, AnEntryThatMayNotBeNamedStopsTheWholeUpdate) {
    mUpdate->SetUseSetup(false);
    const QByteArray good = "good";
    Serve(QStringLiteral("good.txt"), good);
    // "x" is served so a refused entry would find its file if it were let through.
    Serve(QStringLiteral("x"), "evil");
    const QByteArray header = "[Version]\r\nMajor=1\r\nMinor=0\r\nRelease=0\r\nBuild=1\r\n";
    const QByteArray goodEntry =
        "[File001]\r\nName=good.txt\r\nSHA256=" + sha256Hex(good).toLatin1() + "\r\n";
    // The tail of each bad entry carries the digest of "evil", which matches the served "x", so
    // only the name or folder can refuse it.
    const QByteArray evil = "\r\nSHA256=" + sha256Hex("evil").toLatin1() + "\r\n";
    struct TCase {
        const char* name;
        QByteArray entry; ///< the second file section
        const char* refused;
    };
    // The cases are a name with "..", an absolute name, a Path climbing out with backslashes, a
    // Path starting with a backslash, a drive letter, the working folder's name, and a second
    // entry for good.txt. The refused name is the Name field as written.
    const TCase cases[] = {
        {"a name that climbs out", "[File002]\r\nName=../x" + evil, "../x"},
        {"an absolute name", "[File002]\r\nName=/tmp/x" + evil, "/tmp/x"},
        {"a folder that climbs out", "[File002]\r\nName=x\r\nPath=..\\.." + evil, "x"},
        {"an absolute folder", "[File002]\r\nName=x\r\nPath=\\tmp" + evil, "x"},
        {"a folder with a drive", "[File002]\r\nName=x\r\nPath=C:\\tmp" + evil, "x"},
        {"into the working folder", "[File002]\r\nName=x\r\nPath=Webupates" + evil, "x"},
        {"one place twice", "[File002]\r\nName=good.txt\r\nSHA256=" + sha256Hex(good).toLatin1() + "\r\n",
         "good.txt"},
    };
    // One snapshot serves all cases, since none may change anything.
    const auto before = snapshot(mProgDir.path());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        mEvents.clear();
        mErrorTexts.clear();
        const qsizetype requests = mServer.Requests().size();
        Publish(header + goodEntry + c.entry);
        ASSERT_TRUE(Check(true));
        WaitForRunEnd();
        // The check ends at the manifest: no update is announced and no file is even asked for.
        EXPECT_EQ(Kinds(), QStringList{QStringLiteral("error")});
        ExpectNothingInstalled(before, ErrorVerification, QString::fromUtf8(c.refused));
        // Exactly two new requests, for the manifest and its signature: no file is asked for, not
        // even good.txt.
        EXPECT_EQ(mServer.Requests().size(), requests + 2) << "only the manifest and its signature";
    }
}

// A 404 for one entry stops the run before any download, so even the good file is neither fetched
// nor installed.
TEST_F(WebUpdateSecurity, AFileMissingOnTheServerInstallsNoneOfTheOthers) {
    mUpdate->SetUseSetup(false);
    const QByteArray good = "good";
    Serve(QStringLiteral("good.txt"), good);
    Publish("[Version]\r\nMajor=2\r\n[File001]\r\nName=good.txt\r\nSHA256=" + sha256Hex(good).toLatin1() +
            "\r\n[File002]\r\nName=missing.txt\r\nSHA256=" + sha256Hex(good).toLatin1() + "\r\n");
    const auto before = snapshot(mProgDir.path());
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    ExpectNothingInstalled(before, ErrorFileMissing, QStringLiteral("missing.txt"));
    // The first error is ErrorFileMissing for the missing file, followed by ErrorVerification for
    // the update as a whole.
    ASSERT_EQ(Errors().size(), 2);
    EXPECT_EQ(Errors()[1].number, ErrorVerification);
    EXPECT_FALSE(mServer.Paths(QStringLiteral("GET")).contains(QStringLiteral("/good.txt")));
}

TEST_F(WebUpdateSecurity, AFileThatFailsItsDigestInstallsNoneOfTheOthers) {
    mUpdate->SetUseSetup(false);
    const QByteArray good = "good";
    Serve(QStringLiteral("good.txt"), good);
    Serve(QStringLiteral("big.dat"), QByteArray(50000, 'b'));
    const auto before = snapshot(mProgDir.path());
    Publish("[Version]\r\nMajor=2\r\n[File001]\r\nName=good.txt\r\nSHA256=" + sha256Hex(good).toLatin1() +
            "\r\n[File002]\r\nName=big.dat\r\nSHA256=" + sha256Hex("other").toLatin1() + "\r\n");
    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    ExpectNothingInstalled(before, ErrorVerification, QStringLiteral("big.dat"));
}

// When installing fails partway, the files already moved are put back, leaving the program folder
// and the old executable program as they were.
TEST_F(WebUpdateSecurity, AFailedMovePutsBackWhatWasMoved) {
    mUpdate->SetUseSetup(false);
    const QByteArray newProgram = programBytes(QStringLiteral("2.0.0.0"));
    const QByteArray readme = "neu";
    const QByteArray help = "hilfe";
    Serve(QStringLiteral("lumora"), newProgram);
    Serve(QStringLiteral("doc/readme.txt"), readme);
    Serve(QStringLiteral("help.dat"), help);
    Publish("[Version]\r\nMajor=2\r\n"
            "[File001]\r\nName=lumora\r\nStart=1\r\nSHA256=" +
            sha256Hex(newProgram).toLatin1() +
            "\r\n[File002]\r\nName=readme.txt\r\nPath=doc\r\nSHA256=" + sha256Hex(readme).toLatin1() +
            "\r\n[File003]\r\nName=help.dat\r\nSHA256=" + sha256Hex(help).toLatin1() + "\r\n");
    struct TCase {
        const char* name;
        std::function<void()> arrange; ///< what stands in the way
        const char* failed;
        const char* reason;
    };
    const TCase cases[] = {
        // The program and the new folder with its file are in place when the last move fails.
        {"a folder where the last file goes",
         [&] { ASSERT_TRUE(QDir().mkpath(mProgDir.filePath(QStringLiteral("help.dat/sub")))); }, "help.dat",
         "liegt ein Ordner"},
        // Nothing is moved yet: the failure comes while the files are put beside their places.
        {"a file where a folder goes",
         [&] { writeFile(mProgDir.filePath(QStringLiteral("doc")), "eine Datei"); }, "readme.txt",
         "Ein Teil des Pfades ist kein Ordner"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's obstacle is removed first, so each case starts with only its own.
        QDir(mProgDir.filePath(QStringLiteral("help.dat"))).removeRecursively();
        QFile::remove(mProgDir.filePath(QStringLiteral("doc")));
        c.arrange();
        mEvents.clear();
        mErrorTexts.clear();
        mCloseCount = 0;
        // The snapshot is taken after arranging, so the obstacle itself is part of what must
        // remain.
        const auto before = snapshot(mProgDir.path());
        ASSERT_TRUE(Check(true));
        WaitForRunEnd();
        // Passing true marks that every file arrived and passed its digest, and only installing
        // failed.
        ExpectNothingInstalled(before, ErrorVerification, QString::fromUtf8(c.failed), true);
        EXPECT_TRUE(mErrorTexts[0].contains(QString::fromUtf8(c.reason))) << mErrorTexts[0].toStdString();
        EXPECT_EQ(readFile(mInstalled), programBytes(QStringLiteral("1.0.0.0")));
        EXPECT_TRUE(QFileInfo(mInstalled).isExecutable());
    }
}

// Files already lying in a working folder inside the program folder are ignored. Only what was
// downloaded and verified is installed, and the folder is removed afterwards.
TEST_F(WebUpdateSecurity, FilesPlantedInTheWorkingFolderAreNeverInstalled) {
    mUpdate->SetUseSetup(false);
    const QByteArray good = "good";
    Serve(QStringLiteral("good.txt"), good);
    Publish("[Version]\r\nMajor=2\r\n[File001]\r\nName=good.txt\r\nSHA256=" + sha256Hex(good).toLatin1() +
            "\r\n");
    // A working folder name inside the program folder, filled beforehand with a program, a nested
    // file and a symbolic link to /etc.
    const QString work = mProgDir.filePath(QStringLiteral("Webupates"));
    writeFile(work + QStringLiteral("/lumora"), "planted program");
    writeFile(work + QStringLiteral("/sub/evil.txt"), "planted");
    QFile::link(QStringLiteral("/etc"), work + QStringLiteral("/etc-link"));

    ASSERT_TRUE(Check(true));
    WaitForRunEnd();
    // The update itself succeeds, with no error and one close.
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(mCloseCount, 1);
    // The installed program stays the old build, because the manifest names only good.txt.
    EXPECT_EQ(readFile(mInstalled), programBytes(QStringLiteral("1.0.0.0")));
    EXPECT_EQ(readFile(mProgDir.filePath(QStringLiteral("good.txt"))), good);
    EXPECT_FALSE(QFileInfo::exists(mProgDir.filePath(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(mProgDir.filePath(QStringLiteral("sub"))));
    // The whole working folder is removed. /etc is still a directory afterwards, so the removal
    // did not follow the link.
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/etc")).isDir());
}

} // namespace

namespace {

using namespace patchwell_test;

// Empty subclass giving the write-failure test its own suite name.
class WebUpdateDiskFull : public WebUpdateFixture {};

// A download whose file cannot be written fully fails verification and installs or launches
// nothing.
TEST_F(WebUpdateDiskFull, DownloadThatCannotBeWrittenInstallsNothing) {
    const QByteArray setup(200000, 'f');
    Serve(QStringLiteral("setup.bin"), setup);
    Publish(SetupManifest(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), setup));
    const auto before = snapshot(mProgDir.path());
    // A file-size limit stands in for a full disk (permissions do not stop root).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // 64 KiB is below the 200000-byte setup, so writing stops partway through the file.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and the limit restored before any ASSERT. A failing assertion here would
    // otherwise leave the limit in force for later tests.
    const bool checked = Check(true);
    WaitForRunEnd();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    ASSERT_TRUE(checked);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0].number, ErrorVerification);
    EXPECT_EQ(Errors()[0].p, QStringLiteral("setup.bin"));
    EXPECT_TRUE(mErrorTexts[0].contains(QStringLiteral("setup.bin"))) << mErrorTexts[0].toStdString();
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());
    // Besides the error naming setup.bin and no launch, the program folder must match its earlier
    // snapshot.
    EXPECT_EQ(snapshot(mProgDir.path()), before);
    // No partial file is left where the setup program would be.
    EXPECT_FALSE(QFileInfo::exists(mUpdate->TmpDir() + QStringLiteral("setup.bin")));
}

} // namespace
