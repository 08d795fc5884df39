// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

/// The folder picker "Explorer": a folder tree that follows the disk, "Bestehende Auswahl löschen" and
/// "Übernehmen", which reads the selected folder into the main list. Shown without blocking, on top.
class TForm12 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);

    void SelectFolder(const QString& folder);
    QString SelectedFolder() const;

    /// "Übernehmen": nothing without a selected folder; otherwise asks for the read-in.
    void Button1Click();

    QTreeView* ShellTreeView1;
    QCheckBox* CheckBox1; ///< "Bestehende Auswahl löschen"
    QPushButton* Button1; ///< "Übernehmen"

signals:
    /// Read `folder` in (empty when the selected node has no path), emptying the list first when asked.
    void FolderTaken(const QString& folder, bool clearFirst);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFileSystemModel* mFolders;
};
