// SPDX-License-Identifier: MIT
#include "lumora/app/Einstellungen.h"
#include "lumora/app/GridItemDelegate.h"
#include "lumora/app/HTMLStatusBar.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/HauptCommands.h"
#include "lumora/app/HelpRouter.h"
#include "lumora/app/HelpWindow.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/ProgramState.h"
#include "lumora/app/SettingsFile.h"
#include "lumora/app/tests/FreshDataFolder.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/ui/Passwort.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "support/widgets/ProgramIcons.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Expected warnings, compared exactly, with their CRLF line breaks.
const QString kStartWarning = QStringLiteral(
    "Der angegebene Startordner wurde nicht gefunden !\r\n\r\nBitte überprüfen Sie Ihre Einstellungen !");
const QString kZipWarning = QStringLiteral(
    "Der angegebene Zipordner wurde nicht gefunden !\r\n\r\nBitte überprüfen Sie Ihre Einstellungen !");

/// Every test starts like a first start: no data folder, default settings, scripted message boxes.
class MainWindowTest : public ::testing::Test {
protected:
    // mFresh is declared before mDataFolder, and members initialise in declaration order, so
    // Path() is read from a built object.
    TFreshDataFolder mFresh;
    const QString mDataFolder = mFresh.Path();

    // The window goes first, while the data folder and scripted dialogs it uses still exist.
    void TearDown() override { mWindow.reset(); }

    // The data folder is created first, since a fresh start has none; QFile closes at scope end,
    // so the content is on disk before start(). A failed ASSERT only leaves this helper.
    void writeSettings(const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(mDataFolder));
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Plain concatenation, relying on mDataFolder ending in a separator.
    QString settingsFile() const { return mDataFolder + QStringLiteral("LumoraTool.ini"); }
    QByteArray settingsContent() const {
        QFile file(settingsFile());
        // A missing file gives an empty array, so contains checks fail rather than break.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TfrmHaupt& start() {
        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
        return *mWindow;
    }

    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;
};

TEST_F(MainWindowTest, ThePasswordDialogShowsAndKeepsTheEncryptionOfTheSettings) {
    // Grid and encryption are on in the file, so the dialog should show the secure option preset.
    writeSettings("[Allgemein]\r\nGitter=1\r\nZipVerschluesselung=1\r\n");
    TfrmHaupt& w = start();
    ASSERT_TRUE(AddImageFile(*w.ImageList, QStringLiteral(LUMORA_TESTDATA_DIR "/photos/Canon_40D.jpg")));
    // The zero-delay timer fires only once an event loop runs; the lambda expects that loop to
    // belong to a modal TForm2 and does nothing otherwise, leaving secureShown false.
    bool secureShown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Records the preset before the choice is changed below.
        secureShown = w.Form6->RadioSecure->isChecked();
        w.Form6->Edit1->setText(QStringLiteral("geheim"));
        w.Form6->Edit2->setText(QStringLiteral("geheim"));
        // Compatible mode is chosen and applied through Button1Click, which is expected to set the
        // setting to 0 and write it.
        w.Form6->RadioCompatible->setChecked(true);
        w.Form6->Button1Click();
        // Rejecting the dialog lets the trigger below return.
        dialog->reject();
    });
    w.Action(QStringLiteral("ToolButton14"))->trigger();

    EXPECT_TRUE(secureShown);
    EXPECT_EQ(ProgramSettings.ZipVerschluesselung, 0);
    const QByteArray content = settingsContent();
    // Written with CRLF line ends, as the file was given.
    EXPECT_TRUE(content.contains("ZipVerschluesselung=0\r\n")) << content.toStdString();
    EXPECT_TRUE(content.contains("Gitter=1\r\n")) << "the other keys stay";
    // No message box appeared on the way.
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

TEST_F(MainWindowTest, FirstStartWithoutSettingsFile) {
    TfrmHaupt& w = start();
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
    // The title starts with the version and two spaces.
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("LUMORA v" LUMORA_VERSION "  ")))
        << w.windowTitle().toStdString();
    // With no settings file the designed size stays.
    EXPECT_EQ(w.size(), QSize(1024, 768)) << "designed size, no placement restored";
    EXPECT_FALSE(w.StartFolderPending());
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(0), QStringLiteral("Dateien: "));
    EXPECT_EQ(w.HTMLStatusBar1->Panel(0)->width(), 150);
    EXPECT_EQ(QDir::fromNativeSeparators(DataFolder), mDataFolder);
    EXPECT_TRUE(QDir(mDataFolder + QStringLiteral("Logdat")).exists());
    // Reading defaults must not create the settings file.
    EXPECT_FALSE(QFile::exists(settingsFile())) << "reading the settings writes nothing";
    EXPECT_FALSE(w.Action(QStringLiteral("IPTCbearbeiten1"))->isEnabled())
        << "no tagging program next to the tests";
    EXPECT_FALSE(w.Action(QStringLiteral("ToolButton13"))->isEnabled());

    QStringList captions;
    const QAbstractItemModel* model = w.AdvListView1->model();
    // Captions come from the list model's horizontal header, column by column.
    for (int column = 0; column < model->columnCount(); ++column) {
        captions << model->headerData(column, Qt::Horizontal).toString();
    }
    // Split on spaces, which works because no caption contains one.
    EXPECT_EQ(captions,
              QStringLiteral("Datei Ordner Datum Uhrzeit Typ Auflösung Aufnahmedatum Aufnahmezeit Model "
                             "Hersteller")
                  .split(QLatin1Char(' ')));

    // The dialog shows the in-memory values, not any designed state.
    TForm5& dialog = *w.Form5;
    // PrepareShow copies the in-memory settings into the controls before the checks read them.
    dialog.PrepareShow();
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        // JPEG files are always listed (that box is ticked and fixed), and the metadata cache is on at first.
        EXPECT_EQ(box->isChecked(), box == dialog.TypJpeg || box == dialog.Zwischenspeicher)
            << box->text().toStdString();
    }
    // Insert option 0 and comma delimiter are the first-start defaults.
    EXPECT_EQ(dialog.InsOption->checkedId(), 0);
    EXPECT_EQ(dialog.Delimeter->currentText(), QStringLiteral("Komma"));
    EXPECT_EQ(dialog.HeaderBar->text(), QStringLiteral("Allgemein"));
}

TEST_F(MainWindowTest, MenusAndCommands) {
    TfrmHaupt& w = start();
    QStringList menus;
    for (const QAction* action : w.menuBar()->actions()) {
        menus << action->text();
    }
    // Top menu texts keep their mnemonic markers.
    EXPECT_EQ(menus, QStringLiteral("&Datei &Bearbeiten &Extras &Optionen &Hilfe").split(QLatin1Char(' ')));

    // A doubled ampersand shows as one.
    EXPECT_EQ(w.Action(QStringLiteral("Bilderzusammenstellen1"))->iconText(),
              QStringLiteral("Bilder zusammenstellen & kopieren"));
    // The tool tip also shows the doubled ampersand as a single one.
    EXPECT_EQ(w.Action(QStringLiteral("ToolButton18"))->toolTip(),
              QStringLiteral("Bilder zusammenstellen & kopieren"));
    // Each key has one owner, so none is ambiguous.
    QMap<QString, QString> owners;
    // Only actions are checked here, not QShortcut objects.
    for (const QAction* action : w.findChildren<QAction*>()) {
        if (action->shortcut().isEmpty()) {
            continue;
        }
        const QString key = action->shortcut().toString();
        EXPECT_FALSE(owners.contains(key)) << key.toStdString() << " also on " << owners[key].toStdString();
        owners[key] = action->objectName();
    }
    // The caption ends with a tab and the key text.
    EXPECT_TRUE(w.Action(QStringLiteral("GeoTaggerstarten2"))->text().endsWith(QStringLiteral("\tCtrl+G")));
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+O")), QStringLiteral("Einstellungen1"));
    EXPECT_EQ(owners.value(QStringLiteral("Alt+F4")), QStringLiteral("Programmbeenden1"));

    // Found by their names; commands of parts not yet wired stay disabled.
    EXPECT_EQ(w.Action(QStringLiteral("Bildhinzufgen1")),
              w.findChild<QAction*>(QStringLiteral("Bildhinzufgen1")));
    EXPECT_EQ(w.Action(QStringLiteral("M1"))->text(), QStringLiteral("Markierungen um&kehren"));
    EXPECT_TRUE(w.Action(QStringLiteral("Einstellungen1"))->isEnabled());
    EXPECT_TRUE(w.Action(QStringLiteral("Programmbeenden1"))->isEnabled());
}

TEST_F(MainWindowTest, EveryCommandOfTheTableSitsInItsPlaceOnce) {
    TfrmHaupt& w = start();
    QSet<QString> known;
    for (const THauptCommand& command : HauptCommands()) {
        const QString name = QLatin1String(command.Name);
        SCOPED_TRACE(name.toStdString());
        // A name repeated in the table would make the lookups ambiguous.
        EXPECT_FALSE(known.contains(name)) << "two rows of one name";
        known.insert(name);
        // findChildren searches all descendants; exactly one action may carry each name.
        const QList<QAction*> actions = w.findChildren<QAction*>(name);
        ASSERT_EQ(actions.size(), 1);
        QStringList shownIn; // the menus and bars, not the buttons a tool bar makes for its actions
        // Tool bars make buttons for their actions, which are associated too, so only QMenu and
        // QToolBar holders are kept.
        for (const QObject* holder : actions.front()->associatedObjects()) {
            if (qobject_cast<const QMenu*>(holder) || qobject_cast<const QToolBar*>(holder)) {
                shownIn << holder->objectName();
            }
        }
        // Exactly one place, equal to the table's; none or two both fail.
        EXPECT_EQ(shownIn, QStringList{QLatin1String(command.Place)});
    }
    // Menu names join the known names, so items naming submenus pass.
    for (const THauptMenu& menu : HauptMenus()) {
        known.insert(QLatin1String(menu.Name));
    }
    for (const THauptMenu& menu : HauptMenus()) {
        for (const char* item : menu.Items) {
            // kMenuSeparator is matched by content with qstrcmp, not by pointer.
            EXPECT_TRUE(qstrcmp(item, kMenuSeparator) == 0 || known.contains(QLatin1String(item)))
                << menu.Name << " names the unknown " << item;
        }
    }
}

TEST_F(MainWindowTest, ToolBarShowsOwnPicturesWithoutAnIconTheme) {
    // The global icon theme state is saved here and put back at the end.
    const QString themeName = QIcon::themeName();
    const QString fallbackName = QIcon::fallbackThemeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    // An empty temporary folder as the only search path, with a theme name it lacks, so themed
    // lookups find nothing.
    const QTemporaryDir emptyThemes;
    QIcon::setThemeSearchPaths({emptyThemes.path()});
    QIcon::setThemeName(QStringLiteral("leer"));
    QIcon::setFallbackThemeName(QStringLiteral("leer"));
    // QIcon has no equality, so icons are compared as 16 by 16 images.
    const auto picture = [](const QIcon& icon) {
        return icon.pixmap(16, 16).toImage();
    };

    TfrmHaupt& w = start();
    for (const THauptCommand& command : HauptCommands()) {
        if (command.Icon == nullptr) {
            continue;
        }
        SCOPED_TRACE(command.Name);
        const QIcon own = OwnIcon(QLatin1String(command.Icon));
        // OwnIcon must return a non-null icon for each name in the table.
        ASSERT_FALSE(own.isNull()) << "every picture of the table has our own stand-in";
        EXPECT_EQ(picture(w.Action(QLatin1String(command.Name))->icon()), picture(own));
    }
    // The folder button's icon must equal the own folder-open picture.
    EXPECT_EQ(picture(w.AdvToolButton1->icon()), picture(OwnIcon(QStringLiteral("folder-open"))));

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackThemeName(fallbackName);
    QIcon::setThemeName(themeName);
}

TEST_F(MainWindowTest, PositionRestoredAndClamped) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Top far off the screen and a size below the minimum.
    writeSettings(
        "[Allgemein]\r\nPosition=1\r\n[Position]\r\nLeft=20\r\nTop=99999\r\nWidth=300\r\nHeight=200\r\n");
    TfrmHaupt& w = start();
    // Left stays 20, top is clamped to 50 above the screen's bottom and the size is raised to 640
    // by 480; on a 1080-high screen the top is 1030.
    EXPECT_EQ(w.geometry(), QRect(20, screen.height() - 50, 640, 480));
    EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);

    w.setGeometry(30, 40, 700, 500);
    // Closing saves the current geometry, with Maximized=0 for a normal window.
    w.close();
    EXPECT_TRUE(
        settingsContent().contains("Left=30\r\nTop=40\r\nWidth=700\r\nHeight=500\r\nMaximized=0\r\n"));
}

TEST_F(MainWindowTest, MaximisedWindowKeepsOlderBounds) {
    writeSettings(
        "[Allgemein]\r\nPosition=1\r\n[Position]\r\nLeft=10\r\nTop=20\r\nWidth=700\r\nHeight=500\r\n"
        "Maximized=1\r\n");
    TfrmHaupt& w = start();
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    // Shown and closed while maximised, the saved values must stay the earlier bounds from the
    // file.
    w.show();
    w.close();
    EXPECT_TRUE(settingsContent().contains("Left=10\r\nTop=20\r\nWidth=700\r\nHeight=500\r\nMaximized=1\r\n"))
        << settingsContent().toStdString();
}

TEST_F(MainWindowTest, PositionNotSavedWhenSwitchedOff) {
    TfrmHaupt& w = start();
    w.close();
    // Position saving is off by default, so closing creates no file.
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST_F(MainWindowTest, MissingFoldersWarnedAndStartFolderGivesEmptyList) {
    const QTemporaryDir existing;
    // StdOrdner exists, so only the start and zip folders are warned about.
    writeSettings(QByteArray("[Ordner]\r\nStart=1\r\nStartOrdner=/gibt/es/nicht\r\nStdOrdner=") +
                  existing.path().toUtf8() + "\r\nZipOrdner=/gibt/es/auch/nicht\r\n");
    TfrmHaupt& w = start();
    // Start folder first, then zip folder.
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList({kStartWarning, kZipWarning}));
    for (const auto& message : mDialogs.mMessages) {
        EXPECT_EQ(message.kind, TMsgKind::Warning);
    }
    EXPECT_EQ(ProgramSettings.StartOrdner, QStringLiteral("/gibt/es/nicht")) << "the check changes nothing";

    // The start folder is still pending though missing; reading it gives an empty list.
    ASSERT_TRUE(w.StartFolderPending());
    w.ReadStartFolder();
    EXPECT_EQ(w.AdvListView1->model()->rowCount(), 0);
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(0), QStringLiteral("Dateien: 0, markiert: 0"));
    // The second panel stays empty.
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(1), QString());
}

TEST_F(MainWindowTest, PathsFromTheCommandLineAreReadInInsteadOfTheStartFolder) {
    const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");
    QTemporaryDir temp;
    const QDir root(temp.path());
    // Files go to Start/a.jpg, Reise/b.jpg, Reise/Tag 2/c.jpg and einzeln.jpg at the root.
    ASSERT_TRUE(root.mkpath(QStringLiteral("Start")) && root.mkpath(QStringLiteral("Reise/Tag 2")));
    ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), root.filePath("Start/a.jpg")));
    ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Nikon_D70.jpg"), root.filePath("Reise/b.jpg")));
    ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Canon_40D.jpg"), root.filePath("Reise/Tag 2/c.jpg")));
    ASSERT_TRUE(QFile::copy(photos + QStringLiteral("Nikon_D70.jpg"), root.filePath("einzeln.jpg")));
    // The start folder holds a.jpg, which must not appear in the list.
    writeSettings("[Ordner]\r\nStart=1\r\nStartOrdner=" + root.filePath("Start").toUtf8() + "\r\n");
    TfrmHaupt& w = start();
    ASSERT_TRUE(w.StartFolderPending());

    // As a file manager or a shell hands them over: a folder, and a file relative to the current folder.
    const QString previous = QDir::currentPath();
    // The relative file name resolves against the current folder, so it is set to the temporary
    // root and restored afterwards.
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    // The folder is read with its subfolder, bringing in c.jpg, and the single file is added.
    w.ReadCommandLinePaths({root.filePath(QStringLiteral("Reise")), QStringLiteral("einzeln.jpg")});
    ASSERT_TRUE(QDir::setCurrent(previous));

    EXPECT_FALSE(w.StartFolderPending());
    QStringList names;
    for (int row = 0; row < w.AdvListView1->model()->rowCount(); ++row) {
        names << w.AdvListView1->model()->index(row, 0).data().toString();
    }
    // Sorted so the check does not depend on read-in order.
    names.sort();
    EXPECT_EQ(names,
              QStringList({QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("einzeln.jpg")}));
    // All three files are counted and marked.
    EXPECT_EQ(w.HTMLStatusBar1->PanelText(0), QStringLiteral("Dateien: 3, markiert: 3"));
}

TEST_F(MainWindowTest, LogFolderFailureIsReportedAndStartGoesOn) {
    ASSERT_TRUE(QDir().mkpath(mDataFolder));
    // A file named like the log folder makes its creation fail.
    QFile blocker(mDataFolder + QStringLiteral("Logdat")); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TfrmHaupt& w = start();
    EXPECT_EQ(mDialogs.MessageTexts(),
              QStringList{QStringLiteral("Ordner für die Log-Dateien konnte nicht angelegt werden !")});
    // value(0) gives a default message when the list is empty, so there is no out-of-range access.
    EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Error);
    // The start goes on despite the error.
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("LUMORA v")));
}

TEST_F(MainWindowTest, InsertKeyRunsTheChosenCommand) {
    struct TCase {
        const char* settings;
        const char* expected; // object name of the command run, empty for none
    };
    // Insert off runs nothing; options 0 to 2 pick one of three commands; option 3 picks none.
    const TCase cases[] = {
        {"Insert=0\r\nInsOption=1\r\n", ""},
        {"Insert=1\r\nInsOption=0\r\n", "Ordnerauswhlen1"},
        {"Insert=1\r\nInsOption=1\r\n", "Bildhinzufgen1"},
        {"Insert=1\r\nInsOption=2\r\n", "WeiterenOrdnerhinzufgen1"},
        {"Insert=1\r\nInsOption=3\r\n", ""},
    };
    for (const auto& c : cases) {
        // ProgramSettings is global and the previous start changed it, so it is reset before each
        // case.
        ProgramSettings = {};
        writeSettings(QByteArray("[Allgemein]\r\n") + c.settings);
        TfrmHaupt& w = start();
        QStringList ran;
        for (QAction* action :
             {w.Action(QStringLiteral("Ordnerauswhlen1")), w.Action(QStringLiteral("Bildhinzufgen1")),
              w.Action(QStringLiteral("WeiterenOrdnerhinzufgen1"))}) {
            // QAction::trigger does nothing on a disabled action, so each is enabled first.
            action->setEnabled(true); // stand-ins for the image list's commands
            // The window is the connection's context, so the connection ends when the window is
            // reset.
            QObject::connect(action, &QAction::triggered, &w,
                             [&ran, action] { ran << action->objectName(); });
        }
        w.show();
        QApplication::setActiveWindow(&w);
        w.AdvListView1->setFocus();
        QTest::keyClick(w.AdvListView1, Qt::Key_Insert);
        // A second key that must not add a further command.
        QTest::keyClick(w.AdvListView1, Qt::Key_A); // other keys run nothing
        // An empty expected name means an empty list.
        const QStringList expected = *c.expected ? QStringList{QLatin1String(c.expected)} : QStringList{};
        EXPECT_EQ(ran, expected) << c.settings;
        // Destroyed before the next case starts a new window.
        mWindow.reset();
    }
}

TEST_F(MainWindowTest, QuitAsksUnlessSwitchedOffAndTitleBarNeverAsks) {
    TfrmHaupt& w = start();
    w.show();
    // The scripted answer to the first question is No.
    mDialogs.mYesNoAnswers = {false};
    w.Action(QStringLiteral("Programmbeenden1"))->trigger();
    // After No the window stays shown.
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].text, QStringLiteral("Wollen Sie wirklich das Programm beenden ?"));
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Confirmation);
    EXPECT_EQ(mDialogs.mMessages[0].buttons, TMsgButtons::YesNo);

    // After Yes the window hides.
    mDialogs.mYesNoAnswers = {true};
    w.Action(QStringLiteral("Programmbeenden1"))->trigger();
    EXPECT_FALSE(w.isVisible());

    w.show();
    mDialogs.mMessages.clear();
    // With Beenden set, no question is asked; the cleared list shows that.
    ProgramSettings.Beenden = true;
    w.Action(QStringLiteral("Programmbeenden1"))->trigger();
    EXPECT_FALSE(w.isVisible());
    ProgramSettings.Beenden = false;
    w.show();
    // Closing directly asks nothing even with Beenden off.
    w.close(); // the title bar's close button
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

TEST_F(MainWindowTest, WorkAreaFollowsTheWindowWidth) {
    TfrmHaupt& w = start();
    w.show();
    w.resize(900, 600);
    // Lets the resize reach the layout before the widths are read.
    QApplication::processEvents();
    const int width = w.Panel1->width();
    // The folder button sits 55 pixels left of the panel's right edge, and the edit is 70 pixels
    // narrower than the panel.
    EXPECT_EQ(w.AdvToolButton1->x(), width - 55);
    EXPECT_EQ(w.Edit1->width(), width - 70);
}

TEST_F(MainWindowTest, HelpMenuAndHelpButtonsOpenTheirPages) {
    TfrmHaupt& w = start();
    w.Action(QStringLiteral("Hilfe2"))->trigger();
    // The help menu sets topic 150.
    EXPECT_EQ(CurrentHelpTopic(), 150);
    // The help window exists only when the help file is found.
    ASSERT_NE(HelpWindow(), nullptr) << "the help file is built next to the program";
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_EQ(HelpWindow()->Browser->source().fileName(), QStringLiteral("uebersicht.html"));

    w.Action(QStringLiteral("Neuerungen1"))->trigger();
    EXPECT_EQ(HelpWindow()->Browser->source().fileName(), QStringLiteral("neuerungen.html"));

    // The settings dialog's help button switches the topic and page title.
    w.Form5->HelpButtonClick();
    EXPECT_EQ(CurrentHelpTopic(), 120);
    EXPECT_EQ(HelpWindow()->Browser->documentTitle(), QStringLiteral("Einstellungen"));
    // Closed so the help window does not stay open past this test.
    HelpWindow()->close();
}

} // namespace
