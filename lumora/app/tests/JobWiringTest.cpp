// SPDX-License-Identifier: MIT
// The job commands as the main window offers them.
#include "lumora/app/Haupt.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/viewer/myExif.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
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

TEST_F(JobWiringTest, TheExifViewerGrowsShowsWholeValuesAndOffersItsExportsOnAButton) {
    TForm7& viewer = *mWindow->Form7;
    ASSERT_TRUE(AddImageFile(*mWindow->ImageList, photos + QStringLiteral("Canon_40D.jpg")));
    ASSERT_TRUE(viewer.Fill(mWindow->ImageList->Row(0)));

    // Resizable, and a size given stays while the window is hidden and shown again.
    viewer.show();
    EXPECT_NE(viewer.minimumSize(), viewer.maximumSize());
    viewer.resize(720, 560);
    viewer.hide();
    viewer.show();
    EXPECT_EQ(viewer.size(), QSize(720, 560));
    viewer.hide();

    // Both columns are headed and can be widened by the user.
    const QHeaderView* header = viewer.AdvListView1->horizontalHeader();
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(viewer.AdvListView1->horizontalHeaderItem(0)->text(), QStringLiteral("Eigenschaft"));
    EXPECT_EQ(viewer.AdvListView1->horizontalHeaderItem(1)->text(), QStringLiteral("Wert"));
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);

    // Every cell shows its whole text as tool tip, as written: spaces, line breaks and "<b>" stay.
    for (int r = 0; r < viewer.AdvListView1->rowCount(); ++r) {
        const QTableWidgetItem* value = viewer.AdvListView1->item(r, 1);
        EXPECT_EQ(value->toolTip(), WholeTextToolTip(value->text())) << r;
    }
    for (const QString& text :
         {QStringLiteral("Nikon <b>D70</b>"), QStringLiteral("Stichwort 1\n  Stichwort 2"),
          QString(300, QLatin1Char('x'))}) {
        QTextDocument shown;
        shown.setHtml(WholeTextToolTip(text));
        EXPECT_TRUE(Qt::mightBeRichText(WholeTextToolTip(text))) << text.toStdString();
        EXPECT_EQ(shown.toPlainText(), text) << text.toStdString();
    }

    // The exports behind a visible button, each with its own mnemonic; the CSV one writes the file.
    ASSERT_NE(viewer.ExportButton->menu(), nullptr);
    QStringList captions;
    QSet<QChar> mnemonics;
    for (const QAction* action : viewer.ExportButton->menu()->actions()) {
        captions.append(action->text());
        mnemonics.insert(action->text().at(action->text().indexOf(QLatin1Char('&')) + 1).toLower());
    }
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Als &CSV exportieren"), QStringLiteral("Als &DOC exportieren"),
                           QStringLiteral("Als &HTML exportieren"), QStringLiteral("Als &XLS exportieren")}));
    EXPECT_EQ(mnemonics.size(), captions.size());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString csv = folder.filePath(QStringLiteral("exif.csv"));
    mDialogs.mPathAnswers.push_back(csv);
    viewer.ExportButton->menu()->actions().front()->trigger();
    EXPECT_TRUE(mDialogs.mMessages.isEmpty());
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Canon_40D.jpg"));
}

} // namespace
