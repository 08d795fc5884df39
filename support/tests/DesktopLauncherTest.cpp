// SPDX-License-Identifier: MIT
#include "support/DesktopLauncher.h"

#include "support/RecordingProgramLauncher.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

/// Stands in for the desktop's program for local files: records what it is asked to open.
class TFileUrlHandler final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> mOpened;
public slots:
    void open(const QUrl& url) { mOpened.append(url); }
};

TEST(DesktopLauncher, OpensFilesAndFoldersThroughTheDesktop) {
    TFileUrlHandler handler;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &handler, "open");
    TDesktopLauncher launcher;
    QString error;
    EXPECT_TRUE(launcher.OpenInDefaultProgram(QStringLiteral("/home/anna/Urlaub 2009/IMG 1.jpg"), &error));
    EXPECT_TRUE(launcher.OpenInDefaultProgram(QStringLiteral("/home/anna/Urlaub 2009/"), &error));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(handler.mOpened.size(), 2);
    EXPECT_EQ(handler.mOpened[0].toLocalFile(), QStringLiteral("/home/anna/Urlaub 2009/IMG 1.jpg"));
    EXPECT_EQ(handler.mOpened[1].toLocalFile(), QStringLiteral("/home/anna/Urlaub 2009/"));
}

TEST(DesktopLauncher, IsTheSystemLauncherOnceInstalledAndTestsStillStandIn) {
    QString error;
    EXPECT_FALSE(programLauncher().OpenInDefaultProgram(QStringLiteral("/tmp"), &error))
        << "the built-in launcher has no desktop";
    EXPECT_TRUE(error.contains(QStringLiteral("/tmp"))) << error.toStdString();
    InstallDesktopLauncher();
    EXPECT_NE(dynamic_cast<TDesktopLauncher*>(&programLauncher()), nullptr);
    {
        TRecordingProgramLauncher recorder;
        programLauncher().OpenInDefaultProgram(QStringLiteral("/tmp/a b.jpg"), nullptr);
        EXPECT_EQ(recorder.mOpened, QStringList{QStringLiteral("/tmp/a b.jpg")});
    }
    EXPECT_NE(dynamic_cast<TDesktopLauncher*>(&programLauncher()), nullptr);
    setSystemProgramLauncher(nullptr);
    EXPECT_EQ(dynamic_cast<TDesktopLauncher*>(&programLauncher()), nullptr);
}

} // namespace

#include "DesktopLauncherTest.moc"
