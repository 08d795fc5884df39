// SPDX-License-Identifier: MIT
#include "UserDialogs.h"

#include "support/eFileTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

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

/// Gives the keyboard focus back, once a box or dialog has closed, to the widget that had it when the box
/// opened, and activates its window: the window manager may activate another window (or none) when a
/// modal box goes, and the user would then type into nothing.
class TFocusReturn {
public:
    TFocusReturn() : mWidget(QApplication::focusWidget()), mWindow(QApplication::activeWindow()) {}
    ~TFocusReturn() {
        QWidget* window = mWidget != nullptr ? mWidget->window() : mWindow.data();
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        window->activateWindow();
        if (mWidget != nullptr && mWidget->isVisible() && mWidget->isEnabled()) {
            mWidget->setFocus(Qt::OtherFocusReason);
        }
    }
    TFocusReturn(const TFocusReturn&) = delete;
    TFocusReturn& operator=(const TFocusReturn&) = delete;

private:
    QPointer<QWidget> mWidget;
    QPointer<QWidget> mWindow;
};

class TQtUserDialogs final : public TUserDialogs {
public:
    TMsgResult showMessage(TMsgKind kind, const QString& text, TMsgButtons buttons) override {
        const TFocusReturn focusReturn;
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
        const TFocusReturn focusReturn;
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
    }

    QStringList getOpenFileNames(const QString& title, const QString& folder,
                                 const QString& filter) override {
        const TFocusReturn focusReturn;
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, folder, filter);
    }

    QString getSaveFileName(const QString& title, const QString& folderOrFile,
                            const QString& filter) override {
        const TFocusReturn focusReturn;
        // The overwrite question belongs to the callers, which ask it in their own words.
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, folderOrFile, filter,
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    }

    QString getExistingDirectory(const QString& title, const QString& folder) override {
        const TFocusReturn focusReturn;
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
    }
};

TUserDialogs* installedDialogs = nullptr;

/// The folder last chosen in each dialog, by title, for this run.
QHash<QString, QString>& rememberedFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

/// Whether a path that names nothing yet counts by its folder: a file about to be saved does, a folder
/// typed into an edit that is gone does not.
enum class TNewFile { Counts, DoesNotCount };

/// The existing folder a path names: itself when it is a folder, else the folder of a file; empty otherwise.
QString folderOf(const QString& path, TNewFile newFile) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    const QFileInfo info(trimmed);
    if (!info.exists() && newFile == TNewFile::DoesNotCount) {
        return {};
    }
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return FolderExists(folder) ? QDir::toNativeSeparators(QDir::cleanPath(folder)) : QString();
}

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

QString DialogStartFolder(const QString& title, const QString& folderEdit) {
    if (const QString edited = folderOf(folderEdit, TNewFile::DoesNotCount); !edited.isEmpty()) {
        return edited;
    }
    if (const QString remembered = rememberedFolders().value(title); FolderExists(remembered)) {
        return remembered;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (FolderExists(pictures)) {
        return QDir::toNativeSeparators(pictures);
    }
    return QDir::toNativeSeparators(QDir::homePath());
}

void RememberDialogFolder(const QString& title, const QString& chosen) {
    if (const QString folder = folderOf(chosen, TNewFile::Counts); !folder.isEmpty()) {
        rememberedFolders().insert(title, folder);
    }
}

void ForgetDialogFolders() {
    rememberedFolders().clear();
}

QString ChooseOpenFile(const QString& title, const QString& filter, const QString& folderEdit) {
    const QString chosen = userDialogs().getOpenFileName(title, DialogStartFolder(title, folderEdit), filter);
    RememberDialogFolder(title, chosen);
    return chosen;
}

QStringList ChooseOpenFiles(const QString& title, const QString& filter, const QString& folderEdit) {
    const QStringList chosen =
        userDialogs().getOpenFileNames(title, DialogStartFolder(title, folderEdit), filter);
    if (!chosen.isEmpty()) {
        RememberDialogFolder(title, chosen.front());
    }
    return chosen;
}

QString ChooseSaveFile(const QString& title, const QString& filter, const QString& folderEdit) {
    const QString chosen = userDialogs().getSaveFileName(title, DialogStartFolder(title, folderEdit), filter);
    RememberDialogFolder(title, chosen);
    return chosen;
}

QString ConfirmSaveFileName(const QString& chosen, const QString& extension) {
    if (chosen.isEmpty()) {
        return {};
    }
    const QString fileName = AddDefaultExtension(chosen, extension);
    if (QFileInfo::exists(fileName) &&
        userDialogs().showMessage(
            TMsgKind::Warning,
            QStringLiteral("Die angegebene Datei existiert bereits ! \r\n\r\nWollen sie die "
                           "Datei wirklich überschreiben ?"),
            TMsgButtons::YesNo) != TMsgResult::Yes) {
        return {};
    }
    return fileName;
}

QString ChooseFolder(const QString& title, const QString& folderEdit) {
    const QString chosen = userDialogs().getExistingDirectory(title, DialogStartFolder(title, folderEdit));
    RememberDialogFolder(title, chosen);
    return chosen;
}
