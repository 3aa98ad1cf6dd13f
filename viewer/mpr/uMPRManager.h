#pragma once
// The MPR state of an MPR package: the slab, the run of consecutive source
// slices from which the three planes are reconstructed, the planes'
// positions, and the conversions that place the cross lines of one plane on
// the other two. The slab start is held in 0 .. sources - length and the
// length in 1 .. sources. A slab move asks the source slices of the new
// slab for their frames; a 30 ms timer then waits until every one of them
// holds its pixels and fires OnSlabLoaded once.
#include <cstdint>

#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/packages/uToolsManager.h"

namespace viewer {

class TojMPRSingleAlgorithmContainer;

class TyxMPRManager : public TyxToolsManagerBasis {
public:
    static constexpr int32_t kSlabInterval = 30;

    // The three planes and the package's source slices, none owned. The
    // slab starts at 0 with length 1 (the memory hooks set the real length
    // before the package is shown).
    TyxMPRManager(TyxAvailableDicomObjectMPR* axial, TyxAvailableDicomObjectMPR* coronal,
                  TyxAvailableDicomObjectMPR* sagittal, const TyxImageList* sources);

    void ApplyToAll() override {}
    void Reset() override {}

    int32_t GetSlabStart() const { return FSlabStart; }
    int32_t GetSlabEnd() const { return FSlabStart + FSlabLength - 1; }
    int32_t GetSlabLength() const { return FSlabLength; }
    int32_t GetSourceCount() const;
    bool IsForward() const { return FForward != 0; }

    // Held in 0 .. sources - length. When it moves: the planes take the new
    // start, are centred, the direction is kept, OnSlabMoved fires and the
    // slab's frames are asked for.
    void SetSlabStart(int32_t start);
    // Held in 1 .. sources; the coronal and sagittal planes take it as their
    // height; the start is held to the new length; then the planes are centred.
    void SetSlabLength(int32_t length);
    // Axial plane to the middle of the slab, coronal and sagittal planes to
    // the middle of their slices.
    void CentrePlanes();

    // The axial plane's slice within the slab.
    int32_t GetAxialPosition() const;
    // Held in 0 .. length - 1.
    void SetAxialPosition(int32_t position);
    int32_t GetCoronalPosition() const;
    void SetCoronalPosition(int32_t position);
    // The coronal plane's last slice.
    int32_t GetCoronalRange() const;
    int32_t GetSagittalPosition() const;
    void SetSagittalPosition(int32_t position);
    int32_t GetSagittalRange() const;

    TojMPRSingleAlgorithmContainer* GetTopAlgorithm();
    TojMPRSingleAlgorithmContainer* GetFrontAlgorithm();
    TojMPRSingleAlgorithmContainer* GetSideAlgorithm();

    // Asks every source slice of the slab for its frame (a buffer that holds
    // it asks for nothing) and starts the slab timer.
    void RequestSlabImages();
    // Every source slice of the slab holds its pixels.
    bool IsSlabLoaded() const;

    // Where one plane's position lies on another plane's canvas (x or y);
    // -1 while that plane has no pixel buffer.
    int32_t GetAxialRowOnSagittal();
    int32_t GetAxialRowOnCoronal();
    int32_t GetSagittalColumnOnAxial();
    int32_t GetSagittalColumnOnCoronal();
    int32_t GetCoronalRowOnAxial();
    int32_t GetCoronalColumnOnSagittal();

    TyxMPRProcessing* GetAxialProcessing() const { return FProcessing(FAxial); }
    TyxMPRProcessing* GetCoronalProcessing() const { return FProcessing(FCoronal); }
    TyxMPRProcessing* GetSagittalProcessing() const { return FProcessing(FSagittal); }

    // Every source slice of the slab holds its pixels.
    platform::EventClosure<> OnSlabLoaded;
    // The slab start changed.
    platform::EventClosure<> OnSlabMoved;

private:
    static TyxMPRProcessing* FProcessing(TyxAvailableDicomObjectMPR* plane) {
        return plane != nullptr ? plane->GetMPRProcessing() : nullptr;
    }
    static int32_t FSliceOf(const TyxMPRProcessing* processing);
    static void FSetSlice(TyxMPRProcessing* processing, int32_t slice);
    // The display point of an image point of a plane; false without a pixel buffer.
    static bool FToCanvas(TyxAvailableDicomObjectMPR* plane, int32_t x, int32_t y, int32_t& canvasX,
                          int32_t& canvasY);
    int32_t FHoldStart(int32_t start) const;
    void FGiveStartToPlanes();
    void FOnTimer();

    platform::Timer FTimer;
    const TyxImageList* FSources;
    TyxAvailableDicomObjectMPR* FAxial;
    TyxAvailableDicomObjectMPR* FCoronal;
    TyxAvailableDicomObjectMPR* FSagittal;
    int32_t FSlabStart = 0;
    uint8_t FForward = 1;
    int32_t FSlabLength = 1;
};

}  // namespace viewer
