#include "dicom/objects/uItems.h"

namespace NUV_dicom {

uint32_t TurTags::GetCount() const {
    const uint32_t count = FSet->GetCount();
    return FSet->Find(tags::ItemDelimitationItem) != nullptr ? count - 1 : count;
}

uint32_t TurItems::GetCount() const {
    const uint32_t count = FSet->GetCount();
    return FSet->Find(tags::SequenceDelimitationItem) != nullptr ? count - 1 : count;
}

TurDDEItemValue* TurItems::GetItem(uint32_t index) const { return FSet->GetAt(index)->GetItemValue(); }

void TurItems::Clear() {
    const uint32_t items = GetCount();
    if (items == FSet->GetCount()) {
        FSet->Release();
        return;
    }
    // Taking the items out one by one never leaves the set empty, so an
    // undefined length stays undefined instead of passing through 0.
    for (uint32_t i = 0; i < items; ++i) FSet->Remove(0, nullptr);
    FSet->FCurrent = 0;
}

}  // namespace NUV_dicom
