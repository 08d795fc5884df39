// SPDX-License-Identifier: MIT
#include "lumora/jobs/Protocol.h"

#include <gtest/gtest.h>

namespace {

// 31.12.2009 14:35:07, shared by the tests below.
const QDateTime kNewYearsEve(QDate(2009, 12, 31), QTime(14, 35, 7));

// Stamped lines have the form "dd.MM.yyyy HH:mm:ss : text"; a start line adds "host/user : "
// before its message.
TEST(Protocol, StampedAndStartLines) {
    EXPECT_EQ(StampedLine(kNewYearsEve, EndOfJobMessage),
              QStringLiteral("31.12.2009 14:35:07 : Ende der Verarbeitung"));
    EXPECT_EQ(StartLine(QDateTime(QDate(2009, 12, 31), QTime(14, 33, 52)), QStringLiteral("PC-01"),
                        QStringLiteral("anwender")),
              QStringLiteral("31.12.2009 14:33:52 : PC-01/anwender : Start der Verarbeitung"));
    // Single digits get their zeros; midnight is 00, not 24.
    EXPECT_EQ(StampedLine(QDateTime(QDate(2010, 3, 5), QTime(0, 4, 9)), QStringLiteral("x")),
              QStringLiteral("05.03.2010 00:04:09 : x"));
}

// Hours and minutes come first, then the date, with seconds dropped: 14:35:07 on 31.12.2009 gives
// 1435 and 20091231. A number of 2 adds "_2" before the extension.
TEST(Protocol, LogFileNamesPutTimeBeforeDateAndNumberLaterFiles) {
    EXPECT_EQ(LogFileName(kNewYearsEve), QStringLiteral("Log_1435_20091231.txt"));
    EXPECT_EQ(LogFileName(kNewYearsEve, 2), QStringLiteral("Log_1435_20091231_2.txt"));
    EXPECT_EQ(LogFileName(QDateTime(QDate(2010, 3, 5), QTime(9, 5))),
              QStringLiteral("Log_0905_20100305.txt"));
}

// Each line, the empty one included, is followed by CR LF; an empty list gives no bytes at all.
TEST(Protocol, FileLinesEndInCrLfEmptyLinesIncluded) {
    EXPECT_EQ(ProtocolFileBytes({QStringLiteral("a"), QString(), QStringLiteral("b")}),
              QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(ProtocolFileBytes({}), QByteArray());
}

} // namespace
