// SPDX-License-Identifier: MIT
#include "lumora/shelltools/NeuesVZ.h"

#include "lumora/shelltools/FolderTree.h"
#include "lumora/shelltools/NewFolder.h"
#include "support/widgets/UserDialogs.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Help topic number passed on by HelpRequested when the "?" button is clicked.
constexpr int HelpTopic = 280;
}

// Builds the controls top to bottom, wires the buttons and starts with the home folder selected,
// so SelectedFolder is not empty unless that selection fails.
TVerzForm::TVerzForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("VerzForm"));
    setWindowTitle(QStringLiteral("Ordner anlegen"));
    setFixedSize(360, 420);

    Label1 = new QLabel(QStringLiteral("Anlegen unter :"), this);
    // The tree is read once; a folder made elsewhere meanwhile shows at the next opening of its branch.
    mFolders = NewFolderTreeModel(this, TFolderTreeRefresh::Never);
    ShellTreeView1 = NewFolderTreeView(this, mFolders);
    // Mouse clicks on a tree view arrive at its viewport, not the view itself, so the filter goes
    // there to pass right clicks to eventFilter below.
    ShellTreeView1->viewport()->installEventFilter(this);

    Label2 = new QLabel(QStringLiteral("Neuer Ordner :"), this);
    Edit1 = new QLineEdit(this);
    Label2->setBuddy(Edit1);

    Button1 = new QPushButton(QStringLiteral("Anlegen"), this);
    Button1->setToolTip(QStringLiteral("Ordner anlegen"));
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    HelpButton = new QToolButton(this);
    HelpButton->setText(QStringLiteral("?"));
    // Enter in the name field triggers "Anlegen"; with autoDefault off, "Abbrechen" never becomes
    // the default when it takes focus, so Enter cannot cancel by accident.
    Button1->setDefault(true);
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ShellTreeView1, 1);
    layout->addWidget(Label2);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    // Tab reaches the help button, left in the button row, before the buttons right of it.
    QWidget::setTabOrder(Edit1, HelpButton);

    connect(Button1, &QPushButton::clicked, this, &TVerzForm::Button1Click);
    // Esc anywhere in the dialog closes it as well: QDialog's own reject.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QToolButton::clicked, this, [this] { emit HelpRequested(HelpTopic); });

    SelectFolder(QDir::homePath());
}

void TVerzForm::SelectFolder(const QString& folder) {
    SelectTreeFolder(ShellTreeView1, mFolders, folder);
}

QString TVerzForm::SelectedFolder() const {
    return SelectedTreeFolder(ShellTreeView1, mFolders);
}

// With nothing selected in the tree the parent is empty, which CreateNewFolder takes as the
// current folder.
void TVerzForm::Button1Click() {
    const TNewFolderResult result = CreateNewFolder(SelectedFolder(), Edit1->text());
    switch (result.Outcome) {
    case TNewFolderOutcome::NameMissing:
        showError(NewFolderNameMissingText);
        break;
    // The dialog stays open without a message, so the user can type another name.
    case TNewFolderOutcome::AlreadyExists:
        break;
    // FolderCreated is emitted before the information box is shown and before accept ends the
    // modal run.
    case TNewFolderOutcome::Created:
        emit FolderCreated(result.Path);
        showInformation(NewFolderCreatedText);
        accept();
        break;
    // The dialog stays open, so parent or name can be changed and tried again.
    case TNewFolderOutcome::Failed:
        showError(NewFolderFailedText);
        break;
    }
}

// Moves before the base showEvent. Example: the fixed 360x420 rect has centre (179,209); on an
// available area of 1920x1040 at (0,0), centred at (959,519), the dialog goes to (780,310).
void TVerzForm::showEvent(QShowEvent* event) {
    // Centred on the screen, not over the window that opened it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

bool TVerzForm::eventFilter(QObject* watched, QEvent* event) {
    // The event is never consumed here: the base result is returned, so the tree still handles the
    // click itself.
    SelectOnRightClick(ShellTreeView1, watched, event);
    return QDialog::eventFilter(watched, event);
}
