// SPDX-License-Identifier: MIT
#include "support/DesktopLauncher.h"

#include "support/RecordingProgramLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

/// Stands in for the desktop's program for local files: records what it is asked to open.
class TFileUrlHandler final : public QObject {
    Q_OBJECT
public:
    // URLs in the order the open slot received them.
    QList<QUrl> mOpened;
public slots:
    void open(const QUrl& url) { mOpened.append(url); }
};

/// A search path holding only a stand-in for xdg-open, which notes its argument and ends with the exit
/// status written into its folder; the real search path comes back at the end.
class TFakeOpener {
public:
    TFakeOpener() : mOldPath(qgetenv("PATH")) {
        const QString script = mFolder.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        // EXPECT is used rather than ASSERT, because gtest's fatal assertions cannot be used
        // inside a constructor.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Shell built-ins only: the search path holds nothing else.
        file.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nread status < '%2'\nexit \"$status\"\n")
                .arg(mFolder.filePath(QStringLiteral("geoeffnet")),
                     mFolder.filePath(QStringLiteral("status")))
                .toUtf8());
        file.close();
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The search path becomes only the temporary folder, so a lookup of xdg-open finds the
        // script and nothing else.
        qputenv("PATH", QFile::encodeName(mFolder.path()));
    }
    ~TFakeOpener() { qputenv("PATH", mOldPath); }
    TFakeOpener(const TFakeOpener&) = delete;
    TFakeOpener& operator=(const TFakeOpener&) = delete;

    // Each run of the script reads this file with `read status`, so the status must be written
    // before the launcher starts the opener.
    void SetExitStatus(int status) {
        QFile file(mFolder.filePath(QStringLiteral("status")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(status) + '\n');
    }
    /// The arguments of every run, one line each.
    QStringList Opened() const {
        // Every run appends one line to this file. Before the first run the file is missing, which
        // gives an empty list.
        QFile file(mFolder.filePath(QStringLiteral("geoeffnet")));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

private:
    QTemporaryDir mFolder;
    QByteArray mOldPath;
};

/// Waits until every opener this test started has ended; its answer is handled on the way.
void waitForOpeners() {
    // Only processes parented to the application object are found. waitForFinished runs the
    // process's event handling, so the launcher's late-failure callback has run when this returns.
    for (QProcess* opener : QCoreApplication::instance()->findChildren<QProcess*>()) {
        opener->waitForFinished();
    }
}

// For every exit status, OpenInDefaultProgram returns true and leaves the error empty, because it
// only starts the opener. A non-zero status shows up later, only through the callback, as one
// message: 3 means no program, 2 means not found, and any other value, such as 4, reports its
// number.
TEST(DesktopLauncher, OpensThroughXdgOpenAndTellsWhenNoProgramTookTheFile) {
    TFakeOpener opener;
    TDesktopLauncher launcher;
    const struct {
        int exitStatus;
        QString lateFailure; ///< empty: none
    } cases[] = {
        {0, {}},
        {3, QStringLiteral("\"/home/anna/Urlaub 2009/IMG 1.jpg\" konnte nicht geöffnet werden: Es ist kein "
                           "Programm eingerichtet, das sie öffnen kann.")},
        {2, QStringLiteral(
                "\"/home/anna/Urlaub 2009/IMG 1.jpg\" konnte nicht geöffnet werden: Die Datei oder der "
                "Ordner wurde nicht gefunden.")},
        {4,
         QStringLiteral("\"/home/anna/Urlaub 2009/IMG 1.jpg\" konnte nicht geöffnet werden: Das Öffnen ist "
                        "fehlgeschlagen (Fehler 4).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitStatus);
        opener.SetExitStatus(c.exitStatus);
        QStringList late;
        QString error;
        EXPECT_TRUE(launcher.OpenInDefaultProgram(QStringLiteral("/home/anna/Urlaub 2009/IMG 1.jpg"), &error,
                                                  [&late](const QString& text) { late.append(text); }));
        EXPECT_TRUE(error.isEmpty());
        waitForOpeners();
        EXPECT_EQ(late, c.lateFailure.isEmpty() ? QStringList() : QStringList{c.lateFailure});
    }
    // A folder as well; each path is one argument, blanks and all.
    opener.SetExitStatus(0);
    EXPECT_TRUE(launcher.OpenInDefaultProgram(QStringLiteral("/home/anna/Urlaub 2009/"), nullptr, {}));
    waitForOpeners();
    // Four runs with the file path from the loop, then the folder. Each path is one line intact,
    // blanks included, which shows that each one reached the script as a single argument.
    EXPECT_EQ(opener.Opened(), (QStringList(4, QStringLiteral("/home/anna/Urlaub 2009/IMG 1.jpg"))
                                << QStringLiteral("/home/anna/Urlaub 2009/")));
}

// With an empty folder as the search path there is no xdg-open. The launcher then falls back to
// QDesktopServices, which passes the file URL to the handler registered for "file".
TEST(DesktopLauncher, WithoutXdgOpenAsksQtAndOtherwiseSaysWhatIsMissing) {
    const QTemporaryDir empty;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    TDesktopLauncher launcher;
    TFileUrlHandler handler;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &handler, "open");
    QString error;
    EXPECT_TRUE(
        launcher.OpenInDefaultProgram(QStringLiteral("/home/anna/Urlaub 2009/IMG 1.jpg"), &error, {}));
    // The handler is removed here, so the second call below has neither xdg-open nor a URL
    // handler.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(handler.mOpened.size(), 1);
    EXPECT_EQ(handler.mOpened[0].toLocalFile(), QStringLiteral("/home/anna/Urlaub 2009/IMG 1.jpg"));

    // Offscreen, Qt has no other way either.
    EXPECT_FALSE(launcher.OpenInDefaultProgram(QStringLiteral("/tmp/a.jpg"), &error, {}));
    // The error names the path and says that xdg-utils is missing.
    EXPECT_EQ(error,
              QStringLiteral("\"/tmp/a.jpg\" konnte nicht geöffnet werden: Es ist kein Programm zum Öffnen "
                             "von Dateien eingerichtet (xdg-open aus dem Paket xdg-utils fehlt)."));
    // The search path is restored only here, after every check above has run.
    qputenv("PATH", oldPath);
}

// The built-in launcher fails for any path and names it in the error. After InstallDesktopLauncher
// the system launcher is a TDesktopLauncher, and setSystemProgramLauncher(nullptr) takes it away
// again.
TEST(DesktopLauncher, IsTheSystemLauncherOnceInstalledAndTestsStillStandIn) {
    QString error;
    EXPECT_FALSE(programLauncher().OpenInDefaultProgram(QStringLiteral("/tmp"), &error, {}))
        << "the built-in launcher has no desktop";
    EXPECT_TRUE(error.contains(QStringLiteral("/tmp"))) << error.toStdString();
    InstallDesktopLauncher();
    EXPECT_NE(dynamic_cast<TDesktopLauncher*>(&programLauncher()), nullptr);
    {
        // While the recorder lives, programLauncher() sends calls to it and nothing reaches
        // xdg-open. After its scope the desktop launcher is back.
        TRecordingProgramLauncher recorder;
        programLauncher().OpenInDefaultProgram(QStringLiteral("/tmp/a b.jpg"), nullptr, {});
        EXPECT_EQ(recorder.mOpened, QStringList{QStringLiteral("/tmp/a b.jpg")});
    }
    EXPECT_NE(dynamic_cast<TDesktopLauncher*>(&programLauncher()), nullptr);
    setSystemProgramLauncher(nullptr);
    EXPECT_EQ(dynamic_cast<TDesktopLauncher*>(&programLauncher()), nullptr);
}

} // namespace

#include "DesktopLauncherTest.moc"
