// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>
#include <QWidget>

/// Busy indicator: a ring of segments with one active segment that moves on by itself every 100 ms
/// and one step further on each call of Step().
class TCircularProgress final : public QWidget {
    Q_OBJECT
public:
    explicit TCircularProgress(QWidget* parent = nullptr);

    /// Moves the active segment on by one.
    void Step();
    int Position() const { return mPosition; }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int SegmentCount = 12;
    QTimer mTimer;
    int mPosition = 0;
};
