#include "dicom/objects/uFrames.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "dicom/objects/uAssertion.h"

namespace NUV_dicom {

// --- TurFrames ---

TurCVArray<uint32_t, TurLEV>* TurFrames::FTable() const { return FSet->GetAt(0)->GetLongArray(); }

uint32_t TurFrames::FEntryCount() const {
    const auto* table = FTable();
    return table != nullptr ? table->GetCount() : 0;
}

uint32_t TurFrames::FFragmentsEnd() const {
    const uint32_t items = FSet->GetCount();
    if (items < 2) return 0;
    // The items between the table and the delimiter; the set keeps its size.
    return FSet->GetSize() - FSet->GetAt(0)->GetSize() - FSet->GetAt(items - 1)->GetSize();
}

uint32_t TurFrames::FItemAt(uint32_t position, uint32_t last) const {
    // Item offsets ascend: the first item at or past `position` (counted
    // from item 1, as the table counts) is a binary search away.
    const std::vector<uint32_t>& offsets = FSet->GetOffsets();
    const uint64_t target = uint64_t{offsets[1]} + position;
    const auto found = std::lower_bound(offsets.begin() + 1, offsets.begin() + last, target,
                                        [](uint32_t offset, uint64_t wanted) { return offset < wanted; });
    return static_cast<uint32_t>(found - offsets.begin());
}

uint32_t TurFrames::GetCount() const {
    const uint32_t entries = FEntryCount();
    if (entries > 0) return entries;
    return FSet->GetCount() >= 3 ? 1 : 0;
}

bool TurFrames::HasOffsetTable() const { return FEntryCount() > 0; }

bool TurFrames::OffsetsFallOnItemStarts() const {
    const auto* table = FTable();
    if (table == nullptr) return true;
    // Entries and item starts both ascend: one walk over the items.
    uint32_t position = 0, item = 1;
    const uint32_t end = FSet->GetCount() - 1;  // the delimiter is no fragment
    for (uint32_t k = 0; k < table->GetCount(); ++k) {
        const uint32_t entry = table->GetValue(k);
        if (k > 0 && entry <= table->GetValue(k - 1)) return false;
        while (item < end && position < entry) position += FSet->GetAt(item++)->GetSize();
        if (position != entry || item >= end) return false;
    }
    return true;
}

uint32_t TurFrames::GetOffset(uint32_t index) const {
    const auto* table = FTable();
    return table != nullptr && index < table->GetCount() ? table->GetValue(index) : 0;
}

TurFrame TurFrames::AddFrame() {
    // The table item and the delimiter at least; fewer is an index past the end.
    if (FSet->GetCount() < 2) ThrowOutOfRange();
    auto* table = FTable();
    NUV_ASSERT(table != nullptr);
    table->Append(FFragmentsEnd());
    TurFrame frame(this, static_cast<int32_t>(table->GetCount() - 1));
    frame.FOwnsEntry = true;
    return frame;
}

void TurFrames::AppendFrames(const std::vector<TFrameBytes>& frames, bool pad) {
    if (frames.empty()) return;
    if (FSet->GetCount() < 2) ThrowOutOfRange();
    auto* table = FTable();
    NUV_ASSERT(table != nullptr);
    using Fragment = TurDDE<TurItemHeader<TurLEV>, TurCVArray<uint8_t, TurLEV>>;
    std::vector<std::unique_ptr<Fragment>> items;
    items.reserve(frames.size());
    for (const TFrameBytes& frame : frames)
        items.push_back(std::make_unique<Fragment>(tags::Item, pad && frame.length % 2 == 1 ? VR::PaddedItem : VR::Item,
                                                   frame.length, frame.data));
    // The entries go in first: each change of the table sums the set anew,
    // which is cheap while the new fragments are not in it yet.
    uint32_t end = FFragmentsEnd();
    for (const auto& item : items) {
        table->Append(end);
        end += item->GetSize();
    }
    for (auto& item : items) {
        FSet->InsertAt(FSet->GetCount() - 1, item.get());  // before the delimiter
        item.release();
    }
}

// --- TurFrame ---

TurFrame::TurFrame(TurFrame&& other) noexcept
    : FSet(other.FSet), FIndex(other.FIndex), FOwnsEntry(std::exchange(other.FOwnsEntry, false)) {}

TurFrame::~TurFrame() {
    if (!FOwnsEntry) return;
    try {
        if (GetFragmentCount() > 0) return;
        auto* table = TurFrames(FSet).FTable();
        if (table != nullptr && static_cast<uint32_t>(FIndex) < table->GetCount())
            table->Erase(static_cast<uint32_t>(FIndex));
    } catch (const std::out_of_range&) {
        // The set was changed under the handle; leave it as it is.
    } catch (const TurAssertion&) {
    }
}

uint32_t TurFrame::FStart() const {
    const TurFrames frames(FSet);
    return frames.FEntryCount() > 0 ? frames.GetOffset(static_cast<uint32_t>(FIndex)) : 0;
}

uint32_t TurFrame::FEnd() const {
    const TurFrames frames(FSet);
    const uint32_t entries = frames.FEntryCount();
    const auto k = static_cast<uint32_t>(FIndex);
    if (entries > 0 && k + 1 < entries) return frames.GetOffset(k + 1);
    return frames.FFragmentsEnd();
}

TurFrame::TItems TurFrame::FFragmentItems() const {
    const uint32_t start = FStart(), end = FEnd();
    // The fragments are items 1 .. n - 2: those from the frame's start to its end.
    const uint32_t items = FSet->GetCount();
    const uint32_t last = items >= 2 ? items - 1 : 1;
    const TurFrames frames(FSet);
    const uint32_t first = frames.FItemAt(start, last);
    return {first, std::max(first, frames.FItemAt(end, last))};
}

uint32_t TurFrame::GetFragmentCount() const {
    const TItems items = FFragmentItems();
    return items.last - items.first;
}

uint32_t TurFrame::FFirstFragmentItem() const {
    // The walk to the frame's start may run on through the delimiter; past
    // it there is no item.
    const uint32_t start = FStart();
    const uint32_t item = TurFrames(FSet).FItemAt(start, FSet->GetCount() + 1);
    if (item > FSet->GetCount()) ThrowOutOfRange();
    return item;
}

iDDE* TurFrame::GetFragment(uint32_t index) const { return FSet->GetAt(FFirstFragmentItem() + index); }

uint32_t TurFrame::GetSize() const {
    const TItems items = FFragmentItems();
    uint32_t size = 0;
    for (uint32_t i = items.first; i < items.last; ++i) size += FSet->GetAt(i)->GetValueSize();
    return size;
}

TurFrame& TurFrame::AddFragment(uint32_t length, const void* data, bool pad) {
    const uint32_t first = FFirstFragmentItem();
    const uint32_t count = GetFragmentCount();
    const uint16_t vr = pad && (GetSize() + length) % 2 == 1 ? VR::PaddedItem : VR::Item;
    using Fragment = TurDDE<TurItemHeader<TurLEV>, TurCVArray<uint8_t, TurLEV>>;
    auto owned = std::make_unique<Fragment>(tags::Item, vr, length, data);
    Fragment* item = owned.get();
    FSet->InsertAt(first + count, item);
    owned.release();
    TurFrames frames(FSet);
    if (auto* table = frames.FTable()) {
        for (uint32_t k = static_cast<uint32_t>(FIndex) + 1; k < table->GetCount(); ++k)
            table->SetValue(k, table->GetValue(k) + item->GetSize());
    }
    return *this;
}

}  // namespace NUV_dicom
