#pragma once
// Encapsulated pixel data and the handles over its frames.
//
// The value of (7FE0,0010) with undefined length is a set of items: item 0
// the Basic Offset Table (a TurCVArray<uint32_t,TurLEV>, one entry per
// frame, possibly none), then the fragment items (byte arrays, VR "no" or
// the padded "NO"), then the Sequence Delimitation Item. The offset of a
// fragment item is the sum of the whole sizes of the fragment items before
// it; entry k is the offset of frame k's first fragment item. With an empty
// table all fragments make one frame.
#include <cstdint>
#include <vector>

#include "dicom/objects/uDDESet.h"

namespace NUV_dicom {

class TurFrame;

class TurFrames {
public:
    explicit TurFrames(TurDDESet<iDDE>* set) : FSet(set) {}

    // Frames: the table's entry count, or 1 when the table is empty and a
    // fragment is present. These three raise std::out_of_range on an empty set.
    uint32_t GetCount() const;
    bool HasOffsetTable() const;
    // True when the table's entries ascend and each falls on the start of a
    // fragment item; a table that points into the fragments cannot say where
    // frames start. True for an empty table.
    bool OffsetsFallOnItemStarts() const;
    // Entry i of the table, 0 when there is no such entry.
    uint32_t GetOffset(uint32_t index) const;
    // A new last frame: its entry is the end of all fragments. A handle whose
    // frame is given no fragment takes its entry back when it is released.
    // A set of fewer than two items raises std::out_of_range.
    TurFrame AddFrame();
    // The bytes of one frame.
    struct TFrameBytes {
        uint32_t length;
        const void* data;
    };
    // Adds a last frame of one fragment for each, padded to even as
    // AddFragment pads: what AddFrame().AddFragment(length, data, pad) for
    // each in turn makes, in time linear in their number (adding them one
    // by one sums the set anew for each frame). Raises as AddFrame does.
    void AppendFrames(const std::vector<TFrameBytes>& frames, bool pad);

    TurDDESet<iDDE>* FSet;

private:
    friend class TurFrame;
    // The table of item 0, null when item 0 holds no table.
    TurCVArray<uint32_t, TurLEV>* FTable() const;
    uint32_t FEntryCount() const;
    // The summed sizes of all fragment items.
    uint32_t FFragmentsEnd() const;
    // The first item i in [1, last) whose offset from item 1 is at least
    // `position`; last when there is none.
    uint32_t FItemAt(uint32_t position, uint32_t last) const;
};

class TurFrame {
public:
    TurFrame(const TurFrames* frames, int32_t index) : FSet(frames->FSet), FIndex(index) {}
    TurFrame(TurFrame&& other) noexcept;
    TurFrame(const TurFrame&) = delete;
    TurFrame& operator=(const TurFrame&) = delete;
    TurFrame& operator=(TurFrame&&) = delete;
    ~TurFrame();

    uint32_t GetFragmentCount() const;
    // The fragment item j of the frame; its header and value sizes say where
    // its bytes lie in a written file.
    iDDE* GetFragment(uint32_t index) const;
    // The index in the set of the frame's first fragment item: fragment j is
    // item GetFirstItem() + j.
    uint32_t GetFirstItem() const { return FFirstFragmentItem(); }
    // The encoded bytes of the frame: the fragments' value sizes (pad bytes counted).
    uint32_t GetSize() const;
    // Adds a fragment of `length` bytes after the frame's last one; with pad
    // it is padded to even ("NO") when the frame would end odd. Later
    // frames' entries move by the new item's size.
    TurFrame& AddFragment(uint32_t length, const void* data, bool pad);

    TurDDESet<iDDE>* FSet;
    int32_t FIndex;

private:
    friend class TurFrames;
    struct TItems {
        uint32_t first, last;  // [first, last)
    };

    uint32_t FStart() const;
    uint32_t FEnd() const;
    // The frame's fragment items: those whose offsets lie in [start, end).
    TItems FFragmentItems() const;
    uint32_t FFirstFragmentItem() const;

    bool FOwnsEntry = false;  // made by AddFrame: the entry goes if no fragment comes
};

// The value of encapsulated pixel data; FFrames looks at this very set.
class TurEPDValue : public TurDDESet<iDDE> {
public:
    explicit TurEPDValue(uint16_t vr = VR::OB, int32_t reserve = 0) : TurDDESet(reserve, vr), FFrames(this) {}

    TurFrames FFrames;
};

}  // namespace NUV_dicom
