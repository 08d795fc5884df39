// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

/// Start-up splash: a borderless white window, centred on the screen, that closes and frees itself
/// 1500 ms after creation (once window messages are processed).
class TSplashForm : public QWidget {
    Q_OBJECT

public:
    explicit TSplashForm(QWidget* parent = nullptr);

    static constexpr int LifetimeMs = 1500;
};
