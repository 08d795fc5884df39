// SPDX-License-Identifier: MIT
#include "lumora/app/Einstellungen.h"
#include "lumora/app/Haupt.h"
#include "lumora/app/HauptCommands.h"
#include "lumora/app/tests/FreshDataFolder.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/Suchbegriff.h"
#include "lumora/jobs/ui/JobDialogs.h"
#include "lumora/jobs/ui/Passwort.h"
#include "lumora/jobs/ui/Protokoll.h"
#include "lumora/jobs/ui/Umbenennen.h"
#include "lumora/shelltools/Info.h"
#include "lumora/shelltools/Kopieren.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/viewer/myExif.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

/// The letter after a single "&" of a menu text, lower case; empty without one ("&&" is a plain "&").
QString mnemonicOf(const QString& text) {
    // Walks pairs of characters, so a lone "&" at the very end gives no mnemonic. Example:
    // "Programm b&eenden" has "&" at index 10 followed by "e", so "e" is returned.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            continue;
        }
        // A doubled "&&" is skipped as one unit by stepping over its second character, so "A && B"
        // yields nothing while "&&&x" yields "x".
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Lower-casing makes "&B" and "&b" the same key, which the uniqueness check per menu
        // relies on.
        return text[i + 1].toLower();
    }
    return {};
}

/// The menus and the menu bar an action is shown in.
QList<QWidget*> menuHolders(const QAction* action) {
    QList<QWidget*> holders;
    // associatedObjects lists every object the action was added to, tool bars and tool buttons
    // among them; only menus and the menu bar are kept, since mnemonics work only there.
    for (QObject* holder : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder)) {
            // Both accepted types derive from QWidget, so the static_cast matches what the
            // qobject_cast checks found.
            holders << static_cast<QWidget*>(holder);
        }
    }
    return holders;
}

// Fixture for key-handling tests: mFresh and mDialogs are declared before mWindow, so they are
// built before the window and outlive it even without the explicit reset in TearDown.
class KeyboardTest : public ::testing::Test {
protected:
    TFreshDataFolder mFresh;
    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;

    // Tests use the window only after CreateWindows has run, because they reach its dialogs and
    // menus through the window's members.
    TfrmHaupt& start() {
        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
        return *mWindow;
    }
    /// The window shown and active with the keyboard in the image list, as after a read-in.
    TfrmHaupt& startWithFocusInList() {
        // Shown and made active because window-wide shortcuts fire only in the active window, and
        // focus in the list is where key clicks are sent.
        TfrmHaupt& w = start();
        w.show();
        QApplication::setActiveWindow(&w);
        w.AdvListView1->setFocus();
        return w;
    }
    void closePopups() {
        // Closing one popup can leave another active, such as a parent menu behind a submenu, so
        // the loop runs until none is left; an open menu would otherwise take the keys of the next
        // step.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }
    // Popups are closed first so none outlives the window that owns it.
    void TearDown() override {
        closePopups();
        mWindow.reset();
    }

    /// True when the keys reach `menu` from the list: Alt plus mnemonics through the menu bar, or the
    /// context-menu key and mnemonics.
    bool reachableByMnemonics(const QMenu* menu, const TfrmHaupt& w) {
        // PopupMenu1 counts as reachable without mnemonics because the context-menu key and
        // Shift+F10 open it, which a test below checks.
        if (menu == w.PopupMenu1) {
            return true;
        }
        // A menu is reachable through any place its menu action is shown; the recursion climbs
        // from a submenu to its parent until it meets the menu bar.
        for (const QWidget* holder : menuHolders(menu->menuAction())) {
            // A menu without a mnemonic of its own cannot be opened by letter from any holder, so
            // the answer is false at once; a menu with no holder at all also falls through to
            // false.
            if (mnemonicOf(menu->menuAction()->text()).isEmpty()) {
                return false;
            }
            // menuHolders keeps only menus and the menu bar, so a holder that is not a QMenuBar is
            // a QMenu and the cast matches it.
            if (qobject_cast<const QMenuBar*>(holder) ||
                reachableByMnemonics(static_cast<const QMenu*>(holder), w)) {
                return true;
            }
        }
        return false;
    }
};

// Fails for any command of the table that only the mouse can reach.
TEST_F(KeyboardTest, EveryCommandCanBeRunFromTheKeyboard) {
    TfrmHaupt& w = start();
    // First the commands with an own key or a menu place the mnemonics reach, then those (tool buttons,
    // the folder button's drop-down) that run the same handler as one of them.
    QSet<QString> reachable;
    QList<const THauptCommand*> others;
    using THandler = void (TfrmHaupt::*)();
    QList<THandler> reachableHandlers;
    // A command counts as reachable by keys when its action has a shortcut, or when it has a
    // mnemonic and sits in a menu that mnemonics reach.
    for (const THauptCommand& command : HauptCommands()) {
        const QAction* action = w.Action(QLatin1String(command.Name));
        bool byKeys = !action->shortcut().isEmpty();
        for (const QWidget* holder : menuHolders(action)) {
            const auto* menu = qobject_cast<const QMenu*>(holder);
            // byKeys only grows across the holders; a menu-bar holder gives a null menu and adds
            // nothing, since a bare bar entry is a menu title, not a command.
            byKeys = byKeys || (menu != nullptr && !mnemonicOf(action->text()).isEmpty() &&
                                reachableByMnemonics(menu, w));
        }
        if (byKeys) {
            reachable.insert(QLatin1String(command.Name));
            // Handlers of reachable commands are gathered so the second pass can match commands
            // that share a handler.
            reachableHandlers << command.Handler;
        } else {
            others << &command;
        }
    }
    // A command not reachable itself passes only when its handler equals that of a reachable one;
    // a null handler always fails. Example: a tool button with the same Handler as a menu entry
    // passes.
    for (const THauptCommand* command : std::as_const(others)) {
        EXPECT_TRUE(command->Handler != nullptr && reachableHandlers.contains(command->Handler))
            << command->Name << " can only be reached with the mouse";
    }
    // Spot checks that two particular commands are counted as reachable by keys.
    EXPECT_TRUE(reachable.contains(QStringLiteral("LetztenAuftragrckgngigmachen1")));
    EXPECT_TRUE(reachable.contains(QStringLiteral("Allesmarkieren1")));
}

TEST_F(KeyboardTest, MnemonicsAreUniqueInEachMenuAndEveryKeyHasOneOwner) {
    TfrmHaupt& w = start();
    // The menu bar is checked as a menu too, since its actions are the top menus and need distinct
    // letters.
    QList<QWidget*> menus{w.menuBar()};
    for (const THauptMenu& layout : HauptMenus()) {
        // Layout entries whose menu is not found are skipped; the count below then reports it.
        if (auto* menu = w.findChild<QMenu*>(QLatin1String(layout.Name))) {
            menus << menu;
        }
    }
    // Ten holders in all are expected; a missing or extra menu changes the count.
    EXPECT_EQ(menus.size(), 10) << "the menu bar, its menus and submenus, the two context menus";
    for (const QWidget* menu : std::as_const(menus)) {
        // letters maps each letter to the first caption that used it and starts empty for each
        // menu, so one letter may recur in different menus.
        QMap<QString, QString> letters;
        for (const QAction* action : menu->actions()) {
            // Separators carry no text and so no mnemonic.
            if (action->isSeparator()) {
                continue;
            }
            const QString letter = mnemonicOf(action->text());
            EXPECT_FALSE(letter.isEmpty()) << menu->objectName().toStdString() << ": "
                                           << action->text().toStdString() << " has no mnemonic";
            // gtest evaluates the message only when the check fails, so letters[letter] adds no
            // empty entry in the passing case.
            EXPECT_FALSE(letters.contains(letter))
                << menu->objectName().toStdString() << ": " << action->text().toStdString() << " and "
                << letters[letter].toStdString() << " share Alt+" << letter.toStdString();
            letters[letter] = action->text();
        }
    }
    // The captions themselves stay: only the mnemonic is added.
    EXPECT_EQ(w.Action(QStringLiteral("Bilderzusammenstellen1"))->iconText(),
              QStringLiteral("Bilder zusammenstellen & kopieren"));
    EXPECT_EQ(w.Action(QStringLiteral("Programmbeenden1"))->text(), QStringLiteral("Programm b&eenden"));

    // owners spans the whole window, so unlike the menu letters a key may have only one owner
    // anywhere.
    QMap<QString, QString> owners;
    // Keys are compared by their text form, so two equal sequences built in different ways still
    // collide.
    const auto own = [&owners](const QKeySequence& key, const QString& owner) {
        const QString text = key.toString();
        EXPECT_FALSE(owners.contains(text))
            << text.toStdString() << " on " << owner.toStdString() << " and " << owners[text].toStdString();
        owners[text] = owner;
    };
    // Every QAction below the window with a shortcut is included, whether or not it sits in a
    // menu.
    for (const QAction* action : w.findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) {
            own(action->shortcut(), action->objectName());
            // A shortcut must also show in a menu, where its key is written next to the caption
            // for the user to find.
            EXPECT_FALSE(menuHolders(action).isEmpty())
                << "the menu shows " << action->objectName().toStdString();
        }
    }
    // QShortcuts with widget context fire only while their widget has focus, so they cannot clash
    // with window-wide keys and are left out.
    for (const QShortcut* shortcut : w.findChildren<QShortcut*>()) {
        if (shortcut->context() != Qt::WidgetShortcut) {
            own(shortcut->key(), shortcut->objectName());
        }
    }
    // F10 belongs to the QShortcut named MenuBarKey, and F9 and F7 to the two named actions.
    EXPECT_EQ(owners.value(QStringLiteral("F10")), QStringLiteral("MenuBarKey"));
    EXPECT_EQ(owners.value(QStringLiteral("F9")), QStringLiteral("EXIFDatenextrahieren1"));
    EXPECT_EQ(owners.value(QStringLiteral("F7")), QStringLiteral("Vorschau1"));
}

TEST_F(KeyboardTest, F10AndAltReachTheMenuBar) {
    TfrmHaupt& w = startWithFocusInList();
    QMenu* datei = w.findChild<QMenu*>(QStringLiteral("Datei1"));
    QMenu* bearbeiten = w.findChild<QMenu*>(QStringLiteral("Bearbeiten1"));

    // F10 in the list is expected to open the first menu, not just highlight it.
    QTest::keyClick(w.AdvListView1, Qt::Key_F10);
    EXPECT_TRUE(datei->isVisible()) << "F10 opens the first menu";
    // The first Escape closes the open menu and the second leaves the bar's keyboard mode;
    // closePopups and the refocus then restore the start state.
    QTest::keyClick(datei, Qt::Key_Escape);
    QTest::keyClick(w.menuBar(), Qt::Key_Escape);
    closePopups();
    w.AdvListView1->setFocus();

    // Alt alone, then the arrows and Down, as on every desktop.
    QTest::keyClick(w.AdvListView1, Qt::Key_Alt);
    // Alt alone only highlights the first bar entry; nothing opens yet.
    EXPECT_EQ(w.menuBar()->activeAction(), datei->menuAction());
    // Right moves the highlight to the next top menu.
    QTest::keyClick(w.menuBar(), Qt::Key_Right);
    EXPECT_EQ(w.menuBar()->activeAction(), bearbeiten->menuAction());
    // Down opens the highlighted menu.
    QTest::keyClick(w.menuBar(), Qt::Key_Down);
    EXPECT_TRUE(bearbeiten->isVisible());
    closePopups();
    QTest::keyClick(w.menuBar(), Qt::Key_Escape);
    w.AdvListView1->setFocus();

    // Alt+B and M: "Bild merken" in "Bearbeiten".
    QSignalSpy remembered(w.Action(QStringLiteral("Bildmerken1")), &QAction::triggered);
    // Alt+B matches "&Bearbeiten" on the bar; M then picks the entry with mnemonic m in that menu,
    // and the spy counts its triggers.
    QTest::keyClick(w.AdvListView1, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(bearbeiten->isVisible());
    QTest::keyClick(bearbeiten, Qt::Key_M);
    EXPECT_EQ(remembered.size(), 1);
    // Triggering an entry closes the menu it was chosen from.
    EXPECT_FALSE(bearbeiten->isVisible());
}

TEST_F(KeyboardTest, ShiftF10AndTheMenuKeyOpenTheContextMenuAtTheCurrentRow) {
    TfrmHaupt& w = startWithFocusInList();
    // Six copies of one photo give rows 0 to 5, enough for a third row to sit below others.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(AddImageFile(*w.ImageList, QStringLiteral(LUMORA_TESTDATA_DIR "/photos/Canon_40D.jpg")));
    }
    const QModelIndex third = w.AdvListView1->model()->index(2, 0);
    w.AdvListView1->setCurrentIndex(third);
    // The row's rectangle is taken once, before the loop, in viewport coordinates.
    const QRect row = w.AdvListView1->visualRect(third);

    // Both keys run the same checks; SCOPED_TRACE names the key in any failure.
    for (const QKeyCombination key : {Qt::SHIFT | Qt::Key_F10, QKeyCombination(Qt::Key_Menu)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // As after a read-in: a current row, none selected. The menu's commands act on the current row.
        w.AdvListView1->selectionModel()->clearSelection();
        // keyClick takes the key and its modifiers apart, so the combination is split.
        QTest::keyClick(w.AdvListView1, key.key(), key.keyboardModifiers());
        ASSERT_TRUE(w.PopupMenu1->isVisible());
        // The key itself must select the current row, since the selection was cleared just before.
        EXPECT_EQ(w.AdvListView1->selectionModel()->selectedRows(), QModelIndexList{third});
        // The popup position is global; mapping it into the viewport makes it comparable with
        // visualRect.
        const QPoint at = w.AdvListView1->viewport()->mapFromGlobal(w.PopupMenu1->pos());
        // QRect::bottom is top plus height minus one, so bottom() + 1 is the first pixel under the
        // row. Example: a row at y 40 with height 20 has bottom 59, so the menu's top is expected
        // at 60.
        EXPECT_EQ(at.y(), row.bottom() + 1) << "just below the current row";
        EXPECT_GE(at.x(), 0);
        closePopups();
        w.AdvListView1->setFocus();
    }
}

/// The dialog shown (not modally, so the test goes on) and active.
void showActive(QDialog* dialog) {
    // show rather than exec, since exec would block the test until the dialog closes.
    dialog->show();
    QApplication::setActiveWindow(dialog);
}

/// Where the keyboard is when the user starts typing: the first field, else the first other control.
QWidget* firstField(QDialog* dialog) {
    // Walks the focus chain from the dialog around to itself; the first line edit is returned at
    // once, else the first other control Tab can reach is kept.
    QWidget* first = nullptr;
    for (QWidget* widget = dialog->nextInFocusChain(); widget != dialog;
         widget = widget->nextInFocusChain()) {
        // Only controls Tab can reach count, since those are where the keyboard can be.
        if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (qobject_cast<QLineEdit*>(widget)) {
            return widget;
        }
        // A page tree keeps Enter for itself (see below).
        if (!qobject_cast<QTreeWidget*>(widget)) {
            // The first fitting control is kept; later ones and tree widgets never replace it.
            first = first ? first : widget;
        }
    }
    // With no control at all the keys go to the dialog itself.
    return first ? first : dialog;
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonAndEscapeCancelsInEveryDialog) {
    TfrmHaupt& w = start();
    struct TCase {
        QDialog* dialog;
        QString defaultButton;
    };
    // Each dialog with the caption of the button Enter should press.
    const TCase cases[] = {
        {w.Form2, QStringLiteral("Ok")},
        {w.Form3, QStringLiteral("Start")},
        {w.Form4, QStringLiteral("Ok")},
        {w.Form5, QStringLiteral("Ok")},
        {w.Form6, QStringLiteral("Ok")},
        {w.Form7, QStringLiteral("Ok")},
        {w.Form10, QStringLiteral("Ok")},
        {w.Form11, QStringLiteral("Ok")},
        {w.VerzForm, QStringLiteral("Anlegen")},
        {w.frmSuchbegriff, QStringLiteral("Löschen")},
        {w.frmKopieren, QStringLiteral("Kopieren")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString());
        QPushButton* button = nullptr;
        // The button is found by caption; if several share it, the last one wins.
        for (QPushButton* candidate : c.dialog->findChildren<QPushButton*>()) {
            button = candidate->text() == c.defaultButton ? candidate : button;
        }
        ASSERT_NE(button, nullptr);
        // Enabled so that Enter can press it whatever the dialog's fields hold.
        button->setEnabled(true);
        // Only the way of the key is tested here; what the button does has tests of its own.
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        QSignalSpy pressed(button, &QPushButton::clicked);

        showActive(c.dialog);
        QWidget* field = firstField(c.dialog);
        field->setFocus();
        // Return and the keypad's Enter are separate keys; each press must add one click, 1 then
        // 2.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(pressed.size(), 1) << "Enter in " << field->metaObject()->className();
        QTest::keyClick(field, Qt::Key_Enter);
        EXPECT_EQ(pressed.size(), 2) << "the Enter of the number block";
        ASSERT_TRUE(c.dialog->isVisible());

        // Escape must hide the dialog while the count stays at 2, so it does not press the button
        // as well.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(c.dialog->isVisible()) << "Escape cancels";
        EXPECT_EQ(pressed.size(), 2);
    }
}

TEST_F(KeyboardTest, PageTreesChangeThePageWithTheArrowsAndEnterStaysInTheDialog) {
    TfrmHaupt& w = start();
    struct TCase {
        QDialog* dialog;
        QTreeWidget* tree;
        QStackedWidget* pages;
        QLabel* title;
        QStringList names; // the first pages, in tree order
    };
    const TCase cases[] = {
        {w.Form2,
         w.Form2->TreeView1,
         w.Form2->Pages,
         w.Form2->TitleBar,
         {QStringLiteral("Name"), QStringLiteral("Aktion"), QStringLiteral("Auflösung")}},
        {w.Form5,
         w.Form5->TreeView1,
         w.Form5->PageControl1,
         w.Form5->HeaderBar,
         {QStringLiteral("Allgemein"), QStringLiteral("Klänge"), QStringLiteral("Ordner")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString());
        QPushButton* ok = nullptr;
        // Here the button is found by its default flag rather than by caption.
        for (QPushButton* button : c.dialog->findChildren<QPushButton*>()) {
            ok = button->isDefault() ? button : ok;
        }
        ASSERT_NE(ok, nullptr);
        QObject::disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        showActive(c.dialog);
        // Expanded so the child nodes are visible and the arrows move among them.
        c.tree->expandAll();
        // Starts on the first child of the first top node, which shows page 0; one Down then
        // expects page 1 and names[1].
        c.tree->setCurrentItem(c.tree->topLevelItem(0)->child(0));
        c.tree->setFocus();

        // Each arrow changes the current node, and the page stack and title follow it.
        QTest::keyClick(c.tree, Qt::Key_Down);
        EXPECT_EQ(c.pages->currentIndex(), 1);
        EXPECT_EQ(c.title->text(), c.names[1]);
        QTest::keyClick(c.tree, Qt::Key_Down);
        EXPECT_EQ(c.pages->currentIndex(), 2);
        EXPECT_EQ(c.title->text(), c.names[2]);
        QTest::keyClick(c.tree, Qt::Key_Up);
        EXPECT_EQ(c.pages->currentIndex(), 1);

        // A page shown by a click elsewhere, then Enter on the current node shows its page again.
        c.pages->setCurrentIndex(0);
        // Enter in the tree must show the current node's page, not press the default button.
        QTest::keyClick(c.tree, Qt::Key_Return);
        EXPECT_EQ(c.pages->currentIndex(), 1);
        EXPECT_EQ(c.title->text(), c.names[1]);
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_EQ(pressed.size(), 0) << "Enter in the tree is not Ok";

        // Tab goes on from the tree into the page shown.
        QTest::keyClick(c.tree, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(c.pages->currentWidget()->isAncestorOf(focus)) << focus->metaObject()->className();
        // reject hides the dialog before the next case.
        c.dialog->reject();
    }
}

/// The widgets Tab visits in `dialog`, from its first one until the walk comes back to it.
QList<QWidget*> tabWalk(QDialog* dialog, QString* stuck) {
    // Finds the first visible, enabled widget whose focus policy has the Tab bit, stopping at the
    // first match.
    QWidget* first = nullptr;
    for (QWidget* widget = dialog->nextInFocusChain(); widget != dialog && first == nullptr;
         widget = widget->nextInFocusChain()) {
        if (widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            first = widget;
        }
    }
    QList<QWidget*> visited;
    // A dialog without any such widget gives an empty list, which the caller reports.
    if (first == nullptr) {
        return visited;
    }
    // Focus is set with TabFocusReason, as a Tab press would give it.
    first->setFocus(Qt::TabFocusReason);
    // 400 presses bound the walk; a chain that never returns to the first widget ends the loop and
    // sets stuck.
    for (int presses = 0; presses < 400; ++presses) {
        QWidget* current = QApplication::focusWidget();
        // The walk ends as soon as focus is back on the first widget.
        if (!visited.isEmpty() && current == visited.front()) {
            return visited;
        }
        // Only consecutive repeats are dropped, so a press that leaves focus in place adds
        // nothing.
        if (visited.isEmpty() || visited.back() != current) {
            visited.append(current);
        }
        QTest::keyClick(current, Qt::Key_Tab);
    }
    *stuck = QStringLiteral("Tab never comes back to the first widget");
    return visited;
}

/// A readable name of a widget for the failure message.
QString nameOf(const QWidget* widget) {
    const QString name = widget->objectName();
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    }
    // Class name, object name and, for buttons, the caption; other widgets get empty quotes, e.g.
    // QLineEdit Edit1 "".
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), name, text);
}

TEST_F(KeyboardTest, TabFollowsEveryDialogsLayoutTopToBottomAndLeftToRight) {
    TfrmHaupt& w = start();
    const QList<QDialog*> dialogs = {w.Form2,  w.Form3,  w.Form4,    w.Form5,          w.Form6,      w.Form7,
                                     w.Form10, w.Form11, w.VerzForm, w.frmSuchbegriff, w.frmKopieren};
    for (QDialog* dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        showActive(dialog);
        QString stuck;
        // Each dialog is shown and active before the walk, since focus changes need an active
        // window.
        const QList<QWidget*> visited = tabWalk(dialog, &stuck);
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString();
        EXPECT_FALSE(visited.isEmpty());
        // Each step goes down, or right within the same row; a step up is only allowed into a column to the
        // right (a layout of columns is read column by column).
        for (qsizetype i = 1; i < visited.size(); ++i) {
            // Both rectangles are mapped into dialog coordinates, so widgets in different parents
            // compare on one grid.
            const QRect from(visited[i - 1]->mapTo(dialog, QPoint(0, 0)), visited[i - 1]->size());
            const QRect to(visited[i]->mapTo(dialog, QPoint(0, 0)), visited[i]->size());
            // Two widgets share a row when their vertical ranges overlap, each starting above the
            // other's bottom.
            const bool sameRow = to.top() < from.bottom() && from.top() < to.bottom();
            // A step back in a row lands wholly left of the previous widget.
            const bool backInRow = sameRow && to.right() <= from.left();
            // Example: from spans x 200 to 300 and y 100 to 120, to spans x 10 to 50 and y 40 to
            // 60; not the same row, 60 <= 100 and 10 < 300, so it fails, while a step up to x 320
            // passes.
            const bool upInSameColumn = !sameRow && to.bottom() <= from.top() && to.left() < from.right();
            EXPECT_FALSE(backInRow || upInSameColumn)
                << nameOf(visited[i - 1]).toStdString() << " -> " << nameOf(visited[i]).toStdString();
        }
        // Hidden so the next dialog is the only one shown and active.
        dialog->hide();
    }
}

} // namespace
