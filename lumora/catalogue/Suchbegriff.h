// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

/// "Historie löschen": shows one history file as a list with a tick per entry and deletes the ticked
/// entries from that file.
class TfrmSuchbegriff : public QDialog {
    Q_OBJECT

public:
    /// `dataFolder` holds the history files.
    explicit TfrmSuchbegriff(const QString& dataFolder, QWidget* parent = nullptr);

    /// Choices of the group "Historie".
    enum THistoryChoice { Dateinamen = 0, Ordner = 1 };

    /// Loads the name history, selects "Dateinamen" and shows the dialog modally.
    int Execute();

    /// The history file of the current choice.
    QString CurrentHistoryFile() const;
    THistoryChoice Choice() const;

    void RadioGroup1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    // The controls, named as the form names them; tests drive them directly.
    QLabel* Label1;
    QListWidget* CheckListBox1;
    QRadioButton* RadioDateinamen;
    QRadioButton* RadioOrdner;
    QButtonGroup* RadioGroup1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QToolButton* HelpButton;

signals:
    /// The help button asks for its help topic.
    void HelpRequested(int topic);
    /// A history file was rewritten; fields that keep that history may reload it.
    void HistoryFileWritten(const QString& filePath);

private:
    void loadList(const QString& filePath);

    QString mDataFolder;
};
