// SPDX-License-Identifier: MIT
#include "lumora/shelltools/Info.h"

#include "lumora/shelltools/SystemRows.h"
#include "support/eSysInfo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The fixed 420 by 330 size and white background are set by copying the palette, changing only the
// Window role and setting it back.
TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Information"));
    setFixedSize(420, 330);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    ProductLabel = new QLabel(this);
    QFont bold = ProductLabel->font();
    bold.setBold(true);
    // The product line uses 1.4 times the default size, so for example 9 pt becomes 12.6 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    ProductLabel->setFont(bold);

    PageControl1 = new QTabWidget(this);
    // The table starts with no rows and two columns, caption and value. Headers, editing and
    // selection are all off, so it reads as a plain list. Column 0 stays at 120 px and the last
    // column takes the rest.
    ListView1 = new QTableWidget(0, 2, PageControl1);
    ListView1->horizontalHeader()->hide();
    ListView1->verticalHeader()->hide();
    ListView1->setShowGrid(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    ListView1->setColumnWidth(0, 120);
    ListView1->horizontalHeader()->setStretchLastSection(true);
    PageControl1->addTab(ListView1, QStringLiteral("System"));

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProductLabel);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TForm4::Fill(const QString& buildStamp, const QString& version) {
    ProductLabel->setText(QStringLiteral("LUMORA v") + version);
    // Rows from an earlier opening are removed first, so repeated fills never duplicate lines.
    ListView1->setRowCount(0);
    // Each fill builds a new TSysInfo and appends the rows at the end, in the order SystemInfoRows
    // returns them.
    for (const auto& [caption, value] : SystemInfoRows(TSysInfo(), buildStamp, version)) {
        const int row = ListView1->rowCount();
        ListView1->insertRow(row);
        ListView1->setItem(row, 0, new QTableWidgetItem(caption));
        ListView1->setItem(row, 1, new QTableWidgetItem(value));
    }
    // Rows are fitted only after all values are in, so values spanning several lines show in full.
    ListView1->resizeRowsToContents();
}

void TForm4::Execute(const QString& buildStamp, const QString& version) {
    // The rows are filled before exec, so the modal window opens with current values.
    Fill(buildStamp, version);
    exec();
}
