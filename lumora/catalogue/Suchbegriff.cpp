// SPDX-License-Identifier: MIT
#include "Suchbegriff.h"

#include "lumora/catalogue/History.h"
#include "support/widgets/UserDialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Sent with HelpRequested when the help button is clicked.
constexpr int HelpTopic = 320;
/// Where a list item keeps its line's bytes as read from the file.
constexpr int FileBytesRole = Qt::UserRole;
} // namespace

// Builds the fixed-size dialog: a white header strip, the checkable list beside the "Historie"
// choice and "Alle markieren", and the button row below; the list stays empty until Execute or a
// choice loads it.
TfrmSuchbegriff::TfrmSuchbegriff(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), mDataFolder(dataFolder) {
    setWindowTitle(QStringLiteral("Historie löschen"));
    setFixedSize(451, 381);

    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, Qt::white);
    header->setPalette(headerPalette);
    Label1 = new QLabel(QStringLiteral("Löschen von bestimmten Historie-Einträgen"), header);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(Label1);

    CheckListBox1 = new QListWidget(this);

    auto* group = new QGroupBox(QStringLiteral("Historie"), this);
    RadioDateinamen = new QRadioButton(QStringLiteral("Dateinamen"), group);
    RadioOrdner = new QRadioButton(QStringLiteral("Ordner"), group);
    RadioGroup1 = new QButtonGroup(this);
    // The button ids are the THistoryChoice values, so the group's ids and Choice() agree.
    RadioGroup1->addButton(RadioDateinamen, Dateinamen);
    RadioGroup1->addButton(RadioOrdner, Ordner);
    RadioDateinamen->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RadioDateinamen);
    groupLayout->addWidget(RadioOrdner);
    groupLayout->addStretch();

    Button1 = new QPushButton(QStringLiteral("Alle markieren"), this);
    Button2 = new QPushButton(QStringLiteral("Löschen"), this);
    Button3 = new QPushButton(QStringLiteral("Abbrechen"), this);
    HelpButton = new QToolButton(this);
    HelpButton->setText(QStringLiteral("?"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    Button2->setDefault(true); // asks before it deletes

    auto* side = new QVBoxLayout;
    side->addWidget(group);
    side->addWidget(Button1);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(CheckListBox1, 1);
    middle->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    // Tab reaches the help button, left in the button row, before the buttons right of it.
    QWidget::setTabOrder(Button1, HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addLayout(middle, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    // The clicked id is ignored; the reload asks Choice() which button is now checked, and
    // idClicked fires only on clicks, not on setChecked.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(Button1, &QPushButton::clicked, this, &TfrmSuchbegriff::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmSuchbegriff::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmSuchbegriff::Button3Click);
    connect(HelpButton, &QToolButton::clicked, this, [this] { emit HelpRequested(HelpTopic); });
}

int TfrmSuchbegriff::Execute() {
    // The list is emptied first so that no entries of an earlier opening stay when the file is gone.
    RadioDateinamen->setChecked(true);
    loadList(CurrentHistoryFile());
    if (parentWidget()) {
        // Centres the dialog on the parent's top-level window: with the fixed 451x381 size
        // rect().center() is (225,190), so a window centred at (800,500) puts the dialog at
        // (575,310).
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    }
    return exec();
}

TfrmSuchbegriff::THistoryChoice TfrmSuchbegriff::Choice() const {
    // Any state other than "Ordner" checked counts as Dateinamen.
    return RadioOrdner->isChecked() ? Ordner : Dateinamen;
}

QString TfrmSuchbegriff::CurrentHistoryFile() const {
    return HistoryFilePath(mDataFolder, Choice() == Ordner ? FolderHistoryFileName : NameHistoryFileName);
}

void TfrmSuchbegriff::RadioGroup1Click() {
    loadList(CurrentHistoryFile());
}

void TfrmSuchbegriff::Button1Click() {
    // Only ticks the items; nothing is deleted until Button2Click.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
}

// After a yes, removes the ticked items, writes the remaining entries back to the current history
// file and, on success, emits HistoryFileWritten; the dialog stays open either way.
void TfrmSuchbegriff::Button2Click() {
    if (!askYesNo(QStringLiteral("Wollen Sie wirklich die Historieeinträge löschen ?"))) {
        return;
    }
    // Walks backwards so removing an item does not shift the ones still to be visited: with 0 to 3
    // and 1 and 2 ticked, 2 goes first, then 1, whereas a forward walk would skip the old 2 after
    // removing 1.
    for (int i = CheckListBox1->count() - 1; i >= 0; --i) {
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) {
            // takeItem hands the item over to the caller, so it is deleted here.
            delete CheckListBox1->takeItem(i);
        }
    }
    // The remaining lines go back as they were read, byte for byte.
    QList<THistoryEntry> remaining;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        // Pairs each shown text with the bytes kept at loading, so unchanged lines are written
        // back as they were.
        remaining.append({item->text(), item->data(FileBytesRole).toByteArray()});
    }
    const QString filePath = CurrentHistoryFile();
    QString error;
    // On a failed write the error is shown and no signal is sent.
    if (!WriteHistoryEntries(filePath, remaining, &error)) {
        showError(error);
        return;
    }
    emit HistoryFileWritten(filePath);
}

void TfrmSuchbegriff::Button3Click() {
    // Makes exec, and so Execute, return QDialog::Rejected.
    reject();
}

void TfrmSuchbegriff::loadList(const QString& filePath) {
    // Cleared first so that switching between the two files never mixes their entries.
    CheckListBox1->clear();
    for (const THistoryEntry& entry : ReadHistoryEntries(filePath)) {
        auto* item = new QListWidgetItem(entry.Text, CheckListBox1);
        item->setData(FileBytesRole, entry.Bytes);
        // Without ItemIsEditable the text cannot be changed, so it keeps matching the stored
        // bytes.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Setting the check state is what makes the tick box appear at all.
        item->setCheckState(Qt::Unchecked);
    }
}
