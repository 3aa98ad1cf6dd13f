#pragma once
// A data set: an ordered collection of data elements that owns them. It is
// itself a value: the values of items, sequences and encapsulated pixel data
// are data sets, and they pass every size change on to the element holding
// them. FCurrent is a cursor for runs of forward look-ups (FindNext).
//
// The set keeps its size, so that asking a sequence of thousands of items
// for it does not walk every item: appending adds the new element's size,
// every other change sums the elements' own (kept) sizes anew. Once asked
// for, it keeps where each element starts the same way, so that the frames
// of encapsulated pixel data are found without walking the items each time.
#include <cstdint>
#include <vector>

#include "dicom/objects/uDDE.h"
#include "dicom/objects/uTag.h"
#include "dicom/objects/uValueBasis.h"
#include "dicom/objects/uVR.h"

namespace NUV_dicom {

template <class DDE>
class TurDDESet;

template <>
class TurDDESet<iDDE> : public TurValueBasis {
public:
    TurDDESet(int32_t reserve, uint16_t vr);
    ~TurDDESet() override;

    // The sum of the elements' sizes: the bytes WriteToBuffer writes.
    uint32_t GetSize() const override;
    // Sums the size anew, then announces it. The elements' FOnChange calls
    // it; so must code that changes FElements directly, once it is done.
    void FDoChange() override;

    // Where each element starts, counted from the start of the set, then
    // the set's size: GetCount() + 1 entries, ascending. Summed on the first
    // call after a change other than appending, which extends it.
    const std::vector<uint32_t>& GetOffsets() const;

    uint32_t GetCount() const { return static_cast<uint32_t>(FElements.size()); }
    bool IsEmpty() const { return FElements.empty(); }
    // Raises std::out_of_range("vector") past the end.
    iDDE* GetAt(uint32_t index) const;
    iDDE* GetLast() const { return FElements.empty() ? nullptr : FElements.back(); }

    // The scans stop at the first tag above the one wanted, so an element
    // appended out of order after a larger tag is not found.
    iDDE* Find(uint32_t tag) const;
    int32_t FindIndex(uint32_t tag) const;
    // Scans from FCurrent and moves it to the hit.
    iDDE* FindNext(uint32_t tag);
    iDDE* Find(TDicomTag tag) const { return Find(tag.Value()); }
    int32_t FindIndex(TDicomTag tag) const { return FindIndex(tag.Value()); }
    iDDE* FindNext(TDicomTag tag) { return FindNext(tag.Value()); }

    // Each change takes ownership (or hands it back) and announces the new size.
    void Add(iDDE* element);
    // In tag order, after every element of an equal tag.
    void Insert(iDDE* element);
    void InsertAt(uint32_t index, iDDE* element);
    // Takes the element out without destroying it; *out (when given) receives it.
    void Remove(uint32_t index, iDDE** out);
    void RemoveAt(uint32_t index);
    void RemoveTag(uint32_t tag);
    void RemoveTag(TDicomTag tag) { RemoveTag(tag.Value()); }
    // Detaches every element without destroying it; the caller holds them.
    void Release();
    void Clear();

    const TurDDESet& WriteToBuffer(uint8_t* buffer) const;

    std::vector<iDDE*> FElements;
    int32_t FCurrent = -1;

private:
    mutable uint32_t FSize = 0;
    mutable bool FSizeKnown = true;
    mutable std::vector<uint32_t> FOffsets;  // empty until asked for, and after each change but appending

    size_t FScan(size_t from, uint32_t tag) const;
    void FAdopt(iDDE* element);
    void FCheckIndex(uint32_t index, uint32_t limit) const;
    void FAfterRemoval(uint32_t index);
    // Keeps the size and the starts in step with the element just put at index.
    void FAfterInsertion(size_t index);
    void FDestroyAll();
};


// The value of an item (FFFE,E000): its elements, then an Item Delimitation
// Item when the item has undefined length.
class TurDDEItemValue : public TurDDESet<iDDE> {
public:
    explicit TurDDEItemValue(uint16_t vr = VR::Item, int32_t reserve = 0) : TurDDESet(reserve, vr) {}
};

// The value of an SQ element: its items, then a Sequence Delimitation Item
// when the sequence has undefined length.
class TurDDESequenceValue : public TurDDESet<iDDE> {
public:
    explicit TurDDESequenceValue(uint16_t vr = VR::SQ, int32_t reserve = 0) : TurDDESet(reserve, vr) {}
};

}  // namespace NUV_dicom
