// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/app/StartupRules.h"

#include <QtGlobal>
#include <span>
#include <vector>

class TfrmHaupt;
struct TExportFormat;

// The commands of the main window as data: one row per QAction, and the layout of every menu, submenu,
// context menu and of the tool bar. The window builds, wires and holds back its commands by walking these
// tables; a command is found everywhere (menus, tests, the Insert key) by its object name.

/// What the window does with a command besides showing it; combined with |.
enum THauptCommandFlag : unsigned {
    kPlain = 0,
    kHeldBackDuringReadIn = 1u << 0, ///< changes the rows or starts a job: disabled while a read-in adds rows
    kOnlyDuringReadIn = 1u << 1,     ///< the abort: enabled only while a read-in runs
    kNeedsTaggingProgram = 1u << 2,  ///< enabled only when the tagging program lies next to the program
    kShortcutShownOnly = 1u << 3,    ///< shows the shortcut in its text; another command owns the key
    kNeedsNetworkDriveDialogs = 1u << 4, ///< enabled only where the system has network-drive dialogs
    kCheckable = 1u << 5,                ///< an option shown with a check mark
};

/// One command of the main window.
struct THauptCommand {
    const char* Name; ///< object name of its QAction: the designer's name ("Bildhinzufgen1")
    /// Menu text with its mnemonic ("Bild &merken": M in its open menu), or the hint of a tool button;
    /// "&&" shows as "&".
    const char* Caption;
    const char* Place; ///< object name of the menu or tool bar it sits in (see HauptMenus)
    QKeyCombination Shortcut = Qt::Key_unknown;
    unsigned Flags = kPlain;
    /// What it runs; nullptr while the part that carries it out is not built (the command stays disabled).
    void (TfrmHaupt::*Handler)() = nullptr;
    const char* Icon = nullptr; ///< picture on the tool bar: an icon name of the theme (see ProgramIcon)
    /// For the commands of "Liste speichern": the format the list is saved in (they have no Handler).
    const TExportFormat* ListExport = nullptr;
};

/// Marks a separator in a menu layout.
inline constexpr const char* kMenuSeparator = "-";

/// The menu bar, a menu, a context menu or the tool bar with its items in order: names of commands, of
/// submenus, and separators. Commands whose Place names this menu but which the layout leaves out come
/// last, in table order.
struct THauptMenu {
    const char* Name; ///< object name ("MainMenu1", "Datei1", "PopupMenu1", "ToolBar1")
    /// Text with its mnemonic ("&Datei": Alt+D) of a menu shown in the menu bar or in another menu; empty
    /// otherwise.
    const char* Title;
    std::vector<const char*> Items;
};

/// Every command of the main window, in the order they are created; the list's export formats
/// (ExportFormats.h) add theirs to "Liste speichern": "als" + caption + "1", shown as "als " + caption
/// with its first letter as the mnemonic.
std::span<const THauptCommand> HauptCommands();

/// Every menu of the main window.
std::span<const THauptMenu> HauptMenus();

/// Object name of the command the Insert key runs for a choice; nullptr for TInsertCommand::None.
const char* InsertKeyCommandName(TInsertCommand choice);
