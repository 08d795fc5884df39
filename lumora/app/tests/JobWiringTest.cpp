// SPDX-License-Identifier: MIT
// The job commands as the main window offers them.
#include "lumora/app/Haupt.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/metadata/viewer/myExif.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");

class JobWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramSettings = {};
        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
    }
    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;
};

TEST_F(JobWiringTest, SortAndExportRefuseAnEmptyList) {
    for (const char* command : {"Sortieren1", "ToolButton16", "EXIFDatenextrahieren1", "ToolButton10"}) {
        QAction* action = mWindow->Action(QLatin1String(command));
        ASSERT_NE(action, nullptr) << command;
        EXPECT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }
    ASSERT_EQ(mDialogs.mMessages.size(), 4);
    for (const auto& message : mDialogs.mMessages) {
        EXPECT_EQ(message.text, QStringLiteral("Bitte wählen Sie zu erst einen Ordner mit Bildern aus !"));
    }
}

TEST_F(JobWiringTest, ExifShowsTheSelectedImageInTheViewer) {
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, photos + QStringLiteral("Canon_40D.jpg")));
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, photos + QStringLiteral("Nikon_D70.jpg")));
    mWindow->AdvListView1->selectionModel()->select(mWindow->ImageList->index(1, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString shownFile;
    QTimer::singleShot(0, [&] {
        auto* viewer = qobject_cast<TForm7*>(QApplication::activeModalWidget());
        if (viewer != nullptr) {
            shownFile = viewer->AdvListView1->item(0, 1)->text();
            viewer->accept();
        }
    });
    mWindow->Action(QStringLiteral("EXIF1"))->trigger();
    EXPECT_EQ(shownFile, QStringLiteral("Nikon_D70.jpg"));
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
}

} // namespace
