// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

/// The information window "Information": the product line and the page "System" with the facts about
/// the machine and the program. Created once; refilled at every opening.
class TForm4 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    /// "Info ...": empties and refills the system list, sets the product line, shows the window modally.
    void Execute(const QString& buildStamp, const QString& version);
    /// The filling part of Execute, without showing the window.
    void Fill(const QString& buildStamp, const QString& version);

    QLabel* ProductLabel;
    QTabWidget* PageControl1;
    QTableWidget* ListView1; ///< page "System": caption and value per row
    QPushButton* Button1;    ///< "Ok"
};
