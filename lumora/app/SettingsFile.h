// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/app/ProgramSettings.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

/// Name of the settings file in the data folder.
inline constexpr auto kSettingsFileName = "LumoraTool.ini";

/// DataFolder + "LumoraTool.ini".
QString SettingsFilePath();

/// Stored window bounds brought onto a screen of `screen` size: Top in [0, height - 50], Left in
/// [0, width - 50], Width in [640, screen width], Height in [480, screen height]; the lower bound is
/// applied first, so a screen smaller than the minimum size wins.
QRect ClampWindowBounds(const QRect& stored, const QSize& screen);

/// Reads the sections "Allgemein", "Ordner" and "Programme" into `settings`, each key defaulting to the
/// value already held (texts trimmed). When "Position" is set afterwards, also reads the "Position"
/// section, clamped to `screen`. A missing file or key keeps the defaults; no message.
void ReadSettings(const QString& fileName, TProgramSettings& settings, const QSize& screen);

/// Writes every key of "Allgemein", "Ordner" and "Programme" in the fixed order, texts trimmed. Stops at
/// the first key that cannot be written and returns false with the reason in `error`; keys written before
/// stay in the file. The "Position" section is not touched.
bool WriteSettings(const QString& fileName, const TProgramSettings& settings, QString* error = nullptr);

/// Writes the "Position" section at close: the bounds unless `maximized` (a maximised window keeps the
/// bounds of an earlier close), and "Maximized" in every case.
bool WritePosition(const QString& fileName, const QRect& bounds, bool maximized, QString* error = nullptr);

/// Writes the one key "ZipVerschluesselung" of "Allgemein": the password dialog keeps its choice there.
bool WriteZipEncryption(const QString& fileName, int value, QString* error = nullptr);

/// Writes the keys "Miniaturen" and "MiniaturGroesse" of "Allgemein": the menu "Optionen" keeps its
/// choice of the list's thumbnails there.
bool WriteThumbnailOptions(const QString& fileName, const TProgramSettings& settings,
                           QString* error = nullptr);
