/*
 * Passes a show port's memory calls to its pixel buffer and turns requests for bytes into events.
 * A frame request travels from the buffer through the port to OnLoadFrame; a table request starts
 * in RequestLUT and is closed by UpdateLUTProcessing, after which IsLUTLoaded reports true.
 */
#include "viewer/packages/uAvailableDicomObject.h"

#include "catalogue/uPatientList.h"
#include "viewer/pixels/uLUTProcessing.h"

namespace viewer {

uint64_t TukShowPortBasis::GetPixelsMemorySize() {
    TyxPixelsBuffer* buffer = GetPixelsBuffer();
    return buffer != nullptr ? buffer->GetMemorySize() : 0;
}

uint64_t TukShowPortBasis::AllocatePixels() {
    TyxPixelsBuffer* buffer = GetPixelsBuffer();
    return buffer != nullptr ? buffer->AllocateMainBuffer() : 0;
}

uint64_t TukShowPortBasis::FreePixels() {
    TyxPixelsBuffer* buffer = GetPixelsBuffer();
    return buffer != nullptr ? buffer->FreeMainBuffer() : 0;
}

void TukShowPortBasis::FBindPixelsBuffer(TyxPixelsBuffer* buffer) {
    // The closure belongs to the buffer, so a port that replaces its buffer has to bind the new
    // one again.
    if (buffer != nullptr) buffer->OnRequestFrame.Set<&TukShowPortBasis::FOnPixelsBufferLoad>(this);
}

void TukShowPortBasis::FOnPixelsBufferLoad(const std::string& path, int32_t offset, int32_t length, uint64_t ticket,
                                           TeqSeriesContainerNode* series) {
    OnLoadFrame(path, offset, length, this, ticket, series);
}

bool TyxAvailableDicomObjectBasis::IsLUTLoaded() {
    const TyxLUTProcessing* table = GetLUTProcessing();
    // No table counts as loaded, so such an image does not hold up a package that waits.
    return table == nullptr || table->IsLoaded();
}

void TyxAvailableDicomObjectBasis::RequestLUT() {
    TyxLUTProcessing* table = GetLUTProcessing();
    TeqDICOMFileInfo* record = GetFileInfo();
    if (table == nullptr || record == nullptr) return;
    TeqSeriesContainerNode* series = record->Owner;
    // The two are joined with no separator between them.
    const std::string path = (series != nullptr ? series->Folder : std::string()) + record->FileName;
    OnLoadLUT(path, table->GetLUTOffset(), table->GetLUTSize(), this, table->GetTable(), series);
}

void TyxAvailableDicomObjectBasis::UpdateLUTProcessing() {
    if (TyxLUTProcessing* table = GetLUTProcessing()) table->SetLoaded();
}

}  // namespace viewer
