// SPDX-License-Identifier: MIT
#pragma once

#include "UserDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

/// Test double for TUserDialogs: records every box and answers from queues.
/// Installs itself on construction and restores the real dialogs when destroyed.
class TScriptedUserDialogs final : public TUserDialogs {
public:
    struct TShownMessage {
        TMsgKind kind;
        QString text;
        TMsgButtons buttons;
    };

    /// A fresh run: no dialog remembers a folder yet.
    TScriptedUserDialogs() {
        setUserDialogs(this);
        ForgetDialogFolders();
    }
    ~TScriptedUserDialogs() override { setUserDialogs(nullptr); }
    TScriptedUserDialogs(const TScriptedUserDialogs&) = delete;
    TScriptedUserDialogs& operator=(const TScriptedUserDialogs&) = delete;

    /// Answers for Yes/No boxes, in order; an empty queue answers No.
    std::deque<bool> mYesNoAnswers;
    /// Answers for file and folder dialogs, in order; an empty queue cancels.
    std::deque<QString> mPathAnswers;
    std::deque<QStringList> mPathListAnswers;

    QList<TShownMessage> mMessages;
    /// The texts of mMessages, in order.
    QStringList MessageTexts() const {
        QStringList texts;
        for (const TShownMessage& message : mMessages) {
            texts.append(message.text);
        }
        return texts;
    }
    QStringList mDialogTitles;
    /// The folder each file or folder dialog was asked to start in, in the order of mDialogTitles.
    QStringList mDialogFolders;
    /// The filter each file dialog offered (empty for a folder dialog), in the order of mDialogTitles.
    QStringList mDialogFilters;

    TMsgResult showMessage(TMsgKind kind, const QString& text, TMsgButtons buttons) override {
        mMessages.append({kind, text, buttons});
        if (buttons == TMsgButtons::Ok) {
            return TMsgResult::Ok;
        }
        return takeFront(mYesNoAnswers, false) ? TMsgResult::Yes : TMsgResult::No;
    }

    QString getOpenFileName(const QString& title, const QString& folder, const QString& filter) override {
        return pathAnswer(title, folder, filter);
    }
    QStringList getOpenFileNames(const QString& title, const QString& folder,
                                 const QString& filter) override {
        note(title, folder, filter);
        return takeFront(mPathListAnswers, QStringList{});
    }
    QString getSaveFileName(const QString& title, const QString& folder, const QString& filter) override {
        return pathAnswer(title, folder, filter);
    }
    QString getExistingDirectory(const QString& title, const QString& folder) override {
        return pathAnswer(title, folder, QString());
    }

private:
    void note(const QString& title, const QString& folder, const QString& filter) {
        mDialogTitles.append(title);
        mDialogFolders.append(folder);
        mDialogFilters.append(filter);
    }
    QString pathAnswer(const QString& title, const QString& folder, const QString& filter) {
        note(title, folder, filter);
        return takeFront(mPathAnswers, QString{});
    }

    template <typename T>
    static T takeFront(std::deque<T>& queue, T fallback) {
        if (queue.empty()) {
            return fallback;
        }
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};
