/*
 * Moves a slab, a run of consecutive source images, through a series and keeps three plane views
 * in step with it. A new start or length is clamped to the series, applied to the planes and
 * followed by recentring. A changed start also requests the slab's frames and starts a timer,
 * which polls until they are there and then calls OnSlabLoaded. Other methods read or set the
 * slice of each plane and convert it to a canvas row or column on another plane. Null planes are
 * tolerated: reads then give a neutral value and writes do nothing.
 */
#include "viewer/mpr/uMPRManager.h"

#include <algorithm>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/mpr/uMPRProcessing.h"
#include "viewer/measurements/uShapeCoordinatesProcessing.h"

namespace viewer {

TyxMPRManager::TyxMPRManager(TyxAvailableDicomObjectMPR* axial, TyxAvailableDicomObjectMPR* coronal,
                             TyxAvailableDicomObjectMPR* sagittal, const TyxImageList* sources)
    : TyxToolsManagerBasis(nullptr), FSources(sources), FAxial(axial), FCoronal(coronal), FSagittal(sagittal) {
    FTimer.SetInterval(kSlabInterval);
    FTimer.SetEnabled(false);
    FTimer.OnTimer.Set<&TyxMPRManager::FOnTimer>(this);
    // One image to begin with, or 0 when there are no sources.
    FSlabLength = std::min(1, GetSourceCount());
}

int32_t TyxMPRManager::GetSourceCount() const { return FSources != nullptr ? int32_t(FSources->size()) : 0; }

int32_t TyxMPRManager::FSliceOf(const TyxMPRProcessing* processing) {
    return processing != nullptr ? processing->GetCurrentSlice() : 0;
}

void TyxMPRManager::FSetSlice(TyxMPRProcessing* processing, int32_t slice) {
    if (processing != nullptr) processing->SetCurrentSlice(slice);
}

// Keeps the whole slab inside the series: with 100 sources and a length of 20, a start of 95
// becomes 80.
int32_t TyxMPRManager::FHoldStart(int32_t start) const {
    return std::max(0, std::min(start, GetSourceCount() - FSlabLength));
}

void TyxMPRManager::FGiveStartToPlanes() {
    for (TyxAvailableDicomObjectMPR* plane : {FAxial, FCoronal, FSagittal})
        if (TyxMPRProcessing* processing = FProcessing(plane)) processing->SetFirstSourceIndex(FSlabStart);
}

void TyxMPRManager::SetSlabStart(int32_t start) {
    const int32_t old = FSlabStart;
    FSlabStart = FHoldStart(start);
    // A start clamped back to its old value ends here, so no recentring, event or frame request
    // follows.
    if (FSlabStart == old) return;
    // FSlabStart must already hold the new value, because this call and CentrePlanes both read it.
    FGiveStartToPlanes();
    CentrePlanes();
    FForward = old < FSlabStart ? 1 : 0;
    OnSlabMoved();
    RequestSlabImages();
}

void TyxMPRManager::SetSlabLength(int32_t length) {
    // The length lies between 1 and the source count, or is 0 without sources: with 10 sources, 0
    // becomes 1 and 15 becomes 10.
    FSlabLength = std::max(std::min(1, GetSourceCount()), std::min(length, GetSourceCount()));
    for (TyxAvailableDicomObjectMPR* plane : {FAxial, FCoronal, FSagittal})
        if (plane != nullptr) plane->SetRowCount(FSlabLength);
    // A longer slab may not fit at the old start: with 100 sources and a start of 90, growing to
    // 20 pulls the start back to 80.
    const int32_t start = FHoldStart(FSlabStart);
    if (start != FSlabStart) {
        FSlabStart = start;
        FGiveStartToPlanes();
    }
    CentrePlanes();
}

void TyxMPRManager::CentrePlanes() {
    // Axial slices are numbered over the whole series, so the start is added: start 40 and length
    // 20 give slice 50. The other two planes count from 0 within their own range and take half of
    // it.
    FSetSlice(GetAxialProcessing(), FSlabStart + FSlabLength / 2);
    if (TyxMPRProcessing* coronal = GetCoronalProcessing()) coronal->SetCurrentSlice(GetCoronalRange() / 2);
    if (TyxMPRProcessing* sagittal = GetSagittalProcessing()) sagittal->SetCurrentSlice(GetSagittalRange() / 2);
}

int32_t TyxMPRManager::GetAxialPosition() const { return FSliceOf(GetAxialProcessing()) - FSlabStart; }

void TyxMPRManager::SetAxialPosition(int32_t position) {
    // The position counts from the slab's start. For an empty slab the upper limit is -1, and the
    // outer max brings the result back to 0.
    position = std::max(0, std::min(position, FSlabLength - 1));
    FSetSlice(GetAxialProcessing(), FSlabStart + position);
}

int32_t TyxMPRManager::GetCoronalPosition() const { return FSliceOf(GetCoronalProcessing()); }

void TyxMPRManager::SetCoronalPosition(int32_t position) { FSetSlice(GetCoronalProcessing(), position); }

int32_t TyxMPRManager::GetCoronalRange() const {
    const TyxMPRProcessing* coronal = GetCoronalProcessing();
    return coronal != nullptr ? coronal->GetSliceCount() - 1 : 0;
}

int32_t TyxMPRManager::GetSagittalPosition() const { return FSliceOf(GetSagittalProcessing()); }

void TyxMPRManager::SetSagittalPosition(int32_t position) { FSetSlice(GetSagittalProcessing(), position); }

int32_t TyxMPRManager::GetSagittalRange() const {
    const TyxMPRProcessing* sagittal = GetSagittalProcessing();
    return sagittal != nullptr ? sagittal->GetSliceCount() - 1 : 0;
}

TojMPRSingleAlgorithmContainer* TyxMPRManager::GetTopAlgorithm() {
    TyxMPRProcessing* processing = GetAxialProcessing();
    return processing != nullptr ? processing->GetAlgorithm() : nullptr;
}

TojMPRSingleAlgorithmContainer* TyxMPRManager::GetFrontAlgorithm() {
    TyxMPRProcessing* processing = GetCoronalProcessing();
    return processing != nullptr ? processing->GetAlgorithm() : nullptr;
}

TojMPRSingleAlgorithmContainer* TyxMPRManager::GetSideAlgorithm() {
    TyxMPRProcessing* processing = GetSagittalProcessing();
    return processing != nullptr ? processing->GetAlgorithm() : nullptr;
}

void TyxMPRManager::RequestSlabImages() {
    for (int32_t i = FSlabStart; i <= GetSlabEnd() && i < GetSourceCount(); ++i) {
        TukShowPortBasis* port = (*FSources)[size_t(i)]->GetShowPort();
        TyxPixelsBuffer* buffer = port != nullptr ? port->GetPixelsBuffer() : nullptr;
        if (buffer != nullptr) buffer->RequestFrame();
    }
    FTimer.SetEnabled(true);
}

bool TyxMPRManager::IsSlabLoaded() const {
    for (int32_t i = FSlabStart; i <= GetSlabEnd() && i < GetSourceCount(); ++i) {
        TukShowPortBasis* port = (*FSources)[size_t(i)]->GetShowPort();
        TyxPixelsBuffer* buffer = port != nullptr ? port->GetPixelsBuffer() : nullptr;
        // An image without a port or buffer counts as not loaded, so polling goes on.
        if (buffer == nullptr || buffer->GetState() == TyxPixelsBuffer::kNoFrame) return false;
    }
    return true;
}

void TyxMPRManager::FOnTimer() {
    // The timer is stopped before the test and not touched after OnSlabLoaded, so a slab request
    // made from that handler leaves it running for the new slab.
    FTimer.SetEnabled(false);
    if (IsSlabLoaded())
        OnSlabLoaded();
    else
        FTimer.SetEnabled(true);
}

// Converts an image point of the plane to its canvas. canvasX and canvasY are written only on
// success; without a geometry object the aspect factor is 1.
bool TyxMPRManager::FToCanvas(TyxAvailableDicomObjectMPR* plane, int32_t x, int32_t y, int32_t& canvasX,
                              int32_t& canvasY) {
    TukShowPortBasis* port = plane != nullptr ? plane->GetShowPort() : nullptr;
    const TyxPixelsBuffer* buffer = port != nullptr ? port->GetPixelsBuffer() : nullptr;
    if (buffer == nullptr) return false;
    const TyxDicomProcessingBasis* geometry = port->GetDicomProcessing();
    const TPoint point = TukShapeCoordinatesProcessing(buffer, geometry != nullptr ? geometry->GetAspectFactor() : 1.0f)
                             .ImageToScreen(x, y);
    canvasX = point.x;
    canvasY = point.y;
    return true;
}

int32_t TyxMPRManager::GetAxialRowOnSagittal() {
    int32_t x = 0, y = 0;
    // Uses the position within the slab, not the series slice: slice 50 with a start of 40 is
    // image row 10 before conversion. The result is -1 when the plane has no pixel buffer.
    return FToCanvas(FSagittal, 0, GetAxialPosition(), x, y) ? y : -1;
}

int32_t TyxMPRManager::GetAxialRowOnCoronal() {
    int32_t x = 0, y = 0;
    return FToCanvas(FCoronal, 0, GetAxialPosition(), x, y) ? y : -1;
}

int32_t TyxMPRManager::GetSagittalColumnOnAxial() {
    int32_t x = 0, y = 0;
    return FToCanvas(FAxial, GetSagittalPosition(), 0, x, y) ? x : -1;
}

int32_t TyxMPRManager::GetSagittalColumnOnCoronal() {
    int32_t x = 0, y = 0;
    return FToCanvas(FCoronal, GetSagittalPosition(), 0, x, y) ? x : -1;
}

int32_t TyxMPRManager::GetCoronalRowOnAxial() {
    int32_t x = 0, y = 0;
    return FToCanvas(FAxial, 0, GetCoronalPosition(), x, y) ? y : -1;
}

int32_t TyxMPRManager::GetCoronalColumnOnSagittal() {
    const TeqDICOMFileInfo* record = FSagittal != nullptr ? FSagittal->GetFileInfo() : nullptr;
    const int32_t columns = record != nullptr ? record->Columns : 0;
    int32_t x = 0, y = 0;
    // Coronal positions run against the sagittal columns, hence the subtraction: with 512 columns,
    // position 100 maps to image column 412.
    return FToCanvas(FSagittal, columns - GetCoronalPosition(), 0, x, y) ? x : -1;
}

}  // namespace viewer
