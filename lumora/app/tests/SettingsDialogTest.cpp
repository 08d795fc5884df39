// SPDX-License-Identifier: MIT
#include "lumora/app/Einstellungen.h"
#include "lumora/app/GridItemDelegate.h"
#include "lumora/app/HTMLStatusBar.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/app/SettingsFile.h"
#include "lumora/catalogue/ImageListCommands.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/MetadataCache.h"
#include "support/NativePath.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The three validation messages the dialog is expected to raise; the fixed-order test compares
// both ValidationError() and the collected message texts against them, so they must match the
// dialog's own texts exactly.
const QString kFolderMissing = QStringLiteral("Bitte geben Sie einen Ordner an !");
const QString kSoundMissing = QStringLiteral("Bitte geben Sie ein Klangdatei an !");
const QString kViewerMissing = QStringLiteral("Bitte geben Sie einen Bildbetrachtungsprogramm an !");

/// The dialog as the main window owns it, opened on a first start.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Resets the global ProgramSettings to defaults and removes the Brasko folder under the
    // generic data location before the window is built, so every test starts as a first start; the
    // dialog under test is Form5 of a window whose CreateWindows has run, and open() leaves it
    // shown.
    void SetUp() override {
        ProgramSettings = {};
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/Brasko"))
            .removeRecursively();
        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
        mDialog = mWindow->Form5;
        open();
    }
    void TearDown() override {
        // The window goes before the folder is removed again; mDialog points into it and must not
        // be used after this.
        mWindow.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/Brasko"))
            .removeRecursively();
    }
    // PrepareShow runs before every show, and the tests rely on it to load the running values into
    // the controls each time the dialog is reopened.
    void open() {
        mDialog->PrepareShow();
        mDialog->show();
    }
    // An unopenable or missing settings file yields an empty array, so a check against it fails
    // instead of throwing.
    QByteArray fileContent() const {
        QFile file(SettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Collects the messages shown and answers the file and folder choosers from mPathAnswers;
    // declared first, it is destroyed after the window.
    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;
    // Not owning; taken from mWindow->Form5 in SetUp.
    TForm5* mDialog = nullptr;
};

// Each case fills a freshly reopened dialog and expects ValidationError() to name the first
// problem in a fixed order: start folder, output and zip folders, end and error sounds, then the
// viewer. For a failing case a click on Button1 must show exactly that error, keep the dialog
// open, write no file and leave ProgramSettings at its defaults.
TEST_F(SettingsDialogTest, ChecksInFixedOrderAndStaysOpen) {
    struct TCase {
        const char* name;
        std::function<void(TForm5&)> fill;
        QString expected;
    };
    // The first case gives a start folder of three blanks together with an end sound and own
    // viewer switched on, and still expects kFolderMissing: blanks count as empty and the folder
    // check comes before the sound and viewer checks.
    const TCase cases[] = {
        {"start folder before all",
         [](TForm5& d) {
             d.Start->setChecked(true);
             d.StartOrdner->setText(QStringLiteral("   "));
             d.PlayEnd->setChecked(true);
             d.EigenBTSoft->setChecked(true);
         },
         kFolderMissing},
        {"output folder, whatever the zip box says",
         [](TForm5& d) {
             // The zip folder is filled, yet the folder message is still expected, because
             // StdAusgabe is checked with its own folder empty.
             d.StdAusgabe->setChecked(true);
             d.ZipAusgabe->setChecked(true);
             d.ZipOrdner->setText(QStringLiteral("/zip"));
         },
         kFolderMissing},
        {"zip folder", [](TForm5& d) { d.ZipAusgabe->setChecked(true); }, kFolderMissing},
        {"end sound before viewer",
         [](TForm5& d) {
             d.PlayEnd->setChecked(true);
             d.EigenBTSoft->setChecked(true);
         },
         kSoundMissing},
        {"error sound", [](TForm5& d) { d.PlayErr->setChecked(true); }, kSoundMissing},
        {"viewer", [](TForm5& d) { d.EigenBTSoft->setChecked(true); }, kViewerMissing},
        {"edit filled but box off", [](TForm5& d) { d.EigenBTSoft->setChecked(false); }, QString()},
    };
    for (const auto& c : cases) {
        // Reopening reloads the controls from ProgramSettings, which stay at defaults because no
        // case saves; clearing mMessages leaves only this case's message to compare.
        open();
        mDialogs.mMessages.clear();
        c.fill(*mDialog);
        EXPECT_EQ(mDialog->ValidationError(), c.expected) << c.name;
        // A passing case is not clicked, since a successful save would write the file and change
        // ProgramSettings for the cases after it.
        if (c.expected.isEmpty()) {
            continue;
        }
        mDialog->Button1->click();
        EXPECT_EQ(mDialogs.MessageTexts(), QStringList{c.expected}) << c.name;
        EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Error) << c.name;
        EXPECT_TRUE(mDialog->isVisible()) << c.name;
        EXPECT_FALSE(QFile::exists(SettingsFilePath())) << c.name;
        EXPECT_EQ(ProgramSettings, TProgramSettings{}) << c.name;
    }
}

// Ok writes the start folder trimmed but keeps it untrimmed in ProgramSettings, closes with an
// information message and applies the view options at once: Gitter turns on the delegate's grid
// lines and Norton gives the list a (0,0,128) base with (0,255,255) text.
TEST_F(SettingsDialogTest, OkWritesTrimmedKeepsBlanksInMemoryAndApplies) {
    mDialog->Start->setChecked(true);
    mDialog->StartOrdner->setText(QStringLiteral("  /bilder/start  "));
    mDialog->Gitter->setChecked(true);
    mDialog->Norton->setChecked(true);
    // Button id 2 of InsOption and index 2 of Delimeter are expected as InsOption=2 and
    // Delimeter=2 on consecutive lines, so Delimeter is written directly after InsOption.
    mDialog->InsOption->button(2)->setChecked(true);
    mDialog->Delimeter->setCurrentIndex(2);
    mDialog->Button1->click();

    EXPECT_EQ(mDialogs.MessageTexts(),
              QStringList{QStringLiteral("Einstellungen wurden erfolgreich gespeichert !")});
    EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Information);
    EXPECT_FALSE(mDialog->isVisible());
    const QByteArray content = fileContent();
    // The key is matched between CRLFs, so one check covers both the trimming and the line ending.
    EXPECT_TRUE(content.contains("\r\nStartOrdner=/bilder/start\r\n")) << content.toStdString();
    EXPECT_TRUE(content.contains("\r\nInsOption=2\r\nDelimeter=2\r\n"));
    EXPECT_EQ(ProgramSettings.StartOrdner, QStringLiteral("  /bilder/start  "));
    EXPECT_TRUE(ProgramSettings.Start);
    EXPECT_EQ(ProgramSettings.InsOption, 2);

    EXPECT_TRUE(mWindow->ListDelegate->GridLines());
    const QPalette colours = mWindow->AdvListView1->palette();
    EXPECT_EQ(colours.color(QPalette::Base), QColor(0, 0, 128));
    EXPECT_EQ(colours.color(QPalette::Text), QColor(0, 255, 255));

    // On reopening, the untrimmed running value is shown. Switching Norton and Gitter off then
    // gives a white base, a (242,242,242) alternate base and no grid lines.
    open();
    EXPECT_EQ(mDialog->StartOrdner->text(), QStringLiteral("  /bilder/start  "))
        << "shows the running values";
    mDialog->Norton->setChecked(false);
    mDialog->Gitter->setChecked(false);
    mDialog->Button1->click();
    EXPECT_FALSE(mWindow->ListDelegate->GridLines());
    EXPECT_EQ(mWindow->AdvListView1->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(mWindow->AdvListView1->palette().color(QPalette::AlternateBase), QColor(242, 242, 242));
}

TEST_F(SettingsDialogTest, TheThumbnailMemoryShowsTheRunningValueAndOkKeepsIt) {
    // Untouched, "Ok" keeps the value in force (a dialog that showed its spin box's minimum wrote that).
    EXPECT_EQ(mDialog->MiniaturSpeicher->value(), kThumbnailMemoryDefaultMb);
    // An untouched spin box must save kThumbnailMemoryDefaultMb. A set value of 300 must reach
    // both ProgramSettings and the file, and must show again when the dialog is reopened.
    mDialog->Button1->click();
    EXPECT_EQ(ProgramSettings.MiniaturSpeicher, kThumbnailMemoryDefaultMb);
    EXPECT_TRUE(fileContent().contains(QByteArray("\r\nMiniaturSpeicher=") +
                                       QByteArray::number(kThumbnailMemoryDefaultMb) + "\r\n"));

    open();
    mDialog->MiniaturSpeicher->setValue(300);
    mDialog->Button1->click();
    EXPECT_EQ(ProgramSettings.MiniaturSpeicher, 300);
    EXPECT_TRUE(fileContent().contains("\r\nMiniaturSpeicher=300\r\n"));
    open();
    EXPECT_EQ(mDialog->MiniaturSpeicher->value(), 300);
}

TEST_F(SettingsDialogTest, TheFileTypesChosenAreListedByTheNextReadIn) {
    // At first only JPEG is checked, and its box is disabled so it cannot be unchecked.
    EXPECT_TRUE(mDialog->TypJpeg->isChecked());
    EXPECT_FALSE(mDialog->TypJpeg->isEnabled()) << "JPEG files are always listed";
    EXPECT_FALSE(mDialog->TypRaw->isChecked());
    EXPECT_FALSE(mDialog->TypHeif->isChecked());
    EXPECT_FALSE(mDialog->TypTiff->isChecked());

    QTemporaryDir folder;
    // The folder holds a JPEG, a TIFF under a .NEF name sharing the base name a, and a TIFF under
    // .tif.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(LUMORA_TESTDATA_DIR "/photos/Canon_40D.jpg"), folder.filePath("a.jpg")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_TESTDATA_DIR "/photos/tiff/Arbitro.tiff"),
                            folder.filePath("a.NEF")));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(LUMORA_TESTDATA_DIR "/photos/tiff/BSG1.tiff"), folder.filePath("b.tif")));
    // Clears the list, reads the folder in and sorts by column 0, then joins Caption:type for each
    // row, so one string compares the whole listing.
    const auto typesListed = [&] {
        mWindow->ImageList->Clear();
        mWindow->ListCommands->AddFolderImages(folder.path());
        mWindow->ImageList->sort(0);
        QStringList types;
        for (int i = 0; i < mWindow->ImageList->Count(); ++i) {
            types << mWindow->ImageList->Row(i).Caption + QLatin1Char(':') +
                         mWindow->ImageList->Row(i).Cells[CellType];
        }
        return types.join(QLatin1Char(' '));
    };
    // With only JPEG chosen, neither a.NEF nor b.tif is listed.
    EXPECT_EQ(typesListed(), QStringLiteral("a.jpg:JPEG-Datei"));

    mDialog->TypRaw->setChecked(true);
    mDialog->TypTiff->setChecked(true);
    mDialog->Button1->click();
    EXPECT_EQ(ProgramSettings.Dateitypen, QStringLiteral("jpeg,raw,tiff"));
    EXPECT_TRUE(fileContent().contains("\r\nDateitypen=jpeg,raw,tiff\r\n"));
    // With raw and tiff chosen, the expected listing has no row of its own for a.NEF; a.jpg is
    // typed JPEG+RAW instead, and b.tif gets its own row.
    EXPECT_EQ(typesListed(), QStringLiteral("a.jpg:JPEG+RAW b.tif:TIFF-Datei"));

    open();
    EXPECT_TRUE(mDialog->TypRaw->isChecked());
    EXPECT_FALSE(mDialog->TypHeif->isChecked());
    EXPECT_TRUE(mDialog->TypTiff->isChecked());
    mDialog->TypRaw->setChecked(false);
    mDialog->TypTiff->setChecked(false);
    mDialog->Button1->click();
    EXPECT_EQ(typesListed(), QStringLiteral("a.jpg:JPEG-Datei"));
}

// The cache box is on at first. A read-in caches the Canon file, and CacheLeeren empties the cache
// at once with a message. Switched off, a read-in creates no database. Switched on over a damaged
// file, a read-in still lists both pictures, reports it in status panel 1 and caches again.
TEST_F(SettingsDialogTest, TheMetadataCacheIsOnAtFirstAndItsButtonEmptiesItAtOnce) {
    namespace fs = std::filesystem;
    const fs::path database = TMetadataCache::UserFile();
    const auto removeDatabase = [&] {
        // The database and every companion name the test may meet are removed, so no file from an
        // earlier run decides what cached() reports.
        for (const char* suffix : {"", "-wal", "-shm", ".defekt"}) {
            fs::remove(fs::path(database.native() + suffix));
        }
    };
    removeDatabase();
    QTemporaryDir folder;
    for (const char* name : {"Canon_40D.jpg", "Nikon_D70.jpg"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_TESTDATA_DIR "/photos/") + QLatin1String(name),
                                folder.filePath(QLatin1String(name))));
    }
    const fs::path canon = NativePath(folder.filePath(QStringLiteral("Canon_40D.jpg")));
    // Opens the database anew on each call; a failed Open counts as not cached.
    const auto cached = [&] {
        const std::unique_ptr<TMetadataCache> cache = TMetadataCache::Open(database, nullptr);
        return cache && cache->Find(*FileVersionOf(canon)).has_value();
    };

    EXPECT_TRUE(mDialog->Zwischenspeicher->isChecked());
    mDialog->Button1->click();
    EXPECT_TRUE(fileContent().contains("\r\nZwischenspeicher=1\r\n"));
    mWindow->ListCommands->TakeFolder(folder.path(), true);
    EXPECT_EQ(mWindow->ImageList->Count(), 2);
    EXPECT_TRUE(cached());

    open();
    mDialogs.mMessages.clear();
    mDialog->CacheLeeren->click();
    EXPECT_EQ(mDialogs.MessageTexts(),
              QStringList{QStringLiteral("Der Zwischenspeicher der Metadaten wurde geleert.")});
    EXPECT_FALSE(cached());
    EXPECT_TRUE(mDialog->isVisible()) << "the button empties the cache at once and leaves the dialog open";

    // Switched off, read-ins leave the cache alone.
    mDialog->Zwischenspeicher->setChecked(false);
    mDialog->Button1->click();
    // The database is removed after Ok, so the exists check below can only see a file created by
    // this read-in.
    removeDatabase();
    mWindow->ListCommands->TakeFolder(folder.path(), true);
    EXPECT_EQ(mWindow->ImageList->Count(), 2);
    EXPECT_FALSE(fs::exists(database));

    // Switched on again over a damaged database: the read-in goes on and the status bar says what happened.
    fs::create_directories(database.parent_path());
    // 3000 '?' bytes make a file that the cache must treat as damaged.
    std::ofstream(database) << std::string(3000, '?');
    open();
    mDialog->Zwischenspeicher->setChecked(true);
    mDialog->Button1->click();
    mWindow->ListCommands->TakeFolder(folder.path(), true);
    EXPECT_EQ(mWindow->ImageList->Count(), 2);
    EXPECT_TRUE(
        mWindow->HTMLStatusBar1->PanelText(1).contains(QStringLiteral("beschädigt und wurde neu angelegt")))
        << mWindow->HTMLStatusBar1->PanelText(1).toStdString();
    EXPECT_TRUE(cached());
    removeDatabase();
}

// Button2 and Escape both hide the dialog without saving: no file, defaults in memory, no message,
// and a reopened dialog shows none of the edits.
TEST_F(SettingsDialogTest, CloseAndEscapeDiscardChanges) {
    mDialog->Beenden->setChecked(true);
    mDialog->KlangEnd->setText(QStringLiteral("/x.wav"));
    mDialog->Button2->click();
    EXPECT_FALSE(mDialog->isVisible());

    open();
    mDialog->AutoSave->setChecked(true);
    QTest::keyClick(mDialog, Qt::Key_Escape);
    EXPECT_FALSE(mDialog->isVisible());

    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
    EXPECT_EQ(ProgramSettings, TProgramSettings{});
    open();
    EXPECT_FALSE(mDialog->Beenden->isChecked());
    EXPECT_FALSE(mDialog->AutoSave->isChecked());
    EXPECT_TRUE(mDialog->KlangEnd->text().isEmpty());
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

TEST_F(SettingsDialogTest, WriteFailureKeepsDialogOpenAndSettingsUnchanged) {
    const QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("datei")));
    // An empty regular file, so that no folder of that name can exist below which the settings
    // file could be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DataFolder = blocker.fileName() + QStringLiteral("/"); // the settings file would lie below a file

    mDialog->Beenden->setChecked(true);
    // A failed write must show the error message, keep the dialog open with its edits and leave
    // ProgramSettings at its defaults.
    mDialog->Button1->click();
    EXPECT_EQ(mDialogs.MessageTexts(),
              QStringList{QStringLiteral("Einstellungen wurden nicht erfolgreich gespeichert !")});
    EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Error);
    EXPECT_TRUE(mDialog->isVisible());
    EXPECT_TRUE(mDialog->Beenden->isChecked()) << "the dialog keeps its contents";
    EXPECT_EQ(ProgramSettings, TProgramSettings{});
}

// The scripted chooser answers one path per click and, once mPathAnswers is used up, acts as
// cancelled, which leaves the edit unchanged. A chosen folder is shown with native separators, and
// a chosen file exactly as given; the titles are recorded in click order.
TEST_F(SettingsDialogTest, SearchButtonsReplaceTheTextUnlessCancelled) {
    const QTemporaryDir folder;
    mDialog->StdOrdner->setText(QStringLiteral("alt"));
    mDialogs.mPathAnswers = {folder.path()};
    mDialog->StdOrdnerSearch->click();
    EXPECT_EQ(mDialog->StdOrdner->text(), QDir::toNativeSeparators(folder.path()));
    mDialog->StdOrdnerSearch->click(); // cancelled
    EXPECT_EQ(mDialog->StdOrdner->text(), QDir::toNativeSeparators(folder.path()));

    mDialogs.mPathAnswers = {QStringLiteral("/snd/ende.wav")};
    mDialog->KlangEndSearch->click();
    EXPECT_EQ(mDialog->KlangEnd->text(), QStringLiteral("/snd/ende.wav"));
    mDialog->BASoftSearch->click(); // cancelled
    EXPECT_TRUE(mDialog->BASoft->text().isEmpty());
    EXPECT_EQ(mDialogs.mDialogTitles,
              QStringList({QStringLiteral("Ordner auswählen"), QStringLiteral("Ordner auswählen"),
                           QStringLiteral("Datei suchen"), QStringLiteral("Datei suchen")}));
}

// Expected start folders: /usr/bin for the emptied BTSoft, the folder of the given path for
// BASoft, and for the bare name sh the folder where the search path finds it. Only the first click
// gets an answer; the other two are cancelled.
TEST_F(SettingsDialogTest, ProgramSearchOffersTheProgramsOfThisSystem) {
    // A program of the user's own, named by its path, and one named as the search path finds it.
    const QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("betrachter"));
    QFile script(own);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(shell.isEmpty());

    mDialog->BTSoft->clear();
    mDialog->BASoft->setText(own);
    mDialog->GeoTagger->setText(QStringLiteral("sh"));
    mDialogs.mPathAnswers = {QStringLiteral("/usr/bin/gimp")};
    for (QPushButton* search : {mDialog->BTSoftSearch, mDialog->BASoftSearch, mDialog->GeoTaggerSearch}) {
        search->click();
    }
    EXPECT_EQ(mDialog->BTSoft->text(), QStringLiteral("/usr/bin/gimp"));
    EXPECT_EQ(mDialogs.mDialogFolders,
              (QStringList{QStringLiteral("/usr/bin"), dir.path(), QFileInfo(shell).absolutePath()}));
    for (const QString& filter : mDialogs.mDialogFilters) {
        EXPECT_EQ(filter, QStringLiteral("Alle Dateien (*)")) << "programs here carry no .exe";
    }
    // Each of the three searches records a filter, and every filter is the plain all-files one.
    EXPECT_EQ(mDialogs.mDialogFilters.size(), 3);
}

// One expanded root with four pages, the second named Klänge. Choosing a child shows that page and
// its title in HeaderBar, a click on the root keeps the last page, and reopening returns to
// PageAllgemein.
TEST_F(SettingsDialogTest, PageTreeShowsTheChosenPage) {
    QTreeWidget* tree = mDialog->TreeView1;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Optionen"));
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Klänge"));

    // TForm5::PageOrdner is used as the child index, so the page numbers follow the order of the
    // tree's children.
    tree->setCurrentItem(root->child(TForm5::PageOrdner));
    EXPECT_EQ(mDialog->HeaderBar->text(), QStringLiteral("Ordner"));
    EXPECT_EQ(mDialog->CurrentPage(), TForm5::PageOrdner);

    // A click on the root shows the page chosen last.
    tree->setCurrentItem(root);
    // The root is made current and then clicked at its centre, so the check covers a real mouse
    // click on the root.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
    EXPECT_EQ(mDialog->CurrentPage(), TForm5::PageOrdner);
    EXPECT_EQ(mDialog->HeaderBar->text(), QStringLiteral("Ordner"));

    open();
    EXPECT_EQ(mDialog->CurrentPage(), TForm5::PageAllgemein);
    EXPECT_EQ(mDialog->HeaderBar->text(), QStringLiteral("Allgemein"));
}

} // namespace
