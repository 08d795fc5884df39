// SPDX-License-Identifier: MIT
#include "UserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon iconFor(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::Error:
        return QMessageBox::Critical;
    case TMsgKind::Warning:
        return QMessageBox::Warning;
    case TMsgKind::Information:
        return QMessageBox::Information;
    case TMsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

class TQtUserDialogs final : public TUserDialogs {
public:
    TMsgResult showMessage(TMsgKind kind, const QString& text, TMsgButtons buttons) override {
        const auto standardButtons =
            buttons == TMsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
        QMessageBox box(iconFor(kind), QApplication::applicationName(), text, standardButtons,
                        QApplication::activeWindow());
        // Texts carry file names and image text: "<b>" in a maker name must show as written, never as markup.
        box.setTextFormat(Qt::PlainText);
        // The program speaks German; Qt's own captions are English unless a translation is installed.
        if (buttons == TMsgButtons::YesNo) {
            box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
            box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
        }
        const int pressed = box.exec();
        if (buttons == TMsgButtons::Ok) {
            return TMsgResult::Ok;
        }
        return pressed == QMessageBox::Yes ? TMsgResult::Yes : TMsgResult::No;
    }

    QString getOpenFileName(const QString& title, const QString& folder, const QString& filter) override {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
    }

    QStringList getOpenFileNames(const QString& title, const QString& folder,
                                 const QString& filter) override {
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, folder, filter);
    }

    QString getSaveFileName(const QString& title, const QString& folderOrFile,
                            const QString& filter) override {
        // The overwrite question belongs to the callers, which ask it in their own words.
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, folderOrFile, filter,
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    }

    QString getExistingDirectory(const QString& title, const QString& folder) override {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
    }
};

TUserDialogs* installedDialogs = nullptr;

} // namespace

TUserDialogs& userDialogs() {
    static TQtUserDialogs realDialogs;
    return installedDialogs ? *installedDialogs : realDialogs;
}

void setUserDialogs(TUserDialogs* dialogs) {
    installedDialogs = dialogs;
}

void showError(const QString& text) {
    userDialogs().showMessage(TMsgKind::Error, text, TMsgButtons::Ok);
}

void showWarning(const QString& text) {
    userDialogs().showMessage(TMsgKind::Warning, text, TMsgButtons::Ok);
}

void showInformation(const QString& text) {
    userDialogs().showMessage(TMsgKind::Information, text, TMsgButtons::Ok);
}

bool askYesNo(const QString& text) {
    return userDialogs().showMessage(TMsgKind::Confirmation, text, TMsgButtons::YesNo) == TMsgResult::Yes;
}
