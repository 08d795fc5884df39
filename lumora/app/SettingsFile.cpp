// SPDX-License-Identifier: MIT
#include "lumora/app/SettingsFile.h"

#include "lumora/app/ProgramState.h"
#include "support/IniFile.h"

#include <algorithm>
#include <array>
#include <variant>

namespace {

using TField = std::variant<bool TProgramSettings::*, int TProgramSettings::*, QString TProgramSettings::*>;

// One row of the key table; the variant's alternative says whether the key is read and written as
// a bool, an int or a text, and the member pointer says where in TProgramSettings the value lives.
struct TKey {
    const char* section;
    const char* key;
    TField field;
};

// The order of this table is the order of the keys on disk.
const std::array<TKey, 33> kKeys{{
    {"Allgemein", "Beenden", &TProgramSettings::Beenden},
    {"Allgemein", "Position", &TProgramSettings::Position},
    {"Allgemein", "AutoSave", &TProgramSettings::AutoSave},
    {"Allgemein", "ShowSave", &TProgramSettings::ShowSave},
    {"Allgemein", "Gitter", &TProgramSettings::Gitter},
    {"Allgemein", "ClearView", &TProgramSettings::ClearView},
    {"Allgemein", "PlayEnd", &TProgramSettings::PlayEnd},
    {"Allgemein", "KlangEnd", &TProgramSettings::KlangEnd},
    {"Allgemein", "PlayErr", &TProgramSettings::PlayErr},
    {"Allgemein", "KlangErr", &TProgramSettings::KlangErr},
    {"Allgemein", "Norton", &TProgramSettings::Norton},
    {"Allgemein", "Delete", &TProgramSettings::Delete},
    {"Allgemein", "Insert", &TProgramSettings::Insert},
    {"Allgemein", "InsOption", &TProgramSettings::InsOption},
    {"Allgemein", "Delimeter", &TProgramSettings::Delimeter}, // spelled so in existing files
    {"Allgemein", "Vorschau", &TProgramSettings::Vorschau},
    {"Allgemein", "Explorer", &TProgramSettings::Explorer},
    {"Allgemein", "ZipVerschluesselung", &TProgramSettings::ZipVerschluesselung},
    {"Allgemein", "Miniaturen", &TProgramSettings::Miniaturen},
    {"Allgemein", "MiniaturGroesse", &TProgramSettings::MiniaturGroesse},
    {"Allgemein", "MiniaturSpeicher", &TProgramSettings::MiniaturSpeicher},
    {"Allgemein", "Dateitypen", &TProgramSettings::Dateitypen},
    {"Allgemein", "Zwischenspeicher", &TProgramSettings::Zwischenspeicher},
    {"Ordner", "StdAusgabe", &TProgramSettings::StdAusgabe},
    {"Ordner", "StdOrdner", &TProgramSettings::StdOrdner},
    {"Ordner", "ZipAusgabe", &TProgramSettings::ZipAusgabe},
    {"Ordner", "ZipOrdner", &TProgramSettings::ZipOrdner},
    {"Ordner", "Start", &TProgramSettings::Start},
    {"Ordner", "StartOrdner", &TProgramSettings::StartOrdner},
    {"Programme", "EigenBTSoft", &TProgramSettings::EigenBTSoft},
    {"Programme", "BASoft", &TProgramSettings::BASoft},
    {"Programme", "BTSoft", &TProgramSettings::BTSoft},
    {"Programme", "GeoTagger", &TProgramSettings::GeoTagger},
}};

// Name of the section that holds the window bounds; "Allgemein" also has a bool key "Position",
// which decides whether this section is read at all.
const QString kPosition = QStringLiteral("Position");

// Merges the three lambdas below into one callable, so std::visit picks the lambda whose parameter
// matches the member pointer held in the variant.
template <typename... Ts>
struct TOverloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers and tools that do not yet deduce an aggregate's arguments (clang 14).
template <typename... Ts>
TOverloaded(Ts...) -> TOverloaded<Ts...>;

} // namespace

// DataFolder already ends in a separator, so plain concatenation gives the file inside it; while
// DataFolder is still empty, the result is the bare file name.
QString SettingsFilePath() {
    return DataFolder + QLatin1String(kSettingsFileName);
}

// Each edge is clamped on its own, lower bound first. For example, stored (left -20, top 900, 2000
// x 300) on a 1366x768 screen gives left 0, top min(900, 718) = 718, width min(2000, 1366) = 1366
// and height max(300, 480) = 480. Only the top-left corner is kept 50 pixels inside the screen, so
// left 1300 with width 640 stays as it is and reaches past the right edge.
QRect ClampWindowBounds(const QRect& stored, const QSize& screen) {
    const int top = std::min(std::max(stored.top(), 0), screen.height() - 50);
    const int left = std::min(std::max(stored.left(), 0), screen.width() - 50);
    const int width = std::min(std::max(stored.width(), 640), screen.width());
    const int height = std::min(std::max(stored.height(), 480), screen.height());
    return {left, top, width, height};
}

// The table is walked once. Each read passes the member's current value as the default, so
// whatever the caller put into `settings` beforehand is what survives a missing key.
void ReadSettings(const QString& fileName, TProgramSettings& settings, const QSize& screen) {
    const TIniFile ini(fileName);
    for (const TKey& key : kKeys) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.key);
        std::visit(TOverloaded{
                       [&](bool TProgramSettings::*field) {
                           // The lambdas capture `settings` and `ini` by reference and write
                           // through the member pointer, so a single loop covers all three value
                           // types.
                           settings.*field = ini.ReadBool(section, name, settings.*field);
                       },
                       [&](int TProgramSettings::*field) {
                           settings.*field = ini.ReadInteger(section, name, settings.*field);
                       },
                       [&](QString TProgramSettings::*field) {
                           settings.*field = ini.ReadString(section, name, (settings.*field).trimmed());
                       },
                   },
                   key.field);
    }
    // Only two thumbnail sizes exist: any stored value other than 128 (for example 96 or 0)
    // becomes 64.
    if (settings.MiniaturGroesse != 128) {
        settings.MiniaturGroesse = 64;
    }
    // Brings an out-of-range cache size back to the nearest limit rather than to the default.
    settings.MiniaturSpeicher =
        std::clamp(settings.MiniaturSpeicher, kThumbnailMemoryMinMb, kThumbnailMemoryMaxMb);
    // The type list is rewritten from its parsed form, so the text held afterwards is whatever
    // ListedTypes produces from what was read, not the raw text of the file.
    settings.Dateitypen = QString::fromStdString(settings.ListedTypes().Text());
    // With restoring switched off, Left, Top, Width, Height and Maximized keep the values the
    // caller gave them.
    if (!settings.Position) {
        return;
    }
    // The defaults 0, 0, 640 and 480 are exactly the lower bounds of ClampWindowBounds, so a
    // missing key lands on the minimum window.
    const QRect stored(ini.ReadInteger(kPosition, QStringLiteral("Left"), 0),
                       ini.ReadInteger(kPosition, QStringLiteral("Top"), 0),
                       ini.ReadInteger(kPosition, QStringLiteral("Width"), 640),
                       ini.ReadInteger(kPosition, QStringLiteral("Height"), 480));
    const QRect bounds = ClampWindowBounds(stored, screen);
    settings.Left = bounds.left();
    settings.Top = bounds.top();
    settings.Width = bounds.width();
    settings.Height = bounds.height();
    // Maximized is taken as read; it is not checked against the screen.
    settings.Maximized = ini.ReadBool(kPosition, QStringLiteral("Maximized"), false);
}

// Uses the same table as ReadSettings, so reading and writing always cover the same keys under the
// same names and types.
bool WriteSettings(const QString& fileName, const TProgramSettings& settings, QString* error) {
    TIniFile ini(fileName);
    for (const TKey& key : kKeys) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.key);
        // Every lambda returns bool, which std::visit requires so that all alternatives give one
        // common result type.
        const bool written =
            std::visit(TOverloaded{
                           [&](bool TProgramSettings::*field) {
                               return ini.WriteBool(section, name, settings.*field, error);
                           },
                           [&](int TProgramSettings::*field) {
                               return ini.WriteInteger(section, name, settings.*field, error);
                           },
                           [&](QString TProgramSettings::*field) {
                               return ini.WriteString(section, name, (settings.*field).trimmed(), error);
                           },
                       },
                       key.field);
        // The error text comes from the write that failed; nothing further is tried once one write
        // fails.
        if (!written) {
            return false;
        }
    }
    return true;
}

// The && chain stops at the first failed integer, and the function returns before Maximized is
// written, so a failure leaves that key unchanged.
bool WritePosition(const QString& fileName, const QRect& bounds, bool maximized, QString* error) {
    TIniFile ini(fileName);
    if (!maximized) {
        const bool written = ini.WriteInteger(kPosition, QStringLiteral("Left"), bounds.left(), error) &&
                             ini.WriteInteger(kPosition, QStringLiteral("Top"), bounds.top(), error) &&
                             ini.WriteInteger(kPosition, QStringLiteral("Width"), bounds.width(), error) &&
                             ini.WriteInteger(kPosition, QStringLiteral("Height"), bounds.height(), error);
        if (!written) {
            return false;
        }
    }
    // Maximized is written last in both branches; when maximised it is the only key written.
    return ini.WriteBool(kPosition, QStringLiteral("Maximized"), maximized, error);
}

// Writes a single key, leaving every other key of the file as it is.
bool WriteZipEncryption(const QString& fileName, int value, QString* error) {
    TIniFile ini(fileName);
    return ini.WriteInteger(QStringLiteral("Allgemein"), QStringLiteral("ZipVerschluesselung"), value, error);
}

// Because of &&, MiniaturGroesse is only written once Miniaturen has been written successfully.
bool WriteThumbnailOptions(const QString& fileName, const TProgramSettings& settings, QString* error) {
    TIniFile ini(fileName);
    const QString section = QStringLiteral("Allgemein");
    return ini.WriteBool(section, QStringLiteral("Miniaturen"), settings.Miniaturen, error) &&
           ini.WriteInteger(section, QStringLiteral("MiniaturGroesse"), settings.MiniaturGroesse, error);
}
