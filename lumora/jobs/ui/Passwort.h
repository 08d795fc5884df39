// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

/// The password dialog "Passwort": the password and its repetition, both masked. Created once; the fields
/// keep their text for the program run (never written anywhere), so a password once given stays for the
/// later jobs of the run until it is changed.
class TForm6 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    /// The password a job uses: the repeat field as typed (not trimmed).
    QString Password() const;

    /// "Ok": the checks in their order; the dialog closes when all pass.
    void Button1Click();

    QLabel* Label1;       ///< "Passwort :"
    QLineEdit* Edit1;     ///< the password
    QLabel* Label2;       ///< "Wiederholen :"
    QLineEdit* Edit2;     ///< the repetition
    QPushButton* Button1; ///< "Ok"
    QPushButton* Button2; ///< "Abbrechen"
};
