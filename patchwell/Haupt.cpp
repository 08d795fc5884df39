// SPDX-License-Identifier: MIT
#include "patchwell/Haupt.h"

#include "patchwell/SystemProxy.h"
#include "patchwell/UpdateRules.h"
#include "patchwell/UpdateSettings.h"
#include "patchwell/WebUpdate.h"
#include "support/InstallLayout.h"
#include "support/eSysInfo.h"
#include "support/widgets/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The updater's resource strings; their line breaks are line feed followed by carriage return.
const QString kStatusSearching =
    QStringLiteral("Online - Update sucht nach verfügbaren Updates. Bitte warten Sie ...");
const QString kStatusDone = QStringLiteral("Die Suche nach Updates wurde erfolgreich abgeschlossen.");
const QString kStatusFailed = QStringLiteral("Die Suche nach Updates wurde nicht erfolgreich abgeschlossen.");
const QString kUpdateFound =
    QStringLiteral("Es stehen neue Updates für Ihre Anwendung zur Verfügung. Sie können das "
                   "Update nun\n\rherunterladen und installieren.");
const QString kNoUpdate =
    QStringLiteral("Es stehen keine neuen Updates für Ihre Anwendung zur Verfügung. Ihre "
                   "Anwendung\n\rist bereits auf dem neuesten Stand.");
const QString kErrorConnection =
    QStringLiteral("Allgemeiner Fehler bei der Verbindung zum Internet.\n\r\n\r");
const QString kErrorTempFolder = QStringLiteral("Das Temp-Verzeichnis konnte nicht angelegt werden!");
const QString kErrorUnknown = QStringLiteral("Ein unbekannter Fehler ist aufgetreten.");
const QString kNewsHeading = QStringLiteral("Informationen zum Update:");

// The dialog has a fixed size.
constexpr int kWindowWidth = 537;
constexpr int kWindowHeight = 332;
// Both progress bars run from 0 to this value. advanceProgress stops at it.
constexpr int kProgressMaximum = 50;

// Only looks like a link; onClick gives it its reaction to a click.
QLabel* linkLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QProgressBar* progressBar(const QString& name, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, kProgressMaximum);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

/// Makes a label react to a click like a link.
class TClickFilter final : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), mHandler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Any mouse button's release triggers the handler. The event is consumed, and every other
        // event passes on unchanged.
        if (event->type() == QEvent::MouseButtonRelease) {
            mHandler();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mHandler;
};

void onClick(QLabel* label, std::function<void()> handler) {
    label->installEventFilter(new TClickFilter(label, std::move(handler)));
}

} // namespace

// Each updater callback is forwarded to the matching member handler. The bool references let those
// handlers decide whether a download and the setup start. The window is built before FormCreate
// reads the settings.
TfrmPatchwell::TfrmPatchwell(QWidget* parent, const QString& progDir) : QDialog(parent) {
    NvWebUpdate1 = new TNvWebUpdate(this, progDir);
    NvWebUpdate1->SetTmpDirName(QStringLiteral("Webupates"));
    NvWebUpdate1->SetUseProxy(false);
    NvWebUpdate1->SetInPlaceVersionCheck(false);
    NvWebUpdate1->SetUseSetup(true);
    // A manifest that lists files instead of a setup program is installed by the updater itself.
    NvWebUpdate1->SetSetupFromManifest(true);
    NvWebUpdate1->SetSilent(false);
    NvWebUpdate1->OnUpdateFound = [this](TNvWebUpdate*, bool& download) {
        NvWebUpdate1UpdateFound(download);
    };
    NvWebUpdate1->OnNoUpdateFound = [this](TNvWebUpdate*) {
        NvWebUpdate1NoUpdateFound();
    };
    NvWebUpdate1->OnError = [this](TNvWebUpdate*, int number, const QString& p) {
        NvWebUpdate1Error(number, p);
    };
    NvWebUpdate1->OnDownloadComplete = [this](TNvWebUpdate*, bool& start) {
        NvWebUpdate1DownloadComplete(start);
    };
    NvWebUpdate1->OnDownloadProgress = [this](TDownloadThread*, int work) {
        NvWebUpdate1DownloadProgress(work);
    };
    // Neither of these two callbacks captures this.
    NvWebUpdate1->OnShowError = [](const QString& statusLine) {
        showError(statusLine);
    };
    NvWebUpdate1->OnOpenUrl = [](const QString& url) {
        QDesktopServices::openUrl(QUrl(url));
    };
    NvWebUpdate1->OnCloseMainWindow = [this] {
        close();
    };

    buildWindow();
    FormCreate();
}

TfrmPatchwell::~TfrmPatchwell() = default;

// Takes the program folder back from the updater, and the URL, ini name and key from the stored
// update settings.
void TfrmPatchwell::FormCreate() {
    mProgDir = NvWebUpdate1->ProgDir();
    const TUpdateSettings settings = ReadUpdateSettings();
    mProgName = settings.ProgName;
    NvWebUpdate1->SetUpdateURL(settings.UpdateUrl);
    NvWebUpdate1->SetIniName(settings.UpdateIni);
    NvWebUpdate1->SetUpdateKey(settings.UpdateKey);
}

void TfrmPatchwell::buildWindow() {
    setWindowTitle(QStringLiteral("Online - Update"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowSystemMenuHint);
    setFixedSize(kWindowWidth, kWindowHeight);
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPointSize(8);
    setFont(windowFont);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Header"));
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(boldLabel(QStringLiteral("Online - Update"), header));
    headerLayout->addWidget(new QLabel(
        QStringLiteral("Zum Start des Online - Update klicken Sie bitte auf \"Update suchen\""), header));

    mPages = new QStackedWidget(this);
    mPages->setObjectName(QStringLiteral("Pages"));
    mPageStart = buildStartPage();
    mPageUpdates = buildUpdatesPage();
    mPageInstall = buildInstallPage();
    mPageNews = buildNewsPage();
    // The pages are switched by widget pointer, so their order in the stack carries no meaning.
    // The start page is shown first.
    for (QWidget* page : {mPageStart, mPageUpdates, mPageInstall, mPageNews}) {
        mPages->addWidget(page);
    }
    mPages->setCurrentWidget(mPageStart);

    QLabel* information = linkLabel(QStringLiteral("Information"), QStringLiteral("lblInformation"), this);
    onClick(information, [this] { lblInformationClick(); });
    mSearch = new QPushButton(QStringLiteral("Update &suchen"), this);
    mSearch->setObjectName(QStringLiteral("btnSuchen"));
    mInstall = new QPushButton(QStringLiteral("&Installieren"), this);
    mInstall->setObjectName(QStringLiteral("btnInstallieren"));
    // Stays disabled until an update has been found.
    mInstall->setEnabled(false);
    mQuit = new QPushButton(QStringLiteral("&Beenden"), this);
    mQuit->setObjectName(QStringLiteral("btnBeenden"));
    for (QPushButton* button : {mSearch, mInstall, mQuit}) {
        // Without auto-default, Enter does not press one of the buttons.
        button->setAutoDefault(false);
    }
    connect(mSearch, &QPushButton::clicked, this, &TfrmPatchwell::btnSuchenClick);
    connect(mInstall, &QPushButton::clicked, this, &TfrmPatchwell::btnInstallierenClick);
    connect(mQuit, &QPushButton::clicked, this, &TfrmPatchwell::btnBeendenClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(information);
    buttons->addStretch();
    buttons->addWidget(mSearch);
    buttons->addWidget(mInstall);
    buttons->addWidget(mQuit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(mPages, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
}

QWidget* TfrmPatchwell::buildStartPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageStart"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(boldLabel(QStringLiteral("Herzlich Willkommen zum Online - Update."), page));
    layout->addWidget(
        new QLabel(QStringLiteral("Bitte stellen Sie vor dem Update sicher, dass Sie eine aktive "
                                  "Internetverbindung besitzen."),
                   page));
    layout->addWidget(new QLabel(
        QStringLiteral(
            "Sollte keine Verbindung bestehen, stellen Sie bitte vor dem Update eine Verbindung her."),
        page));
    mCheckBox1 = new QCheckBox(QStringLiteral("Für das Update Proxyeinstellungen benutzen"), page);
    mCheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    mRadioButton1 =
        new QRadioButton(QStringLiteral("Einstellungen des Micorsoft Internet Explorers benutzen"), page);
    mRadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    mRadioButton2 = new QRadioButton(QStringLiteral("Eigene Einstellungen benutzen"), page);
    mRadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // The system settings are preselected. The radio buttons stay hidden and disabled until the
    // check box is ticked.
    mRadioButton1->setChecked(true);
    for (QRadioButton* radio : {mRadioButton1, mRadioButton2}) {
        radio->setVisible(false);
        radio->setEnabled(false);
    }
    connect(mCheckBox1, &QCheckBox::clicked, this, &TfrmPatchwell::CheckBox1Click);
    // toggled fires both for the button that turns on and for the one that turns off. Reacting
    // only to "on" runs exactly one handler per switch.
    connect(mRadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            RadioButton1Click();
        }
    });
    connect(mRadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            RadioButton2Click();
        }
    });
    layout->addWidget(mCheckBox1);
    layout->addWidget(mRadioButton1);
    layout->addWidget(mRadioButton2);

    auto* fields = new QHBoxLayout;
    // Each caption label and its edit are collected in mProxyFields, so setProxyFieldsVisible
    // shows or hides both together.
    const auto addField = [&](const QString& caption, const QString& name, QLineEdit** edit) {
        auto* label = new QLabel(caption, page);
        *edit = new QLineEdit(page);
        (*edit)->setObjectName(name);
        fields->addWidget(label);
        fields->addWidget(*edit);
        mProxyFields << label << *edit;
    };
    addField(QStringLiteral("Proxy:"), QStringLiteral("EditProxy"), &mEditProxy);
    addField(QStringLiteral("Port:"), QStringLiteral("EditPort"), &mEditPort);
    addField(QStringLiteral("Benutzer:"), QStringLiteral("EditUser"), &mEditUser);
    addField(QStringLiteral("Passwort"), QStringLiteral("EditPassword"), &mEditPassword);
    mEditPassword->setEchoMode(QLineEdit::Password);
    layout->addLayout(fields);
    layout->addStretch();
    setProxyFieldsVisible(false);
    return page;
}

QWidget* TfrmPatchwell::buildUpdatesPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageUpdates"));
    // A strong focus policy lets btnSuchenClick move the keyboard focus onto this page.
    page->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(page);
    mStatusLine = boldLabel(QString(), page);
    mStatusLine->setObjectName(QStringLiteral("StatusLine"));
    mProgressBar1 = progressBar(QStringLiteral("ProgressBar1"), page);
    auto* versions = new QGroupBox(page);
    auto* versionsLayout = new QHBoxLayout(versions);
    // Placeholder text; NvWebUpdate1Error compares mNewVersion with it to tell whether a new
    // version has been shown.
    mCurrentVersion = new QLabel(QStringLiteral("0.0.0.0"), versions);
    mCurrentVersion->setObjectName(QStringLiteral("CurrentVersion"));
    mNewVersion = boldLabel(QStringLiteral("0.0.0.0"), versions);
    mNewVersion->setObjectName(QStringLiteral("NewVersion"));
    versionsLayout->addWidget(new QLabel(QStringLiteral("Aktuelle Version:"), versions));
    versionsLayout->addWidget(mCurrentVersion);
    versionsLayout->addStretch();
    versionsLayout->addWidget(new QLabel(QStringLiteral("Neue Version:"), versions));
    versionsLayout->addWidget(mNewVersion);
    versionsLayout->addStretch();
    mMessage = new QLabel(page);
    mMessage->setObjectName(QStringLiteral("Message"));
    mMessage->setWordWrap(true);
    mShowNews = linkLabel(QStringLiteral("Neuerungen anzeigen"), QStringLiteral("ShowNews"), page);
    // Shown only once an update has been found.
    mShowNews->setVisible(false);
    onClick(mShowNews, [this] { lblNeuerungenAnzeigenClick(); });
    layout->addWidget(mStatusLine);
    layout->addWidget(mProgressBar1);
    layout->addWidget(versions);
    layout->addWidget(mMessage, 1);
    layout->addWidget(mShowNews);
    return page;
}

QWidget* TfrmPatchwell::buildInstallPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageInstall"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(
        QStringLiteral("Das Update wird herunter geladen und installiert. Bitte warten..."), page));
    mProgressBar2 = progressBar(QStringLiteral("ProgressBar2"), page);
    layout->addWidget(mProgressBar2);
    layout->addStretch();
    return page;
}

QWidget* TfrmPatchwell::buildNewsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageNews"));
    auto* layout = new QVBoxLayout(page);
    mNews = new QPlainTextEdit(page);
    mNews->setObjectName(QStringLiteral("News"));
    mNews->setReadOnly(true);
    mNews->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QLabel* close =
        linkLabel(QStringLiteral("Neuerungen schliessen"), QStringLiteral("lblNeuerungenSchliessen"), page);
    onClick(close, [this] { lblNeuerungenSchliessenClick(); });
    layout->addWidget(mNews, 1);
    layout->addWidget(close);
    return page;
}

void TfrmPatchwell::setProxyFieldsVisible(bool visible) {
    for (QWidget* field : std::as_const(mProxyFields)) {
        field->setVisible(visible);
    }
}

void TfrmPatchwell::advanceProgress(int step) {
    // Adds to the bar and stops at its maximum of 50. A search sets 15 and adds 35 at its end,
    // which reaches 50. Values from the found or not-found handlers (25 and 35, or 75) are clamped
    // to 50 as well.
    mProgressBar1->setValue(std::min(mProgressBar1->value() + step, mProgressBar1->maximum()));
}

void TfrmPatchwell::CheckBox1Click() {
    // setChecked(true) on a button that is already checked emits no toggled, so RadioButton1Click
    // is called directly. This ensures the own-settings fields are hidden.
    const bool checked = mCheckBox1->isChecked();
    for (QRadioButton* radio : {mRadioButton1, mRadioButton2}) {
        radio->setVisible(checked);
        radio->setEnabled(checked);
    }
    if (checked) {
        mRadioButton1->setChecked(true);
        RadioButton1Click();
    } else {
        setProxyFieldsVisible(false);
    }
}

void TfrmPatchwell::RadioButton1Click() {
    // The system-settings choice needs none of the proxy fields.
    mRadioButton2->setChecked(false);
    setProxyFieldsVisible(false);
}

void TfrmPatchwell::RadioButton2Click() {
    mRadioButton1->setChecked(false);
    // Only the own-settings choice shows the proxy fields.
    setProxyFieldsVisible(true);
}

void TfrmPatchwell::btnSuchenClick() {
    // A click during a running download is ignored.
    if (NvWebUpdate1->IsDownloading()) {
        return;
    }
    if (mCheckBox1->isChecked()) {
        NvWebUpdate1->SetUseProxy(true);
        if (mRadioButton1->isChecked()) {
            const QString proxy = GetSystemProxy();
            // Server and port come from fields 1 and 2 of the system proxy text, split at ':'. No
            // user name or password is passed in this case.
            NvWebUpdate1->SetPrxyServer(GetField(proxy, u':', 1));
            NvWebUpdate1->SetPrxyPort(GetField(proxy, u':', 2));
        } else {
            NvWebUpdate1->SetPrxyServer(mEditProxy->text().trimmed());
            NvWebUpdate1->SetPrxyPort(mEditPort->text().trimmed());
            NvWebUpdate1->SetPrxyUsername(mEditUser->text().trimmed());
            NvWebUpdate1->SetPrxyPassword(mEditPassword->text().trimmed());
        }
    } else {
        NvWebUpdate1->SetUseProxy(false);
    }
    mStatusLine->setText(kStatusSearching);
    // The name comes from the registry; as a plain name it can only point into our own folder.
    const QString program = IsPlainManifestName(mProgName) ? mProgDir + mProgName : QString();
    // A name that is not plain leaves the program path empty for both the version lookup and the
    // updater's file version check.
    mCurrentVersion->setText(TSysInfo().GetVersionInfo(program, QStringLiteral("ProductVersion")));
    NvWebUpdate1->SetCheckFileVersion(program);
    mPages->setCurrentWidget(mPageUpdates);
    mProgressBar1->setValue(15);
    // Processing events lets the page switch and the 15 show before CheckForUpdate runs.
    QCoreApplication::processEvents();
    mPageUpdates->setFocus();
    // A search only reports. NvWebUpdate1UpdateFound passes this flag on as the download decision.
    mDownloadWanted = false;
    QString error;
    if (!NvWebUpdate1->CheckForUpdate(&error)) {
        // A failed check is shown through showError. The progress bar still advances afterwards.
        showError(error);
    }
    advanceProgress(35);
}

void TfrmPatchwell::btnInstallierenClick() {
    if (NvWebUpdate1->IsDownloading()) {
        return;
    }
    // A refusal stops the install before the install page is shown or the updater is contacted.
    if (const QString refusal = installRefusal(); !refusal.isEmpty()) {
        showInstallRefusal(refusal);
        return;
    }
    mPages->setCurrentWidget(mPageInstall);
    // Makes a found update be downloaded. This is the only difference from a search.
    mDownloadWanted = true;
    QString error;
    if (!NvWebUpdate1->CheckForUpdate(&error)) {
        showError(error);
    }
    // Only one download at a time: the button waits until this one has ended.
    mInstall->setEnabled(!NvWebUpdate1->IsDownloading() && mInstall->isEnabled());
    if (!NvWebUpdate1->IsDownloading() && mPages->currentWidget() == mPageInstall) {
        mPages->setCurrentWidget(mPageUpdates); // nothing to wait for: show the outcome
    }
}

void TfrmPatchwell::btnBeendenClick() {
    close();
}

void TfrmPatchwell::lblNeuerungenAnzeigenClick() {
    mPages->setCurrentWidget(mPageNews);
}

void TfrmPatchwell::lblNeuerungenSchliessenClick() {
    mPages->setCurrentWidget(mPageUpdates);
}

void TfrmPatchwell::lblInformationClick() {
    // The first value is the program version as the updater sees it, the second that of the update
    // component.
    showInformation(QStringLiteral("Online - Update\r\n\r\nVersion: %1\r\nKomponente: %2\r\n\r\n"
                                   "Updates werden nur installiert, wenn ihre Signatur und ihre Prüfsummen "
                                   "stimmen.")
                        .arg(NvWebUpdate1->AktProgVersion(), TNvWebUpdate::Version()));
}

// The package manager check comes first, so its text wins over the one about a read-only folder.
// An empty result means installing is allowed.
QString TfrmPatchwell::installRefusal() const {
    if (UpdatesComeFromPackageManager(mProgDir)) {
        return PackageManagerUpdateText();
    }
    return ProgramFolderWritable(mProgDir) ? QString() : ReadOnlyProgramFolderText(mProgDir);
}

void TfrmPatchwell::showInstallRefusal(const QString& text) {
    mMessage->setText(text);
    mInstall->setEnabled(false);
    // Leaves the install page, which would otherwise keep showing its waiting text.
    if (mPages->currentWidget() == mPageInstall) {
        mPages->setCurrentWidget(mPageUpdates);
    }
}

void TfrmPatchwell::NvWebUpdate1UpdateFound(bool& download) {
    // Where the package manager owns the program folder, or the user cannot write it, the check still
    // tells about a newer version, but nothing is installed.
    const QString refusal = installRefusal();
    mStatusLine->setText(kStatusDone);
    mMessage->setText(kUpdateFound);
    // The new version shown here replaces the placeholder that NvWebUpdate1Error checks.
    mNewVersion->setText(NvWebUpdate1->NewVersion());
    mInstall->setEnabled(true);
    mShowNews->setVisible(true);
    advanceProgress(25);
    // Without news lines the news page keeps its earlier content.
    if (!NvWebUpdate1->NewsLines().isEmpty()) {
        mNews->clear();
        mNews->appendPlainText(kNewsHeading);
        mNews->appendPlainText(QString());
        for (const QString& line : NvWebUpdate1->NewsLines()) {
            mNews->appendPlainText(line);
        }
    }
    advanceProgress(35);
    // Runs last, so its message and the disabled Install button override the "update found" state
    // set above.
    if (!refusal.isEmpty()) {
        showInstallRefusal(refusal);
    }
    // Downloads only when the Install button started the check and nothing refuses installation.
    download = mDownloadWanted && refusal.isEmpty();
}

void TfrmPatchwell::NvWebUpdate1NoUpdateFound() {
    mStatusLine->setText(kStatusDone);
    mMessage->setText(kNoUpdate);
    // 15 plus 75 is clamped to the bar's maximum of 50.
    advanceProgress(75);
}

void TfrmPatchwell::NvWebUpdate1Error(int ErrorNum, const QString& p) {
    QString text;
    switch (ErrorNum) {
    case ErrorManifest:
        // The precise reason helps more than the system's text for a fixed error code. Without a server
        // nothing went over the network, so the connection is not to blame.
        text = NvWebUpdate1->ServerConfigured() ? kErrorConnection + NvWebUpdate1->LastErrorText()
                                                : NvWebUpdate1->LastErrorText();
        break;
    // p holds the name of the missing file, and for ErrorFileFolder the folder that could not be
    // created.
    case ErrorFileMissing:
        text = QStringLiteral("Datei ") + p + QStringLiteral(" nicht gefunden.");
        break;
    case ErrorWorkFolder:
        text = kErrorTempFolder;
        break;
    case ErrorFileFolder:
        text = QStringLiteral("Das Verzeichnis ") + p + QStringLiteral(" konnte nicht erstellt werden.");
        break;
    default:
        text = kErrorUnknown;
        break;
    }
    mMessage->setText(text);
    // The tool tip always carries the updater's last detailed error, whichever text the message
    // shows.
    mMessage->setToolTip(NvWebUpdate1->LastErrorText());
    mStatusLine->setText(kStatusFailed);
    // A failed download is reported on the page that shows messages, and may be tried again.
    if (mPages->currentWidget() == mPageInstall) {
        mPages->setCurrentWidget(mPageUpdates);
    }
    // Install is offered again only when no download runs and a new version has been shown.
    mInstall->setEnabled(!NvWebUpdate1->IsDownloading() && mNewVersion->text() != u"0.0.0.0");
}

void TfrmPatchwell::NvWebUpdate1DownloadProgress(int AWorkCount) {
    const qint64 total = NvWebUpdate1->TotalSize();
    // An unknown or zero total leaves the bar as it is.
    if (total > 0) {
        // The share of the total is rounded to a whole percent, so 512 of 2048 gives 25. The
        // result is clamped to the bar's range.
        const int position = static_cast<int>(std::lround(static_cast<double>(AWorkCount) / total * 100.0));
        mProgressBar2->setValue(std::clamp(position, 0, mProgressBar2->maximum()));
    }
}

void TfrmPatchwell::NvWebUpdate1DownloadComplete(bool& Start) {
    // A completed download always starts the setup.
    Start = true;
}
