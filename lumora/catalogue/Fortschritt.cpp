// SPDX-License-Identifier: MIT
#include "lumora/catalogue/Fortschritt.h"

#include "lumora/catalogue/CircularProgress.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

// The title bar has no close or minimise button, and the window stays above the main window; being
// non-modal, it leaves the main window usable during the read-in.
TfrmFortschritt::TfrmFortschritt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      mIndicator(new TCircularProgress(this)), mLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("frmFortschritt"));
    setWindowTitle(QStringLiteral("Fortschritt"));
    setModal(false);
    setFixedSize(365, 66);
    mIndicator->setFixedSize(36, 36);
    QFont font = mLabel->font();
    font.setBold(true);
    mLabel->setFont(font);
    mLabel->setStyleSheet(QStringLiteral("color: blue;"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(mIndicator);
    layout->addWidget(mLabel, 1);
}

void TfrmFortschritt::SetText(const QString& text) {
    mLabel->setText(text);
}

QString TfrmFortschritt::Text() const {
    return mLabel->text();
}

// Centres the window on its parent's geometry when there is a parent, else it opens where the
// platform puts it.
void TfrmFortschritt::ShowBusy() {
    if (const QWidget* owner = parentWidget()) {
        move(owner->geometry().center() - rect().center());
    }
    show();
    // Brings the window to the front even when it was already shown from an earlier read-in.
    raise();
    // Let the window paint before the caller goes on with its work.
    QCoreApplication::processEvents();
}

void TfrmFortschritt::Step() {
    mIndicator->Step();
}
