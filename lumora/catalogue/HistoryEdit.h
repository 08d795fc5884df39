// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/History.h"

#include <QLineEdit>

class QCompleter;
class QMouseEvent;
class QStringListModel;

/// An edit field with an input history: from two typed characters on, a drop-down offers the entries
/// that begin with the text (case ignored, alphabetical, 20 lines visible); leaving the field remembers
/// its text and saves the history file.
class THistoryEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit THistoryEdit(QWidget* parent = nullptr);

    /// Lines visible in the drop-down at once; more can be scrolled.
    static constexpr int DropDownLines = 20;
    /// Characters that must stand in the field before the drop-down offers anything.
    static constexpr int MinimumPrefix = 2;

    /// The history file this field loads from and saves to.
    void SetHistoryFile(const QString& filePath);
    QString HistoryFile() const { return mHistory.FilePath(); }

    /// Empties the lookup list and fills it from the history file when it exists.
    void LoadHistory();
    /// The lookup list, oldest entry first.
    const QStringList& HistoryEntries() const { return mHistory.Entries(); }
    void SetHistoryEntries(const QStringList& entries);

    /// The history rule run when the field is left: add the text when new, rewrite the file. A failing
    /// write shows the error box.
    void RememberAndSave();

    /// The drop-down, for tests that look at what it offers.
    QCompleter* Completer() const { return mCompleter; }

signals:
    /// The user left the field (after the history was saved); dialogs hang their checks here.
    void Exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshCompletions();
    void showMatches(const QString& text);
    /// A press outside the open drop-down: closes it and gives the click to the widget under the mouse.
    void passOnClick(const QMouseEvent& press);

    THistoryList mHistory;
    QStringListModel* mModel;
    QCompleter* mCompleter;
};
