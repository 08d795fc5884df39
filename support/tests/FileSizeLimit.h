// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>
#include <sys/resource.h>

/// A full disk as far as this process is concerned, while the object lives: no file may grow beyond
/// `bytes`, even for root. Writes past it fail with EFBIG instead of ending the process (SIGXFSZ is
/// ignored meanwhile).
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        rlimit small = mPrevious;
        small.rlim_cur = bytes;
        mActive = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool Active() const { return mActive; }

private:
    rlimit mPrevious{};
    void (*mHandler)(int) = SIG_DFL;
    bool mActive = false;
};
