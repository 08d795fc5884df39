// SPDX-License-Identifier: MIT
#pragma once

#include <QStatusBar>
#include <QString>
#include <array>

class QLabel;

/// Status bar with two panels that show the status mini markup (<B>, <FONT color="clBlue">, ...):
/// the first at least 150 pixels wide, the second takes the rest.
class THTMLStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit THTMLStatusBar(QWidget* parent = nullptr);

    static constexpr int PanelCount = 2;
    static constexpr int FirstPanelWidth = 150;

    /// Sets a panel's text in mini markup; index 0 or 1.
    void SetPanelText(int index, const QString& markup);
    /// The markup last set, as given.
    QString PanelText(int index) const;
    /// The panel's label, for tests that look at what is shown.
    QLabel* Panel(int index) const;

private:
    std::array<QLabel*, PanelCount> mPanels{};
    std::array<QString, PanelCount> mMarkup;
};
