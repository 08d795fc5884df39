// SPDX-License-Identifier: MIT
#include "support/widgets/ShellTools.h"

#include "support/widgets/FilePropertiesWindow.h"
#include "support/widgets/ProgramIcons.h"
#include "support/widgets/ScriptedUserDialogs.h"
#include "support/widgets/SoundPlayer.h"
#include "support/widgets/UserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAudioDevice>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMediaDevices>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each case scripts one answer of the path dialog. The expected result is the folder with native
// separators and without a trailing separator (except on the root), and an empty string for a
// cancel or for a path that is not an existing folder. The given title must reach the dialog
// exactly once, and no message may appear.
TEST(BrowseForFolder, GivesTheChosenFolderInNativeFormOrNothing) {
    const QTemporaryDir dir;
    const QString folder = QDir::toNativeSeparators(dir.path());
    const std::pair<QString, QString> cases[] = {
        {dir.path(), folder},
        {dir.path() + u'/', folder},                                          // no trailing separator
        {QStringLiteral("/"), QDir::toNativeSeparators(QStringLiteral("/"))}, // except for the root
        {QString(), QString()},                                               // cancel
        {dir.filePath(QStringLiteral("fehlt")), QString()},                   // no file-system folder
    };
    for (const auto& [answer, expected] : cases) {
        SCOPED_TRACE(answer.toStdString());
        // A new scripted object in every case keeps the titles and messages recorded in earlier
        // cases out of this case's checks.
        TScriptedUserDialogs dialogs;
        dialogs.mPathAnswers.push_back(answer);
        EXPECT_EQ(BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen")), expected);
        EXPECT_EQ(dialogs.mDialogTitles, QStringList{QStringLiteral("Ordner auswählen")});
        EXPECT_TRUE(dialogs.mMessages.isEmpty());
    }
}

/// Sets an environment variable for the lifetime of the object.
class TScopedEnvironment {
public:
    // The constructor records whether the variable existed, separately from its old value. This
    // lets the destructor tell a variable that was set to empty from one that was absent.
    TScopedEnvironment(const char* name, const QByteArray& value)
        : mName(name), mHad(qEnvironmentVariableIsSet(name)), mOld(qgetenv(name)) {
        qputenv(name, value);
    }
    // An existing variable gets its old value back. A variable the object created is removed, so
    // it does not outlive the test.
    ~TScopedEnvironment() {
        if (mHad) {
            qputenv(mName, mOld);
        } else {
            qunsetenv(mName);
        }
    }
    // Copying is deleted because each copy would restore, or remove, the variable again when
    // destroyed.
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, and the destructor uses it. The caller's string must therefore
    // outlive the object; string literals do.
    const char* mName;
    bool mHad;
    QByteArray mOld;
};

// Redirects HOME and XDG_CONFIG_HOME into a temporary folder and writes a user-dirs file whose
// pictures entry is "Bilder". Each of the four dialog kinds is then opened eight times, and the
// folders it was told to start in are compared, in call order, with the four rules in the comments
// below. The rules are numbered by priority, not by the order in which they are exercised.
TEST(DialogStartFolder, EveryDialogOpensWhereThePhotosAre) {
    const QTemporaryDir home;
    // The two scoped variables are declared after `home`, so they are destroyed first: the
    // environment is put back before the temporary folder is removed.
    const TScopedEnvironment homeVariable("HOME", home.path().toLocal8Bit());
    const TScopedEnvironment configVariable("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
    {
        QFile userDirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
        // The value is written relative to $HOME, which points at the temporary folder, so the
        // pictures folder resolves to `home`/Bilder.
        userDirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    }
    const auto native = [&home](const char* name) {
        return QDir::toNativeSeparators(home.filePath(name));
    };
    // "Bilder" is the pictures folder. "Fotos" is the folder the edit names. "Letzter" holds the
    // scripted answers.
    for (const char* folder : {"Bilder", "Fotos", "Letzter"}) {
        ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromUtf8(folder)));
    }
    // An empty file is enough. An edit that names this file must lead to the folder that holds it.
    QFile photo(home.filePath(QStringLiteral("Fotos/IMG_1.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();

    // Each dialog of the program, the way its callers open it.
    using TDialog = std::function<void(const QString& folderEdit)>;
    // Each lambda receives the folder-edit text and opens one dialog kind. Its return value is
    // dropped because only the start folder is checked.
    const std::pair<const char*, TDialog> dialogs[] = {
        {"folder",
         [](const QString& e) {
             BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner"), e);
         }},
        {"open",
         [](const QString& e) {
             ChooseOpenFile(QStringLiteral("Datei suchen"), QString(), e);
         }},
        {"open several",
         [](const QString& e) {
             ChooseOpenFiles(QStringLiteral("Bild"), QString(), e);
         }},
        {"save",
         [](const QString& e) {
             ChooseSaveFile(QStringLiteral("Speichern"), QString(), e);
         }},
    };
    for (const auto& [kind, open] : dialogs) {
        SCOPED_TRACE(kind);
        // The object records the start folder of every open in this iteration in mDialogFolders.
        // The expected list below therefore covers only this dialog kind.
        TScriptedUserDialogs scripted; // a fresh run: nothing remembered
        // 1. The folder edit names a folder, or a file in one.
        open(native("Fotos"));
        open(native("Fotos/IMG_1.jpg"));
        // 3. Nothing in the edit (or a folder that is gone), nothing chosen yet: the pictures folder.
        open(QString());
        open(native("gibt es nicht"));
        // 2. Once something was chosen in this dialog, it starts there, unless the edit names a folder.
        scripted.mPathAnswers = {native("Letzter"), native("Letzter/neu.csv")};
        scripted.mPathListAnswers = {{native("Letzter/IMG_2.jpg")}};
        // This open still starts in the pictures folder, since nothing has been chosen yet, and it
        // chooses the scripted answer. The next open starts in "Letzter", and the one after that
        // follows the edit back to "Fotos".
        open(QString());
        open(QString());
        open(native("Fotos"));
        // 4. Without a pictures folder, and with what was chosen gone again: the home folder.
        ASSERT_TRUE(QDir(home.filePath(QStringLiteral("Bilder"))).removeRecursively());
        ASSERT_TRUE(QDir(home.filePath(QStringLiteral("Letzter"))).removeRecursively());
        open(QString());
        // There is one entry per open above, in call order: two from the edit ("Fotos"), two from
        // the pictures folder, one more before anything is chosen, the remembered "Letzter", the
        // edit again, and finally home.
        const QStringList expected{
            native("Fotos"),  native("Fotos"),   native("Bilder"), native("Bilder"),
            native("Bilder"), native("Letzter"), native("Fotos"),  QDir::toNativeSeparators(home.path())};
        // Joining both lists into one string makes a failure print the whole sequence instead of
        // the first differing index.
        EXPECT_EQ(scripted.mDialogFolders.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // The removed folders are recreated so the next dialog kind starts from the same files.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Bilder")));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Letzter")));
    }
}

// Folders are remembered per dialog title. The folder dialog receives the temporary folder as its
// answer, while the save dialog receives an empty answer, which is a cancel. Only the first title
// may then start in that folder.
TEST(DialogStartFolder, EachDialogRemembersItsOwnFolder) {
    const QTemporaryDir dir;
    TScriptedUserDialogs scripted;
    scripted.mPathAnswers = {dir.path(), QString()};
    ChooseFolder(QStringLiteral("Ordner auswählen"));
    ChooseSaveFile(QStringLiteral("Speichern als ..."), QString());
    EXPECT_EQ(DialogStartFolder(QStringLiteral("Ordner auswählen"), QString()),
              QDir::toNativeSeparators(dir.path()));
    EXPECT_NE(DialogStartFolder(QStringLiteral("Speichern als ..."), QString()),
              QDir::toNativeSeparators(dir.path()))
        << "another dialog, and a cancel remembers nothing";
}

/// The icon theme settings of the application, put back when the object ends.
class TSavedIconTheme {
public:
    TSavedIconTheme()
        : mName(QIcon::themeName()), mFallback(QIcon::fallbackThemeName()),
          mPaths(QIcon::themeSearchPaths()) {}
    // All three settings are put back, so the empty or changed theme of one test does not reach
    // the icon lookups of later tests.
    ~TSavedIconTheme() {
        QIcon::setThemeSearchPaths(mPaths);
        QIcon::setFallbackThemeName(mFallback);
        QIcon::setThemeName(mName);
    }
    TSavedIconTheme(const TSavedIconTheme&) = delete;
    TSavedIconTheme& operator=(const TSavedIconTheme&) = delete;

private:
    QString mName;
    QString mFallback;
    QStringList mPaths;
};

// Rendering at a fixed 16x16 size lets icons from different sources, theme or resources, be
// compared pixel by pixel.
QImage pictureOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

// The theme search path is pointed at an empty temporary folder, with a theme name that has
// nothing there, so no themed icon can be found. Every icon in the resources must then come back
// from ProgramIcon as exactly the resource picture, and it must not be fully transparent.
TEST(ProgramIcons, OwnPicturesStandInWhereTheThemeHasNone) {
    const TSavedIconTheme saved;
    const QTemporaryDir emptyThemes;
    QIcon::setThemeSearchPaths({emptyThemes.path()});
    QIcon::setThemeName(QStringLiteral("leer"));
    QIcon::setFallbackThemeName(QStringLiteral("leer"));

    // The assertion keeps the loop below from passing while checking nothing.
    const QStringList own = QDir(QStringLiteral(":/lumora/icons")).entryList();
    ASSERT_FALSE(own.isEmpty());
    for (const QString& file : own) {
        // completeBaseName drops only the last extension, so a resource such as "folder-open.svg"
        // yields the name "folder-open".
        const QString name = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        const QImage picture = pictureOf(ProgramIcon(name));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture, pictureOf(OwnIcon(name)));
        // The scan stops at the first pixel with non-zero alpha; both loop conditions test
        // `drawn`.
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y) {
            for (int x = 0; x < picture.width() && !drawn; ++x) {
                drawn = qAlpha(picture.pixel(x, y)) != 0;
            }
        }
        EXPECT_TRUE(drawn) << "not a blank picture";
    }
    // The file need not exist. Only its name leads to the generic image picture, which comes from
    // the resources here because the theme is empty.
    EXPECT_EQ(pictureOf(TFileTypeIconProvider().icon(QFileInfo(QStringLiteral("/fotos/IMG_1.jpg")))),
              pictureOf(OwnIcon(QStringLiteral("image-x-generic"))));
    // An unknown name gives a null icon, not some placeholder picture.
    EXPECT_TRUE(OwnIcon(QStringLiteral("gibt-es-nicht")).isNull());
}

// An empty theme name stands in for a session without a desktop. SetUpIconTheme must then select
// the program's theme name, and the assertion stops the test if that theme is not installed.
TEST(ProgramIcons, WithoutADesktopTheInstalledThemeIsUsed) {
    const TSavedIconTheme saved;
    QIcon::setThemeName(QString()); // what Qt finds without a desktop
    SetUpIconTheme();
    ASSERT_EQ(QIcon::themeName(), QLatin1String(ProgramIconThemeName))
        << "scripts/install-deps.sh installs the icon theme";
    // For an icon built from a theme, name() returns the theme name it was looked up by. This
    // shows the picture comes from the installed theme rather than from the resources.
    EXPECT_EQ(ProgramIcon(QStringLiteral("folder-open")).name(), QStringLiteral("folder-open"));
    // The theme has no JPEG picture of its own; its generic image picture stands in.
    EXPECT_EQ(TFileTypeIconProvider().icon(QFileInfo(QStringLiteral("/fotos/IMG_1.jpg"))).name(),
              QStringLiteral("image-x-generic"));
}

TEST(ShowFileProperties, OpensANonModalWindowWithTheFileFacts) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bild 1.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();
    // Owner read and write plus group read is the rw-r----- text expected below.
    ASSERT_TRUE(
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    QWidget owner;
    // A missing file makes the call fail without creating a window under the owner.
    EXPECT_FALSE(ShowFileProperties(&owner, dir.filePath(QStringLiteral("fehlt.jpg"))));
    EXPECT_TRUE(owner.findChildren<TFilePropertiesWindow*>().isEmpty());

    // The path is passed with native separators, while the expected folder below is also native.
    // The window is found as a child of `owner`, and there must be exactly one.
    ASSERT_TRUE(ShowFileProperties(&owner, QDir::toNativeSeparators(path)));
    const auto windows = owner.findChildren<TFilePropertiesWindow*>();
    ASSERT_EQ(windows.size(), 1);
    TFilePropertiesWindow* window = windows.front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->valueOf(QStringLiteral("Name:")), QStringLiteral("Bild 1.jpg"));
    EXPECT_EQ(window->valueOf(QStringLiteral("Ordner:")), QDir::toNativeSeparators(dir.path()));
    // The check uses containment because the value may hold more than the byte count. The count is
    // formatted by the current locale, so grouping separators match those QLocale writes.
    EXPECT_TRUE(window->valueOf(QStringLiteral("Größe:"))
                    .contains(QLocale().toString(2048) + QStringLiteral(" Bytes")));
    EXPECT_EQ(window->valueOf(QStringLiteral("Rechte:")), QStringLiteral("rw-r-----"));
    EXPECT_EQ(window->valueOf(QStringLiteral("Geändert:")),
              QFileInfo(path).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
}

// An unchanged player source shows that no file was loaded. The missing file is played with sounds
// on, the present one with sounds off.
TEST(PlaySoundFile, DisabledOrMissingSoundsAreSilent) {
    const QTemporaryDir dir;
    TSoundPlayer* player = TSoundPlayer::instance();
    ASSERT_NE(player, nullptr);
    const QUrl before = player->source();
    PlaySoundFile(dir.filePath(QStringLiteral("fehlt.wav")), true);
    EXPECT_EQ(player->source(), before);
    EXPECT_FALSE(player->play(dir.filePath(QStringLiteral("fehlt.wav"))));

    // A present file with sounds switched off is not touched either.
    const QString wav = dir.filePath(QStringLiteral("ende.wav"));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four bytes make the file exist without being valid audio. With sounds off, it must not even
    // be handed to the player.
    file.write("RIFF");
    file.close();
    PlaySoundFile(wav, false);
    EXPECT_EQ(player->source(), before);
}

/// A valid wave file of `samples` silent 8-bit mono samples.
QByteArray silentWave(quint32 samples) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size field counts everything after itself: 36 header bytes plus the sample bytes.
    // For 8000 samples that gives 8036, in a file of 8044 bytes.
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM (1), one channel, 8000 samples per second, 8000 bytes
    // per second (rate × 1 channel × 1 byte), 1 byte per frame, 8 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1)
        << quint16(8);
    out.writeRawData("data", 4);
    out << samples;
    // 8-bit PCM samples are unsigned, so 0x80 is the silent midpoint. 8000 samples at 8000 Hz last
    // one second.
    data.append(QByteArray(samples, char(0x80)));
    return data;
}

// Two valid one-second files are played in turn. play() reports success only when a default audio
// output exists, and in that case the player's source must switch to each new file.
TEST(PlaySoundFile, ANewSoundReplacesTheOldOneWhereAnAudioDeviceExists) {
    const QTemporaryDir dir;
    QStringList paths;
    for (const char* name : {"ende.wav", "fehler.wav"}) {
        paths.append(dir.filePath(QString::fromLatin1(name)));
        QFile file(paths.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(silentWave(8000));
    }
    TSoundPlayer* player = TSoundPlayer::instance();
    // An offscreen test run may have no audio device, so the expectation follows what the machine
    // has.
    const bool hasDevice = !QMediaDevices::defaultAudioOutput().isNull();
    for (const QString& path : std::as_const(paths)) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(player->play(path), hasDevice);
        if (hasDevice) {
            EXPECT_EQ(player->source(), QUrl::fromLocalFile(path));
        }
        PlaySoundFile(path, true); // returns at once, also while the previous sound plays
    }
}

// Yes and then No are answered in turn, and askYesNo must report that choice. The ampersand in
// each caption marks the button's shortcut letter.
TEST(UserDialogs, QuestionsOfferGermanButtonsAndReportTheChoice) {
    for (const bool yes : {true, false}) {
        QStringList captions;
        // askYesNo blocks in the box's own event loop. The zero-delay timer fires inside that
        // loop, and clicking a button ends the loop.
        QTimer::singleShot(0, [&captions, yes] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (box == nullptr || !box->isVisible()) {
                    continue;
                }
                for (QAbstractButton* button : box->buttons()) {
                    captions.append(button->text());
                }
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        EXPECT_EQ(askYesNo(QStringLiteral("Wollen Sie wirklich die Auswahl löschen ?")), yes);
        // Sorting makes the comparison independent of the order in which the box lays out its
        // buttons.
        captions.sort();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a test run names its own screen ("offscreen:configfile=...").
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The platform is chosen when QApplication is constructed, so the variable must be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication takes argc by reference and removes the arguments it recognizes before gtest
    // parses the rest.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
