// SPDX-License-Identifier: MIT
// The small dialogs, driven offscreen as a user would: what they show and what they leave on disk.
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/NewFolder.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class VerzFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mParent = mTemp.path() + QStringLiteral("/bilder");
        ASSERT_TRUE(QDir().mkpath(mParent));
        mForm.show();
        mForm.SelectFolder(mParent);
    }

    QTemporaryDir mTemp;
    QString mParent;
    TScriptedUserDialogs mDialogs;
    TVerzForm mForm;
};

} // namespace

TEST_F(VerzFormTest, CreatesTheNameInCapitalsBelowTheSelectedFolderAndCloses) {
    EXPECT_EQ(mForm.SelectedFolder(), QDir::toNativeSeparators(mParent));
    mForm.Edit1->setText(QStringLiteral("Urlaub 2009"));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);

    EXPECT_TRUE(QDir(mParent + QStringLiteral("/URLAUB 2009")).exists());
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Information);
    EXPECT_EQ(mDialogs.mMessages[0].text, NewFolderCreatedText);
    EXPECT_FALSE(mForm.isVisible());
    EXPECT_EQ(mForm.result(), QDialog::Accepted);
}

TEST_F(VerzFormTest, BlankNameAndExistingFolderKeepTheDialogOpen) {
    mForm.Edit1->setText(QStringLiteral("  "));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Error);
    EXPECT_EQ(mDialogs.mMessages[0].text, NewFolderNameMissingText);
    EXPECT_TRUE(mForm.isVisible());

    ASSERT_TRUE(QDir(mParent).mkdir(QStringLiteral("ALT")));
    mForm.Edit1->setText(QStringLiteral("alt"));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    EXPECT_EQ(mDialogs.mMessages.size(), 1) << "an existing folder shows no box";
    EXPECT_TRUE(mForm.isVisible());
    EXPECT_EQ(QDir(mParent).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("ALT")});
}

TEST_F(VerzFormTest, EscapeCloses) {
    mForm.Edit1->setFocus();
    QTest::keyClick(mForm.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(mForm.isVisible());
    EXPECT_EQ(mForm.result(), QDialog::Rejected);
}
