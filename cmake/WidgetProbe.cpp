// SPDX-License-Identifier: MIT
// Compiled with a logic library's settings by its "sees_no_widgets" test, which passes only when this
// include cannot be found.
#include <QWidget>
