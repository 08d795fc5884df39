// SPDX-License-Identifier: MIT
#include "PatchwellTestSupport.h"
#include "patchwell/PatchwellCli.h"
#include "patchwell/WebUpdate.h"
#include "support/InstallLayout.h"
#include "support/RecordingProgramLauncher.h"

namespace {

using namespace patchwell_test;

class PatchwellCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.Running());
        ASSERT_TRUE(mKeys.Ok());
        writeProgram(mProgDir.filePath(QStringLiteral("lumora")), QStringLiteral("1.0.0.0"));
        // As the installation leaves it: where to look, which program, which key.
        writeFile(mHome.ConfigFolder() + QStringLiteral("/Brasko/Registry.ini"),
                  QStringLiteral("[SOFTWARE\\Brasko\\LumoraTool]\r\nUpdateUrl=%1\r\nUpdateIni=lumora.ini\r\n"
                                 "ProgName=lumora\r\nUpdateKey=%2\r\n")
                      .arg(mServer.Url(), mKeys.PublicKeyLine())
                      .toUtf8());
        Serve(QStringLiteral("setup.bin"), mSetup);
    }

    void Serve(const QString& name, const QByteArray& bytes) {
        writeFile(mServer.Root() + u'/' + name, bytes);
    }
    void Publish(const QString& version, const QString& name = QStringLiteral("lumora.ini")) {
        const QString path = mServer.Root() + u'/' + name;
        const QStringList v = version.split(u'.');
        writeFile(path, QStringLiteral("[Version]\r\nMajor=%1\r\nMinor=%2\r\nRelease=%3\r\nBuild=%4\r\n"
                                       "[Setup]\r\nName=setup.bin\r\nSHA256=%5\r\n[NEW]\r\nSchneller\r\n")
                            .arg(v[0], v[1], v[2], v[3], sha256Hex(mSetup))
                            .toUtf8());
        ASSERT_TRUE(mKeys.Sign(path));
    }

    /// A manifest of version 2.0.0.0 that lists single files (`sections`) instead of a setup program.
    void PublishFiles(const QString& sections) {
        const QString path = mServer.Root() + QStringLiteral("/lumora.ini");
        writeFile(path, (QStringLiteral("[Version]\r\nMajor=2\r\n") + sections).toUtf8());
        ASSERT_TRUE(mKeys.Sign(path));
    }

    int Run(const QStringList& arguments) {
        mOut.clear();
        mErr.clear();
        QTextStream out(&mOut);
        QTextStream err(&mErr);
        const int code = RunPatchwellCommandLine(arguments, out, err, mProgDir.path());
        out.flush();
        err.flush();
        return code;
    }

    TPrivateHome mHome;
    TTestServer mServer;
    TMinisignKeys mKeys;
    QTemporaryDir mProgDir;
    TRecordingProgramLauncher mLauncher;
    const QByteArray mSetup = QByteArray(20000, 'c');
    QString mOut;
    QString mErr;
};

TEST(PatchwellCli, CommandLineOnlyForItsOwnOptions) {
    EXPECT_FALSE(IsPatchwellCommandLine({}));
    EXPECT_FALSE(IsPatchwellCommandLine({QStringLiteral("-platform"), QStringLiteral("offscreen")}));
    EXPECT_TRUE(IsPatchwellCommandLine({QStringLiteral("--check")}));
    EXPECT_TRUE(IsPatchwellCommandLine({QStringLiteral("--bogus")})); // answered with the usage text
    EXPECT_TRUE(IsPatchwellCommandLine({QStringLiteral("-h")}));
}

TEST_F(PatchwellCliTest, CheckTellsWhetherANewerVersionExists) {
    Publish(QStringLiteral("1.0.0.0"));
    EXPECT_EQ(Run({QStringLiteral("--check")}), CliNoUpdate) << mErr.toStdString();
    EXPECT_TRUE(mOut.contains(QStringLiteral("1.0.0.0")));

    Publish(QStringLiteral("1.2.0.15"));
    EXPECT_EQ(Run({QStringLiteral("--check")}), CliUpdateAvailable) << mErr.toStdString();
    EXPECT_TRUE(mOut.contains(QStringLiteral("Neue Version: 1.2.0.15")));
    EXPECT_TRUE(mOut.contains(QStringLiteral("Schneller")));
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());
}

TEST_F(PatchwellCliTest, InstallTellsAFolderTheUserCannotWriteFromAPackageManagersOne) {
    Publish(QStringLiteral("1.2.0.15"));
    // The tests run as the superuser, who may write anywhere: a folder that is not there stands in.
    const QString closed = mProgDir.filePath(QStringLiteral("fehlt"));
    mOut.clear();
    mErr.clear();
    QTextStream out(&mOut);
    QTextStream err(&mErr);
    EXPECT_EQ(RunPatchwellCommandLine({QStringLiteral("--install")}, out, err, closed), CliReadOnlyFolder);
    err.flush();
    EXPECT_EQ(mErr.trimmed(), ReadOnlyProgramFolderText(closed));
    EXPECT_FALSE(mErr.contains(QStringLiteral("Paketverwaltung")));
    EXPECT_TRUE(mServer.Requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(closed));
}

TEST_F(PatchwellCliTest, InstallLeavesAPackageManagersFolderAlone) {
    Publish(QStringLiteral("1.2.0.15"));
    // The distribution's tree belongs to the package manager, whoever runs the updater.
    mOut.clear();
    mErr.clear();
    QTextStream out(&mOut);
    QTextStream err(&mErr);
    EXPECT_EQ(RunPatchwellCommandLine({QStringLiteral("--install")}, out, err, QStringLiteral("/usr/bin")),
              CliPackageManaged);
    err.flush();
    EXPECT_TRUE(mErr.contains(QStringLiteral("Paketverwaltung"))) << mErr.toStdString();
    EXPECT_TRUE(mServer.Requests().isEmpty()) << "nothing is even looked for";
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());
}

TEST_F(PatchwellCliTest, CheckWritesNothing) {
    // A manifest of single files: their working folder would lie in the program folder.
    Serve(QStringLiteral("readme.txt"), "neu");
    PublishFiles(QStringLiteral("[File001]\r\nName=readme.txt\r\nSHA256=%1\r\n").arg(sha256Hex("neu")));
    const auto before = snapshot(mProgDir.path());
    EXPECT_EQ(Run({QStringLiteral("--check")}), CliUpdateAvailable) << mErr.toStdString();
    EXPECT_EQ(snapshot(mProgDir.path()), before);
    EXPECT_FALSE(QFileInfo::exists(mHome.CacheFolder()));
}

TEST_F(PatchwellCliTest, TheExitCodeSaysWhetherTheFilesWereInstalled) {
    Serve(QStringLiteral("readme.txt"), "neu");
    Serve(QStringLiteral("help.dat"), "hilfe");
    PublishFiles(QStringLiteral("[File001]\r\nName=readme.txt\r\nSHA256=%1\r\n"
                                "[File002]\r\nName=help.dat\r\nSHA256=%2\r\n")
                     .arg(sha256Hex("neu"), sha256Hex("hilfe")));
    // A folder where the second file goes: the first one is put back, and the exit code says so.
    ASSERT_TRUE(QDir().mkpath(mProgDir.filePath(QStringLiteral("help.dat"))));
    writeFile(mProgDir.filePath(QStringLiteral("readme.txt")), "alt");
    const auto before = snapshot(mProgDir.path());
    EXPECT_EQ(Run({QStringLiteral("--install")}), ErrorVerification);
    EXPECT_TRUE(mErr.contains(QStringLiteral("Fehler 5 (help.dat)"))) << mErr.toStdString();
    EXPECT_EQ(snapshot(mProgDir.path()), before);

    ASSERT_TRUE(QDir(mProgDir.filePath(QStringLiteral("help.dat"))).removeRecursively());
    EXPECT_EQ(Run({QStringLiteral("--install")}), CliNoUpdate) << mErr.toStdString();
    EXPECT_TRUE(mOut.contains(QStringLiteral("Das Update wurde installiert."))) << mOut.toStdString();
    EXPECT_EQ(readFile(mProgDir.filePath(QStringLiteral("readme.txt"))), QByteArray("neu"));
    EXPECT_EQ(readFile(mProgDir.filePath(QStringLiteral("help.dat"))), QByteArray("hilfe"));
    EXPECT_FALSE(QFileInfo::exists(mProgDir.filePath(QStringLiteral("Webupates"))));
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());
}

TEST_F(PatchwellCliTest, InstallHandsOverToTheSilentSetup) {
    Publish(QStringLiteral("1.0.1.0"));
    EXPECT_EQ(Run({QStringLiteral("--install")}), CliNoUpdate) << mErr.toStdString();
    ASSERT_EQ(mLauncher.mStarts.size(), 1);
    EXPECT_TRUE(mLauncher.mStarts[0].program.endsWith(QStringLiteral("/Webupates/setup.bin")));
    EXPECT_EQ(mLauncher.mStarts[0].arguments, QStringList{QStringLiteral("/silent")});
}

TEST_F(PatchwellCliTest, OptionsOverrideTheRegistry) {
    Publish(QStringLiteral("2.0.0.0"), QStringLiteral("other.ini"));
    TMinisignKeys otherKeys;
    ASSERT_TRUE(otherKeys.Ok());
    // With the registry's key the other key's signature fails; the key file given replaces it.
    const QString path = mServer.Root() + QStringLiteral("/other.ini");
    ASSERT_TRUE(otherKeys.Sign(path));
    EXPECT_EQ(Run({QStringLiteral("--check"), QStringLiteral("--ini"), QStringLiteral("other.ini")}),
              ErrorVerification);
    EXPECT_TRUE(mErr.contains(QStringLiteral("Fehler 5 (other.ini)"))) << mErr.toStdString();
    EXPECT_EQ(Run({QStringLiteral("--check"), QStringLiteral("--ini"), QStringLiteral("other.ini"),
                   QStringLiteral("--key-file"), otherKeys.PublicKeyFile(), QStringLiteral("--url"),
                   QStringLiteral("127.0.0.1:%1").arg(mServer.Port())}),
              CliUpdateAvailable)
        << mErr.toStdString();
}

TEST_F(PatchwellCliTest, ErrorsEndWithTheirNumberAndReason) {
    struct TCase {
        const char* name;
        QStringList arguments;
        int code;
        const char* message;
    };
    Publish(QStringLiteral("1.0.0.1"));
    const TCase cases[] = {
        {"manifest missing",
         {QStringLiteral("--check"), QStringLiteral("--ini"), QStringLiteral("missing.ini")},
         1,
         "404"},
        {"key file missing",
         {QStringLiteral("--check"), QStringLiteral("--key-file"), QStringLiteral("/nonexistent.pub")},
         5,
         "/nonexistent.pub"},
        {"unknown command", {QStringLiteral("--frobnicate")}, CliUsage, "Aufruf"},
        {"option without value", {QStringLiteral("--check"), QStringLiteral("--url")}, CliUsage, "--url"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.arguments), c.code);
        EXPECT_TRUE(mErr.contains(QString::fromUtf8(c.message))) << mErr.toStdString();
        EXPECT_TRUE(mLauncher.mStarts.isEmpty());
    }
    EXPECT_EQ(Run({QStringLiteral("--help")}), CliNoUpdate);
    EXPECT_TRUE(mOut.contains(QStringLiteral("--install")));
}

} // namespace
