// SPDX-License-Identifier: MIT
#include "PatchwellTestSupport.h"
#include "patchwell/Haupt.h"
#include "patchwell/WebUpdate.h"
#include "support/InstallLayout.h"
#include "support/RecordingProgramLauncher.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using namespace patchwell_test;

// Each test gets its own home folder, test server, minisign key pair and temporary program folder.
// The tests read program starts and dialog messages back from mLauncher and mDialogs, and never
// look at a real program or a real dialog.
class PatchwellWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.Running());
        ASSERT_TRUE(mKeys.Ok());
        writeProgram(mProgDir.filePath(QStringLiteral("lumora")), QStringLiteral("1.0.0.0"));
        WriteRegistry(mServer.Url());
    }

    // The update address is written with a space on each side; the searches below still reach the
    // server with it. The public key line lets the update check verify the signed manifest, so a
    // bad signature later shows up as a failed search.
    void WriteRegistry(const QString& url) {
        writeFile(
            mHome.ConfigFolder() + QStringLiteral("/Brasko/Registry.ini"),
            QStringLiteral("[SOFTWARE\\Brasko\\LumoraTool]\r\nUpdateUrl= %1 \r\nUpdateIni=lumora.ini\r\n"
                           "ProgName=lumora\r\nUpdateKey=%2\r\n")
                .arg(url, mKeys.PublicKeyLine())
                .toUtf8());
    }

    void Publish(const QString& version, const QString& setupName, const QByteArray& setup,
                 const QByteArray& news) {
        const QStringList v = version.split(u'.');
        const QString path = mServer.Root() + QStringLiteral("/lumora.ini");
        writeFile(path, QStringLiteral("[Version]\r\nMajor=%1\r\nMinor=%2\r\nRelease=%3\r\nBuild=%4\r\n"
                                       "[Setup]\r\nName=%5\r\nSHA256=%6\r\n")
                                .arg(v[0], v[1], v[2], v[3], setupName, sha256Hex(setup))
                                .toUtf8() +
                            news);
        ASSERT_TRUE(mKeys.Sign(path));
    }

    // The window takes the temporary folder as its program folder. It is shown so that the
    // visibility checks in the tests can pass.
    std::unique_ptr<TfrmPatchwell> Open() {
        auto window = std::make_unique<TfrmPatchwell>(nullptr, mProgDir.path());
        window->show();
        return window;
    }

    // Looks the widget up by its object name anywhere in the window's children; a missing one
    // fails the test with that name.
    template <typename T>
    static T* Find(TfrmPatchwell& window, const char* name) {
        T* widget = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString Text(TfrmPatchwell& window, const char* name) {
        return Find<QLabel>(window, name)->text();
    }
    // The object name of the page the "Pages" stack shows, for example "PageStart" before any
    // search.
    static QString Page(TfrmPatchwell& window) {
        return Find<QStackedWidget>(window, "Pages")->currentWidget()->objectName();
    }
    // The button's click handler runs before this returns; whatever it starts may still go on
    // afterwards.
    static void Click(TfrmPatchwell& window, const char* button) {
        QTest::mouseClick(Find<QPushButton>(window, button), Qt::LeftButton);
    }

    TPrivateHome mHome;
    TTestServer mServer;
    TMinisignKeys mKeys;
    QTemporaryDir mProgDir;
    TRecordingProgramLauncher mLauncher;
    TScriptedUserDialogs mDialogs;
};

// The proxy radio buttons and the address field are hidden and disabled until the proxy box is
// checked. Checking the box selects the system proxy, choosing the own proxy shows the field, and
// unchecking the box hides all three again.
TEST_F(PatchwellWindowTest, ProxyChoicesShowAndHideTheirFields) {
    auto window = Open();
    auto* useProxy = Find<QCheckBox>(*window, "CheckBox1");
    auto* systemProxy = Find<QRadioButton>(*window, "RadioButton1");
    auto* ownProxy = Find<QRadioButton>(*window, "RadioButton2");
    auto* field = Find<QLineEdit>(*window, "EditProxy");
    EXPECT_EQ(Page(*window), QStringLiteral("PageStart"));
    EXPECT_FALSE(systemProxy->isVisible());
    EXPECT_FALSE(ownProxy->isEnabled());
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(Find<QLineEdit>(*window, "EditPassword")->echoMode(), QLineEdit::Password);

    QTest::mouseClick(useProxy, Qt::LeftButton);
    EXPECT_TRUE(systemProxy->isVisible() && systemProxy->isEnabled() && systemProxy->isChecked());
    EXPECT_TRUE(ownProxy->isVisible() && ownProxy->isEnabled());
    EXPECT_FALSE(field->isVisible());

    // The two radio buttons form one group, so choosing the own proxy unchecks the system one.
    ownProxy->click();
    EXPECT_FALSE(systemProxy->isChecked());
    EXPECT_TRUE(field->isVisible());

    QTest::mouseClick(useProxy, Qt::LeftButton);
    EXPECT_FALSE(systemProxy->isVisible() || ownProxy->isVisible() || field->isVisible());
    EXPECT_FALSE(systemProxy->isEnabled());
}

// The registry names a host under .invalid, which cannot be resolved, so only a proxy taken from
// http_proxy can reach the test server. The first case points http_proxy at the server and expects
// its host and port; the second removes the variable and expects both fields empty.
TEST_F(PatchwellWindowTest, SystemProxyFillsServerAndPort) {
    const QByteArray setup = "setup";
    writeFile(mServer.Root() + QStringLiteral("/setup.bin"), setup);
    Publish(QStringLiteral("1.0.0.0"), QStringLiteral("setup.bin"), setup, "");
    WriteRegistry(QStringLiteral("http://updates.lumora.invalid/"));
    // Kept so that the variable the tests were started with is put back after the loop.
    const QByteArray saved = qgetenv("http_proxy");
    struct TCase {
        QByteArray variable;
        QString server;
        QString port;
    };
    const TCase cases[] = {{"http://127.0.0.1:" + QByteArray::number(mServer.Port()),
                            QStringLiteral("127.0.0.1"), QString::number(mServer.Port())},
                           {QByteArray(), QString(), QString()}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.variable.toStdString());
        // An empty variable in a case means the variable is removed, not set to an empty value.
        c.variable.isEmpty() ? qunsetenv("http_proxy") : qputenv("http_proxy", c.variable);
        auto window = Open();
        QTest::mouseClick(Find<QCheckBox>(*window, "CheckBox1"), Qt::LeftButton);
        Click(*window, "btnSuchen");
        // Read after the search, these are the values the window gave the update object for the
        // system proxy. UseProxy is true in both cases because the box is checked.
        EXPECT_EQ(window->NvWebUpdate1->PrxyServer(), c.server);
        EXPECT_EQ(window->NvWebUpdate1->PrxyPort(), c.port);
        EXPECT_TRUE(window->NvWebUpdate1->UseProxy());
    }
    // qgetenv gives a null array only for an unset variable, so this restores an empty variable as
    // empty and an unset one as unset.
    saved.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", saved);
    // Through the proxy the check reached the server; directly the made-up host could not be found.
    EXPECT_EQ(mServer.Requests().front().line,
              QStringLiteral("GET http://updates.lumora.invalid/lumora.ini HTTP/1.1"));
}

TEST_F(PatchwellWindowTest, SearchThenInstallRunsASecondCheckAndStartsTheSetup) {
    const QByteArray setup(30000, 'w');
    writeFile(mServer.Root() + QStringLiteral("/setup.bin"), setup);
    Publish(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), setup, "[NEW]\r\nSchnellere Suche\r\n");
    auto window = Open();

    Click(*window, "btnSuchen");
    EXPECT_EQ(Page(*window), QStringLiteral("PageUpdates"));
    EXPECT_EQ(Text(*window, "StatusLine"),
              QStringLiteral("Die Suche nach Updates wurde erfolgreich abgeschlossen."));
    EXPECT_EQ(Text(*window, "Message"),
              QStringLiteral("Es stehen neue Updates für Ihre Anwendung zur Verfügung. Sie "
                             "können das Update nun\n\rherunterladen und installieren."));
    EXPECT_EQ(Text(*window, "CurrentVersion"), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(Text(*window, "NewVersion"), QStringLiteral("1.0.0.1"));
    EXPECT_TRUE(Find<QLabel>(*window, "ShowNews")->isVisible());
    // After a successful search the first progress bar stands at 50.
    EXPECT_EQ(Find<QProgressBar>(*window, "ProgressBar1")->value(), 50);
    EXPECT_EQ(Find<QPlainTextEdit>(*window, "News")->toPlainText(),
              QStringLiteral("Informationen zum Update:\n\nSchnellere Suche"));
    // The labels act as links: one opens the news page, the other goes back to the updates page.
    QTest::mouseClick(Find<QLabel>(*window, "ShowNews"), Qt::LeftButton);
    EXPECT_EQ(Page(*window), QStringLiteral("PageNews"));
    QTest::mouseClick(Find<QLabel>(*window, "lblNeuerungenSchliessen"), Qt::LeftButton);
    EXPECT_EQ(Page(*window), QStringLiteral("PageUpdates"));

    // A news section that is empty after [NEW] leaves the memo as it was.
    Publish(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), setup, "[NEW]\r\n");
    // Install is enabled here only because the search found an update.
    auto* install = Find<QPushButton>(*window, "btnInstallieren");
    ASSERT_TRUE(install->isEnabled());
    // The manifest now served has an empty news section. The memo check after the run therefore
    // shows that the second check left the news from the first one in place.
    Click(*window, "btnInstallieren");
    EXPECT_EQ(Page(*window), QStringLiteral("PageInstall"));
    EXPECT_FALSE(install->isEnabled()); // no second download while this one runs
    // The window hides itself once the setup has been started; the event loop must run for the
    // download to go on.
    processEventsUntil([&] { return !window->isVisible(); });

    EXPECT_EQ(Find<QPlainTextEdit>(*window, "News")->toPlainText(),
              QStringLiteral("Informationen zum Update:\n\nSchnellere Suche"));
    // One manifest request comes from each check, and only one request fetches the setup.
    EXPECT_EQ(mServer.Paths(QStringLiteral("GET")).count(QStringLiteral("/lumora.ini")),
              2); // a full second check
    EXPECT_EQ(mServer.Paths(QStringLiteral("GET")).count(QStringLiteral("/setup.bin")), 1);
    EXPECT_EQ(Find<QProgressBar>(*window, "ProgressBar2")->value(), 50); // the size was counted twice
    ASSERT_EQ(mLauncher.mStarts.size(), 1);
    // The setup is started from a "Webupates" folder, with no arguments.
    EXPECT_TRUE(mLauncher.mStarts[0].program.endsWith(QStringLiteral("/Webupates/setup.bin")));
    EXPECT_EQ(mLauncher.mStarts[0].arguments, QStringList());
    // The good path brings up no dialog at all.
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

// /usr/bin stands for a folder owned by a package manager. The found-update handler is called
// directly, without a search, so no request goes out. It clears `download`, shows the package
// manager text and leaves install disabled.
TEST_F(PatchwellWindowTest, APackageManagersFolderGetsNoInstallation) {
    TfrmPatchwell window(nullptr, QStringLiteral("/usr/bin"));
    window.show();
    auto* install = Find<QPushButton>(window, "btnInstallieren");

    // A found update is announced, but the package manager brings it.
    bool download = true;
    window.NvWebUpdate1->OnUpdateFound(window.NvWebUpdate1, download);
    EXPECT_FALSE(download);
    EXPECT_EQ(Text(window, "Message"), PackageManagerUpdateText());
    EXPECT_FALSE(install->isEnabled());

    // The slot is called directly because a click on the disabled button would do nothing. Even
    // so, it changes neither the page nor the message, starts no download and sends nothing to the
    // server.
    window.btnInstallierenClick();
    EXPECT_EQ(Page(window), QStringLiteral("PageStart")) << "the window does not go on to install";
    EXPECT_EQ(Text(window, "Message"), PackageManagerUpdateText());
    EXPECT_FALSE(window.NvWebUpdate1->IsDownloading());
    EXPECT_TRUE(mServer.Requests().isEmpty());
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());
}

TEST_F(PatchwellWindowTest, AFolderTheUserCannotWriteIsNamedSoAndGetsNoInstallation) {
    // The tests run as the superuser, who may write anywhere: a folder that is not there stands in.
    const QString closed = QDir(mProgDir.path()).filePath(QStringLiteral("fehlt"));
    TfrmPatchwell window(nullptr, closed);
    window.show();
    bool download = true;
    window.NvWebUpdate1->OnUpdateFound(window.NvWebUpdate1, download);
    EXPECT_FALSE(download);
    // The text names the folder as the update object holds it.
    EXPECT_EQ(Text(window, "Message"), ReadOnlyProgramFolderText(window.NvWebUpdate1->ProgDir()));
    EXPECT_FALSE(Find<QPushButton>(window, "btnInstallieren")->isEnabled());
    // As in the package manager case, the direct call starts no download and sends no request.
    window.btnInstallierenClick();
    EXPECT_FALSE(window.NvWebUpdate1->IsDownloading());
    EXPECT_TRUE(mServer.Requests().isEmpty());
}

// setup.exe is named in the manifest but never put on the server. The search succeeds, and the
// download then gets a 404.
TEST_F(PatchwellWindowTest, ErrorsAreShownAndTheWindowStaysUsable) {
    Publish(QStringLiteral("1.0.0.1"), QStringLiteral("setup.exe"), "not on the server", "");
    auto window = Open();
    Click(*window, "btnSuchen");
    Click(*window, "btnInstallieren");
    // The message names the missing file, and the status line reports the failure. The HTTP status
    // line goes to an error dialog, while the window stays on the updates page with install
    // enabled for another try.
    EXPECT_EQ(Text(*window, "Message"), QStringLiteral("Datei setup.exe nicht gefunden."));
    EXPECT_EQ(Text(*window, "StatusLine"),
              QStringLiteral("Die Suche nach Updates wurde nicht erfolgreich abgeschlossen."));
    EXPECT_EQ(Page(*window), QStringLiteral("PageUpdates"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Find<QPushButton>(*window, "btnInstallieren")->isEnabled());
    ASSERT_FALSE(mDialogs.mMessages.isEmpty());
    EXPECT_EQ(mDialogs.mMessages.back().text, QStringLiteral("HTTP/1.1 404 Not Found"));
    EXPECT_EQ(mDialogs.mMessages.back().kind, TMsgKind::Error);
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());

    // A signature that does not match: the unknown-error text, nothing started.
    writeFile(mServer.Root() + QStringLiteral("/lumora.ini.minisig"), "untrusted comment: x\n");
    Click(*window, "btnSuchen");
    EXPECT_EQ(Text(*window, "Message"), QStringLiteral("Ein unbekannter Fehler ist aufgetreten."));

    // Without registry values the address is "http://": no server to ask, and no connection to blame.
    QFile::remove(mHome.ConfigFolder() + QStringLiteral("/Brasko/Registry.ini"));
    auto bare = Open();
    EXPECT_EQ(bare->NvWebUpdate1->UpdateURL(), QStringLiteral("http://"));
    Click(*bare, "btnSuchen");
    // The message says that no server is set up, not that a connection failed.
    EXPECT_EQ(Text(*bare, "Message"), QStringLiteral("Es ist kein Update-Server eingerichtet."));
    EXPECT_EQ(Text(*bare, "StatusLine"),
              QStringLiteral("Die Suche nach Updates wurde nicht erfolgreich abgeschlossen."));
    EXPECT_TRUE(mLauncher.mStarts.isEmpty());
}

// The installed program now carries its version in the comma form "1, 2, 0, 5". The search fails
// on the integer conversion, shows exactly one error dialog with the conversion text and leaves
// install disabled.
TEST_F(PatchwellWindowTest, UnreadableInstalledVersionIsShownAsAnError) {
    Publish(QStringLiteral("1.0.0.1"), QStringLiteral("setup.bin"), "s", "");
    writeProgram(mProgDir.filePath(QStringLiteral("lumora")), QStringLiteral("1, 2, 0, 5"));
    auto window = Open();
    Click(*window, "btnSuchen");
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Error);
    EXPECT_TRUE(mDialogs.mMessages[0].text.contains(QStringLiteral("kein gültiger ganzzahliger Wert")));
    EXPECT_FALSE(Find<QPushButton>(*window, "btnInstallieren")->isEnabled());
}

} // namespace

// The offscreen platform must be set before QApplication is made, so windows can be shown without
// a display. QApplication must also exist before any test creates a widget.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
