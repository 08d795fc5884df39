// SPDX-License-Identifier: MIT
#pragma once

#include <QTextBrowser>
#include <QWidget>
#include <memory>

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QToolButton;

/// The page view of the help window: reads the pages and their pictures from the help file.
class THelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    THelpBrowser(QHelpEngine* engine, QWidget* parent);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine* mEngine;
};

/// "LUMORA - Hilfe": the contents, the index and the full-text search of the help file on the left, the
/// page on the right. The window owns its help engine.
class THelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit THelpWindow(std::unique_ptr<QHelpEngine> engine, QWidget* parent = nullptr);
    ~THelpWindow() override;

    /// Shows the page at `url` (a qthelp URL of the help file) and marks it in the contents.
    void ShowPage(const QUrl& url);
    /// Shows the page of `topic`; false, and nothing changes, when the help file has none.
    bool ShowTopic(int topic);

    QHelpEngine* Engine() const { return mEngine.get(); }

    // The controls; tests drive them directly.
    QToolButton* BackButton;
    QToolButton* ForwardButton;
    QToolButton* HomeButton;
    QTabWidget* Tabs;
    QLineEdit* IndexFilter;
    THelpBrowser* Browser;

private:
    QWidget* makeContentsPage();
    QWidget* makeIndexPage();
    QWidget* makeSearchPage();
    void markInContents(const QUrl& url);
    void updateTitle();

    std::unique_ptr<QHelpEngine> mEngine;
};
