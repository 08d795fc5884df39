// SPDX-License-Identifier: MIT
#include "support/widgets/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

/// The window frame around `window`: as the window manager drew it, or, before it has, a title bar as
/// high as the style's and thin edges.
QMargins frameOf(const QWidget* window) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (!drawn.isNull()) {
        return drawn;
    }
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    constexpr int edge = 4;
    return {edge, titleBar + edge, edge, edge};
}

/// Fits windows when they are shown.
class TScreenFitFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
                FitWindowToScreen(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QRect FitIntoArea(const QRect& wanted, const QRect& available, const QMargins& frame) {
    const QRect inner = available.marginsRemoved(frame);
    QRect fitted(wanted.topLeft(),
                 QSize(std::min(wanted.width(), inner.width()), std::min(wanted.height(), inner.height())));
    fitted.moveLeft(std::clamp(fitted.left(), inner.left(), inner.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), inner.top(), inner.bottom() + 1 - fitted.height()));
    return fitted;
}

QRect AvailableAreaFor(const QRect& wanted) {
    QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (screen == nullptr) {
        screen = QGuiApplication::screenAt(wanted.topLeft());
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void FitWindowToScreen(QWidget* window) {
    if ((window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
        return;
    }
    const QRect wanted = window->geometry();
    const QRect available = AvailableAreaFor(wanted);
    if (available.isEmpty()) {
        return;
    }
    const QMargins frame = frameOf(window);
    const QSize room = available.marginsRemoved(frame).size();
    // A designed minimum (or fixed) size larger than the screen gives way down to what the layout needs.
    if (window->minimumSize().boundedTo(room) != window->minimumSize()) {
        window->setMinimumSize(window->minimumSize().boundedTo(room).expandedTo(window->minimumSizeHint()));
    }
    QRect fitted = FitIntoArea(wanted, available, frame);
    // A layout's minimum cannot be undercut; the window then starts at the area's corner, its title bar
    // and its top-left controls on the screen.
    if (fitted.size() != fitted.size().expandedTo(window->minimumSize())) {
        fitted.setSize(fitted.size().expandedTo(window->minimumSize()));
        fitted.moveTopLeft(available.marginsRemoved(frame).topLeft());
    }
    if (fitted != wanted) {
        // A window nobody placed stays unplaced: a dialog is still centred on its window afterwards (Qt
        // keeps that inside the screen too), the main window placed by the window manager.
        const bool placed = window->testAttribute(Qt::WA_Moved);
        window->setGeometry(fitted);
        window->setAttribute(Qt::WA_Moved, placed);
    }
}

void KeepWindowsOnScreen(QApplication& application) {
    application.installEventFilter(new TScreenFitFilter(&application));
}

QWidget* ScrollingPages(QWidget* pages) {
    auto* scroll = new QScrollArea(pages->parentWidget());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(pages);
    return scroll;
}
