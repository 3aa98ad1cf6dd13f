#pragma once
// The pixel buffer of one MPR plane (axial, coronal or sagittal). Its frame
// is not read from a file: it is computed from the source slices of the MPR
// package around the plane's current slice, one slice (row, column) or a
// slab of several combined by maximum or mean, each uniform or faded, and
// drawn like any grey image with the plane's row aspect factor.
//
// Samples of 1 byte are unsigned; samples of 2 bytes are read, combined and
// compared as signed 16-bit values whatever the plane's pixel representation
// (which only the pixel readout uses). The slab arithmetic is integer
// arithmetic, every division truncating toward zero.
#include <cstdint>

#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/pixels/uMonochromBuffer.h"

namespace viewer {

class TojMPRSingleAlgorithmContainer;
class TyxMPRProcessing;

// Fills a plane's frame memory from the source slices' frame memories (row r,
// column x of a slice at r x its columns + x). A slice outside the list,
// without frame memory, of another sample size or smaller than the plane
// needs reads as 0; a slab that would be empty fills zeros.
//
// Axial: W x H samples from slices p .. end - 1, end = min(p + depth, count).
// Coronal: output row k from slice f + k, its rows p .. end - 1 (end within
// the slice's rows). Sagittal: output row k from slice f + k, output column x
// from the slice's row (rows - 1 - x), columns p, p - 1 .. p - N + 1 with
// N = min(depth, p + 1). In a faded slab value j of N weighs (N - j) / N,
// except in the axial faded maximum, which divides by N - 1.
class TyxFillMPRBuffer {
public:
    // kind: TyxAvailableDicomObjectMPR::kAxial, kCoronal or kSagittal.
    TyxFillMPRBuffer(const TyxImageList* sources, int32_t kind);

    // The plane's slab settings (not owned); without them a fill copies one slice.
    void SetAlgorithm(TojMPRSingleAlgorithmContainer* settings) { FSettings = settings; }
    TojMPRSingleAlgorithmContainer* GetAlgorithm() const { return FSettings; }
    int32_t GetKind() const { return FKind; }

    // Fills the buffer's frame memory (its record's columns x rows, rows top
    // down) for the current position and the first source index (the first
    // source slice of the coronal and sagittal planes' row 0). A depth below 1
    // counts as 1. With flags other than 0 and 1 a slab leaves the memory as it
    // was. False when the buffer has no memory or a sample size other than 1
    // or 2 bytes.
    bool Fill(TyxPixelsBuffer& buffer, int32_t position, int32_t firstSource) const;

private:
    const TyxImageList* FSources;
    int32_t FKind;
    TojMPRSingleAlgorithmContainer* FSettings = nullptr;
};

class TyxMonochromBufferMPR : public TyxMonochromBuffer {
public:
    // The zoom times the aspect factor on either axis; a render outside draws nothing.
    static constexpr float kSmallestScale = 1.0f / 1024;
    static constexpr float kLargestScale = 1024.0f;

    // record: the plane's; owner: the plane's show port (view geometry with
    // the row aspect factor, window/level); plane: the plane's slicing, from
    // which the fill takes its kind, current slice, first source index and
    // slab settings (handed to the fill at once). An MPR plane has no lookup
    // table.
    TyxMonochromBufferMPR(const TeqDICOMFileInfo* record, TyxPixelsBufferOwner* owner, TyxScreenBuffer* screen,
                          const TyxImageList* sources, TyxMPRProcessing* plane);

    // trunc(zoom x visible height x row aspect factor).
    int32_t GetDisplayHeight() const override;
    // Fills the frame memory when it must be rebuilt (no frame yet, a quarter
    // turn changed), the plane's current slice moved since the last fill or
    // the slab settings changed; never asks for frame bytes, so it returns false.
    bool RequestFrame() override;
    // The frame steps of a fresh fill (MONOCHROME1 inversion, row order,
    // turn), the flips, then the visible rectangle by the bilinear walk at
    // every zoom, the row aspect factor on the rows (on the columns while
    // turned). Nothing is drawn while the zoom or the aspect factor is not a
    // positive finite number or their product leaves the scales above.
    bool Render() override;

    // Hands other slab settings to the fill (not owned).
    void SetAlgorithm(TojMPRSingleAlgorithmContainer* settings) { FFill.SetAlgorithm(settings); }
    // The position of the last fill; -1 before the first.
    int32_t GetLastPosition() const { return FLastPosition; }

private:
    float FAspectFactor() const;

    TyxFillMPRBuffer FFill;
    TyxMPRProcessing* FPlane;
    int32_t FLastPosition = -1;
};

}  // namespace viewer
