#include "dicom/objects/uFrames.h"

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
    uint32_t end = 0;
    for (uint32_t i = 1; i + 1 < FSet->GetCount(); ++i) end += FSet->GetAt(i)->GetSize();
    return end;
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

uint32_t TurFrame::GetFragmentCount() const {
    const uint32_t start = FStart(), end = FEnd();
    uint32_t position = 0, count = 0;
    for (uint32_t i = 1; i + 1 < FSet->GetCount() && position < end; ++i) {
        if (position >= start) ++count;
        position += FSet->GetAt(i)->GetSize();
    }
    return count;
}

uint32_t TurFrame::FFirstFragmentItem() const {
    const uint32_t start = FStart();
    uint32_t position = 0, i = 1;
    while (position < start) position += FSet->GetAt(i++)->GetSize();
    return i;
}

iDDE* TurFrame::GetFragment(uint32_t index) const { return FSet->GetAt(FFirstFragmentItem() + index); }

uint32_t TurFrame::GetSize() const {
    // One walk over the items: those from the frame's start to its end.
    const uint32_t start = FStart(), end = FEnd();
    uint32_t position = 0, size = 0;
    for (uint32_t i = 1; i + 1 < FSet->GetCount() && position < end; ++i) {
        const iDDE* item = FSet->GetAt(i);
        if (position >= start) size += item->GetValueSize();
        position += item->GetSize();
    }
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
