// SPDX-License-Identifier: MIT
// Entry of the headless tests: one application object, so download threads can hand over their reports.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
