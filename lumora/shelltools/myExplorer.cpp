// SPDX-License-Identifier: MIT
#include "lumora/shelltools/myExplorer.h"

#include "lumora/shelltools/FolderTree.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// Creates a top-level window that stays above the program's other windows. The tree's model and
// view are built first, because the event filter, the layout and the first selection all need
// them.
TForm12::TForm12(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Explorer"));
    resize(300, 450);

    mFolders = NewFolderTreeModel(this, TFolderTreeRefresh::Automatic);
    ShellTreeView1 = NewFolderTreeView(this, mFolders);
    // Mouse presses on tree rows arrive at the view's viewport, not at the view, so the filter is
    // installed there and eventFilter hands each event to SelectOnRightClick.
    ShellTreeView1->viewport()->installEventFilter(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Bestehende Auswahl löschen"), this);
    Button1 = new QPushButton(QStringLiteral("Übernehmen"), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShellTreeView1, 1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);
    SelectFolder(QDir::homePath());
}

void TForm12::SelectFolder(const QString& folder) {
    SelectTreeFolder(ShellTreeView1, mFolders, folder);
}

QString TForm12::SelectedFolder() const {
    return SelectedTreeFolder(ShellTreeView1, mFolders);
}

void TForm12::Button1Click() {
    // currentIndex can stay valid after the selection is cleared, so a folder is only taken when
    // the current row is also selected.
    const QModelIndex index = ShellTreeView1->currentIndex();
    if (!index.isValid() || !ShellTreeView1->selectionModel()->isSelected(index)) {
        return;
    }
    emit FolderTaken(SelectedFolder(), CheckBox1->isChecked());
}

bool TForm12::eventFilter(QObject* watched, QEvent* event) {
    SelectOnRightClick(ShellTreeView1, watched, event);
    // The event is never swallowed here; the base class's answer lets the tree handle the click as
    // usual.
    return QWidget::eventFilter(watched, event);
}
