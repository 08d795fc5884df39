// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QSize>
#include <QString>
#include <filesystem>

/// Width and height of a size choice: 640 x 480, 800 x 600 or 1024 x 768.
QSize ResizeTargetSize(TResizeChoice choice);

/// Changes the resolution of one JPEG file in place: decoded (scaled down by the decoder as far as the
/// picture still covers the size), stretched to exactly that size whatever its aspect, encoded at
/// `quality` (0 to 100) and written back with its own metadata, the size fields adjusted; a file without
/// readable metadata is written as a plain JPEG. A damaged or unreadable picture fails and the file
/// stays as it was; so does any failed write. False with a German text naming the file.
bool ResizeImage(const std::filesystem::path& file, int quality, TResizeChoice size, QString* error);
