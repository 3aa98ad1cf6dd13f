#pragma once
// A tag by its two halves, as the constants of uTags.h name them
// (tags::PixelData). The look-ups of a data set, NewDDE and the element
// constructors take it beside their number forms, and it compares with a
// tag number (element->GetTag() == tags::PixelData). It converts to nothing
// by itself, so it cannot be passed as a group or a number by mistake;
// Value() gives the 32-bit number.
#include <cstdint>

namespace NUV_dicom {

struct TDicomTag {
    uint16_t group;
    uint16_t element;

    // The 32-bit tag number, group in the high half.
    constexpr uint32_t Value() const { return (uint32_t{group} << 16) | element; }

    friend constexpr bool operator==(TDicomTag tag, uint32_t number) { return tag.Value() == number; }
    friend constexpr bool operator==(TDicomTag, TDicomTag) = default;
};

}  // namespace NUV_dicom
