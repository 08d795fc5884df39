// SPDX-License-Identifier: MIT
#include "HistoryEdit.h"

#include "support/widgets/UserDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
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
    // The drop-down would keep a click outside it for itself (and the keyboard in this field); the click
    // goes on to where it was meant, once, by passOnClick.
    mCompleter->popup()->setAttribute(Qt::WA_NoMouseReplay);
    mCompleter->popup()->installEventFilter(this);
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

bool THistoryEdit::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* popup = mCompleter->popup();
    if (watched == popup && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<const QMouseEvent*>(event);
        if (!popup->rect().contains(press->position().toPoint())) {
            passOnClick(*press);
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void THistoryEdit::passOnClick(const QMouseEvent& press) {
    mCompleter->popup()->hide();
    // The keyboard belongs to this window again, whichever window the platform activated for the list.
    window()->activateWindow();
    const QPoint global = press.globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (target == nullptr || target->window() != window()) {
        return;
    }
    // The focus goes where a click would put it: to the first widget from the target up that takes it.
    for (QWidget* widget = target; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            widget->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    // A whole click, since the release goes to the closed drop-down: a button presses, an edit puts its
    // cursor there.
    const QPointF local = target->mapFromGlobal(press.globalPosition());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent copy(type, local, press.globalPosition(), press.button(),
                         type == QEvent::MouseButtonPress ? press.buttons() : Qt::NoButton,
                         press.modifiers());
        QCoreApplication::sendEvent(target, &copy);
    }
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
