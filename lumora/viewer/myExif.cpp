// SPDX-License-Identifier: MIT
#include "lumora/viewer/myExif.h"

#include "lumora/catalogue/ImageRow.h"
#include "support/widgets/UserDialogs.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

namespace {

// Light grey for every row with an odd index, so the list is banded: row 0 is white, row 1 grey,
// row 2 white again.
const QColor OddRowColour(242, 242, 242);

} // namespace

// An empty text gives an empty string, so empty cells and blank rows get no tool tip. Any other
// text is wrapped in a styled paragraph, e.g. "a<b" becomes the paragraph holding "a&lt;b".
QString WholeTextToolTip(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    // Escaped inside a rich-text paragraph, so that a value holding "<b>" shows as written; spaces and line
    // breaks stay, long lines wrap.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Exif"));
    // Resizable; the window lives for the whole run, so a size the user gives it stays until the end.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(401, 443);

    // Starts with no rows; Fill sets the row count and the items for each image.
    AdvListView1 = new QTableWidget(0, 2, this);
    AdvListView1->setObjectName(QStringLiteral("AdvListView1"));
    AdvListView1->setHorizontalHeaderLabels({QStringLiteral("Eigenschaft"), QStringLiteral("Wert")});
    // The first column can be dragged to another width, and the last column takes up whatever
    // width is left.
    AdvListView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    AdvListView1->horizontalHeader()->setStretchLastSection(true);
    AdvListView1->verticalHeader()->hide();
    AdvListView1->setColumnWidth(0, 155);
    AdvListView1->setColumnWidth(1, 190);
    AdvListView1->setShowGrid(true);
    AdvListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvListView1->verticalHeader()->setDefaultSectionSize(17);
    // With CustomContextMenu the table emits customContextMenuRequested on a right click; the
    // connection further down opens PopupMenu1 from it.
    AdvListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedHeight(73);
    // The memo's base colour is set to the button colour, so the read-only summary looks like part
    // of the dialog's face rather than an input field.
    QPalette face = Memo1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    Memo1->setPalette(face);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // One action is added for each export format whose Uses has the kViewerExport bit. The "&"
    // before the caption makes its first letter the action's shortcut key.
    for (const TExportFormat& format : ExportFormats()) {
        if ((format.Uses & kViewerExport) != 0) {
            PopupMenu1->addAction(
                QStringLiteral("Als &%1 exportieren").arg(QString::fromUtf8(format.Caption)), this,
                [this, &format] { exportAs(format); });
        }
    }
    // `pos` arrives in the viewport's coordinates and is mapped to screen coordinates for popup.
    connect(AdvListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(AdvListView1->viewport()->mapToGlobal(pos)); });

    // The exports of the context menu also behind a button, where a user sees them.
    ExportButton = new QPushButton(QStringLiteral("E&xportieren"), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    // Not auto-default, so Enter in the dialog does not pop up the export menu.
    ExportButton->setAutoDefault(false);
    // The button opens the same menu object as the context menu, so both offer the same actions.
    ExportButton->setMenu(PopupMenu1);

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(75);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExportButton);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 14, 10);
    // The table has stretch factor 1, so extra height goes to it while the memo keeps its fixed 73
    // pixels.
    layout->addWidget(AdvListView1, 1);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);
}

// When there is no content, the error box is shown and mRows and the table keep whatever an
// earlier Fill put there.
bool TForm7::Fill(const TImageRow& row) {
    const std::optional<TViewerContent> content = BuildViewerContent(row);
    if (!content) {
        showError(QStringLiteral("Es wurden keine anzeigbaren Exif-Daten gefunden !"));
        return false;
    }
    // The rows are kept so that exportAs writes exactly what the table shows.
    mRows = content->Rows;
    // clearContents keeps the old row count, so setRowCount then sizes the table to the new list;
    // setItem hands each item to the table.
    AdvListView1->clearContents();
    AdvListView1->setRowCount(static_cast<int>(mRows.size()));
    for (int r = 0; r < mRows.size(); ++r) {
        // Table items hold plain text: image text is never read as markup.
        const QColor background = r % 2 == 1 ? OddRowColour : QColor(Qt::white);
        const QString texts[2] = {mRows.at(r).Caption, mRows.at(r).Value};
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setBackground(background);
            // A value wider than its column or of several lines shows whole when the mouse rests on it.
            item->setToolTip(WholeTextToolTip(texts[c]));
            // A heading row is bold in both of its cells.
            if (mRows.at(r).IsHeading) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            AdvListView1->setItem(r, c, item);
        }
    }
    Memo1->setPlainText(content->Summary.join(QLatin1Char('\n')));
    return true;
}

// The settings and the folder are stored before Fill, so an export from this showing uses them.
// exec runs modally until Ok or close, and only when Fill succeeded.
void TForm7::ShowExif(const TImageRow& row, int delimeter, bool showSave) {
    mDelimeter = delimeter;
    mShowSave = showSave;
    mImageFolder = row.Cells[CellFolder];
    if (Fill(row)) {
        exec();
    }
}

void TForm7::exportAs(const TExportFormat& format) {
    // A cancelled dialog gives an empty name, and nothing is written.
    const QString fileName = ConfirmSaveFileName(
        ChooseSaveFile(QStringLiteral("Speichern als ..."), QString::fromUtf8(format.Filter), mImageFolder),
        QString::fromUtf8(format.Extension));
    if (fileName.isEmpty()) {
        return;
    }
    QString error;
    // The rows go through ViewerExportTable together with the CSV delimiter. On failure the error
    // is shown and the file is not opened.
    if (!format.Write(fileName, ViewerExportTable(mRows), mDelimeter, &error)) {
        showError(error);
        return;
    }
    // The saved file is opened with the desktop's default application for its type.
    if (mShowSave) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    }
}
