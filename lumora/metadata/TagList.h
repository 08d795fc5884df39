// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/TagEntry.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// How a raw record becomes its display text.
enum class TRenderKind : std::uint8_t {
    Standard,    ///< standard and GPS tags: the dictionary's rendering
    UserComment, ///< the UserComment tag: its text decoded by its character code
    Maker,       ///< maker-note tags: the maker rendering with the row's value list
};

/// A tag as a directory holds it, before its value is rendered: the table record and where the value's
/// bytes lie in the Exif data. Reading an image only collects these; texts are made when asked for.
struct TRawTag {
    const TTagEntry* Row = nullptr; ///< the completed table record (static lifetime)
    std::string_view ValueList;     ///< maker tags: the list of the table's last row with this tag number
    std::int64_t Pos = 0;           ///< position of the value in the Exif data
    std::int64_t ByteCount = 0;     ///< bytes the entry declares (the value may be cut shorter)
    std::uint32_t Length = 0;       ///< bytes present at Pos
    std::uint16_t Format = 0;
    TRenderKind Kind = TRenderKind::Standard;
    bool BigEndian = false; ///< byte order of the value (a maker note may differ from its image)
};

/// The tag list of an image: raw records, each rendered into a full `TTagEntry` on its first use and
/// kept so. Reads like a vector of records. One object is used by one thread at a time (rendering on
/// first use changes the cache behind const accessors).
class TTagList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TTagEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const TTagEntry*;
        using reference = const TTagEntry&;

        const_iterator() = default;
        const_iterator(const TTagList* list, std::size_t index) : mList(list), mIndex(index) {}
        reference operator*() const { return (*mList)[mIndex]; }
        pointer operator->() const { return &(*mList)[mIndex]; }
        const_iterator& operator++() {
            ++mIndex;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++mIndex;
            return old;
        }
        bool operator==(const const_iterator& other) const { return mIndex == other.mIndex; }

    private:
        const TTagList* mList = nullptr;
        std::size_t mIndex = 0;
    };

    /// The bytes that raw positions refer to (the Exif data; it must outlive the list's use).
    void SetData(std::string_view data) { mData = data; }
    /// Appends a raw record for the caller to fill in. Filled in place: a record built elsewhere and
    /// copied in costs more than the directory walk that finds it.
    TRawTag& AddRaw() { return mSlots.emplace_back().Raw; }
    /// Appends a finished record.
    void push_back(TTagEntry record);
    void reserve(std::size_t count) { mSlots.reserve(count); }
    void clear() { mSlots.clear(); }

    [[nodiscard]] std::size_t size() const { return mSlots.size(); }
    [[nodiscard]] bool empty() const { return mSlots.empty(); }
    /// The record at index, rendered on its first use.
    const TTagEntry& operator[](std::size_t index) const;
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, mSlots.size()}; }

    // Cheap looks at a record that render nothing (defined here: the name searches call them per record).
    [[nodiscard]] std::string_view NameAt(std::size_t index) const {
        const TSlot& slot = mSlots[index];
        return slot.Raw.Row != nullptr ? slot.Raw.Row->Name : slot.Entry->Name;
    }
    [[nodiscard]] std::string_view CaptionAt(std::size_t index) const {
        const TSlot& slot = mSlots[index];
        return slot.Raw.Row != nullptr ? slot.Raw.Row->Caption : slot.Entry->Caption;
    }
    [[nodiscard]] std::uint32_t GroupAt(std::size_t index) const {
        const TSlot& slot = mSlots[index];
        return slot.Raw.Row != nullptr ? slot.Raw.Row->Group : slot.Entry->Group;
    }
    /// The value bytes, format and byte order of the record at index.
    [[nodiscard]] std::string_view RawAt(std::size_t index) const;
    [[nodiscard]] std::uint16_t FormatAt(std::size_t index) const;
    [[nodiscard]] bool BigEndianAt(std::size_t index, bool imageOrder) const;
    /// Display text of the record at index (from the rendered record when there is one).
    [[nodiscard]] std::string DisplayAt(std::size_t index) const;
    /// Display text of only the first value of a numeric record with several values; else DisplayAt.
    [[nodiscard]] std::string FirstValueAt(std::size_t index) const;

private:
    struct TSlot {
        TRawTag Raw;
        mutable std::unique_ptr<TTagEntry> Entry; ///< the rendered record; set on first use
    };
    [[nodiscard]] std::string_view valueOf(const TRawTag& raw) const;
    [[nodiscard]] std::string render(const TRawTag& raw) const;

    std::vector<TSlot> mSlots;
    std::string_view mData;
};
