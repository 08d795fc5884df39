// SPDX-License-Identifier: MIT
#include "lumora/jobs/ui/Passwort.h"

#include "lumora/jobs/RenameChecks.h"
#include "support/widgets/UserDialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both password fields are built here, so both are masked and limited to MaxPasswordLength
// characters.
QLineEdit* passwordField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(MaxPasswordLength);
    // No completion, no drag out and no context menu: the text never leaves the field.
    field->setDragEnabled(false);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    return field;
}

} // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Passwort"));

    Label1 = new QLabel(QStringLiteral("Passwort :"), this);
    Edit1 = passwordField(this);
    Label2 = new QLabel(QStringLiteral("Wiederholen :"), this);
    Edit2 = passwordField(this);
    // Ties each label to its field, so focus via the label goes to the matching input.
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    GroupEncryption = new QGroupBox(QStringLiteral("Verschlüsselung"), this);
    RadioCompatible = new QRadioButton(QStringLiteral("kompatibel (ZipCrypto, schwach)"), GroupEncryption);
    RadioSecure =
        new QRadioButton(QStringLiteral("sicher (AES-256, z. B. mit 7-Zip zu öffnen)"), GroupEncryption);
    auto* encryptionLayout = new QVBoxLayout(GroupEncryption);
    encryptionLayout->addWidget(RadioCompatible);
    encryptionLayout->addWidget(RadioSecure);
    // This runs once the radio buttons exist. Until SetEncryption is called, mEncryption's default
    // ZipCrypto selects the compatible button.
    showEncryption();
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button1->setDefault(true);
    // Ok is the only default button, so Enter in either field triggers Ok, never Abbrechen.
    Button2->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(GroupEncryption);
    layout->addLayout(buttons);
    // 262 x 111 as designed held the two fields; the choice of the encryption below them needs more room.
    setFixedSize(sizeHint().expandedTo(QSize(262, 111)));

    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    // "Abbrechen" leaves both fields as they are; the encryption, a setting, goes back to the one in force.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Any rejection, including Escape or closing the window, selects the stored encryption again.
    // A radio change without Ok is therefore dropped.
    connect(this, &QDialog::rejected, this, &TForm6::showEncryption);
}

void TForm6::SetEncryption(TZipEncryption encryption) {
    mEncryption = encryption;
    showEncryption();
}

void TForm6::showEncryption() {
    (mEncryption == TZipEncryption::Aes256 ? RadioSecure : RadioCompatible)->setChecked(true);
}

QString TForm6::Password() const {
    return Edit2->text();
}

// If any password problem is found, it is shown and the dialog stays open. Otherwise
// EncryptionChosen is emitted only when the selection differs from the one in force, and then the
// dialog is accepted.
void TForm6::Button1Click() {
    const QString problem = FirstPasswordProblem(Edit1->text(), Edit2->text());
    if (!problem.isEmpty()) {
        showError(problem);
        return;
    }
    const TZipEncryption chosen =
        RadioSecure->isChecked() ? TZipEncryption::Aes256 : TZipEncryption::ZipCrypto;
    if (chosen != mEncryption) {
        mEncryption = chosen;
        emit EncryptionChosen(chosen);
    }
    accept();
}
