/*
 * Keeps an ordered list of elements that it owns and writes them one after another. Total size and
 * element offsets are computed on demand and cached; adding and inserting update the caches, while
 * removals drop them. The cursor FCurrent marks where FindNext starts, and edits adjust it.
 * Look-ups by tag expect ascending tags, an order that Insert keeps and that Add and InsertAt
 * leave to the caller.
 */
#include "dicom/objects/uDDESet.h"

#include "dicom/objects/uAssertion.h"

namespace NUV_dicom {

TurDDESet<iDDE>::TurDDESet(int32_t reserve, uint16_t vr) : TurValueBasis(vr) {
    if (reserve > 0) FElements.reserve(static_cast<size_t>(reserve));
}

TurDDESet<iDDE>::~TurDDESet() { FDestroyAll(); }

uint32_t TurDDESet<iDDE>::GetSize() const {
    if (!FSizeKnown) {
        uint32_t size = 0;
        for (const iDDE* element : FElements) size += element->GetSize();
        FSize = size;
        FSizeKnown = true;
    }
    return FSize;
}

const std::vector<uint32_t>& TurDDESet<iDDE>::GetOffsets() const {
    // One entry per element plus the total at the end: sizes 10 and 20 give 0, 10, 30. Even a set
    // without elements stores the 0, so an empty vector means not computed.
    if (FOffsets.empty()) {
        FOffsets.reserve(FElements.size() + 1);
        uint32_t offset = 0;
        FOffsets.push_back(offset);
        for (const iDDE* element : FElements) FOffsets.push_back(offset += element->GetSize());
    }
    return FOffsets;
}

void TurDDESet<iDDE>::FDoChange() {
    FSizeKnown = false;
    FOffsets.clear();
    TurValueBasis::FDoChange();
}

iDDE* TurDDESet<iDDE>::GetAt(uint32_t index) const {
    if (index >= FElements.size()) ThrowOutOfRange();
    return FElements[index];
}

// Stops at the first tag not below the one sought, so with duplicates the earliest is found, and a
// tag out of order can be missed.
size_t TurDDESet<iDDE>::FScan(size_t from, uint32_t tag) const {
    size_t i = from;
    while (i < FElements.size() && FElements[i]->GetTag() < tag) ++i;
    return i;
}

iDDE* TurDDESet<iDDE>::Find(uint32_t tag) const {
    const size_t i = FScan(0, tag);
    return i < FElements.size() && FElements[i]->GetTag() == tag ? FElements[i] : nullptr;
}

int32_t TurDDESet<iDDE>::FindIndex(uint32_t tag) const {
    const size_t i = FScan(0, tag);
    return i < FElements.size() && FElements[i]->GetTag() == tag ? static_cast<int32_t>(i) : -1;
}

iDDE* TurDDESet<iDDE>::FindNext(uint32_t tag) {
    // A cursor written out of range by a caller starts the scan at an end.
    const size_t from = FCurrent < 0 ? 0 : static_cast<size_t>(FCurrent);
    const size_t i = FScan(from, tag);
    // A miss leaves the cursor alone. A hit puts it on the element, so the same tag finds it
    // again; elements before the cursor are not reached.
    if (i >= FElements.size() || FElements[i]->GetTag() != tag) return nullptr;
    FCurrent = static_cast<int32_t>(i);
    return FElements[i];
}

void TurDDESet<iDDE>::FAdopt(iDDE* element) {
    element->FOnChange.Set<&TurValueBasis::FDoChange>(this);
}

void TurDDESet<iDDE>::FCheckIndex(uint32_t index, uint32_t limit) const {
    if (index >= limit) ThrowOutOfRange();
}

void TurDDESet<iDDE>::Add(iDDE* element) {
    NUV_ASSERT(element != nullptr);
    FElements.push_back(element);
    FAdopt(element);
    FCurrent = static_cast<int32_t>(FElements.size() - 1);
    // The reading loops append every element: adding its size keeps a long
    // sequence from being summed again for each item.
    const uint32_t size = element->GetSize();
    if (FSizeKnown) FSize += size;
    if (!FOffsets.empty()) FOffsets.push_back(FOffsets.back() + size);
    // Calls the base version, because this class's own FDoChange would drop the caches just
    // updated.
    TurValueBasis::FDoChange();
}

// Goes behind elements with the same tag. Among tags 10, 20, 30 a new 20 lands at index 2 and the
// cursor at 3, on the 30. After an append the cursor stands on the new element.
void TurDDESet<iDDE>::Insert(iDDE* element) {
    NUV_ASSERT(element != nullptr);
    const uint32_t tag = element->GetTag();
    size_t i = 0;
    while (i < FElements.size() && tag >= FElements[i]->GetTag()) ++i;
    if (i == FElements.size()) {
        FCurrent = static_cast<int32_t>(FElements.size());
        FElements.push_back(element);
    } else {
        FElements.insert(FElements.begin() + static_cast<std::ptrdiff_t>(i), element);
        FCurrent = static_cast<int32_t>(i + 1);  // the element that stood at i
    }
    FAdopt(element);
    FAfterInsertion(i);
}

void TurDDESet<iDDE>::InsertAt(uint32_t index, iDDE* element) {
    NUV_ASSERT(element != nullptr);
    FCheckIndex(index, GetCount() + 1);
    FElements.insert(FElements.begin() + index, element);
    FAdopt(element);
    FCurrent = static_cast<int32_t>(index);
    FAfterInsertion(index);
}

void TurDDESet<iDDE>::FAfterInsertion(size_t index) {
    // The size and the starts of the elements before it stay; those after
    // it move by its size. An item put before the delimiter of a long
    // sequence thus costs no walk over the items.
    const uint32_t size = FElements[index]->GetSize();
    if (FSizeKnown) FSize += size;
    if (!FOffsets.empty()) {
        // With offsets 0, 10, 30, inserting size 4 at index 1 gives 0, 10, 10, 30 and then 0, 10,
        // 14, 34.
        FOffsets.insert(FOffsets.begin() + static_cast<std::ptrdiff_t>(index), FOffsets[index]);
        for (size_t k = index + 1; k < FOffsets.size(); ++k) FOffsets[k] += size;
    }
    TurValueBasis::FDoChange();
}

// Keeps the cursor on its element when an earlier one goes: cursor 2 with index 1 removed becomes
// 1. Removing the element under the cursor moves it to the one before, if there is one.
void TurDDESet<iDDE>::FAfterRemoval(uint32_t index) {
    if (FElements.empty())
        --FCurrent;
    else if (FCurrent >= static_cast<int32_t>(index) && FCurrent >= 1)
        --FCurrent;
}

// Hands the element over undeleted and unbound, so its later changes no longer reach this set.
// With a null out, the caller must already hold the pointer.
void TurDDESet<iDDE>::Remove(uint32_t index, iDDE** out) {
    if (FElements.empty()) {
        FCurrent = -1;
        if (out != nullptr) *out = nullptr;
        return;
    }
    FCheckIndex(index, GetCount());
    iDDE* element = FElements[index];
    element->FOnChange.Clear();
    FElements.erase(FElements.begin() + index);
    if (out != nullptr) *out = element;
    FAfterRemoval(index);
    FDoChange();
}

void TurDDESet<iDDE>::RemoveAt(uint32_t index) {
    if (FElements.empty()) {
        FCurrent = -1;
        return;
    }
    FCheckIndex(index, GetCount());
    iDDE* element = FElements[index];
    element->FOnChange.Clear();
    FElements.erase(FElements.begin() + index);
    delete element;
    FAfterRemoval(index);
    FDoChange();
}

void TurDDESet<iDDE>::RemoveTag(uint32_t tag) {
    const int32_t index = FindIndex(tag);
    if (index >= 0) RemoveAt(static_cast<uint32_t>(index));
}

// Gives up the elements without deleting them, unlike Clear; ownership passes to whoever holds the
// pointers.
void TurDDESet<iDDE>::Release() {
    while (!FElements.empty()) {
        FElements.back()->FOnChange.Clear();
        FElements.pop_back();
    }
    FCurrent = -1;
    FDoChange();
}

void TurDDESet<iDDE>::FDestroyAll() {
    while (!FElements.empty()) {
        iDDE* element = FElements.back();
        element->FOnChange.Clear();
        FElements.pop_back();
        delete element;
    }
    FCurrent = -1;
}

void TurDDESet<iDDE>::Clear() {
    FDestroyAll();
    FDoChange();
}

const TurDDESet<iDDE>& TurDDESet<iDDE>::WriteToBuffer(uint8_t* buffer) const {
    uint8_t* position = buffer;
    // WriteTo returns the element, whose size moves the position on; the buffer needs GetSize()
    // bytes in all.
    for (const iDDE* element : FElements) position += element->WriteTo(position)->GetSize();
    return *this;
}

}  // namespace NUV_dicom
