// SPDX-License-Identifier: MIT
#include "lumora/imaging/ThumbnailLoader.h"

#include "lumora/imaging/JpegRotation.h"
#include "lumora/imaging/ThumbnailQueue.h"
#include "lumora/imaging/tests/ImagingTestFiles.h"
#include "support/NativePath.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace imagingtest;

// A guard against a hang only: every wait ends on the loader's own signal.
constexpr int kSignalTimeoutMs = 60000;

/// "prefix" + number + ".jpg" (built by Qt: GCC 12 warns wrongly on std::string's operator+ here).
std::string numbered(const char* prefix, int number) {
    return QStringLiteral("%1%2.jpg").arg(QLatin1String(prefix)).arg(number).toStdString();
}

std::vector<TThumbnailRequest> rows(int first, int last) {
    std::vector<TThumbnailRequest> result;
    for (int row = first; row <= last; ++row) {
        result.push_back({std::to_string(row), fs::path("/bilder") / numbered("", row), 64});
    }
    return result;
}

/// The keys the queue hands out until it is empty.
std::vector<std::string> drain(TThumbnailQueue& queue) {
    std::vector<std::string> keys;
    while (const std::optional<TThumbnailRequest> next = queue.Take()) {
        keys.push_back(next->Key);
    }
    return keys;
}

TEST(ThumbnailQueueTest, TheRowsOnScreenGoFirstAndRowsScrolledPastAreDropped) {
    TThumbnailQueue queue(100);
    queue.Show(rows(0, 9));
    ASSERT_EQ(queue.Take()->Key, "0");
    ASSERT_EQ(queue.Take()->Key, "1");
    // Scrolled down by half a page: rows 2 to 4 were never begun and are off the screen now.
    queue.Show(rows(5, 14));
    EXPECT_EQ(drain(queue),
              (std::vector<std::string>{"5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));

    // Back at the top: rows 0 and 1 are still being made and are not handed out a second time.
    queue.Show(rows(0, 4));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"2", "3", "4"}));
    queue.Finish("0");
    queue.Show(rows(0, 1));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"0"})) << "a finished row may be asked for again";
    EXPECT_TRUE(queue.InWork("1"));
}

TEST(ThumbnailQueueTest, HoldsNoMoreThanItsBoundAndNoKeyTwice) {
    TThumbnailQueue queue(3);
    std::vector<TThumbnailRequest> visible = rows(0, 9);
    visible.insert(visible.begin() + 1, visible.front());
    queue.Show(visible);
    EXPECT_EQ(queue.Waiting(), 3u);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"0", "1", "2"}));
    queue.Clear();
    EXPECT_FALSE(queue.InWork("0")) << "a cleared queue forgets what was being made";
}

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    /// A loader with one worker, so that requests are made in the order they were queued.
    std::unique_ptr<TThumbnailLoader> loader(std::size_t memoryBytes = 16 * 1024 * 1024) const {
        TThumbnailSettings settings;
        settings.CacheRoot = mFolder / "cache" / "thumbnails";
        settings.MemoryBytes = memoryBytes;
        return std::make_unique<TThumbnailLoader>(settings, 1);
    }

    /// Asks for `files` and waits until each has arrived or failed.
    static void showAndWait(TThumbnailLoader& loader, const std::vector<fs::path>& files, int size) {
        std::size_t answered = 0;
        QEventLoop loop;
        const auto count = [&] {
            if (++answered == files.size()) {
                loop.quit();
            }
        };
        const QMetaObject::Connection ready =
            QObject::connect(&loader, &TThumbnailLoader::ThumbnailReady, count);
        const QMetaObject::Connection failed =
            QObject::connect(&loader, &TThumbnailLoader::ThumbnailFailed, count);
        // A guard against a hang only.
        QTimer::singleShot(kSignalTimeoutMs, &loop, [&loop] { loop.exit(1); });
        loader.Show(files, size);
        EXPECT_EQ(loop.exec(), 0) << "every request is answered";
        QObject::disconnect(ready);
        QObject::disconnect(failed);
    }

    TTestFolder mFolder;
};

TEST_F(ThumbnailLoaderTest, ThumbnailsArriveUprightForEveryOrientation) {
    std::vector<fs::path> files;
    for (int orientation : {1, 6, 8}) {
        files.push_back(
            CopyPhoto(fs::path("orientation") / numbered("landscape_", orientation), mFolder.Path()));
    }
    const std::unique_ptr<TThumbnailLoader> thumbnails = loader();
    showAndWait(*thumbnails, files, 128);
    QImage upright;
    ASSERT_EQ(thumbnails->Lookup(files[0], 128, &upright), TThumbnailLoader::TState::Ready);
    EXPECT_GT(upright.width(), upright.height());
    for (std::size_t i = 1; i < files.size(); ++i) {
        QImage turned;
        ASSERT_EQ(thumbnails->Lookup(files[i], 128, &turned), TThumbnailLoader::TState::Ready) << files[i];
        EXPECT_EQ(turned.size(), upright.size()) << files[i];
        // Re-encoded once turned: close to the upright photo, far from it turned round.
        const double difference = MeanDifference(turned, upright);
        EXPECT_LT(difference, 20.0) << files[i];
        EXPECT_LT(2 * difference, MeanDifference(turned, upright.mirrored(true, true))) << files[i];
        EXPECT_LT(2 * difference, MeanDifference(turned, upright.mirrored(true, false))) << files[i];
    }
    QImage other;
    EXPECT_EQ(thumbnails->Lookup(files[0], 64, &other), TThumbnailLoader::TState::Missing)
        << "each size is made on its own";
}

TEST_F(ThumbnailLoaderTest, AFileThatIsNoPhotoIsBrokenOnceAndNotTriedAgain) {
    const fs::path broken = mFolder / "kaputt.jpg";
    WriteBytes(broken, ReadBytes(kPhotos / "Canon_40D.jpg").substr(0, 2000));
    const fs::path good = CopyPhoto("Canon_40D.jpg", mFolder.Path());
    const std::unique_ptr<TThumbnailLoader> thumbnails = loader();
    QSignalSpy failed(thumbnails.get(), &TThumbnailLoader::ThumbnailFailed);
    showAndWait(*thumbnails, {broken}, 64);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), PathDisplayText(broken));
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty()) << "a reason comes with it";

    // Shown again before a good photo: with one worker a second try would fail before the photo arrives.
    QSignalSpy ready(thumbnails.get(), &TThumbnailLoader::ThumbnailReady);
    thumbnails->Show({broken, good}, 64);
    ASSERT_TRUE(ready.wait(kSignalTimeoutMs));
    EXPECT_EQ(failed.count(), 1);
    QImage picture;
    EXPECT_EQ(thumbnails->Lookup(broken, 64, &picture), TThumbnailLoader::TState::Broken);
    EXPECT_EQ(thumbnails->Lookup(good, 64, &picture), TThumbnailLoader::TState::Ready);
}

TEST_F(ThumbnailLoaderTest, MemoryStaysWithinItsBoundWhileScrollingALongList) {
    const fs::path photo = CopyPhoto("Canon_40D.jpg", mFolder.Path());
    std::vector<fs::path> files;
    for (int i = 0; i < 60; ++i) {
        files.push_back(mFolder / numbered("link", i));
        fs::create_hard_link(photo, files.back());
    }
    // About four thumbnails of 64 x 43 pixels.
    constexpr std::size_t bound = 48 * 1024;
    const std::unique_ptr<TThumbnailLoader> thumbnails = loader(bound);
    for (std::size_t first = 0; first < files.size(); first += 3) {
        const std::vector<fs::path> page(files.begin() + static_cast<std::ptrdiff_t>(first),
                                         files.begin() + static_cast<std::ptrdiff_t>(first + 3));
        showAndWait(*thumbnails, page, 64);
        EXPECT_LE(thumbnails->MemoryBytes(), bound);
        QImage shown;
        for (const fs::path& file : page) {
            EXPECT_EQ(thumbnails->Lookup(file, 64, &shown), TThumbnailLoader::TState::Ready) << file;
        }
    }
    QImage old;
    EXPECT_EQ(thumbnails->Lookup(files.front(), 64, &old), TThumbnailLoader::TState::Missing)
        << "rows scrolled past long ago left the memory";
    EXPECT_GT(thumbnails->MemoryBytes(), bound / 2);
}

TEST_F(ThumbnailLoaderTest, AResetDropsWhatWasAskedBeforeIt) {
    std::vector<fs::path> before;
    for (int i = 0; i < 8; ++i) {
        before.push_back(CopyPhoto("Canon_40D.jpg", mFolder.Path(), numbered("alt", i)));
    }
    const fs::path after = CopyPhoto("Nikon_D70.jpg", mFolder.Path());
    const std::unique_ptr<TThumbnailLoader> thumbnails = loader();
    QSignalSpy ready(thumbnails.get(), &TThumbnailLoader::ThumbnailReady);
    thumbnails->Show(before, 64);
    thumbnails->Reset();
    thumbnails->Show({after}, 64);
    // The one worker finishes what it had begun before it takes the new request, so its report (dropped)
    // comes before the new one.
    ASSERT_TRUE(ready.wait(kSignalTimeoutMs));
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), PathDisplayText(after));
    QImage picture;
    for (const fs::path& file : before) {
        EXPECT_EQ(thumbnails->Lookup(file, 64, &picture), TThumbnailLoader::TState::Missing) << file;
    }
}

TEST_F(ThumbnailLoaderTest, ALoaderDestroyedWithWorkWaitingEndsCleanly) {
    std::vector<fs::path> files;
    for (int i = 0; i < 8; ++i) {
        files.push_back(CopyPhoto("Nikon_D70.jpg", mFolder.Path(), numbered("n", i)));
    }
    auto thumbnails = loader();
    thumbnails->Show(files, 128);
    thumbnails.reset();
    // Reports the workers queued before they stopped must not reach the destroyed loader.
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace

TEST_F(ThumbnailLoaderTest, AFileTurnedInPlaceIsMadeAnewOnceForgotten) {
    const fs::path file = CopyPhoto(fs::path("orientation") / "landscape_1.jpg", mFolder.Path());
    const std::unique_ptr<TThumbnailLoader> thumbnails = loader();
    showAndWait(*thumbnails, {file}, 128);
    showAndWait(*thumbnails, {file}, 64);
    QImage before;
    ASSERT_EQ(thumbnails->Lookup(file, 128, &before), TThumbnailLoader::TState::Ready);
    ASSERT_GT(before.width(), before.height());

    // A lossless turn keeps the modification time: nothing but Forget tells the thumbnails are old.
    const fs::file_time_type modified = fs::last_write_time(file);
    TRotationOutcome outcome;
    QString error;
    ASSERT_TRUE(RotateJpegFile(file, TRotation::Right, &outcome, &error)) << error.toStdString();
    ASSERT_EQ(fs::last_write_time(file), modified);
    QImage stale;
    EXPECT_EQ(thumbnails->Lookup(file, 128, &stale), TThumbnailLoader::TState::Ready);

    thumbnails->Forget(file);
    for (const int size : {64, 128}) {
        QImage gone;
        EXPECT_EQ(thumbnails->Lookup(file, size, &gone), TThumbnailLoader::TState::Missing) << size;
    }
    showAndWait(*thumbnails, {file}, 128);
    QImage turned;
    ASSERT_EQ(thumbnails->Lookup(file, 128, &turned), TThumbnailLoader::TState::Ready);
    EXPECT_GT(turned.height(), turned.width()) << "made from the turned photo, not from the shared cache";
}
