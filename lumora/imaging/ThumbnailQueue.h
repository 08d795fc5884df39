// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

/// One thumbnail to make: the photo's real path, the long side, and the key its result is kept under.
struct TThumbnailRequest {
    std::string Key;
    std::filesystem::path File;
    int Size = 0;
};

/// The order in which the list's thumbnails are made: the rows on screen now, top to bottom. When the
/// list scrolls, the rows shown before and not yet begun are dropped, so the workers never spend their
/// time on rows the user has scrolled past; a row scrolled back to is asked for again. A request being
/// made is not handed out a second time. Not thread-safe: its owner locks around it.
class TThumbnailQueue {
public:
    /// A queue that holds at most `capacity` waiting requests (a tall window's rows beyond it wait for the
    /// next look at the screen).
    explicit TThumbnailQueue(std::size_t capacity);

    /// The rows on screen now, in the order they should be made; replaces every waiting request. Requests
    /// whose key is being made are left out.
    void Show(const std::vector<TThumbnailRequest>& visible);
    /// The next request to make, now counted as being made; nothing when none waits.
    std::optional<TThumbnailRequest> Take();
    /// The request under `key` is made (or failed); it may be handed out again.
    void Finish(const std::string& key);
    /// Drops every waiting request and forgets those being made (their results are not wanted).
    void Clear();

    [[nodiscard]] std::size_t Waiting() const { return mWaiting.size(); }
    [[nodiscard]] bool InWork(const std::string& key) const { return mInWork.contains(key); }

private:
    const std::size_t mCapacity;
    std::deque<TThumbnailRequest> mWaiting;
    std::unordered_set<std::string> mInWork;
};
