// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;

/// "Ordner anlegen": a folder tree to choose the parent, a name field and "Anlegen". Created once and
/// shown modally by the command "Ordner anlegen" and the rename dialog's "Neuer Ordner".
class TVerzForm : public QDialog {
    Q_OBJECT

public:
    explicit TVerzForm(QWidget* parent = nullptr);

    /// Selects `folder` in the tree (the parent of the next folder made).
    void SelectFolder(const QString& folder);
    /// Path of the folder selected in the tree; empty with nothing selected.
    QString SelectedFolder() const;

    /// "Anlegen": creates the folder (see CreateNewFolder) and reports as the dialog does.
    void Button1Click();

    // The controls, named as the form names them; tests drive them directly.
    QLabel* Label1;            ///< "Anlegen unter :"
    QTreeView* ShellTreeView1; ///< folders only, rooted at the file system's root
    QLabel* Label2;            ///< "Neuer Ordner :"
    QLineEdit* Edit1;          ///< the name field
    QPushButton* Button1;      ///< "Anlegen"
    QPushButton* Button2;      ///< "Abbrechen"
    QToolButton* HelpButton;

signals:
    /// The help button asks for its help topic.
    void HelpRequested(int topic);
    /// A folder was created (its path).
    void FolderCreated(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFileSystemModel* mFolders;
};
