// SPDX-License-Identifier: MIT
#include "HistoryEdit.h"

#include "support/widgets/UserDialogs.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStringListModel>
#include <algorithm>

THistoryEdit::THistoryEdit(QWidget* parent)
    : QLineEdit(parent), mModel(new QStringListModel(this)), mCompleter(new QCompleter(mModel, this)) {
    mCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    mCompleter->setFilterMode(Qt::MatchStartsWith);
    mCompleter->setCompletionMode(QCompleter::PopupCompletion);
    // Sorted by the locale's collation (umlauts beside their base letter), which the completer's binary
    // search cannot follow; the lists are short, so it filters them one by one.
    mCompleter->setModelSorting(QCompleter::UnsortedModel);
    mCompleter->setMaxVisibleItems(DropDownLines);
    // Not installed with setCompleter: QLineEdit would then open the drop-down from the first character.
    mCompleter->setWidget(this);
    connect(mCompleter, qOverload<const QString&>(&QCompleter::activated), this, &QLineEdit::setText);
    connect(this, &QLineEdit::textEdited, this, &THistoryEdit::showMatches);
}

void THistoryEdit::SetHistoryFile(const QString& filePath) {
    mHistory.SetFilePath(filePath);
}

void THistoryEdit::LoadHistory() {
    mHistory.Load();
    refreshCompletions();
}

void THistoryEdit::SetHistoryEntries(const QStringList& entries) {
    mHistory.SetEntries(entries);
    refreshCompletions();
}

void THistoryEdit::RememberAndSave() {
    QString error;
    const bool saved = mHistory.RememberAndSave(text(), &error);
    refreshCompletions();
    if (!saved) {
        showError(error);
    }
}

void THistoryEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The drop-down taking the focus, or another window (a message box) becoming active, is not leaving
    // the field.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    RememberAndSave();
    emit Exited();
}

void THistoryEdit::keyPressEvent(QKeyEvent* event) {
    // While the drop-down is open, Enter on a line chosen in it takes that line and Escape closes it; the
    // field itself must not see them, or Enter would act on the half-typed text before the choice is put in.
    // Enter without a chosen line is the field's own Enter.
    const QAbstractItemView* popup = mCompleter->popup();
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (popup->isVisible() &&
        ((enter && popup->currentIndex().isValid()) || key == Qt::Key_Escape || key == Qt::Key_F4)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void THistoryEdit::refreshCompletions() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList sorted = mHistory.Entries();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    mModel->setStringList(sorted);
}

void THistoryEdit::showMatches(const QString& text) {
    if (text.size() < MinimumPrefix) {
        mCompleter->popup()->hide();
        return;
    }
    mCompleter->setCompletionPrefix(text);
    if (mCompleter->completionCount() == 0) {
        mCompleter->popup()->hide();
        return;
    }
    mCompleter->complete();
}
