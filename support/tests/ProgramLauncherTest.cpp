// SPDX-License-Identifier: MIT
#include "support/ProgramLauncher.h"

#include "support/RecordingProgramLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ProgramLauncher, ArgumentsReachTheProgramLiterallyInItsWorkingFolder) {
    QTemporaryDir folder;
    // A named pipe lets the test block on reading until the child has written its answer, with no
    // polling or sleeping.
    const QString fifo = folder.filePath(QStringLiteral("answer"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Shell syntax in an argument must stay text: no command line is ever built from it.
    const QString tricky = QStringLiteral("a b;$(touch injected) 'q' \"d\"");
    QString error;
    // With sh -c the word after the script becomes $0, so tricky arrives as $1 and the pipe as $2.
    // The script writes $1 and the working folder, so one read checks both.
    ASSERT_TRUE(programLauncher().StartProgram(QStringLiteral("/bin/sh"),
                                               {QStringLiteral("-c"),
                                                QStringLiteral("printf '%s|%s' \"$1\" \"$PWD\" > \"$2\""),
                                                QStringLiteral("sh"), tricky, fifo},
                                               folder.path(), &error))
        << error.toStdString();
    // Opening the pipe for reading waits until the started program has written and closed it.
    QFile answer(fifo);
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    // Both sides go through canonicalPath, so a temporary path that passes through a link still
    // matches the working folder the shell reports.
    EXPECT_EQ(QString::fromUtf8(answer.readAll()), tricky + u'|' + QDir(folder.path()).canonicalPath());
    // The file is missing because the $(...) inside the argument never reached a shell as syntax.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("injected"))));
}

TEST(ProgramLauncher, MissingProgramIsReported) {
    QString error;
    EXPECT_FALSE(
        programLauncher().StartProgram(QStringLiteral("/nonexistent/program"), {}, QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("program"))) << error.toStdString();
    // The message names only the file name of the program, not its folder, and ends with the
    // German text for "no such file".
    EXPECT_EQ(error, QStringLiteral("Das Programm \"program\" konnte nicht gestartet werden: "
                                    "Die Datei oder der Ordner wurde nicht gefunden"));

    // Even root cannot run a file that nobody may execute.
    const QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("kein-programm"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The file has read and write for the owner but no execute bit at all. The superuser bypasses
    // read and write checks, but exec still needs some execute bit, so the start fails with access
    // denied even as root.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    error.clear();
    EXPECT_FALSE(programLauncher().StartProgram(plain, {}, QString(), &error));
    EXPECT_EQ(error, QStringLiteral(
                         "Das Programm \"kein-programm\" konnte nicht gestartet werden: Zugriff verweigert"));
}

TEST(ProgramLauncher, RecordingLauncherStandsInWhileItLives) {
    {
        // While a TRecordingProgramLauncher lives, programLauncher() hands it out. Starts are
        // recorded rather than run, and mFailWith makes each start fail with that text.
        TRecordingProgramLauncher recorder;
        recorder.mFailWith = QStringLiteral("nein");
        QString error;
        EXPECT_FALSE(programLauncher().StartProgram(QStringLiteral("/bin/true"), {QStringLiteral("x")},
                                                    QStringLiteral("/tmp"), &error));
        EXPECT_EQ(error, QStringLiteral("nein"));
        ASSERT_EQ(recorder.mStarts.size(), 1);
        EXPECT_EQ(recorder.mStarts[0].arguments, QStringList{QStringLiteral("x")});
    }
    // Once the recorder's scope has ended, programLauncher() no longer returns a recorder.
    EXPECT_EQ(dynamic_cast<TRecordingProgramLauncher*>(&programLauncher()), nullptr);
}

} // namespace
