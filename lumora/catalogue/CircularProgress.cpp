// SPDX-License-Identifier: MIT
#include "lumora/catalogue/CircularProgress.h"

#include <QPainter>
#include <QPainterPath>

// Draws a ring of 12 wedge segments around the widget's centre, the one at mPosition light blue
// and the rest grey. A 100 ms timer calls Step, which moves that segment on and repaints; the
// timer runs only while the widget is shown.
TCircularProgress::TCircularProgress(QWidget* parent) : QWidget(parent) {
    mTimer.setInterval(100);
    connect(&mTimer, &QTimer::timeout, this, &TCircularProgress::Step);
}

void TCircularProgress::Step() {
    // Wraps after the last segment, so position 11 goes back to 0.
    mPosition = (mPosition + 1) % SegmentCount;
    update();
}

void TCircularProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    // One pixel of margin: a 32-pixel side gives an outer radius of 15 and an inner radius of
    // 8.25.
    const qreal outer = side / 2.0 - 1;
    const qreal inner = outer * 0.55;
    for (int i = 0; i < SegmentCount; ++i) {
        // Each segment is a wedge of the ring with a small gap to its neighbours.
        const qreal start = 90.0 - i * 360.0 / SegmentCount;
        // Negative, so the arc runs clockwise: 30 degrees per segment minus a 6-degree gap leaves
        // 24 degrees.
        const qreal span = -(360.0 / SegmentCount - 6.0);
        QPainterPath path;
        path.arcMoveTo(-outer, -outer, 2 * outer, 2 * outer, start);
        path.arcTo(-outer, -outer, 2 * outer, 2 * outer, start, span);
        // Runs the inner arc back from the end angle to the start angle, so the path closes into a
        // wedge.
        path.arcTo(-inner, -inner, 2 * inner, 2 * inner, start + span, -span);
        path.closeSubpath();
        painter.fillPath(path, i == mPosition ? QColor(0x87, 0xCE, 0xFA) : QColor(0xC0, 0xC0, 0xC0));
    }
}

void TCircularProgress::showEvent(QShowEvent*) {
    mTimer.start();
}

void TCircularProgress::hideEvent(QHideEvent*) {
    mTimer.stop();
}
