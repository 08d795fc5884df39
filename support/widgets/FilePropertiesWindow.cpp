// SPDX-License-Identifier: MIT
#include "support/widgets/FilePropertiesWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An invalid time, such as a birth time the file system does not record, shows as "-" rather than
// as an empty row.
QString dateText(const QDateTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QStringLiteral("-");
}

QString permissionText(QFileDevice::Permissions permissions) {
    // The letters run owner, group, other, each as read, write, execute, so owner read/write with
    // group and other read gives "rw-r--r--".
    const std::pair<QFileDevice::Permission, char> bits[] = {
        {QFileDevice::ReadOwner, 'r'}, {QFileDevice::WriteOwner, 'w'}, {QFileDevice::ExeOwner, 'x'},
        {QFileDevice::ReadGroup, 'r'}, {QFileDevice::WriteGroup, 'w'}, {QFileDevice::ExeGroup, 'x'},
        {QFileDevice::ReadOther, 'r'}, {QFileDevice::WriteOther, 'w'}, {QFileDevice::ExeOther, 'x'}};
    QString text;
    for (const auto& [bit, letter] : bits) {
        text += permissions.testFlag(bit) ? QChar::fromLatin1(letter) : u'-';
    }
    return text;
}

// A folder shows the word "Ordner" instead of a size; a file shows the locale's rounded size, then
// the exact byte count with the locale's digit grouping.
QString sizeText(const QFileInfo& info) {
    if (info.isDir()) {
        return QStringLiteral("Ordner");
    }
    const QLocale locale;
    return QStringLiteral("%1 (%2 Bytes)")
        .arg(locale.formattedDataSize(info.size()), locale.toString(info.size()));
}

} // namespace

// mRows has no parent until it is added to the outer layout below; the rows are filled first, in
// the order they appear.
TFilePropertiesWindow::TFilePropertiesWindow(const QFileInfo& info, QWidget* owner)
    : QWidget(owner, Qt::Window), mRows(new QFormLayout) {
    // Closing deletes the window, so a caller must not use its pointer after the user closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Eigenschaften von ") + info.fileName());

    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    addRow(QStringLiteral("Name:"), info.fileName());
    addRow(QStringLiteral("Ordner:"), folder);
    addRow(QStringLiteral("Größe:"), sizeText(info));
    addRow(QStringLiteral("Erstellt:"), dateText(info.birthTime()));
    addRow(QStringLiteral("Geändert:"), dateText(info.lastModified()));
    addRow(QStringLiteral("Letzter Zugriff:"), dateText(info.lastRead()));
    addRow(QStringLiteral("Rechte:"), permissionText(info.permissions()));
    addRow(QStringLiteral("Besitzer:"), info.owner());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    // The only button emits rejected, which closes the window and, through WA_DeleteOnClose,
    // deletes it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(mRows);
    layout->addWidget(buttons);
}

void TFilePropertiesWindow::addRow(const QString& label, const QString& value) {
    auto* valueLabel = new QLabel(value, this);
    // Values can be selected with the mouse, so a path can be copied out.
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mRows->addRow(label, valueLabel);
}

// The label must match exactly, colon included; an unknown label yields an empty string.
QString TFilePropertiesWindow::valueOf(const QString& label) const {
    for (int row = 0; row < mRows->rowCount(); ++row) {
        const auto* labelItem = qobject_cast<QLabel*>(mRows->itemAt(row, QFormLayout::LabelRole)->widget());
        if (labelItem != nullptr && labelItem->text() == label) {
            return qobject_cast<QLabel*>(mRows->itemAt(row, QFormLayout::FieldRole)->widget())->text();
        }
    }
    return {};
}
