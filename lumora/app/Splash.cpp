// SPDX-License-Identifier: MIT
#include "lumora/app/Splash.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// A splash-screen window without a frame that stays above the others while the main window is
// being built.
TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    // The window frees itself when the timer closes it. Leaving WA_QuitOnClose off means that
    // closing the splash does not count when Qt decides whether the last window has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(315, 140);
    setAutoFillBackground(true);
    // An explicit white palette, together with setAutoFillBackground above, makes the background
    // white and the text black whatever the style would use.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    auto* picture = new QLabel(this);
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(64, 64));

    auto* name = new QLabel(QStringLiteral("LUMORA"), this);
    QFont nameFont(QStringLiteral("Nightclub BTN"), 26, QFont::Bold);
    // The named font may not be installed; the style hint lets Qt fall back to a sans-serif
    // family.
    nameFont.setStyleHint(QFont::SansSerif);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: #1e4e8c;"));

    auto* notice = new QLabel(QStringLiteral("Programm wird gestartet ..."), this);

    auto* text = new QVBoxLayout;
    text->addStretch();
    text->addWidget(name);
    text->addWidget(notice);
    text->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addWidget(picture);
    row->addLayout(text, 1);

    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    // The timer has this window as its context, so it does not fire once the window is already
    // gone.
    QTimer::singleShot(LifetimeMs, this, &QWidget::close);
}
