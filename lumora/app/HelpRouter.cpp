// SPDX-License-Identifier: MIT
#include "lumora/app/HelpRouter.h"

#include "lumora/app/StartupRules.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

int gCurrentTopic = 0;
QPointer<QTextBrowser> gHelpWindow;

} // namespace

void ShowHelpTopic(int topic) {
    gCurrentTopic = topic;
    const QString page = HelpTopicFile(topic);
    if (!QFileInfo(page).isFile()) {
        return;
    }
    // A window owned by an open modal dialog stays usable beside it; otherwise it belongs to the active
    // window and goes with it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) {
        owner = QApplication::activeWindow();
    }
    if (!gHelpWindow) {
        gHelpWindow = new QTextBrowser(owner);
        gHelpWindow->setObjectName(QStringLiteral("HelpWindow"));
        gHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
        gHelpWindow->setAttribute(Qt::WA_QuitOnClose, false);
        gHelpWindow->setOpenExternalLinks(true);
        gHelpWindow->setWindowFlags(Qt::Window);
        gHelpWindow->resize(640, 480);
    } else if (gHelpWindow->parentWidget() != owner && owner) {
        gHelpWindow->setParent(owner, Qt::Window);
    }
    gHelpWindow->setSource(QUrl::fromLocalFile(page));
    gHelpWindow->setWindowTitle(QStringLiteral("LUMORA - Hilfe: ") + gHelpWindow->documentTitle());
    gHelpWindow->show();
    gHelpWindow->raise();
}

int CurrentHelpTopic() {
    return gCurrentTopic;
}

QTextBrowser* HelpWindow() {
    return gHelpWindow;
}
