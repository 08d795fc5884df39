// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QRect>

class QApplication;
class QWidget;

/// `wanted` (a window's inner geometry) made to fit `available` together with the window frame
/// `frame` around it: no larger than the area less the frame, and moved inside it so that the title bar
/// and every edge are on the screen.
QRect FitIntoArea(const QRect& wanted, const QRect& available, const QMargins& frame);

/// The available geometry (the screen less panels and docks) of the screen `wanted` opens on: the one
/// holding its centre, else the one holding its top-left corner, else the primary screen.
QRect AvailableAreaFor(const QRect& wanted);

/// Fits a top-level window into the available area of its screen (FitIntoArea); a maximized or
/// full-screen window is left to the window manager. A window whose minimum size is larger than the area
/// keeps its minimum size, at the area's top-left corner.
void FitWindowToScreen(QWidget* window);

/// From now on every top-level window of the program is fitted to its screen each time it is shown.
void KeepWindowsOnScreen(QApplication& application);

/// `pages` inside a frameless scroll area that is no Tab stop: a dialog's page area that scrolls when the
/// screen is smaller than the pages, instead of pushing the dialog's buttons off the screen.
QWidget* ScrollingPages(QWidget* pages);
