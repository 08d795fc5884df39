// SPDX-License-Identifier: MIT
#pragma once

#include <QFileInfo>
#include <QWidget>

class QFormLayout;

/// Small non-modal window with the facts of one file or folder: name, folder, size, dates and permissions.
/// Deletes itself when closed.
class TFilePropertiesWindow final : public QWidget {
    Q_OBJECT
public:
    TFilePropertiesWindow(const QFileInfo& info, QWidget* owner);

    /// The shown value of a row ("Name:", "Ordner:", "Größe:", ...); empty for an unknown row.
    QString valueOf(const QString& label) const;

private:
    void addRow(const QString& label, const QString& value);

    QFormLayout* mRows;
};
