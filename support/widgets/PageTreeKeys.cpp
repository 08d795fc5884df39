// SPDX-License-Identifier: MIT
#include "support/widgets/PageTreeKeys.h"

#include <QKeyEvent>
#include <QTreeWidget>

// The tree is the filter's parent, so the filter is deleted along with the tree.
TPageTreeKeys::TPageTreeKeys(QTreeWidget* tree, TChoosePage choosePage)
    : QObject(tree), mTree(tree), mChoosePage(std::move(choosePage)) {
    tree->installEventFilter(this);
}

bool TPageTreeKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mTree || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Only a bare Return or Enter is taken; with any modifier the key passes on.
    if (!enter || key->modifiers() != Qt::NoModifier) {
        return false;
    }
    if (QTreeWidgetItem* item = mTree->currentItem()) {
        mChoosePage(item);
    }
    // The key is consumed even without a current node, so it never reaches the dialog's default
    // button.
    return true;
}
