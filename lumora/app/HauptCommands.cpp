// SPDX-License-Identifier: MIT
#include "lumora/app/HauptCommands.h"

#include "lumora/app/Haupt.h"
#include "lumora/catalogue/ExportFormats.h"

#include <deque>
#include <iterator>
#include <string>

namespace {

using H = TfrmHaupt;
// Short name for kHeldBackDuringReadIn so that the rows below stay readable; it marks the commands
// that holdBackCommands disables while a read-in adds rows.
constexpr unsigned kHeld = kHeldBackDuringReadIn;
// The same value as the default of THauptCommand::Shortcut. Rows still have to name it, because
// their Flags and Handler come after Shortcut in the positional initialisation.
constexpr QKeyCombination kNoKey = Qt::Key_unknown;

// One row per command. Tool buttons, context-menu items and drop-down items that name a menu command run
// the menu command's handler. A row without handler belongs to a part not built yet.
const THauptCommand kCommands[] = {
    // Menu "Datei"
    {"Bildhinzufgen1", "&Bild hinzufügen", "Datei1", Qt::Key_F2, kHeld, &H::Bildhinzufgen1Click},
    {"Ordnerauswhlen1", "&Ordner auswählen", "Datei1", Qt::Key_F3, kHeld, &H::Ordnerauswhlen1Click},
    {"WeiterenOrdnerhinzufgen1", "&Weiteren Ordner hinzufügen", "Datei1", Qt::Key_F4, kHeld,
     &H::WeiterenOrdnerhinzufgen1Click},
    {"Ordnereinlesenabbrechen1", "Ordner einlesen &abbrechen", "Datei1", kNoKey, kOnlyDuringReadIn,
     &H::Ordnereinlesenabbrechen1Click},
    {"Auswahllschen1", "Auswahl &löschen", "Datei1", Qt::Key_F8, kHeld, &H::Auswahllschen1Click},
    {"Programmbeenden1", "Programm b&eenden", "Datei1", Qt::ALT | Qt::Key_F4, kPlain,
     &H::Programmbeenden1Click},
    // Menu "Bearbeiten"
    {"EXIFDatenextrahieren1", "&Exif exportieren", "Bearbeiten1", Qt::Key_F9, kHeld,
     &H::EXIFDatenextrahieren1Click},
    {"IPTCbearbeiten1", "&IPTC-Tags setzen", "Bearbeiten1", Qt::Key_F11, kHeld | kNeedsTaggingProgram,
     &H::IPTCbearbeiten1Click},
    {"Umbenennen1", "Bilder &umbenennen", "Bearbeiten1", Qt::Key_F6, kHeld, &H::Umbenennen1Click},
    {"Sortieren1", "Bilder &sortieren", "Bearbeiten1", Qt::CTRL | Qt::Key_S, kHeld, &H::Sortieren1Click},
    {"Bilderzusammenstellen1", "Bilder &zusammenstellen && kopieren", "Bearbeiten1", Qt::Key_F5, kHeld,
     &H::Bilderzusammenstellen1Click},
    {"Bildmerken1", "Bild &merken", "Bearbeiten1", Qt::CTRL | Qt::Key_M, kPlain, &H::Bildmerken1Click},
    {"Linksdrehen1", "&Links drehen", "Bearbeiten1", Qt::CTRL | Qt::Key_L, kHeld, &H::Linksdrehen1Click},
    {"Rechtsdrehen1", "Rechts &drehen", "Bearbeiten1", Qt::CTRL | Qt::Key_R, kHeld, &H::Rechtsdrehen1Click},
    {"Automatischdrehen1", "&Automatisch drehen (nach EXIF)", "Bearbeiten1", kNoKey, kHeld,
     &H::Automatischdrehen1Click},
    {"LetztenAuftragrckgngigmachen1", "Letzten Auftrag &rückgängig machen", "Bearbeiten1", kNoKey, kHeld,
     &H::LetztenAuftragrckgngigmachen1Click},
    // Menu "Extras"
    {"Vorschau1", "&Vorschau", "Extras1", Qt::Key_F7, kPlain, &H::Vorschau1Click},
    {"Bildanzeigen1", "Bild an&zeigen", "Extras1", Qt::Key_F12, kPlain, &H::Bildanzeigen1Click},
    {"ImExplorerffnen1", "&Im Explorer öffnen", "Extras1", kNoKey, kPlain, &H::ImExplorerffnen1Click},
    {"Explorer1", "&Explorer", "Extras1", Qt::CTRL | Qt::Key_E, kHeld, &H::Explorer1Click},
    {"Bearbeiten2", "Bild &bearbeiten", "Extras1", Qt::CTRL | Qt::Key_B, kPlain, &H::Bearbeiten2Click},
    {"GeoTaggerstarten1", "&GeoTagger starten", "Extras1", Qt::CTRL | Qt::Key_G, kPlain,
     &H::GeoTaggerstarten1Click},
    {"Protokollanzeigen1", "&Protokolle anzeigen", "Extras1", kNoKey, kPlain, &H::Protokollanzeigen1Click},
    {"Laufwerkverbinden1", "&Laufwerk verbinden", "Extras1", kNoKey, kNeedsNetworkDriveDialogs,
     &H::Laufwerkverbinden1Click},
    {"Laufwerktrennen1", "Laufwerk &trennen", "Extras1", kNoKey, kNeedsNetworkDriveDialogs,
     &H::Laufwerktrennen1Click},
    {"Ordneranlegen1", "&Ordner anlegen", "Extras1", kNoKey, kPlain, &H::Ordneranlegen1Click},
    // Menu "Optionen"
    {"Einstellungen1", "&Einstellungen", "Optionen1", Qt::CTRL | Qt::Key_O, kPlain, &H::Einstellungen1Click},
    {"Historie1", "&Historie", "Optionen1", Qt::CTRL | Qt::Key_H, kPlain, &H::Historie1Click},
    {"Miniaturenanzeigen1", "&Miniaturen anzeigen", "Optionen1", kNoKey, kCheckable,
     &H::Miniaturenanzeigen1Click},
    {"KleineMiniaturen1", "&Kleine Miniaturen (64 px)", "Optionen1", kNoKey, kCheckable,
     &H::KleineMiniaturen1Click},
    {"GrosseMiniaturen1", "&Große Miniaturen (128 px)", "Optionen1", kNoKey, kCheckable,
     &H::GrosseMiniaturen1Click},
    // Menu "Hilfe"
    {"Hilfe2", "&Hilfe", "Hilfe1", Qt::Key_F1, kPlain, &H::Hilfe2Click},
    {"Neuerungen1", "&Neuerungen", "Hilfe1", kNoKey, kPlain, &H::Neuerungen1Click},
    {"OnlineUpdate1", "&Online-Update", "Hilfe1", kNoKey, kPlain, &H::OnlineUpdate1Click},
    {"Info1", "&Info ...", "Hilfe1", kNoKey, kPlain, &H::Info1Click},
    // Context menu of the list; Ctrl+G belongs to the menu item "GeoTagger starten".
    {"Vorschau2", "&Vorschau", "PopupMenu1", kNoKey, kPlain, &H::Vorschau1Click},
    {"Bildanzeigen2", "Bild an&zeigen", "PopupMenu1", Qt::Key_F12, kShortcutShownOnly,
     &H::Bildanzeigen1Click},
    {"Minivorschau1", "Mi&nivorschau", "PopupMenu1", kNoKey, kPlain, &H::Minivorschau1Click},
    {"ImExplorerffnen2", "&Im Explorer öffnen", "PopupMenu1", kNoKey, kPlain, &H::ImExplorerffnen1Click},
    {"Bildhinzufgen2", "&Bild hinzufügen", "Hinzufgen1", kNoKey, kHeld, &H::Bildhinzufgen1Click},
    {"WeiterenOrdnerhinzufgen2", "&Weiteren Ordner hinzufügen", "Hinzufgen1", kNoKey, kHeld,
     &H::WeiterenOrdnerhinzufgen1Click},
    {"Einlesenabbrechen1", "Ordner einlesen &abbrechen", "Hinzufgen1", kNoKey, kOnlyDuringReadIn,
     &H::Ordnereinlesenabbrechen1Click},
    {"Auswahllschen2", "Auswahl &löschen", "PopupMenu1", kNoKey, kHeld, &H::Auswahllschen1Click},
    {"Bildmerken2", "Bild &merken", "PopupMenu1", kNoKey, kPlain, &H::Bildmerken1Click},
    {"Umbenennen2", "&Umbenennen", "PopupMenu1", kNoKey, kHeld, &H::Umbenennen1Click},
    {"Bearbeiten3", "Bild &bearbeiten", "PopupMenu1", kNoKey, kPlain, &H::Bearbeiten2Click},
    {"GeoTaggerstarten2", "&GeoTagger starten", "PopupMenu1", Qt::CTRL | Qt::Key_G, kShortcutShownOnly,
     &H::GeoTaggerstarten1Click},
    {"Allesmarkieren1", "&Alles markieren", "PopupMenu1", kNoKey, kPlain, &H::Allesmarkieren1Click},
    {"Allesdemakieren1", "Alle Markierungen au&fheben", "PopupMenu1", kNoKey, kPlain,
     &H::Allesdemakieren1Click},
    {"M1", "Markierungen um&kehren", "PopupMenu1", kNoKey, kPlain, &H::M1Click},
    {"EXIF1", "&Exif", "PopupMenu1", kNoKey, kPlain, &H::EXIF1Click},
    {"Eigenschaften1", "Eigen&schaften", "PopupMenu1", kNoKey, kPlain, &H::Eigenschaften1Click},
    // Drop-down of the folder button
    {"Bildhinzufgen3", "&Bild hinzufügen", "PopupMenu2", kNoKey, kHeld, &H::Bildhinzufgen1Click},
    {"WeiterenOrdnerhinzufgen3", "&Weiteren Ordner hinzufügen", "PopupMenu2", kNoKey, kHeld,
     &H::WeiterenOrdnerhinzufgen1Click},
    // Tool bar: the caption is the button's hint.
    {"ToolButton1", "Bild hinzufügen", "ToolBar1", kNoKey, kHeld, &H::Bildhinzufgen1Click, "insert-image"},
    {"ToolButton3", "Ordner hinzufügen und Auswahl vorher löschen", "ToolBar1", kNoKey, kHeld,
     &H::Ordnerauswhlen1Click, "folder-open"},
    {"ToolButton6", "Ordner zur Auswahl hinzufügen", "ToolBar1", kNoKey, kHeld,
     &H::WeiterenOrdnerhinzufgen1Click, "folder-new"},
    {"ToolButton8", "Auswahl löschen", "ToolBar1", kNoKey, kHeld, &H::Auswahllschen1Click, "edit-clear"},
    {"ToolButton10", "Exif extrahieren", "ToolBar1", kNoKey, kHeld, &H::EXIFDatenextrahieren1Click,
     "document-properties"},
    {"ToolButton13", "IPTC Tags den Bildern hinzufügen", "ToolBar1", kNoKey, kHeld | kNeedsTaggingProgram,
     &H::IPTCbearbeiten1Click, "accessories-text-editor"},
    {"ToolButton14", "Bilder umbenennen", "ToolBar1", kNoKey, kHeld, &H::Umbenennen1Click,
     "document-save-as"},
    {"ToolButton16", "Bilder sortieren", "ToolBar1", kNoKey, kHeld, &H::Sortieren1Click,
     "view-sort-ascending"},
    {"ToolButton18", "Bilder zusammenstellen && kopieren", "ToolBar1", kNoKey, kHeld,
     &H::Bilderzusammenstellen1Click, "edit-copy"},
};

// Short name for the separator marker in the layouts below.
constexpr const char* kSep = kMenuSeparator;

// Each Items name is either the Name of a command row whose Place is this menu, or the Name of
// another entry of this table, which then becomes a submenu ("Listespeichern1" in "Datei1",
// "Hinzufgen1" in "PopupMenu1"). The items of "Listespeichern1" are not rows of kCommands.
// HauptCommands derives them from the export formats, so "alsCSV1" there stands for the format
// captioned "CSV". A Title is only given where the menu appears as an entry of the menu bar or of
// another menu.
const THauptMenu kMenus[] = {
    {"MainMenu1", "", {"Datei1", "Bearbeiten1", "Extras1", "Optionen1", "Hilfe1"}},
    {"Datei1",
     "&Datei",
     {"Bildhinzufgen1", "Ordnerauswhlen1", "WeiterenOrdnerhinzufgen1", "Ordnereinlesenabbrechen1", kSep,
      "Listespeichern1", "Auswahllschen1", kSep, "Programmbeenden1"}},
    {"Listespeichern1", "Liste &speichern", {"alsXLS1", "alsHTML1", "alsCSV1"}},
    {"Bearbeiten1",
     "&Bearbeiten",
     {"EXIFDatenextrahieren1", "IPTCbearbeiten1", kSep, "Umbenennen1", "Sortieren1", "Bilderzusammenstellen1",
      kSep, "Linksdrehen1", "Rechtsdrehen1", "Automatischdrehen1", kSep, "LetztenAuftragrckgngigmachen1",
      kSep, "Bildmerken1"}},
    {"Extras1",
     "&Extras",
     {"Vorschau1", "Bildanzeigen1", "ImExplorerffnen1", "Explorer1", kSep, "Bearbeiten2", "GeoTaggerstarten1",
      kSep, "Protokollanzeigen1", kSep, "Laufwerkverbinden1", "Laufwerktrennen1", "Ordneranlegen1"}},
    {"Optionen1",
     "&Optionen",
     {"Einstellungen1", "Historie1", kSep, "Miniaturenanzeigen1", "KleineMiniaturen1", "GrosseMiniaturen1"}},
    {"Hilfe1", "&Hilfe", {"Hilfe2", "Neuerungen1", kSep, "OnlineUpdate1", kSep, "Info1"}},
    {"PopupMenu1",
     "",
     {"Vorschau2", "Bildanzeigen2", "Minivorschau1", "ImExplorerffnen2", kSep, "Hinzufgen1", "Auswahllschen2",
      "Bildmerken2", kSep, "Umbenennen2", "Bearbeiten3", "GeoTaggerstarten2", kSep, "Allesmarkieren1",
      "Allesdemakieren1", "M1", kSep, "EXIF1", "Eigenschaften1"}},
    {"Hinzufgen1", "&Hinzufügen", {"Bildhinzufgen2", "WeiterenOrdnerhinzufgen2", "Einlesenabbrechen1"}},
    {"PopupMenu2", "", {"Bildhinzufgen3", "WeiterenOrdnerhinzufgen3"}},
    {"ToolBar1",
     "",
     {"ToolButton1", kSep, "ToolButton3", "ToolButton6", kSep, "ToolButton8", kSep, "ToolButton10",
      "ToolButton13", kSep, "ToolButton14", "ToolButton16", "ToolButton18"}},
};

// Pairs a setting of the Insert key with the object name of the command it runs.
struct TInsertKeyChoice {
    TInsertCommand Choice;
    const char* Command;
};

// TInsertCommand::None has no row, so InsertKeyCommandName gives nullptr for it. Each name is a
// command of the menu "Datei" in kCommands, so Action finds it.
const TInsertKeyChoice kInsertKeyChoices[] = {
    {TInsertCommand::ChooseFolder, "Ordnerauswhlen1"},
    {TInsertCommand::AddImages, "Bildhinzufgen1"},
    {TInsertCommand::AddFolder, "WeiterenOrdnerhinzufgen1"},
};

} // namespace

// The table is built on the first call and kept for the rest of the program, so the returned span
// never dangles and every caller sees the same rows in the same order. Initialisation of a
// function-local static runs once, even when several threads call at the same time.
std::span<const THauptCommand> HauptCommands() {
    static const std::vector<THauptCommand> commands = [] {
        // Names and captions of the export commands live as long as the table.
        static std::deque<std::string> texts;
        // The fixed rows come first, and the export commands follow them in the order of
        // ExportFormats.
        std::vector<THauptCommand> all(std::begin(kCommands), std::end(kCommands));
        for (const TExportFormat& format : ExportFormats()) {
            // Formats without kListExport get no command here.
            if ((format.Uses & kListExport) != 0) {
                // A deque keeps the addresses of its earlier elements when it grows at the end, so
                // the c_str pointers stored in earlier rows stay valid. Example: caption "CSV"
                // gives the name "alsCSV1" and the text "als &CSV", with C as the mnemonic.
                const std::string& name = texts.emplace_back(std::string("als") + format.Caption + "1");
                const std::string& caption = texts.emplace_back(std::string("als &") + format.Caption);
                // The row has no key, no Handler and no Icon. It sits in "Liste speichern", is
                // held back during a read-in, and carries its format in ListExport.
                all.push_back({name.c_str(), caption.c_str(), "Listespeichern1", kNoKey, kHeld, nullptr,
                               nullptr, &format});
            }
        }
        // The vector is moved into the static, and the strings stay in the static deque.
        return all;
    }();
    return commands;
}

std::span<const THauptMenu> HauptMenus() {
    // The array converts to a span over static storage, which is valid for the whole program.
    return kMenus;
}

// Linear search over the choice table: the first entry with this choice wins, and any choice
// without an entry gives nullptr.
const char* InsertKeyCommandName(TInsertCommand choice) {
    for (const TInsertKeyChoice& entry : kInsertKeyChoices) {
        if (entry.Choice == choice) {
            return entry.Command;
        }
    }
    return nullptr;
}
