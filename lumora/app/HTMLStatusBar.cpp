// SPDX-License-Identifier: MIT
#include "lumora/app/HTMLStatusBar.h"

#include "support/MiniMarkup.h"

#include <QLabel>

THTMLStatusBar::THTMLStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    for (std::size_t i = 0; i < mPanels.size(); ++i) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::RichText);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        mPanels[i] = label;
    }
    // The count panel is at least 150 pixels wide and grows for a count with many digits.
    mPanels[0]->setMinimumWidth(FirstPanelWidth);
    addWidget(mPanels[0]);
    // A long message (a path) is cut rather than widening the window beyond the screen.
    mPanels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(mPanels[1], 1);
}

void THTMLStatusBar::SetPanelText(int index, const QString& markup) {
    const auto i = static_cast<std::size_t>(index);
    mMarkup.at(i) = markup;
    mPanels.at(i)->setText(MiniMarkupToRichText(markup));
}

QString THTMLStatusBar::PanelText(int index) const {
    return mMarkup.at(static_cast<std::size_t>(index));
}

QLabel* THTMLStatusBar::Panel(int index) const {
    return mPanels.at(static_cast<std::size_t>(index));
}
