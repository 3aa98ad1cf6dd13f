#include "dicom/objects/uItems.h"

namespace NUV_dicom {

uint32_t TurTags::GetCount() const {
    const uint32_t count = FSet->GetCount();
    return FSet->Find(kItemDelimiterTag) != nullptr ? count - 1 : count;
}

uint32_t TurItems::GetCount() const {
    const uint32_t count = FSet->GetCount();
    return FSet->Find(kSequenceDelimiterTag) != nullptr ? count - 1 : count;
}

TurDDEItemValue* TurItems::GetItem(uint32_t index) const { return FSet->GetAt(index)->GetItemValue(); }

void TurItems::Clear() {
    const uint32_t items = GetCount();
    if (items != FSet->GetCount()) {
        iDDE* delimiter = nullptr;
        FSet->Remove(items, &delimiter);
        FSet->Release();
        FSet->Add(delimiter);
    } else {
        FSet->Release();
    }
}

}  // namespace NUV_dicom
