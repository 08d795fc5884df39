// SPDX-License-Identifier: MIT
#include "lumora/metadata/TagList.h"

#include "lumora/metadata/ValueRendering.h"

// Pushed records get a raw half with no Row and an Entry already built, so every accessor that
// tests Raw.Row takes the Entry branch for them. Only Length and Format are copied into the raw
// half; Pos stays 0.
void TTagList::push_back(TTagEntry record) {
    TRawTag raw;
    raw.Length = static_cast<std::uint32_t>(record.Raw.size());
    raw.Format = record.DataFormat;
    mSlots.push_back(TSlot{raw, std::make_unique<TTagEntry>(std::move(record))});
}

std::string_view TTagList::valueOf(const TRawTag& raw) const {
    // A negative position or one past the data gives an empty value. Pos equal to the size gives
    // an empty view through substr. substr clamps Length to what remains, so with 100 bytes of
    // data, Pos 96 and Length 8 yield 4 bytes.
    if (raw.Pos < 0 || static_cast<std::uint64_t>(raw.Pos) > mData.size()) {
        return {};
    }
    return mData.substr(static_cast<std::size_t>(raw.Pos), raw.Length);
}

std::string TTagList::render(const TRawTag& raw) const {
    const std::string_view value = valueOf(raw);
    // Standard leaves the switch and is rendered after it. Every branch dereferences Row, so only
    // raw slots (Row set) may be rendered.
    switch (raw.Kind) {
    case TRenderKind::UserComment:
        return UserCommentText(value, raw.ByteCount, raw.BigEndian);
    case TRenderKind::Maker:
        return RenderMakerValue(value, raw.Format, *raw.Row, raw.ValueList, raw.BigEndian);
    case TRenderKind::Standard:
        break;
    }
    return RenderEntryValue(value, raw.ByteCount, raw.Format, *raw.Row, raw.BigEndian);
}

const TTagEntry& TTagList::operator[](std::size_t index) const {
    const TSlot& slot = mSlots[index];
    // The first access builds the record from a copy of the table row and stores it in the mutable
    // Entry. Later accesses return that cached record. Size is the count of bytes present, which
    // may be below the declared ByteCount.
    if (!slot.Entry) {
        const TRawTag& raw = slot.Raw;
        auto entry = std::make_unique<TTagEntry>(*raw.Row);
        entry->Display = render(raw);
        entry->Raw = std::string(valueOf(raw));
        entry->RawPos = raw.Pos;
        entry->Size = static_cast<std::uint32_t>(entry->Raw.size());
        entry->DataFormat = raw.Format;
        slot.Entry = std::move(entry);
    }
    return *slot.Entry;
}

std::string_view TTagList::RawAt(std::size_t index) const {
    const TSlot& slot = mSlots[index];
    // A raw slot reads its bytes from the Exif data; a pushed record has no Row and keeps its own
    // bytes.
    return slot.Raw.Row != nullptr ? valueOf(slot.Raw) : std::string_view(slot.Entry->Raw);
}

std::uint16_t TTagList::FormatAt(std::size_t index) const {
    return mSlots[index].Raw.Format;
}

bool TTagList::BigEndianAt(std::size_t index, bool imageOrder) const {
    const TSlot& slot = mSlots[index];
    // Pushed records carry no byte order of their own, so the caller's image order stands in for
    // them.
    return slot.Raw.Row != nullptr ? slot.Raw.BigEndian : imageOrder;
}

std::string TTagList::DisplayAt(std::size_t index) const {
    const TSlot& slot = mSlots[index];
    // Renders without caching when no Entry exists yet, so repeated calls render again each time.
    return slot.Entry ? slot.Entry->Display : render(slot.Raw);
}

std::string TTagList::FirstValueAt(std::size_t index) const {
    const TSlot& slot = mSlots[index];
    const TRawTag& raw = slot.Raw;
    const int bytesPerValue = BytesPerComponent(raw.Format);
    // Text, undefined, UserComment, unknown formats and single values go the full route. For a
    // 2-byte format with Length 6 (three values), the copy below gets Length 2 and ByteCount 2 and
    // renders one value.
    if (raw.Row == nullptr || raw.Kind == TRenderKind::UserComment || raw.Format == fmtAscii ||
        raw.Format == fmtUndefined || bytesPerValue == 0 ||
        raw.Length <= static_cast<std::uint32_t>(bytesPerValue)) {
        return DisplayAt(index);
    }
    TRawTag first = raw;
    first.Length = static_cast<std::uint32_t>(bytesPerValue);
    first.ByteCount = bytesPerValue;
    return render(first);
}
