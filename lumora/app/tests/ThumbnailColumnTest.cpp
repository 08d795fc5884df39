// SPDX-License-Identifier: MIT
#include "lumora/app/Haupt.h"
#include "lumora/app/ListThumbnails.h"
#include "lumora/app/ProgramSettings.h"
#include "lumora/app/tests/FreshDataFolder.h"
#include "lumora/catalogue/ImageListModel.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tests build the main window without showing it, read a folder of three orientation photos
// and one cut-off JPEG through a scripted folder answer, and switch the list's thumbnails on,
// resize them and switch them off through the window's actions. triggerAndWait hooks the
// TThumbnailLoader held by the TListThumbnails child and runs a local event loop until the
// expected number of thumbnails arrived or failed, so the checks that follow see finished work.
// Results are read from the model, the view's geometry, a grabbed picture of the viewport and the
// settings file written into the fresh data folder.
const QString photos = QStringLiteral(LUMORA_TESTDATA_DIR "/photos/");
// A guard against a hang only: every wait ends on a signal of the thumbnails' loader.
constexpr int kSignalTimeoutMs = 60000;

/// The list's thumbnails in the main window, on copies of photos standing in three orientations and a
/// file that is no photo; the shared thumbnail cache lies in the test's temporary cache folder.
class ThumbnailColumnTest : public ::testing::Test {
protected:
    // Declared first, so it exists before the window is made and is destroyed after it.
    TFreshDataFolder mFresh;

    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mPhotos = mTemp.path() + QStringLiteral("/Bilder");
        ASSERT_TRUE(QDir().mkpath(mPhotos));
        for (const char* name : {"landscape_1.jpg", "landscape_6.jpg", "landscape_8.jpg"}) {
            ASSERT_TRUE(QFile::copy(photos + QStringLiteral("orientation/") + QString::fromLatin1(name),
                                    mPhotos + QLatin1Char('/') + QString::fromLatin1(name)));
        }
        // The first 3000 bytes of a whole JPEG make a file that starts like a photo but cannot be
        // decoded.
        QFile broken(mPhotos + QStringLiteral("/zerbrochen.jpg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        QFile whole(photos + QStringLiteral("Canon_40D.jpg"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        broken.write(whole.read(3000));
        broken.close();

        mWindow = std::make_unique<TfrmHaupt>();
        mWindow->CreateWindows();
        // A fixed view size gives the four rows room, and the grabbed pictures stay comparable
        // within a test.
        mWindow->AdvListView1->resize(900, 600);
    }
    void TearDown() override { mWindow.reset(); }

    void readFolder() {
        // The scripted path answers the folder chooser the action opens.
        mDialogs.mPathAnswers.push_back(mPhotos);
        mWindow->Action(QStringLiteral("Ordnerauswhlen1"))->trigger();
        // The cut-off file is listed as well, so four rows are expected.
        ASSERT_EQ(mWindow->ImageList->Count(), 4);
    }
    // Finds a row by caption and returns -1 when no row has it.
    int rowOf(const char* name) const {
        for (int row = 0; row < mWindow->ImageList->Count(); ++row) {
            if (mWindow->ImageList->Row(row).Caption == QString::fromLatin1(name)) {
                return row;
            }
        }
        return -1;
    }
    /// Runs `action` and waits until `answers` thumbnails arrived or failed.
    void triggerAndWait(const QString& action, int answers) {
        TThumbnailLoader* loader = nullptr;
        int answered = 0;
        QEventLoop loop;
        // The loop quits on exactly the answers-th signal, whether it was ready or failed.
        const auto count = [&] {
            if (++answered == answers) {
                loop.quit();
            }
        };
        // The loader is made when thumbnails are first switched on, inside the action.
        QMetaObject::Connection ready;
        QMetaObject::Connection failed;
        const auto listen = [&] {
            loader = mWindow->findChild<TListThumbnails*>()->Loader();
            ready = QObject::connect(loader, &TThumbnailLoader::ThumbnailReady, &loop, count);
            failed = QObject::connect(loader, &TThumbnailLoader::ThumbnailFailed, &loop, count);
        };
        // When the loader already exists it is hooked before the action so no answer is missed;
        // otherwise it is hooked right after the action made it, which relies on the answers
        // reaching the loop only once it runs.
        if (mWindow->findChild<TListThumbnails*>()->Loader() != nullptr) {
            listen();
        }
        mWindow->Action(action)->trigger();
        if (loader == nullptr) {
            listen();
        }
        // A timeout exits with 1, while enough answers quit with 0, so the assertion tells the two
        // apart.
        QTimer::singleShot(kSignalTimeoutMs, &loop, [&loop] { loop.exit(1); });
        ASSERT_EQ(loop.exec(), 0) << "every visible row is answered";
        // Disconnecting ends the counting as soon as the wait is over.
        QObject::disconnect(ready);
        QObject::disconnect(failed);
    }
    // Renders the viewport into an image, also while the window is hidden, for pixel checks.
    QImage listPicture() const { return mWindow->AdvListView1->viewport()->grab().toImage(); }

    QTemporaryDir mTemp;
    QString mPhotos;
    TScriptedUserDialogs mDialogs;
    std::unique_ptr<TfrmHaupt> mWindow;
};

TEST_F(ThumbnailColumnTest, OffTheListLooksAsBeforeAndTheColumnsKeepTheirNumbers) {
    TfrmHaupt& w = *mWindow;
    EXPECT_FALSE(w.Action(QStringLiteral("Miniaturenanzeigen1"))->isChecked()) << "off at first";
    readFolder();
    // While thumbnails are off, no loader is made.
    EXPECT_EQ(w.findChild<TListThumbnails*>()->Loader(), nullptr) << "no worker while off";
    const QImage before = listPicture();
    const int rowHeight = w.AdvListView1->visualRect(w.ImageList->index(0, 0)).height();
    const int captionWidth = w.AdvListView1->header()->sectionSize(0);

    triggerAndWait(QStringLiteral("Miniaturenanzeigen1"), 4);
    // Thumbnails are drawn into the existing caption cells, so the column count and header stay
    // the same.
    EXPECT_EQ(w.ImageList->columnCount(), ImageListColumnCount) << "a decoration, not a column";
    EXPECT_EQ(w.AdvListView1->header()->count(), ImageListColumnCount);
    EXPECT_EQ(w.ImageList->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datei"));
    EXPECT_GE(w.AdvListView1->visualRect(w.ImageList->index(0, 0)).height(), 68);

    // The second trigger switches them off and writes Miniaturen as false.
    w.Action(QStringLiteral("Miniaturenanzeigen1"))->trigger();
    EXPECT_FALSE(ProgramSettings.Miniaturen);
    EXPECT_EQ(w.AdvListView1->visualRect(w.ImageList->index(0, 0)).height(), rowHeight);
    EXPECT_EQ(w.AdvListView1->header()->sectionSize(0), captionWidth);
    // The grabbed pictures are compared pixel by pixel, so any trace of the thumbnails would fail
    // the check.
    EXPECT_EQ(listPicture(), before) << "switched off again, the list is drawn as it was";
}

TEST_F(ThumbnailColumnTest, ThumbnailsArriveUprightBesideTheNamesAndABrokenFileGetsItsPlaceholderOnce) {
    TfrmHaupt& w = *mWindow;
    readFolder();
    TListThumbnails* thumbnails = w.findChild<TListThumbnails*>();
    // Choosing the large size also switches thumbnails on and checks only that size's action.
    triggerAndWait(QStringLiteral("GrosseMiniaturen1"), 4);
    EXPECT_TRUE(w.Action(QStringLiteral("Miniaturenanzeigen1"))->isChecked()) << "a size switches them on";
    EXPECT_TRUE(w.Action(QStringLiteral("GrosseMiniaturen1"))->isChecked());
    EXPECT_FALSE(w.Action(QStringLiteral("KleineMiniaturen1"))->isChecked());
    EXPECT_GE(w.AdvListView1->visualRect(w.ImageList->index(0, 0)).height(), 132);
    QFile settings(mFresh.Path() + QStringLiteral("LumoraTool.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray kept = settings.readAll();
    // The settings file is written with CR LF line ends, which the searched strings include.
    EXPECT_TRUE(kept.contains("Miniaturen=1\r\n")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("MiniaturGroesse=128\r\n")) << kept.toStdString();

    for (const char* name : {"landscape_1.jpg", "landscape_6.jpg", "landscape_8.jpg"}) {
        QImage picture;
        // Each photo must come out 128 pixels wide and wider than tall, whatever orientation it is
        // stored in.
        ASSERT_EQ(thumbnails->Thumbnail(rowOf(name), &picture), TThumbnailLoader::TState::Ready) << name;
        EXPECT_EQ(picture.width(), 128) << name;
        EXPECT_LT(picture.height(), picture.width()) << name << ": upright";
    }
    QImage none;
    // The cut-off file reports Broken, with no picture.
    EXPECT_EQ(thumbnails->Thumbnail(rowOf("zerbrochen.jpg"), &none), TThumbnailLoader::TState::Broken);

    // Drawn at the front of the caption's cell: the picture's middle shows there.
    QImage upright;
    thumbnails->Thumbnail(rowOf("landscape_6.jpg"), &upright);
    const QRect cell = w.AdvListView1->visualRect(w.ImageList->index(rowOf("landscape_6.jpg"), 0));
    const QImage shown = listPicture();
    const QRgb expected = upright.pixel(upright.width() / 2, upright.height() / 2);
    // Two pixels of margin plus half of the 128-pixel width reach the thumbnail's middle column: a
    // cell starting at x = 0 gives x = 66.
    const QRgb drawn = shown.pixel(cell.left() + 2 + 64, cell.center().y());
    // A summed channel difference under 30 allows for scaling and blending on the screen.
    EXPECT_LT(std::abs(qRed(drawn) - qRed(expected)) + std::abs(qGreen(drawn) - qGreen(expected)) +
                  std::abs(qBlue(drawn) - qBlue(expected)),
              30);

    // The small size asks once more for every row; the broken file is tried once for it.
    QSignalSpy failed(thumbnails->Loader(), &TThumbnailLoader::ThumbnailFailed);
    triggerAndWait(QStringLiteral("KleineMiniaturen1"), 4);
    // Four answers for four rows, with the cut-off file failing exactly once at this size.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(thumbnails->Thumbnail(rowOf("zerbrochen.jpg"), &none), TThumbnailLoader::TState::Broken);

    // Emptying the list forgets the thumbnails of its rows.
    EXPECT_GT(thumbnails->Loader()->MemoryBytes(), 0u);
    // Yes answers the question before the list is emptied.
    mDialogs.mYesNoAnswers.push_back(true);
    w.Action(QStringLiteral("Auswahllschen1"))->trigger();
    ASSERT_EQ(w.ImageList->Count(), 0);
    // Emptying the list frees every cached thumbnail, so the loader's memory count falls to zero.
    EXPECT_EQ(thumbnails->Loader()->MemoryBytes(), 0u);
}

} // namespace
