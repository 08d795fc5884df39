// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The password dialog "Passwort": the password and its repetition, both masked, and how the archive is
/// encrypted. Created once; the fields keep their text for the program run (never written anywhere), so a
/// password once given stays for the later jobs of the run until it is changed. The encryption is a setting:
/// "Ok" keeps a changed choice (EncryptionChosen), "Abbrechen" puts the one in force back.
class TForm6 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    /// The password a job uses: the repeat field as typed (not trimmed).
    QString Password() const;
    /// The encryption a job uses: the one chosen with the last "Ok", or set from the settings.
    TZipEncryption Encryption() const { return mEncryption; }
    /// The encryption in force, from the settings; shown the next time the dialog opens.
    void SetEncryption(TZipEncryption encryption);

    /// "Ok": the checks in their order; the dialog closes when all pass.
    void Button1Click();

    QLabel* Label1;                ///< "Passwort :"
    QLineEdit* Edit1;              ///< the password
    QLabel* Label2;                ///< "Wiederholen :"
    QLineEdit* Edit2;              ///< the repetition
    QGroupBox* GroupEncryption;    ///< "Verschlüsselung"
    QRadioButton* RadioCompatible; ///< "kompatibel (ZipCrypto, schwach)"
    QRadioButton* RadioSecure;     ///< "sicher (AES-256, z. B. mit 7-Zip zu öffnen)"
    QPushButton* Button1;          ///< "Ok"
    QPushButton* Button2;          ///< "Abbrechen"

signals:
    /// "Ok" with another encryption than the one in force: the settings keep it.
    void EncryptionChosen(TZipEncryption encryption);

private:
    void showEncryption();

    TZipEncryption mEncryption = TZipEncryption::ZipCrypto;
};
