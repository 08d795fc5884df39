// SPDX-License-Identifier: MIT
// lumora-help-screens OUTPUT_FOLDER PHOTO_FOLDER: the pictures of the help pages. Starts lumora's windows
// as the program does, with PHOTO_FOLDER read in at start, opens each window through its command, puts it
// into a state worth showing, and saves it as OUTPUT_FOLDER/<name>.png. Run by
// scripts/make-help-screenshots.sh under Xvfb; the settings, histories and caches it makes lie in a
// temporary folder, and the sort job it runs moves the photos of PHOTO_FOLDER (a copy made by the script).
#include "lumora/app/Haupt.h"
#include "lumora/app/HelpRouter.h"
#include "lumora/app/HelpWindow.h"
#include "lumora/app/ProgramState.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/Suchbegriff.h"
#include "lumora/jobs/RenamePreviewModel.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Passwort.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/Info.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/myExplorer.h"
#include "patchwell/Haupt.h"
#include "support/DataFolder.h"
#include "support/FileWriter.h"
#include "support/eSysInfo.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

namespace {

QString gOutputFolder;
int gFailures = 0;

void fail(const QString& text) {
    std::fprintf(stderr, "lumora-help-screens: %s\n", qPrintable(text));
    ++gFailures;
}

void savePicture(QWidget* window, const QString& name) {
    QApplication::processEvents();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!window->grab().save(&buffer, "PNG")) {
        fail(name + QStringLiteral(": no picture"));
        return;
    }
    QString error;
    if (!WriteWholeFile(QDir(gOutputFolder).filePath(name + QStringLiteral(".png")), png, &error)) {
        fail(error);
        return;
    }
    std::printf("%s.png\n", qPrintable(name));
}

/// Calls `work` with the next modal window once it is shown (its command is still waiting in the
/// window's own event loop then), so the window can be set up, saved and closed.
class TModalWatcher : public QObject {
public:
    explicit TModalWatcher(std::function<void(QWidget*)> work) : mWork(std::move(work)) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* window = static_cast<QWidget*>(object);
            if (window->isWindow() && window->isModal()) {
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, window, [this, window] {
                    mWork(window);
                    deleteLater();
                });
            }
        }
        return false;
    }

private:
    std::function<void(QWidget*)> mWork;
};

/// Runs `command` and hands the modal window it opens to `work`; a window that does not open is reported.
void withModalWindow(const std::function<void()>& command, const QString& name,
                     std::function<void(QWidget*)> work) {
    bool opened = false;
    new TModalWatcher([&opened, work](QWidget* window) {
        opened = true;
        work(window);
    });
    command();
    if (!opened) {
        fail(name + QStringLiteral(": the window did not open"));
    }
}

void closeModal(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

/// The command's window as it opens.
void screenOfCommand(TfrmHaupt& main, const QString& command, const QString& name,
                     const std::function<void(QWidget*)>& prepare = {}) {
    QAction* action = main.Action(command);
    if (!action) {
        fail(name + QStringLiteral(": no command ") + command);
        return;
    }
    withModalWindow([action] { action->trigger(); }, name,
                    [name, prepare](QWidget* window) {
                        if (prepare) {
                            prepare(window);
                        }
                        savePicture(window, name);
                        closeModal(window);
                    });
}

void selectRowShowing(TfrmHaupt& main, const QString& text) {
    QAbstractItemModel* model = main.AdvListView1->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString().trimmed() == text) {
                main.AdvListView1->setCurrentIndex(model->index(row, 0));
                return;
            }
        }
    }
    fail(QStringLiteral("no row shows ") + text);
}

void writeDataFile(const QString& name, const QByteArray& content) {
    QString error;
    if (!WriteWholeFile(DataFolder + name, content, &error)) {
        fail(error);
    }
}

/// Lets the folder trees read the folders they show; they read them in the background.
void settle() {
    QEventLoop wait;
    QTimer::singleShot(400, &wait, &QEventLoop::quit);
    wait.exec();
}

/// Shows only the photo folder's branch in the temporary folder of a folder tree: the other folders
/// there belong to whatever else runs on the machine that makes the pictures.
void hideNeighboursOfPhotoFolder(QTreeView* view) {
    QModelIndex branch = view->currentIndex();
    while (branch.isValid() && branch.parent().isValid() &&
           branch.parent().data().toString() != QStringLiteral("tmp")) {
        branch = branch.parent();
    }
    const QModelIndex temporary = branch.parent();
    if (!branch.isValid() || !temporary.isValid()) {
        fail(QStringLiteral("the photo folder is not in the folder tree"));
        return;
    }
    for (int row = 0; row < view->model()->rowCount(temporary); ++row) {
        view->setRowHidden(row, temporary, row != branch.row());
    }
    view->scrollTo(view->currentIndex());
}

/// The copy window with a few photos remembered, as a user has it after Ctrl+M on them.
void copyScreen(TfrmHaupt& main) {
    if (QAction* remember = main.Action(QStringLiteral("Bildmerken1"))) {
        for (const QString& model :
             {QStringLiteral("Canon EOS 40D"), QStringLiteral("NIKON D70"), QStringLiteral("PENTAX K10D")}) {
            selectRowShowing(main, model);
            remember->trigger();
        }
    }
    screenOfCommand(main, QStringLiteral("Bilderzusammenstellen1"), QStringLiteral("kopieren"));
}

void showRenamePage(TForm2* dialog, const QString& page) {
    const QList<QTreeWidgetItem*> items =
        dialog->TreeView1->findItems(page, Qt::MatchExactly | Qt::MatchRecursive);
    if (items.isEmpty()) {
        fail(QStringLiteral("umbenennen: no page ") + page);
        return;
    }
    dialog->TreeView1->setCurrentItem(items.first());
    dialog->TreeView1Click(items.first());
}

/// Waits until the rename dialog's preview shows the plan of its fields as they are now.
void waitForPreview(TForm2* dialog) {
    if (!dialog->Previewer->IsCurrent()) {
        QEventLoop wait;
        QObject::connect(dialog->Previewer, &TRenamePreviewer::PreviewReady, &wait, &QEventLoop::quit);
        QTimer::singleShot(30000, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (!dialog->Previewer->IsCurrent()) {
        fail(QStringLiteral("umbenennen: the preview did not come"));
    }
}

/// The rename dialog filled in as for sending holiday photos: its pages that matter, then the password
/// dialog it opens. Cancelled at the end, so nothing is renamed.
void renameScreens(TfrmHaupt& main, const QString& photos) {
    screenOfCommand(main, QStringLiteral("Umbenennen1"), QStringLiteral("umbenennen"), [photos](QWidget* w) {
        auto* dialog = static_cast<TForm2*>(w);
        dialog->EditPattern->setText(QStringLiteral("Urlaub 2009"));
        dialog->CheckSeparator->setChecked(true);
        dialog->ComboSeparator->setCurrentText(QStringLiteral("Unterstrich"));
        dialog->CheckZeroPad->setChecked(true);
        dialog->SpinDigits->setValue(3);

        showRenamePage(dialog, QStringLiteral("Aktion"));
        dialog->RadioCopy->setChecked(true);
        dialog->RadioGroup1Click();
        dialog->EditTargetFolder->setText(
            QDir::toNativeSeparators(QFileInfo(photos).path() + QStringLiteral("/Versand")));
        savePicture(dialog, QStringLiteral("umbenennen-aktion"));

        showRenamePage(dialog, QStringLiteral("Auflösung"));
        dialog->CheckResize->setChecked(true);
        dialog->SliderQuality->setValue(80);
        dialog->ComboSize->setCurrentText(QStringLiteral("1024x768"));
        savePicture(dialog, QStringLiteral("umbenennen-aufloesung"));

        showRenamePage(dialog, QStringLiteral("Packen"));
        dialog->CheckPack->setChecked(true);
        dialog->CheckMoveIntoZip->setChecked(true);
        dialog->CheckPassword->setChecked(true);
        dialog->EditZipName->setText(QStringLiteral("Urlaub 2009"));
        dialog->EditZipFolder->setText(dialog->EditTargetFolder->text());
        savePicture(dialog, QStringLiteral("umbenennen-packen"));
        withModalWindow([dialog] { dialog->ButtonPassword->click(); }, QStringLiteral("passwort"),
                        [](QWidget* password) {
                            auto* passwordDialog = static_cast<TForm6*>(password);
                            passwordDialog->Edit1->setText(QStringLiteral("Sommer09"));
                            passwordDialog->Edit2->setText(QStringLiteral("Sommer09"));
                            savePicture(passwordDialog, QStringLiteral("passwort"));
                            closeModal(passwordDialog);
                        });

        showRenamePage(dialog, QStringLiteral("Beschreibung"));
        dialog->CheckDescription->setChecked(true);
        dialog->MemoDescription->setPlainText(
            QStringLiteral("Urlaub 2009 an der Ostsee\nFotografiert von Anna und Ben, 2. bis 16. August"));
        savePicture(dialog, QStringLiteral("umbenennen-beschreibung"));

        showRenamePage(dialog, QStringLiteral("EXIF"));
        dialog->CheckExif->setChecked(true);
        dialog->RadioAllInOne->setChecked(true);
        dialog->RadioHtml->setChecked(true);
        dialog->EditExifName->setText(QStringLiteral("Kameradaten"));
        savePicture(dialog, QStringLiteral("umbenennen-exif"));

        // The target folder holds a photo of an earlier dispatch under one of the new names; it goes
        // again after the picture, so the later windows see the folders as before.
        const QString dispatch = QFileInfo(photos).path() + QStringLiteral("/Versand");
        const QString earlier = dispatch + QStringLiteral("/Urlaub_2009_003.jpg");
        QFile photo(QDir(photos).filePath(QStringLiteral("IMG_4711.JPG")));
        QString error;
        if (!QDir().mkpath(dispatch) || !photo.open(QIODevice::ReadOnly) ||
            !WriteWholeFile(earlier, photo.readAll(), &error)) {
            fail(QStringLiteral("umbenennen: no earlier dispatch ") + error);
        }
        showRenamePage(dialog, QStringLiteral("Vorschau"));
        dialog->Previewer->Schedule();
        waitForPreview(dialog);
        savePicture(dialog, QStringLiteral("umbenennen-vorschau"));
        QFile::remove(earlier);
        QDir().rmdir(dispatch);

        // The picture of the page the dialog opens with comes last: screenOfCommand saves it.
        showRenamePage(dialog, QStringLiteral("Name"));
    });
}

/// The new-folder dialog about to make a folder beside the photo folder.
void newFolderScreen(TfrmHaupt& main, const QString& photos) {
    screenOfCommand(main, QStringLiteral("Ordneranlegen1"), QStringLiteral("ordner-anlegen"),
                    [photos](QWidget* w) {
                        auto* dialog = static_cast<TVerzForm*>(w);
                        dialog->SelectFolder(QFileInfo(photos).path());
                        settle();
                        dialog->SelectFolder(QFileInfo(photos).path());
                        hideNeighboursOfPhotoFolder(dialog->ShellTreeView1);
                        dialog->Edit1->setText(QStringLiteral("Versand"));
                    });
}

/// The information window with a made-up user's computer: the machine the pictures are made on is
/// nobody's business.
void informationScreen(TfrmHaupt& main) {
    screenOfCommand(main, QStringLiteral("Info1"), QStringLiteral("information"), [](QWidget* w) {
        auto* window = static_cast<TForm4*>(w);
        const QHash<QString, QString> example{
            {QStringLiteral("Benutzer"), QStringLiteral("anna")},
            {QStringLiteral("Computer"), QStringLiteral("anna-laptop")},
            {QStringLiteral("IP"), QStringLiteral("192.168.178.23")},
            {QStringLiteral("System"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
            {QStringLiteral("Temp"), QStringLiteral("/tmp")},
        };
        QTableWidget* rows = window->ListView1;
        for (int row = 0; row < rows->rowCount(); ++row) {
            QTableWidgetItem* caption = rows->item(row, 0);
            QTableWidgetItem* value = rows->item(row, 1);
            if (caption && value && example.contains(caption->text())) {
                value->setText(example.value(caption->text()));
            }
        }
        rows->resizeRowsToContents();
    });
}

/// The explorer window beside the main window, on the photo folder.
void explorerScreen(TfrmHaupt& main, const QString& photos) {
    QAction* action = main.Action(QStringLiteral("Explorer1"));
    if (!action) {
        fail(QStringLiteral("explorer: no command Explorer1"));
        return;
    }
    action->trigger();
    main.Form12->SelectFolder(photos);
    settle();
    main.Form12->SelectFolder(photos);
    hideNeighboursOfPhotoFolder(main.Form12->ShellTreeView1);
    savePicture(main.Form12, QStringLiteral("explorer"));
    main.Form12->close();
}

void makeScreens(TfrmHaupt& main, const QString& photos) {
    main.resize(1100, 600);
    main.ImageList->sort(0, Qt::AscendingOrder);
    selectRowShowing(main, QStringLiteral("Canon EOS 40D"));
    savePicture(&main, QStringLiteral("hauptfenster"));

    screenOfCommand(main, QStringLiteral("Einstellungen1"), QStringLiteral("einstellungen"));
    screenOfCommand(main, QStringLiteral("Historie1"), QStringLiteral("historie"));
    screenOfCommand(main, QStringLiteral("EXIFDatenextrahieren1"), QStringLiteral("exif-export"),
                    [](QWidget* w) {
                        auto* dialog = static_cast<TForm10*>(w);
                        dialog->RadioAllInOne->setChecked(true);
                        dialog->Edit1->setText(QStringLiteral("Urlaub 2009"));
                        dialog->RadioHtml->setChecked(true);
                    });
    screenOfCommand(main, QStringLiteral("EXIF1"), QStringLiteral("exif-ansicht"));
    copyScreen(main);
    renameScreens(main, photos);
    newFolderScreen(main, photos);
    informationScreen(main);
    explorerScreen(main, photos);

    ShowHelpTopic(190);
    if (THelpWindow* help = HelpWindow()) {
        QHelpContentModel* contents = help->Engine()->contentModel();
        if (contents->rowCount() == 0) {
            if (!contents->isCreatingContents()) {
                contents->createContents(QString());
            }
            QEventLoop wait;
            QObject::connect(contents, &QHelpContentModel::contentsCreated, &wait, &QEventLoop::quit);
            wait.exec();
        }
        help->resize(900, 560);
        savePicture(help, QStringLiteral("hilfe"));
        help->close();
    } else {
        fail(QStringLiteral("hilfe: the help window did not open"));
    }

    // Last, since it moves the photos: the sort dialog, then the job window after "Start".
    withModalWindow([&main] { main.Action(QStringLiteral("Sortieren1"))->trigger(); },
                    QStringLiteral("sortieren"),
                    [](QWidget* w) {
                        auto* dialog = static_cast<TForm11*>(w);
                        dialog->RadioExifDate->setChecked(true);
                        dialog->ComboBox1->setCurrentText(QStringLiteral("yyyy.mm.dd"));
                        savePicture(dialog, QStringLiteral("sortieren"));
                        withModalWindow([dialog] { dialog->Button1->click(); }, QStringLiteral("protokoll"),
                                        [](QWidget* job) {
                                            auto* window = static_cast<TForm3*>(job);
                                            window->Button1->click();
                                            savePicture(window, QStringLiteral("protokoll"));
                                            window->Button3->click();
                                        });
                    });
}

void makeUpdaterScreen() {
    TfrmPatchwell updater;
    updater.show();
    savePicture(&updater, QStringLiteral("online-update"));
    updater.close();
}

} // namespace

int main(int argc, char* argv[]) {
    // Settings, histories and the help's cache of a first start, never the user's own.
    const QTemporaryDir home;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
    }
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: lumora-help-screens OUTPUT_FOLDER PHOTO_FOLDER\n", stderr);
        return 2;
    }
    gOutputFolder = QString::fromLocal8Bit(argv[1]);
    const QString photos = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QApplication::setApplicationName(QStringLiteral("LUMORA"));
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qt_help")}) {
        auto* qtTexts = new QTranslator(&app);
        if (qtTexts->load(QLocale(QLocale::German, QLocale::Germany), catalogue, QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QApplication::installTranslator(qtTexts);
        }
    }

    // The settings file of a user who lets lumora start in the photo folder, and a name history.
    const QString dataFolder =
        QDir(TSysInfo().GetAppDataFolder()).filePath(DataFolderMaker + QLatin1Char('/') + DataFolderProgram);
    QDir().mkpath(dataFolder);
    DataFolder = dataFolder + QLatin1Char('/');
    writeDataFile(
        QStringLiteral("LumoraTool.ini"),
        (QStringLiteral("[Ordner]\r\nStart=1\r\nStartOrdner=") + photos + QStringLiteral("\r\n")).toUtf8());
    writeDataFile(QStringLiteral("Namen.dat"), "Urlaub 2009\r\nGartenfest\r\n%EXD %EXM\r\nHochzeit Lisa\r\n");

    {
        TfrmHaupt main;
        main.CreateWindows();
        if (main.StartFolderPending()) {
            main.ReadStartFolder();
        }
        main.show();
        makeScreens(main, photos);
    }
    makeUpdaterScreen();
    return gFailures == 0 ? 0 : 1;
}
