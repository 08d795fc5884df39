// SPDX-License-Identifier: MIT
#include "lumora/imaging/ThumbnailQueue.h"

// The capacity counts only requests that actually wait; keys skipped as duplicates or as being
// made take no place.
TThumbnailQueue::TThumbnailQueue(std::size_t capacity) : mCapacity(capacity) {}

void TThumbnailQueue::Show(const std::vector<TThumbnailRequest>& visible) {
    // Everything not yet taken is dropped before the new rows are listed; taken keys stay in
    // mInWork until Finish or Clear.
    mWaiting.clear();
    std::unordered_set<std::string> queued;
    for (const TThumbnailRequest& request : visible) {
        if (mWaiting.size() >= mCapacity) {
            break;
        }
        // `queued` keeps a key listed twice at its first place, and a key being made is not queued
        // again.
        if (!mInWork.contains(request.Key) && queued.insert(request.Key).second) {
            mWaiting.push_back(request);
        }
    }
}

std::optional<TThumbnailRequest> TThumbnailQueue::Take() {
    if (mWaiting.empty()) {
        return std::nullopt;
    }
    TThumbnailRequest next = std::move(mWaiting.front());
    mWaiting.pop_front();
    mInWork.insert(next.Key);
    return next;
}

void TThumbnailQueue::Finish(const std::string& key) {
    mInWork.erase(key);
}

void TThumbnailQueue::Clear() {
    mWaiting.clear();
    mInWork.clear();
}
