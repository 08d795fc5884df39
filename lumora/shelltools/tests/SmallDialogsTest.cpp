// SPDX-License-Identifier: MIT
// The small dialogs, driven offscreen as a user would: what they show and what they leave on disk.
#include "lumora/shelltools/Info.h"
#include "lumora/shelltools/NeuesVZ.h"
#include "lumora/shelltools/NewFolder.h"
#include "lumora/shelltools/myExplorer.h"
#include "support/eSysInfo.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder "bilder", and the dialog is shown with that folder
// selected; mDialogs is declared before mForm, so it is constructed first and outlives the form,
// recording every message box the form shows.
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
    // The selected folder reads back with native separators, whatever separators were passed to
    // SelectFolder.
    EXPECT_EQ(mForm.SelectedFolder(), QDir::toNativeSeparators(mParent));
    mForm.Edit1->setText(QStringLiteral("Urlaub 2009"));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);

    // The typed name is created in capitals ("Urlaub 2009" becomes "URLAUB 2009"), one information
    // box is shown, and the dialog hides with an accepted result.
    EXPECT_TRUE(QDir(mParent + QStringLiteral("/URLAUB 2009")).exists());
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Information);
    EXPECT_EQ(mDialogs.mMessages[0].text, NewFolderCreatedText);
    EXPECT_FALSE(mForm.isVisible());
    EXPECT_EQ(mForm.result(), QDialog::Accepted);
}

TEST_F(VerzFormTest, BlankNameAndExistingFolderKeepTheDialogOpen) {
    // A name of blanks only counts as missing: one error box, and the dialog stays open for
    // another try.
    mForm.Edit1->setText(QStringLiteral("  "));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages[0].kind, TMsgKind::Error);
    EXPECT_EQ(mDialogs.mMessages[0].text, NewFolderNameMissingText);
    EXPECT_TRUE(mForm.isVisible());

    ASSERT_TRUE(QDir(mParent).mkdir(QStringLiteral("ALT")));
    // Typed in lower case, "alt" becomes "ALT", which already exists: no second box, no new
    // folder, and the dialog stays open.
    mForm.Edit1->setText(QStringLiteral("alt"));
    QTest::mouseClick(mForm.Button1, Qt::LeftButton);
    // The count stays at 1 because the error box from the blank name is still the only message
    // recorded.
    EXPECT_EQ(mDialogs.mMessages.size(), 1) << "an existing folder shows no box";
    EXPECT_TRUE(mForm.isVisible());
    EXPECT_EQ(QDir(mParent).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("ALT")});
}

TEST_F(VerzFormTest, EscapeCloses) {
    mForm.Edit1->setFocus();
    // Escape in the name field rejects the dialog, the same result a cancel gives.
    QTest::keyClick(mForm.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(mForm.isVisible());
    EXPECT_EQ(mForm.result(), QDialog::Rejected);
}

TEST(InfoFormTest, SystemPageHoldsTheSevenRowsInOrder) {
    TForm4 form;
    // Fill takes the time stamp and the version, which land in rows 5 ("Stand") and 6 ("Version");
    // the other rows come from the system.
    form.Fill(QStringLiteral("31.12.2009 14:35"), QStringLiteral("1.0.15.0"));

    QStringList captions;
    for (int row = 0; row < form.ListView1->rowCount(); ++row) {
        captions.append(form.ListView1->item(row, 0)->text());
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Benutzer"), QStringLiteral("Computer"),
                                     QStringLiteral("IP"), QStringLiteral("System"), QStringLiteral("Temp"),
                                     QStringLiteral("Stand"), QStringLiteral("Version")}));
    const TSysInfo info;
    EXPECT_EQ(form.ListView1->item(0, 1)->text(), info.GetUser());
    // The IP cell holds every address on its own line: the system info's "\r\n" breaks appear as
    // "\n" in the table.
    EXPECT_EQ(form.ListView1->item(2, 1)->text(),
              info.GetIPAddresses().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(form.ListView1->item(5, 1)->text(), QStringLiteral("31.12.2009 14:35"));
    EXPECT_EQ(form.ListView1->item(6, 1)->text(), QStringLiteral("1.0.15.0"));
    EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("System"));

    // Refilled, not added to, at the next opening.
    form.Fill(QString(), QString());
    EXPECT_EQ(form.ListView1->rowCount(), 7);
}

// Button1 emits FolderTaken only while a folder is selected; the signal carries the folder in
// native form and the check box state, and the picker window stays open.
TEST(ExplorerFormTest, TakesTheSelectedFolderOnlyWhenOneIsSelected) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    TForm12 form;
    form.show();
    QSignalSpy taken(&form, &TForm12::FolderTaken);

    // With the selection cleared, a click emits nothing.
    form.ShellTreeView1->clearSelection();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(taken.count(), 0);

    form.SelectFolder(temp.path());
    form.CheckBox1->setChecked(true);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(taken.count(), 1);
    EXPECT_EQ(taken[0][0].toString(), QDir::toNativeSeparators(temp.path()));
    EXPECT_TRUE(taken[0][1].toBool());
    EXPECT_TRUE(form.isVisible()) << "the picker stays open";
    // The picker is kept above other windows.
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}
