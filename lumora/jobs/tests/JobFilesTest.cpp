// SPDX-License-Identifier: MIT
#include "lumora/jobs/JobFiles.h"

#include "lumora/jobs/tests/JobTestSupport.h"
#include "support/NativePath.h"

#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

class JobFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QString path(const QString& name) const { return mDir.filePath(name); }
    QTemporaryDir mDir;
};

TEST_F(JobFilesTest, MoveNeverReplacesAndFailsWithoutTouchingEitherFile) {
    struct TCase {
        const char* name;
        bool targetExists;
        bool sourceExists;
        const char* target;
        bool moved;
    };
    const TCase cases[] = {
        {"free target", false, true, "ziel/bild.jpg", true},
        {"taken target", true, true, "ziel/bild.jpg", false},
        {"source gone", false, false, "ziel/bild.jpg", false},
        {"target folder missing", false, true, "fehlt/bild.jpg", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("bild.jpg"));
        const QString target = dir.filePath(QLatin1String(c.target));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ziel")));
        if (c.sourceExists) {
            writeAll(source, "quelle");
        }
        if (c.targetExists) {
            writeAll(target, "vorhanden");
        }
        QString error;
        EXPECT_EQ(MoveFileNoReplace(source, target, &error), c.moved);
        if (c.moved) {
            EXPECT_EQ(readAll(target), QByteArray("quelle"));
            EXPECT_FALSE(QFile::exists(source));
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(QFile::exists(source), c.sourceExists);
            if (c.sourceExists) {
                EXPECT_EQ(readAll(source), QByteArray("quelle"));
            }
            if (c.targetExists) {
                EXPECT_EQ(readAll(target), QByteArray("vorhanden"));
            }
        }
    }
}

TEST_F(JobFilesTest, ALinkIsNeverMovedNorMovedOntoAndTheReasonSaysSo) {
    ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("draussen")));
    writeAll(path(QStringLiteral("draussen/victim.jpg")), "fremd");
    writeAll(path(QStringLiteral("bild.jpg")), "quelle");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("draussen/victim.jpg")), path(QStringLiteral("ziel.jpg"))));
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("draussen/victim.jpg")), path(QStringLiteral("verweis.jpg"))));
    const QString linkReason = QStringLiteral("symbolische Verknüpfung");

    QString error;
    EXPECT_FALSE(
        MoveFileNoReplace(path(QStringLiteral("bild.jpg")), path(QStringLiteral("ziel.jpg")), &error));
    EXPECT_TRUE(error.contains(linkReason)) << error.toStdString();
    error.clear();
    EXPECT_FALSE(
        MoveFileNoReplace(path(QStringLiteral("verweis.jpg")), path(QStringLiteral("neu.jpg")), &error));
    EXPECT_TRUE(error.contains(linkReason)) << error.toStdString();

    EXPECT_EQ(readAll(path(QStringLiteral("bild.jpg"))), QByteArray("quelle"));
    EXPECT_EQ(readAll(path(QStringLiteral("draussen/victim.jpg"))), QByteArray("fremd"));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("ziel.jpg"))).symLinkTarget(),
              path(QStringLiteral("draussen/victim.jpg")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("neu.jpg"))));
}

TEST_F(JobFilesTest, FoldersAJobMovesIntoMustBeRealFolders) {
    const std::filesystem::path base = NativePath(mDir.path());
    ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("Canon/EOS")));
    ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("draussen")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("draussen")), path(QStringLiteral("Canon/EOS/20091231"))));
    writeAll(path(QStringLiteral("Datei")), "x");
    struct TCase {
        const char* folder;
        const char* reason; ///< empty: the folder may be used
    };
    const TCase cases[] = {
        {"Canon/EOS", ""},
        {"Canon/EOS/neu/tiefer", ""},
        {"Canon/EOS/20091231", "/Canon/EOS/20091231\" ist eine symbolische Verknüpfung"},
        {"Canon/EOS/20091231/x", "/Canon/EOS/20091231\" ist eine symbolische Verknüpfung"},
        {"Datei/20091231", "Ein Teil des Pfades ist kein Ordner"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.folder);
        QString error;
        const bool real = RealFoldersBelow(base, base / c.folder, &error);
        EXPECT_EQ(real, *c.reason == '\0');
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    EXPECT_TRUE(entriesOf(path(QStringLiteral("draussen"))).isEmpty());
}

TEST_F(JobFilesTest, MakeFolderPathReportsWhatItCreated) {
    QStringList created;
    QString error;
    ASSERT_TRUE(MakeFolderPath(path(QStringLiteral("Canon/EOS 400D/20091231")), &created, &error));
    EXPECT_EQ(created, (QStringList{path(QStringLiteral("Canon")), path(QStringLiteral("Canon/EOS 400D")),
                                    path(QStringLiteral("Canon/EOS 400D/20091231"))}));
    created.clear();
    ASSERT_TRUE(MakeFolderPath(path(QStringLiteral("Canon/EOS 400D/20091231")), &created, &error));
    EXPECT_TRUE(created.isEmpty());

    writeAll(path(QStringLiteral("datei")), "x");
    EXPECT_FALSE(MakeFolderPath(path(QStringLiteral("datei/unter")), &created, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(created.isEmpty());
}

TEST_F(JobFilesTest, KeepRefusesAnExistingFileReplaceReplacesIt) {
    const QString file = path(QStringLiteral("bericht.txt"));
    writeAll(file, "alt");
    QString error;
    EXPECT_FALSE(WriteJobFile(file, "neu", TExisting::Keep, &error));
    EXPECT_EQ(readAll(file), QByteArray("alt"));
    EXPECT_TRUE(error.contains(QStringLiteral("bericht.txt")));
    EXPECT_TRUE(WriteJobFile(file, "neu", TExisting::Replace, &error));
    EXPECT_EQ(readAll(file), QByteArray("neu"));
    EXPECT_TRUE(WriteJobFile(file, "neuer", TExisting::ReplaceNoFollow, &error));
    EXPECT_EQ(readAll(file), QByteArray("neuer"));
}

TEST_F(JobFilesTest, AWriteThatHitsTheSizeLimitLeavesTheOldFileWhole) {
    const QString file = path(QStringLiteral("protokoll.txt"));
    writeAll(file, "alter Inhalt");
    // A full disk, as far as this process is concerned: no file may grow beyond 4 KiB.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = WriteJobFile(file, QByteArray(64 * 1024, 'x'), TExisting::Replace, &error);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(file), QByteArray("alter Inhalt"));
    EXPECT_EQ(entriesOf(mDir.path()), QStringList{QStringLiteral("protokoll.txt")});
}

TEST_F(JobFilesTest, AStreamedFileAppearsOnlyOnCommit) {
    const QString file = path(QStringLiteral("alle.html"));
    {
        TJobFileWriter writer;
        QString error;
        ASSERT_TRUE(writer.Open(file, TExisting::Replace, &error));
        ASSERT_TRUE(writer.Write("<html>", &error));
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_TRUE(entriesOf(mDir.path()).isEmpty());

    TJobFileWriter writer;
    QString error;
    ASSERT_TRUE(writer.Open(file, TExisting::Replace, &error));
    ASSERT_TRUE(writer.Write("<html>", &error));
    ASSERT_TRUE(writer.Write("</html>", &error));
    ASSERT_TRUE(writer.Commit(&error));
    EXPECT_EQ(readAll(file), QByteArray("<html></html>"));
}

} // namespace
