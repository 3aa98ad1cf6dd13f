#pragma once
// Handles over the elements of an item (TurTags) and the items of a sequence
// (TurItems). A handle owns nothing and lives on the caller's stack; the
// delimiter at the end of an undefined-length set is not counted.
#include <cstdint>

#include "dicom/objects/uDDESet.h"

namespace NUV_dicom {

class TurTags {
public:
    explicit TurTags(TurDDESet<iDDE>* set) : FSet(set) {}
    uint32_t GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    iDDE* Find(uint32_t tag) const { return FSet->Find(tag); }

    TurDDESet<iDDE>* FSet;
};

class TurItems {
public:
    explicit TurItems(TurDDESet<iDDE>* set) : FSet(set) {}
    uint32_t GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    // The data set of item i; past the end raises std::out_of_range, an
    // element that is not an item raises TurAssertion.
    TurDDEItemValue* GetItem(uint32_t index) const;
    // Takes every item out without destroying it (the caller holds them) and
    // keeps the sequence delimiter.
    void Clear();

    TurDDESet<iDDE>* FSet;
};

}  // namespace NUV_dicom
