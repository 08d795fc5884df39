// SPDX-License-Identifier: MIT
#include "support/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void touch(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

/// A prefix as a build or an installation lays it out: <root>/bin holds the programs.
class InstallLayoutTest : public ::testing::Test {
protected:
    QTemporaryDir mRoot;
    QString bin() const { return mRoot.filePath(QStringLiteral("bin")); }
    QString beside(const char* relative) const { return QDir(bin()).filePath(QString::fromUtf8(relative)); }
    QString installed(const char* relative) const {
        return mRoot.filePath(QStringLiteral("share/lumora/") + QString::fromUtf8(relative));
    }
};

TEST_F(InstallLayoutTest, RuntimeFilesAreFoundBesideTheProgramFirstThenInShare) {
    ASSERT_TRUE(QDir().mkpath(bin()));
    touch(beside("help/110.html"));
    touch(installed("help/110.html"));
    touch(installed("help/120.html"));

    struct TCase {
        const char* relative;
        QString expected;
    } const cases[] = {
        {"help/110.html", beside("help/110.html")},    // a build tree wins over an older installation
        {"help/120.html", installed("help/120.html")}, // installed: bin/../share/lumora
        {"help/999.html", beside("help/999.html")},    // nowhere: the place beside the program
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(FindRuntimeFile(bin(), QString::fromUtf8(c.relative)),
                  QDir::toNativeSeparators(c.expected));
    }
    // The program folder as the programs keep it, with its trailing separator.
    EXPECT_EQ(FindRuntimeFile(bin() + QDir::separator(), QStringLiteral("help/120.html")),
              QDir::toNativeSeparators(installed("help/120.html")));
}

TEST_F(InstallLayoutTest, TheDistributionsTreeBelongsToThePackageManager) {
    // The superuser may write there, and still only the package manager replaces those files.
    EXPECT_TRUE(UpdatesComeFromPackageManager(QStringLiteral("/usr/bin")));
    EXPECT_TRUE(UpdatesComeFromPackageManager(QStringLiteral("/usr/bin/")));
    EXPECT_TRUE(UpdatesComeFromPackageManager(QStringLiteral("/usr/lib/../bin")));
    // A link elsewhere that leads into /usr counts where it leads.
    const QString link = mRoot.filePath(QStringLiteral("programs"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), link));
    EXPECT_TRUE(UpdatesComeFromPackageManager(link));

    // A folder of one's own, as a build or a copy in the home folder, takes updates.
    ASSERT_TRUE(QDir().mkpath(bin()));
    EXPECT_FALSE(UpdatesComeFromPackageManager(bin()));
    EXPECT_FALSE(UpdatesComeFromPackageManager(bin() + QDir::separator()));
}

/// Asks, as the unprivileged user "nobody" in a child process (so a folder's permissions apply although the
/// tests run as the superuser), whether `folder` is writable and whether it belongs to the package
/// manager: 0 writable, 1 not writable, 2 the package manager's (wrongly, for a folder of a user).
int answerAsNobody(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(3);
        }
        const QString name = QFile::decodeName(path);
        ::_exit(UpdatesComeFromPackageManager(name) ? 2 : ProgramFolderWritable(name) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST_F(InstallLayoutTest, AFolderTheUserCannotWriteIsReadOnlyNotThePackageManagers) {
    if (::geteuid() != 0) {
        // Without the superuser the test cannot become another user; its own write bit decides instead.
        ASSERT_TRUE(QDir().mkpath(bin()));
        const QFileDevice::Permissions readable = QFile::ReadOwner | QFile::ExeOwner;
        EXPECT_TRUE(ProgramFolderWritable(bin())) << "the user's own folder takes updates";
        ASSERT_TRUE(QFile::setPermissions(bin(), readable));
        EXPECT_FALSE(ProgramFolderWritable(bin())) << "a folder closed to the user takes none";
        EXPECT_FALSE(UpdatesComeFromPackageManager(bin())) << "but is no package manager's folder";
        QFile::setPermissions(bin(), readable | QFile::WriteOwner);
        return;
    }
    ASSERT_TRUE(QFile::setPermissions(mRoot.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QDir().mkpath(bin()));
    const QFileDevice::Permissions everybody = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(bin(), everybody));
    EXPECT_EQ(answerAsNobody(bin()), 0) << "a folder open to everybody takes updates";

    ASSERT_TRUE(QFile::setPermissions(bin(), everybody & ~QFileDevice::WriteOther));
    EXPECT_EQ(answerAsNobody(bin()), 1) << "the owner's folder is closed to other users, and no more";
    EXPECT_FALSE(ProgramFolderWritable(mRoot.filePath(QStringLiteral("gibt-es-nicht"))));
}

} // namespace
