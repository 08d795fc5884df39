// SPDX-License-Identifier: MIT
#include "support/widgets/ShellTools.h"

#include "support/widgets/FilePropertiesWindow.h"
#include "support/widgets/ScriptedUserDialogs.h"
#include "support/widgets/SoundPlayer.h"
#include "support/widgets/UserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAudioDevice>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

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
        TScriptedUserDialogs dialogs;
        dialogs.mPathAnswers.push_back(answer);
        EXPECT_EQ(BrowseForFolder(TRootFolder::Drives, QStringLiteral("Ordner auswählen")), expected);
        EXPECT_EQ(dialogs.mDialogTitles, QStringList{QStringLiteral("Ordner auswählen")});
        EXPECT_TRUE(dialogs.mMessages.isEmpty());
    }
}

TEST(ShowFileProperties, OpensANonModalWindowWithTheFileFacts) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bild 1.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();
    ASSERT_TRUE(
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    QWidget owner;
    EXPECT_FALSE(ShowFileProperties(&owner, dir.filePath(QStringLiteral("fehlt.jpg"))));
    EXPECT_TRUE(owner.findChildren<TFilePropertiesWindow*>().isEmpty());

    ASSERT_TRUE(ShowFileProperties(&owner, QDir::toNativeSeparators(path)));
    const auto windows = owner.findChildren<TFilePropertiesWindow*>();
    ASSERT_EQ(windows.size(), 1);
    TFilePropertiesWindow* window = windows.front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->valueOf(QStringLiteral("Name:")), QStringLiteral("Bild 1.jpg"));
    EXPECT_EQ(window->valueOf(QStringLiteral("Ordner:")), QDir::toNativeSeparators(dir.path()));
    EXPECT_TRUE(window->valueOf(QStringLiteral("Größe:"))
                    .contains(QLocale().toString(2048) + QStringLiteral(" Bytes")));
    EXPECT_EQ(window->valueOf(QStringLiteral("Rechte:")), QStringLiteral("rw-r-----"));
    EXPECT_EQ(window->valueOf(QStringLiteral("Geändert:")),
              QFileInfo(path).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
}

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
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1)
        << quint16(8);
    out.writeRawData("data", 4);
    out << samples;
    data.append(QByteArray(samples, char(0x80)));
    return data;
}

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

TEST(UserDialogs, QuestionsOfferGermanButtonsAndReportTheChoice) {
    for (const bool yes : {true, false}) {
        QStringList captions;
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
        captions.sort();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
