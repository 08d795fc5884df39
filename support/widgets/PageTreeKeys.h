// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

/// The keys of a tree that chooses the page of a dialog: Enter on a node shows its page and stays in the
/// tree, so that it does not also press the dialog's default button. (The arrows already change the
/// current node, which the dialog follows.)
class TPageTreeKeys final : public QObject {
public:
    using TChoosePage = std::function<void(QTreeWidgetItem* item)>;
    /// Watches `tree`, which owns the watcher.
    TPageTreeKeys(QTreeWidget* tree, TChoosePage choosePage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* mTree;
    TChoosePage mChoosePage;
};
