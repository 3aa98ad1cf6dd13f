#pragma once
// The base of every value an element holds: its VR code and the event that
// announces a new size to the element.
#include <cstdint>

#include "platform/EventClosure.h"

namespace NUV_dicom {

class TurValueBasis {
public:
    explicit TurValueBasis(uint16_t vr) : FVR(vr) {}
    virtual ~TurValueBasis() = default;
    TurValueBasis(const TurValueBasis&) = delete;
    TurValueBasis& operator=(const TurValueBasis&) = delete;

    // The value's size in bytes on the wire.
    virtual uint32_t GetSize() const = 0;

    uint16_t GetVR() const { return FVR; }

    // Announces the current size to OnChange, when it is bound. Data sets
    // first sum their size anew from their elements.
    virtual void FDoChange() { OnChange(GetSize()); }

    uint16_t FVR;
    // Bound by the owning element to keep its header length in step.
    platform::EventClosure<uint32_t> OnChange;
};

}  // namespace NUV_dicom
