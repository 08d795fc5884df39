// SPDX-License-Identifier: MIT
#include "lumora/app/ProgramSettings.h"

TProgramSettings ProgramSettings;
