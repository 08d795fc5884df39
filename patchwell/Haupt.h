// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TDownloadThread;
class TNvWebUpdate;

/// The window of the updater: proxy choice, check, versions, news and installation.
class TfrmPatchwell : public QDialog {
public:
    /// `progDir`: the updater's folder, which holds the main program (empty: our own folder).
    explicit TfrmPatchwell(QWidget* parent = nullptr, const QString& progDir = QString());
    ~TfrmPatchwell() override;

    TNvWebUpdate* NvWebUpdate1 = nullptr;

    // Handlers, named after their controls.
    void CheckBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void btnSuchenClick();
    void btnInstallierenClick();
    void btnBeendenClick();
    void lblNeuerungenAnzeigenClick();
    void lblNeuerungenSchliessenClick();
    void lblInformationClick();

private:
    void FormCreate();
    void buildWindow();
    QWidget* buildStartPage();
    QWidget* buildUpdatesPage();
    QWidget* buildInstallPage();
    QWidget* buildNewsPage();
    void setProxyFieldsVisible(bool visible);
    void advanceProgress(int step);
    /// Says that updates come through the system's package manager, and offers no installation.
    /// Why no update may be installed into the program folder (the package manager's, or not writable);
    /// empty when it may.
    QString installRefusal() const;
    void showInstallRefusal(const QString& text);
    void NvWebUpdate1UpdateFound(bool& download);
    void NvWebUpdate1NoUpdateFound();
    void NvWebUpdate1Error(int ErrorNum, const QString& p);
    void NvWebUpdate1DownloadProgress(int AWorkCount);
    void NvWebUpdate1DownloadComplete(bool& Start);

    QString mProgDir;
    QString mProgName;
    bool mDownloadWanted = false;

    QStackedWidget* mPages = nullptr;
    QWidget* mPageStart = nullptr;
    QWidget* mPageUpdates = nullptr;
    QWidget* mPageInstall = nullptr;
    QWidget* mPageNews = nullptr;
    QCheckBox* mCheckBox1 = nullptr;
    QRadioButton* mRadioButton1 = nullptr;
    QRadioButton* mRadioButton2 = nullptr;
    QList<QWidget*> mProxyFields; ///< the four fields and their labels
    QLineEdit* mEditProxy = nullptr;
    QLineEdit* mEditPort = nullptr;
    QLineEdit* mEditUser = nullptr;
    QLineEdit* mEditPassword = nullptr;
    QLabel* mStatusLine = nullptr;
    QProgressBar* mProgressBar1 = nullptr;
    QProgressBar* mProgressBar2 = nullptr;
    QLabel* mCurrentVersion = nullptr;
    QLabel* mNewVersion = nullptr;
    QLabel* mMessage = nullptr;
    QLabel* mShowNews = nullptr;
    QPlainTextEdit* mNews = nullptr;
    QPushButton* mSearch = nullptr;
    QPushButton* mInstall = nullptr;
    QPushButton* mQuit = nullptr;
};
