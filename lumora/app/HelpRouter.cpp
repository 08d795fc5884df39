// SPDX-License-Identifier: MIT
#include "lumora/app/HelpRouter.h"

#include "lumora/app/HelpFiles.h"
#include "lumora/app/HelpWindow.h"
#include "lumora/app/ProgramState.h"

#include <QApplication>
#include <QHelpEngine>
#include <QPointer>

namespace {

int gCurrentTopic = 0;
QPointer<THelpWindow> gHelpWindow;

THelpWindow* makeHelpWindow(QWidget* owner) {
    std::unique_ptr<QHelpEngine> engine =
        OpenHelpEngine(FindHelpFile(ProgramFolder), HelpCacheFolder(), nullptr);
    if (!engine) {
        return nullptr;
    }
    auto* window = new THelpWindow(std::move(engine), owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    return window;
}

} // namespace

void ShowHelpTopic(int topic) {
    gCurrentTopic = topic;
    // A window owned by an open modal dialog stays usable beside it; otherwise it belongs to the active
    // window and goes with it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) {
        owner = QApplication::activeWindow();
    }
    if (gHelpWindow && owner == gHelpWindow) {
        owner = gHelpWindow->parentWidget();
    }
    if (!gHelpWindow) {
        gHelpWindow = makeHelpWindow(owner);
        if (!gHelpWindow) {
            return;
        }
    } else if (owner && gHelpWindow->parentWidget() != owner) {
        gHelpWindow->setParent(owner, Qt::Window);
    }
    if (!gHelpWindow->ShowTopic(topic)) {
        // A window made for this call and left empty goes again; one already showing a page keeps it.
        if (gHelpWindow->Browser->source().isEmpty()) {
            delete gHelpWindow;
        }
        return;
    }
    gHelpWindow->show();
    gHelpWindow->raise();
    gHelpWindow->activateWindow();
}

int CurrentHelpTopic() {
    return gCurrentTopic;
}

THelpWindow* HelpWindow() {
    return gHelpWindow;
}
