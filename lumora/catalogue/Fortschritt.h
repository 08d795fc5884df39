// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class TCircularProgress;

/// The busy window "Fortschritt" shown over the main window while a folder is read in. Not modal.
class TfrmFortschritt final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFortschritt(QWidget* parent = nullptr);

    /// Sets the bold blue label.
    void SetText(const QString& text);
    QString Text() const;
    /// Shows the window centred over its parent and paints it at once.
    void ShowBusy();
    /// Moves the indicator on by one step.
    void Step();

    TCircularProgress* Indicator() const { return mIndicator; }

private:
    TCircularProgress* mIndicator;
    QLabel* mLabel;
};
