// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>

/// Where the jobs take "now" from: stamped lines, log file names, date placeholders. The program uses the
/// system's local time; tests fix it.
class TJobClock {
public:
    virtual ~TJobClock() = default;
    /// The current local date and time.
    virtual QDateTime Now() const = 0;
};

/// The system's local time.
class TSystemClock final : public TJobClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

/// A clock that stands still until it is set or advanced: what tests run jobs with.
class TFixedClock final : public TJobClock {
public:
    explicit TFixedClock(QDateTime now) : mNow(std::move(now)) {}
    QDateTime Now() const override { return mNow; }
    void Set(const QDateTime& now) { mNow = now; }
    void AdvanceSeconds(qint64 seconds) { mNow = mNow.addSecs(seconds); }

private:
    QDateTime mNow;
};
