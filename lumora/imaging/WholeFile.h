// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <filesystem>
#include <string>

/// Reads the file `file` (its real path) into `bytes`, at most `limit` bytes from its start. False with a
/// German `error` that names the file and the system's reason when it cannot be opened or read, and for a
/// file of more than 1 GiB (no photo is that large; reading it whole would only exhaust the memory).
bool ReadFileStart(const std::filesystem::path& file, std::size_t limit, std::string* bytes, QString* error);

/// Reads the whole file `file` (see ReadFileStart).
bool ReadWholeFile(const std::filesystem::path& file, std::string* bytes, QString* error);
