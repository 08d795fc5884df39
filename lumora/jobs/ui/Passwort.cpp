// SPDX-License-Identifier: MIT
#include "lumora/jobs/ui/Passwort.h"

#include "lumora/jobs/RenameChecks.h"
#include "support/widgets/UserDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    setFixedSize(262, 111);

    Label1 = new QLabel(QStringLiteral("Passwort :"), this);
    Edit1 = passwordField(this);
    Label2 = new QLabel(QStringLiteral("Wiederholen :"), this);
    Edit2 = passwordField(this);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button1->setDefault(true);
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
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    // "Abbrechen" leaves both fields as they are.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TForm6::Password() const {
    return Edit2->text();
}

void TForm6::Button1Click() {
    const QString problem = FirstPasswordProblem(Edit1->text(), Edit2->text());
    if (!problem.isEmpty()) {
        showError(problem);
        return;
    }
    accept();
}
