// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/ProtocolSink.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

struct TImageRow;

/// The ten date formats of the sort dialog, in the order it lists them; the first is the default.
const QStringList& SortDateFormats();

/// `date` written in one of SortDateFormats() ("yyyymmdd" gives 20091231); empty for another format.
QString DateFolderName(const QDate& date, const QString& format);

/// A date cell "dd.mm.yyyy" (trimmed) read as day, month and year; invalid for anything else ("-", "..").
QDate ParseCellDate(const QString& cell);

/// The folder a row is sorted into: its folder, then (with MakerModelFirst) the maker and model cells made
/// safe as folder names (SafeNamePart: an empty or odd maker still gets a folder), then the date folder.
/// Nothing when the date cannot be read.
std::optional<std::filesystem::path> SortTargetFolder(const TImageRow& row, const SortOptions& options);

/// The sort job: moves every checked row's file into its target folder (created as needed, and never
/// through a link put where one of those folders belongs), never onto an existing file, writes the row's
/// new folder back, and ends with the count line. A row that fails gets the failure line and below it a
/// line naming its file and why. Stops between rows on an abort (no count line). The job window runs
/// FinishJob when it returns.
TJobResult SortImages(const SortOptions& options, TJobContext& context);

/// Protocol texts of the sorter.
inline const QString SortFailureLine = QStringLiteral("Es ist ein Fehler beim sortieren aufgetreten.");
QString SortCountLine(int sorted);
