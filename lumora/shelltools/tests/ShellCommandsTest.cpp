// SPDX-License-Identifier: MIT
#include "lumora/shelltools/ShellCommands.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageListView.h"
#include "lumora/shelltools/IptcList.h"
#include "lumora/shelltools/ShellPlatform.h"
#include "lumora/shelltools/tests/ShellTestFiles.h"
#include "support/InstallLayout.h"
#include "support/RecordingProgramLauncher.h"
#include "support/widgets/FilePropertiesWindow.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TStart = TRecordingProgramLauncher::TStart;

// The folder must end in its separator, because the file path is the folder and the name joined
// directly. Rows are marked unless told otherwise.
TImageRow imageRow(const QString& folder, const QString& name, bool marked = true) {
    TImageRow row;
    row.Caption = name;
    row.Cells[CellFolder] = folder;
    row.Marked = marked;
    row.File = TNativePath(NativePath(folder + name));
    return row;
}

/// The main window's list with three images, the second in a folder with a blank in its name.
class ShellCommandsTest : public ::testing::Test {
protected:
    // Only IMG 1.jpg exists on disk; the two /fotos/ rows point at nothing. The third row is
    // unmarked, which keeps it out of the IPTC list.
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mFolder = mTemp.path() + QStringLiteral("/Urlaub 2009/");
        mProgramFolder = mTemp.path() + QStringLiteral("/programm/");
        mListFolder = mTemp.path() + QStringLiteral("/privat/");
        for (const QString& folder : {mFolder, mProgramFolder, mListFolder}) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        writeBytes(mFolder + QStringLiteral("IMG 1.jpg"), "Bild");
        SetupImageListView(&mView, &mModel);
        mModel.AppendRows({imageRow(QStringLiteral("/fotos/"), QStringLiteral("a.jpg")),
                           imageRow(mFolder, QStringLiteral("IMG 1.jpg")),
                           imageRow(QStringLiteral("/fotos/"), QStringLiteral("c.jpg"), false)});
        // The commands are created only after the model holds its rows, which is why they sit
        // behind a pointer instead of being a plain member.
        mShell = std::make_unique<TShellCommands>(
            TShellCommands::TParts{&mWindow, &mModel, &mView, mProgramFolder});
        mShell->SetListFolder(mListFolder);
    }

    // A negative row leaves nothing selected, which stands for the "without a selected row" cases.
    void select(int row) {
        mView.selectionModel()->clearSelection();
        if (row >= 0) {
            mView.selectionModel()->select(mModel.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Members are destroyed in reverse order, so mShell goes first. mView, declared after its
    // parent mWindow, is destroyed as a member before mWindow could delete it as a child.
    QTemporaryDir mTemp;
    QString mFolder;
    QString mProgramFolder;
    QString mListFolder;
    TScriptedUserDialogs mDialogs;
    QWidget mWindow;
    TImageListModel mModel;
    // Parented to mWindow; the properties test looks for child windows of mWindow.
    QTreeView mView{&mWindow};
    std::unique_ptr<TShellCommands> mShell;
};

TEST_F(ShellCommandsTest, HandEachPathToItsProgramAsOneArgument) {
    const QString editorMissing = QStringLiteral(
        "Geben Sie bitte zuerst unter den Einstellungen\r\neine Bildverarbeitungs-Software an");
    const QString geoTaggerMissing =
        QStringLiteral("Geben Sie bitte zuerst unter den Einstellungen\r\neine GeoTagger-Software an");
    const TExternalPrograms all{true, QStringLiteral("/opt/betrachter"), QStringLiteral("/opt/bearbeiter"),
                                QStringLiteral("/opt/geo")};
    const TExternalPrograms noViewer{true, QString(), QStringLiteral("/opt/bearbeiter"), QString()};
    const TExternalPrograms defaultViewer{false, QStringLiteral("/opt/betrachter"), QString(), QString()};
    const QString image = mFolder + QStringLiteral("IMG 1.jpg");
    using TCommand = std::function<void(TShellCommands&, const TExternalPrograms&)>;
    // Member function pointers are wrapped so that each command can be called with the programs
    // for its case.
    const TCommand vorschau = &TShellCommands::Vorschau1Click;
    const TCommand bearbeiten = &TShellCommands::Bearbeiten2Click;
    const TCommand geoTagger = &TShellCommands::GeoTaggerstarten1Click;
    // This command takes no programs, so the lambda ignores them.
    const TCommand explorer = [](TShellCommands& c, const TExternalPrograms&) {
        c.ImExplorerffnen1Click();
    };
    const struct {
        const char* name;
        TCommand command;
        TExternalPrograms programs;
        int selectedRow;
        QList<TStart> starts;
        QStringList opened;
        QStringList messages;
    } cases[] = {
        {"Vorschau in the own viewer", vorschau, all, 1, {{all.Viewer, {image}, {}}}, {}, {}},
        {"Vorschau in the default program", vorschau, defaultViewer, 1, {}, {image}, {}},
        {"Vorschau with no own viewer set", vorschau, noViewer, 1, {}, {}, {}},
        {"Vorschau without a selected row", vorschau, all, -1, {}, {}, {}},
        {"Im Explorer öffnen: the folder with its separator", explorer, all, 1, {}, {mFolder}, {}},
        {"Im Explorer öffnen without a selected row", explorer, all, -1, {}, {}, {}},
        {"Bild bearbeiten", bearbeiten, all, 1, {{all.Editor, {image}, {}}}, {}, {}},
        {"Bild bearbeiten with no editor set", bearbeiten, defaultViewer, 1, {}, {}, {editorMissing}},
        {"Bild bearbeiten without a selected row", bearbeiten, all, -1, {}, {}, {}},
        {"GeoTagger starten: no image is passed", geoTagger, all, 1, {{all.GeoTagger, {}, {}}}, {}, {}},
        {"GeoTagger starten with no program set", geoTagger, noViewer, 1, {}, {}, {geoTaggerMissing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh launcher for each case, so the starts and openings compared below are only those
        // of this case.
        TRecordingProgramLauncher launched;
        mDialogs.mMessages.clear();
        select(c.selectedRow);
        c.command(*mShell, c.programs);
        EXPECT_EQ(launched.mStarts, c.starts);
        EXPECT_EQ(launched.mOpened, c.opened);
        EXPECT_EQ(mDialogs.MessageTexts(), c.messages);
    }
}

TEST_F(ShellCommandsTest, VorschauSaysWhenNoProgramCanOpenTheImage) {
    const TExternalPrograms defaultViewer{false, QString(), QString(), QString()};
    select(1);
    TRecordingProgramLauncher launched;

    // The desktop could not even begin.
    launched.mFailWith = QStringLiteral("kein Öffner");
    mShell->Vorschau1Click(defaultViewer);
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{QStringLiteral("kein Öffner")});
    EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Error);

    // The desktop began and found out only later that no program takes JPEG files.
    mDialogs.mMessages.clear();
    launched.mFailWith.clear();
    mShell->Vorschau1Click(defaultViewer);
    EXPECT_TRUE(mDialogs.mMessages.isEmpty()) << "nothing to say while the desktop tries";
    // One late-failure callback is recorded per call, and the second entry belongs to the second
    // call. Calling it stands in for the desktop failing after it has started.
    ASSERT_EQ(launched.mLateFailures.size(), 2);
    ASSERT_TRUE(launched.mLateFailures[1]);
    launched.mLateFailures[1](QStringLiteral("keiner will"));
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{QStringLiteral("keiner will")});
    EXPECT_EQ(mDialogs.mMessages.value(0).kind, TMsgKind::Error);
}

TEST_F(ShellCommandsTest, EigenschaftenShowsTheSelectedFile) {
    // Nothing is selected yet, so no properties window may appear under mWindow.
    mShell->Eigenschaften1Click();
    EXPECT_TRUE(mWindow.findChildren<TFilePropertiesWindow*>().isEmpty()) << "no row selected";
    select(1);
    mShell->Eigenschaften1Click();
    const auto windows = mWindow.findChildren<TFilePropertiesWindow*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.front()->valueOf(QStringLiteral("Name:")), QStringLiteral("IMG 1.jpg"));
}

TEST_F(ShellCommandsTest, IptcWritesTheMarkedRowsAndStartsTheTaggingProgram) {
    // A name that is not UTF-8 goes into the list in the bytes that reach the file, not as shown.
    TImageRow latin1 = imageRow(QStringLiteral("/fotos/"), QStringLiteral("München.jpg"));
    latin1.File = TNativePath(std::filesystem::path("/fotos/M\xfcnchen.jpg"));
    mModel.AppendRows({latin1});
    // Only the marked rows appear, in model order and each ended by CR LF; c.jpg is unmarked and
    // left out.
    const QByteArray expected =
        "/fotos/a.jpg\r\n" + QFile::encodeName(mFolder) + "IMG 1.jpg\r\n/fotos/M\xfcnchen.jpg\r\n";
    const QString list = mListFolder + IptcListFileName;
    const QString taggingProgram = mProgramFolder + ExecutableName(QStringLiteral("tagsmith"));
    {
        SCOPED_TRACE("without the tagging program the list is still written");
        TRecordingProgramLauncher launched;
        ASSERT_FALSE(mShell->TaggingProgramExists());
        mShell->IPTCbearbeiten1Click();
        EXPECT_EQ(readBytes(list), expected);
        EXPECT_TRUE(launched.mStarts.isEmpty());
    }
    // Any file at the expected path is enough for TaggingProgramExists to turn true.
    writeBytes(taggingProgram, "#!/bin/sh\n");
    ASSERT_TRUE(mShell->TaggingProgramExists());
    EXPECT_EQ(mShell->TaggingProgram(), taggingProgram);
    {
        SCOPED_TRACE("no row marked: an empty list, and the program starts all the same");
        TRecordingProgramLauncher launched;
        mModel.UnmarkAll();
        mShell->IPTCbearbeiten1Click();
        EXPECT_EQ(readBytes(list), QByteArray());
        EXPECT_EQ(launched.mStarts, (QList<TStart>{{taggingProgram, {}, {}}}));
    }
    {
        SCOPED_TRACE("a list that cannot be written is reported and nothing is started");
        TRecordingProgramLauncher launched;
        // Messages are not cleared before this step, so expecting exactly one message relies on
        // the earlier steps having shown none.
        mShell->SetListFolder(mTemp.path() + QStringLiteral("/fehlt/"));
        mShell->IPTCbearbeiten1Click();
        ASSERT_EQ(mDialogs.mMessages.size(), 1);
        EXPECT_EQ(mDialogs.mMessages.front().kind, TMsgKind::Error);
        EXPECT_TRUE(mDialogs.mMessages.front().text.contains(IptcListFileName));
        EXPECT_TRUE(launched.mStarts.isEmpty());
    }
    {
        SCOPED_TRACE("an empty main list");
        TRecordingProgramLauncher launched;
        mDialogs.mMessages.clear();
        mModel.Clear();
        mShell->IPTCbearbeiten1Click();
        EXPECT_EQ(mDialogs.MessageTexts(),
                  QStringList{QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !")});
        // The empty main list is reported as information, not as an error, and no list-file
        // outcome is checked.
        EXPECT_EQ(mDialogs.mMessages.front().kind, TMsgKind::Information);
        EXPECT_TRUE(launched.mStarts.isEmpty());
    }
}

TEST_F(ShellCommandsTest, OnlineUpdateClosesOnlyWhenTheUpdaterStarted) {
    const QString question = QStringLiteral("Wollen Sie wirklich das Online - Update durchführen ?\r\n");
    const QString updater = mProgramFolder + ExecutableName(QStringLiteral("patchwell"));
    // The return value of OnlineUpdate1Click tells the caller whether to close. It is true only
    // when Yes was answered and the start succeeded.
    const struct {
        const char* name;
        bool answer;
        bool starts;
        bool closes;
        QList<TStart> started;
        QStringList messages;
    } cases[] = {
        {"No keeps running", false, true, false, {}, {question}},
        {"Yes starts the updater and closes", true, true, true, {{updater, {}, {}}}, {question}},
        {"a failed start keeps running",
         true,
         false,
         false,
         {{updater, {}, {}}},
         {question,
          QStringLiteral(
              "Das Online-Update konnte nicht gestartet werden !\r\n\r\nDatei oder Verzeichnis nicht "
              "gefunden")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingProgramLauncher launched;
        // For "No" the failure text is empty; nothing is started there, so mFailWith does not
        // matter in that case.
        launched.mFailWith = c.starts ? QString() : QStringLiteral("Datei oder Verzeichnis nicht gefunden");
        mDialogs.mMessages.clear();
        mDialogs.mYesNoAnswers = {c.answer};
        EXPECT_EQ(mShell->OnlineUpdate1Click(), c.closes);
        EXPECT_EQ(launched.mStarts, c.started);
        EXPECT_EQ(mDialogs.MessageTexts(), c.messages);
    }
}

TEST_F(ShellCommandsTest, OnlineUpdateOfAPackagedInstallationOnlySaysWhereUpdatesComeFrom) {
    // For a program folder of /usr/bin/ no question is asked. The only message is the
    // package-manager text, and the return is false.
    TShellCommands packaged(TShellCommands::TParts{&mWindow, &mModel, &mView, QStringLiteral("/usr/bin/")});
    TRecordingProgramLauncher launched;
    mDialogs.mMessages.clear();
    EXPECT_FALSE(packaged.OnlineUpdate1Click());
    EXPECT_TRUE(launched.mStarts.isEmpty());
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{PackageManagerUpdateText()});

    // A program folder the user cannot write (here: none at all) is said to be so, not to be packaged.
    const QString closed = QStringLiteral("/nonexistent/lumora/bin/");
    // A folder that does not exist gets the read-only text with its own path in it, not the
    // packaged one.
    TShellCommands readOnly(TShellCommands::TParts{&mWindow, &mModel, &mView, closed});
    mDialogs.mMessages.clear();
    EXPECT_FALSE(readOnly.OnlineUpdate1Click());
    EXPECT_TRUE(launched.mStarts.isEmpty());
    EXPECT_EQ(mDialogs.MessageTexts(), QStringList{ReadOnlyProgramFolderText(closed)});
}

TEST_F(ShellCommandsTest, NetworkDriveCommandsDoNothingWhereTheSystemHasNoDialogs) {
    // The test only makes sense on a system where these dialogs are unavailable, so it stops if
    // they are present.
    ASSERT_FALSE(NetworkDriveDialogsAvailable());
    TRecordingProgramLauncher launched;
    mShell->Laufwerkverbinden1Click();
    mShell->Laufwerktrennen1Click();
    EXPECT_TRUE(launched.mStarts.isEmpty());
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

TEST_F(ShellCommandsTest, ARealProgramGetsAPathWithBlanksAsOneArgument) {
    // The program writes each argument on a line into a pipe; reading the pipe waits for it to run.
    const QString pipe = mTemp.path() + QStringLiteral("/argumente");
    // The script writes into this pipe. Opening it for reading blocks until the script opens it
    // for writing, and read returns 0 once the script has finished.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString editor = mProgramFolder + QStringLiteral("bearbeiter");
    // Each argument the script receives becomes one line, so a path split at its blank would
    // arrive as two lines.
    writeBytes(editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                           QFile::encodeName(pipe) + "'\n");
    ASSERT_TRUE(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    select(1);
    // The editor is the third field; the viewer flag is off and no viewer is named.
    mShell->Bearbeiten2Click({false, QString(), editor, QString()});
    ASSERT_TRUE(mDialogs.mMessages.isEmpty());

    const int fd = open(QFile::encodeName(pipe).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    QByteArray received;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, n);
    }
    close(fd);
    // "Urlaub 2009/IMG 1.jpg" arrives as a single line, so the path with its blank was passed as
    // one argument.
    EXPECT_EQ(received, QFile::encodeName(mFolder) + "IMG 1.jpg\n");
}

} // namespace
