// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    // The windows run offscreen, and the data folder and the cache folder (the help's collection) lie in
    // temporary folders so that no test touches the real ones; all must be fixed before the application
    // object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { // a run may name its own screen
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    const QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
