/*
 * Joins an image record with the show port that displays it, and for MPR planes makes the record
 * as well. An ordinary image or source slice borrows its record, makes its port, then makes a
 * table if the record calls for one. A plane copies the first source slice's record, lets its own
 * kind fill in size, spacing and direction, and then makes its port over the shared source list.
 * Borrowed records and the source list must outlive the objects made here.
 */
#include "viewer/packages/uAvailableDicomObjectUsual.h"

#include <cmath>

#include "viewer/mpr/uMPRProcessing.h"

namespace viewer {

namespace {

bool IsGrey(const TeqDICOMFileInfo* record) {
    return record->Photometric == kMonochrome1 || record->Photometric == kMonochrome2;
}

}  // namespace

TyxAvailableDicomObjectUsual::TyxAvailableDicomObjectUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                           TyxScreenBuffer* screen, TukPortOverlays* overlays)
    : TyxAvailableDicomObjectUsual(record, screen, overlays, false) {}

TyxAvailableDicomObjectUsual::TyxAvailableDicomObjectUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                           TyxScreenBuffer* screen, TukPortOverlays* overlays,
                                                           bool container)
    : FRecord(record) {
    FSetUp(screen, overlays, container);
}

// The port reads the object's table: the port goes first.
TyxAvailableDicomObjectUsual::~TyxAvailableDicomObjectUsual() { FPort.reset(); }

void TyxAvailableDicomObjectUsual::FSetUp(TyxScreenBuffer* screen, TukPortOverlays* overlays, bool container) {
    if (container)
        FPort = std::make_unique<TukShowPortMPRContainer>(this, screen, overlays);
    else
        FPort = std::make_unique<TukShowPortUsual>(this, screen, overlays);
    // Without a record the object still has a port, but no table, and GetFileInfo returns null.
    if (FRecord == nullptr) return;
    FPort->SetPixelRepresentation(FRecord->PixelRepresentation);
    // A colour image gets no table even if its record has entries. FTable then stays null, and
    // IsLUTLoaded is true at once.
    if (IsGrey(FRecord) && FRecord->LutEntryCount != 0) FTable = std::make_unique<TyxLUTProcessing>(FRecord);
}

void TyxAvailableDicomObjectUsual::UpdateLUTProcessing() {
    if (FTable == nullptr) return;
    // Marked first, so that the port is handed a table that already counts as loaded.
    FTable->SetLoaded();
    FPort->SetLUTProcessing(FTable.get());
}

TyxAvailableDicomObjectMPRContainer::TyxAvailableDicomObjectMPRContainer(
    TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen, TukPortOverlays* overlays)
    : TyxAvailableDicomObjectUsual(record, screen, overlays, true) {}

// The planes.

TyxAvailableDicomObjectMPRPlane::TyxAvailableDicomObjectMPRPlane(TyxScreenBuffer*, const TyxImageList* sources,
                                                                 int32_t kind, TukPortOverlays*)
    : FSources(sources), FKind(kind) {}

// The port was made over this object and its sources, so it goes while the record still exists.
TyxAvailableDicomObjectMPRPlane::~TyxAvailableDicomObjectMPRPlane() { FPort.reset(); }

// Tries three sources in turn and takes the first result above 0. With a stored spacing of 0 and
// slice locations -20 and -17.5 it returns 2.5. Just the first two slices are measured, so the
// result fits the whole series if the slices are evenly spaced.
float TyxAvailableDicomObjectMPRPlane::FGetSliceSpacing(const TyxImageList* sources) {
    if (sources == nullptr || sources->empty()) return 0.0f;
    const TeqDICOMFileInfo* first = (*sources)[0]->GetFileInfo();
    if (first == nullptr) return 0.0f;
    // The sign is dropped, so -5 gives 5. Zero and NaN both fail the test below and lead on to the
    // slice positions.
    const float spacing = std::fabs(first->SpacingBetweenSlices);
    if (spacing > 0) return spacing;
    if (sources->size() < 2 || (*sources)[1]->GetFileInfo() == nullptr) return 0.0f;
    const TeqDICOMFileInfo* second = (*sources)[1]->GetFileInfo();
    const float located = std::fabs(second->SliceLocation - first->SliceLocation);
    if (located > 0) return located;
    // Slices without a location (it is optional): the distance of their positions.
    double squares = 0.0;
    // Positions (0, 0, 0) and (3, 0, 4) give 5. The sum is kept in double, where squares of float
    // coordinates cannot overflow; a NaN or infinite coordinate ends as 0 below.
    for (size_t i = 0; i < first->ImagePosition.size(); ++i) {
        const double d = double(second->ImagePosition[i]) - double(first->ImagePosition[i]);
        squares += d * d;
    }
    const float distance = float(std::sqrt(squares));
    return std::isfinite(distance) ? distance : 0.0f;
}

void TyxAvailableDicomObjectMPRPlane::FCreateFileInfo() {
    const TeqDICOMFileInfo* source =
        FSources != nullptr && !FSources->empty() ? (*FSources)[0]->GetFileInfo() : nullptr;
    // An empty source list still yields a record, so FSetUp and SetRowCount can use FRecord
    // without a null check. FillPlaneGeometry is skipped in this case.
    if (source == nullptr) {
        FRecord = std::make_unique<TojDICOMFileInfoWithPixelRepresentation>();
        return;
    }
    // GetFileInfo returns the base type. Whichever way the copy is made, the result has the pixel
    // representation that FSetUp hands to the port.
    const auto* typed = dynamic_cast<const TojDICOMFileInfoWithPixelRepresentation*>(source);
    FRecord = typed != nullptr ? typed->Clone() : std::make_unique<TojDICOMFileInfoWithPixelRepresentation>(*source);
    TeqDICOMFileInfo& plane = *FRecord;
    // A plane is computed from many slices and has no bytes in a file, so the name, offsets and
    // frame lists copied from the source slice are cleared. Fields that are not set here or in
    // FillPlaneGeometry keep the source slice's values.
    plane.FileName.clear();
    plane.FrameCount = 1;
    plane.AreaShape = NUV_dicom::kAreaRectangular;
    plane.AreaLeft = 0;
    plane.AreaTop = 0;
    // The edges are inclusive indexes: 512 columns give 511.
    plane.AreaRight = source->Columns - 1;
    plane.AreaBottom = source->Rows - 1;
    plane.ImageType = "MPR";
    plane.Compression = kUncompressed;
    plane.PlanarConfiguration = 0;
    plane.InstanceNumber.clear();
    plane.ImageTime.clear();
    plane.SliceLocation = 0.0f;
    plane.SliceThickness = -1.0f;
    plane.SpacingBetweenSlices = 0.0f;
    plane.CineInterval = -1;
    plane.DisplayInterval = -1;
    // A plane has no table of its own: GetLUTProcessing is inherited from the base and returns
    // null.
    plane.LutEntryCount = 0;
    plane.LutFirstValue = 0;
    plane.LutDataOffset = -1;
    plane.IconPixelDataOffset = -1;
    plane.FrameLengths.clear();
    plane.FrameOffsets.clear();
    // The package finds the modality through Owner, and in an MPR package it asks a plane for it.
    plane.Owner = source->Owner;
    FillPlaneGeometry(*source, plane);
}

// Reaches the pure virtual FillPlaneGeometry through FCreateFileInfo, so each final class calls it
// from its own constructor. Called from the plane base's constructor, the override would not be in
// place yet. The record is made before the port, which is given this object.
void TyxAvailableDicomObjectMPRPlane::FSetUp(TyxScreenBuffer* screen, TukPortOverlays* overlays) {
    FCreateFileInfo();
    FPort = std::make_unique<TukShowPortMPR>(this, screen, FSources, FKind, overlays);
    FPort->SetPixelRepresentation(FRecord->PixelRepresentation);
    if (TyxMPRProcessing* plane = FPort->GetMPRProcessing()) plane->SetCurrentSlice(0);
}

void TyxAvailableDicomObjectMPRPlane::SetRowCount(int32_t rows) {
    if (FKind == kAxial) return;
    // Record and view geometry both hold the height and have to change together.
    FRecord->Rows = rows;
    FPort->GetDicomProcessingMPR()->SetRowCount(rows);
}

TyxAvailableDicomObjectMPRTop::TyxAvailableDicomObjectMPRTop(TyxScreenBuffer* screen, const TyxImageList* sources,
                                                             TukPortOverlays* overlays)
    : TyxAvailableDicomObjectMPRPlane(screen, sources, kAxial, overlays) {
    FSetUp(screen, overlays);
}

// The axial plane lies in the plane of the source slices, so their size, spacing and directions
// carry over unchanged.
void TyxAvailableDicomObjectMPRTop::FillPlaneGeometry(const TeqDICOMFileInfo& source, TeqDICOMFileInfo& plane) {
    plane.Rows = source.Rows;
    plane.Columns = source.Columns;
    plane.RowSpacing = source.RowSpacing;
    plane.ColumnSpacing = source.ColumnSpacing;
    plane.RowCosines = source.RowCosines;
    plane.ColumnCosines = source.ColumnCosines;
}

TyxAvailableDicomObjectMPRFront::TyxAvailableDicomObjectMPRFront(TyxScreenBuffer* screen,
                                                                 const TyxImageList* sources,
                                                                 TukPortOverlays* overlays)
    : TyxAvailableDicomObjectMPRPlane(screen, sources, kCoronal, overlays) {
    FSetUp(screen, overlays);
}

// Each source slice supplies one row, so the row spacing is the distance between slices: 120
// slices of 512 columns, 2.5 apart, make 120 rows of 512 columns with row spacing 2.5. The
// directions are fixed patient axes, not taken from the source: rows run along +x, columns along
// -z.
void TyxAvailableDicomObjectMPRFront::FillPlaneGeometry(const TeqDICOMFileInfo& source, TeqDICOMFileInfo& plane) {
    plane.Rows = int32_t(FSources->size());
    plane.Columns = source.Columns;
    plane.RowSpacing = FGetSliceSpacing(FSources);
    plane.ColumnSpacing = source.ColumnSpacing;
    plane.RowCosines = {1.0f, 0.0f, 0.0f};
    plane.ColumnCosines = {0.0f, 0.0f, -1.0f};
}

TyxAvailableDicomObjectMPRSide::TyxAvailableDicomObjectMPRSide(TyxScreenBuffer* screen, const TyxImageList* sources,
                                                               TukPortOverlays* overlays)
    : TyxAvailableDicomObjectMPRPlane(screen, sources, kSagittal, overlays) {
    FSetUp(screen, overlays);
}

// The source's rows become this plane's columns, together with their spacing: 120 slices of 400
// rows and 512 columns make 120 rows of 400 columns. Rows run along -y, from back to front, and
// columns along -z, from head to foot.
void TyxAvailableDicomObjectMPRSide::FillPlaneGeometry(const TeqDICOMFileInfo& source, TeqDICOMFileInfo& plane) {
    plane.Rows = int32_t(FSources->size());
    plane.Columns = source.Rows;
    plane.RowSpacing = FGetSliceSpacing(FSources);
    plane.ColumnSpacing = source.RowSpacing;
    plane.RowCosines = {0.0f, -1.0f, 0.0f};
    plane.ColumnCosines = {0.0f, 0.0f, -1.0f};
}

// The factory.

std::unique_ptr<TyxAvailableDicomObjectBasis> TyxAvailableDicomObjectFactory::MakeUsual(
    TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen) {
    return std::make_unique<TyxAvailableDicomObjectUsual>(record, screen, FOverlays);
}

std::unique_ptr<TyxAvailableDicomObjectBasis> TyxAvailableDicomObjectFactory::MakeMPRContainer(
    TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen) {
    return std::make_unique<TyxAvailableDicomObjectMPRContainer>(record, screen, FOverlays);
}

std::unique_ptr<TyxAvailableDicomObjectMPR> TyxAvailableDicomObjectFactory::MakeMPRPlane(
    int32_t kind, TyxScreenBuffer* screen, const TyxImageList* sources) {
    if (kind == TyxAvailableDicomObjectMPR::kCoronal)
        return std::make_unique<TyxAvailableDicomObjectMPRFront>(screen, sources, FOverlays);
    if (kind == TyxAvailableDicomObjectMPR::kSagittal)
        return std::make_unique<TyxAvailableDicomObjectMPRSide>(screen, sources, FOverlays);
    // Any kind other than coronal and sagittal ends here as an axial plane, so the result is not
    // null.
    return std::make_unique<TyxAvailableDicomObjectMPRTop>(screen, sources, FOverlays);
}

}  // namespace viewer
