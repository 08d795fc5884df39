// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class QHelpEngine;
class QHelpEngineCore;

// lumora's help is one compressed Qt help file, "lumora.qch", made from the pages by qhelpgenerator when
// the program is built, with a collection "lumora.qhc" that registers it. Every topic number the program
// asks for is filed in it under the identifier "lumora.topic.<number>".

/// Namespace of the help file; its pages are qthelp://de.brasko.lumora/hilfe/<page>.
inline const QString kHelpNamespace = QStringLiteral("de.brasko.lumora");

/// The identifier under which the help file keeps the page of `topic`.
QString HelpTopicId(int topic);

/// The help file beside the program ("help/lumora.qch") or, in an installed program, in its data folder
/// ("../share/lumora/help/lumora.qch"); empty when there is none.
QString FindHelpFile(const QString& programFolder);

/// Opens a help engine on `helpFile`. The engine keeps its registration and its full-text index in a
/// collection of the user's own in `cacheFolder`, since the program's folder may be read-only; the
/// collection is made anew when the help file has changed. When that folder cannot be used, the engine
/// reads the collection shipped beside the help file (contents and index work, the search may not).
/// nullptr, with `error` set, when the help cannot be read at all.
std::unique_ptr<QHelpEngine> OpenHelpEngine(const QString& helpFile, const QString& cacheFolder,
                                            QString* error);

/// The folder for the user's help collection: the program's cache folder + "help".
QString HelpCacheFolder();

/// The page of `topic`; an empty URL when the help file has none.
QUrl HelpTopicPage(const QHelpEngineCore& engine, int topic);
