/*
 * Carries out the viewing tools on the images of one package. Each call looks up the package's
 * current image anew, reaches its geometry, window/level or measurement list through the image's
 * show port, and changes that object directly, so the settings live with the images and not in the
 * managers. While a manager is synchronised, its changes end in ApplyToAll, which copies the
 * resulting state to the other images. Measurements are never spread that way; instead a cached
 * count of measured images is kept in step with the changes made to the lists.
 */
#include "viewer/packages/uToolsManager.h"

#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uWindowLevel.h"

namespace viewer {

void TyxToolsManagerBasis::SetSynchronize(bool synchronize) {
    // Stored before ApplyToAll, whose overrides test this flag and would otherwise copy nothing.
    FSynchronize = synchronize ? 1 : 0;
    if (synchronize) ApplyToAll();
}

std::string TyxToolsManagerBasis::GetModality() const {
    return FPackage != nullptr ? FPackage->GetModality() : std::string();
}

TyxAvailableDicomObjectBasis* TyxToolsManagerBasis::FCurrentImage() const {
    return FPackage != nullptr ? FPackage->GetCurrentAvailableDicomObject() : nullptr;
}

TyxAvailableDicomObjectBasis* TyxToolsManagerBasis::FImage(int32_t index) const {
    return FPackage != nullptr ? FPackage->GetAvailableDicomObject(index) : nullptr;
}

int32_t TyxToolsManagerBasis::FImageCount() const {
    return FPackage != nullptr ? FPackage->GetAvailableDicomObjectCount() : 0;
}

// A missing image, a missing port and a port without a geometry all end in null, so callers need a
// single test. The two lookups below follow the same pattern.
TyxDicomProcessingBasis* TyxToolsManagerBasis::FGeometryOf(TyxAvailableDicomObjectBasis* image) {
    TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
    return port != nullptr ? port->GetDicomProcessing() : nullptr;
}

TyxWindowLevel* TyxToolsManagerBasis::FWindowLevelOf(TyxAvailableDicomObjectBasis* image) {
    TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
    return port != nullptr ? port->GetWindowLevel() : nullptr;
}

TyxMeasurementBasis* TyxToolsManagerBasis::FMeasurementOf(TyxAvailableDicomObjectBasis* image) {
    TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
    return port != nullptr ? port->GetMeasurement() : nullptr;
}

// Copies the display state as a whole, not just the property that was changed. Both the image
// processing and the zoom manager spread through here, so a synchronised zoom change also hands on
// whatever else CopyDisplayState carries.
void TyxToolsManagerBasis::FSpreadGeometry() {
    const TyxDicomProcessingBasis* current = FCurrentGeometry();
    if (current == nullptr) return;
    for (int32_t i = 0, n = FImageCount(); i < n; ++i) {
        TyxDicomProcessingBasis* geometry = FGeometryOf(FImage(i));
        // The source is skipped so that it is never copied onto itself; images without a geometry
        // are passed over.
        if (geometry != nullptr && geometry != current) geometry->CopyDisplayState(current);
    }
}

// Image processing.

void TyxImageProcessingManager::ApplyToAll() {
    if (IsSynchronize()) FSpreadGeometry();
}

void TyxImageProcessingManager::Reset() {
    if (TyxDicomProcessingBasis* geometry = FCurrentGeometry()) geometry->Reset();
    ApplyToAll();
}

// The lambdas here and in the setters below may capture by reference because FChange runs them at
// once, before the arguments go out of scope.
void TyxImageProcessingManager::Move(int32_t dx, int32_t dy) {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.Pan(dx, dy); });
}

bool TyxImageProcessingManager::GetInvert() const {
    const TyxDicomProcessingBasis* geometry = FCurrentGeometry();
    return geometry != nullptr && geometry->GetInvert();
}

void TyxImageProcessingManager::SetInvert(bool invert) {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.SetInvert(invert); });
}

bool TyxImageProcessingManager::GetOkmera() const {
    const TyxDicomProcessingBasis* geometry = FCurrentGeometry();
    return geometry != nullptr && geometry->GetShowMarks();
}

void TyxImageProcessingManager::SetOkmera(bool show) {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.SetShowMarks(show); });
}

void TyxImageProcessingManager::FlipHorizontal() {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.FlipHorizontal(); });
}

void TyxImageProcessingManager::FlipVertical() {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.FlipVertical(); });
}

void TyxImageProcessingManager::Rotate180() {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.Rotate180(); });
}

void TyxImageProcessingManager::RotateRight90() {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.RotateRight(); });
}

void TyxImageProcessingManager::RotateLeft90() {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.RotateLeft(); });
}

// Resets the whole geometry and writes back what has to stay. The kept values must be read before
// Reset, and a property added to the geometry is lost here unless it is saved and restored as
// well. All of this runs inside one FChange, so the spread happens after the restore and other
// images never receive the half-reset state.
void TyxImageProcessingManager::ResetRotation() {
    FChange([](TyxDicomProcessingBasis& geometry) {
        const float zoom = geometry.GetZoom();
        const int32_t mode = geometry.GetZoomMode();
        const int32_t x = geometry.GetCentreX(), y = geometry.GetCentreY();
        const bool invert = geometry.GetInvert(), marks = geometry.GetShowMarks();
        geometry.Reset();
        geometry.SetZoom(zoom);
        geometry.SetZoomMode(mode);
        geometry.SetCentre(x, y);
        geometry.SetInvert(invert);
        geometry.SetShowMarks(marks);
    });
}

// Window/level.

void TyxWindowLevelManager::ApplyToAll() {
    if (!IsSynchronize()) return;
    const TyxWindowLevel* current = FCurrentWindowLevel();
    // A current image without a window/level, such as a colour one, has nothing to hand on, so the
    // others keep their settings.
    if (current == nullptr) return;
    for (int32_t i = 0, n = FImageCount(); i < n; ++i) {
        TyxWindowLevel* windowLevel = FWindowLevelOf(FImage(i));
        if (windowLevel != nullptr && windowLevel != current) windowLevel->CopyFrom(current);
    }
}

void TyxWindowLevelManager::Reset() {
    TyxWindowLevel* windowLevel = FCurrentWindowLevel();
    if (windowLevel == nullptr) return;
    windowLevel->Reset();
    ApplyToAll();
}

bool TyxWindowLevelManager::IsEnabled() const { return FCurrentWindowLevel() != nullptr; }

int32_t TyxWindowLevelManager::GetWindow() const {
    const TyxWindowLevel* windowLevel = FCurrentWindowLevel();
    return windowLevel != nullptr ? windowLevel->GetWidth() : 0;
}

void TyxWindowLevelManager::SetWindow(int32_t width) {
    FChange([&](TyxWindowLevel& windowLevel) { windowLevel.SetWidth(width); });
}

// Since 0 may also be a real centre, IsEnabled is what tells a missing window/level apart.
int32_t TyxWindowLevelManager::GetLevel() const {
    const TyxWindowLevel* windowLevel = FCurrentWindowLevel();
    return windowLevel != nullptr ? windowLevel->GetCentre() : 0;
}

void TyxWindowLevelManager::SetLevel(int32_t centre) {
    FChange([&](TyxWindowLevel& windowLevel) { windowLevel.SetCentre(centre); });
}

void TyxWindowLevelManager::SelectPreset(int32_t index) {
    FChange([&](TyxWindowLevel& windowLevel) { windowLevel.SelectPreset(index); });
}

int32_t TyxWindowLevelManager::GetPresetCount() const {
    const TyxWindowLevel* windowLevel = FCurrentWindowLevel();
    return windowLevel != nullptr ? windowLevel->GetPresetCount() : 0;
}

// Read from the file record rather than the window/level, so it can answer for a colour image too.
int32_t TyxWindowLevelManager::GetBitsStored() const {
    TyxAvailableDicomObjectBasis* image = FCurrentImage();
    const TeqDICOMFileInfo* record = image != nullptr ? image->GetFileInfo() : nullptr;
    return record != nullptr ? record->BitsStored : 0;
}

// Zoom.

void TyxZoomManager::ApplyToAll() {
    if (IsSynchronize()) FSpreadGeometry();
}

// Makes the same Reset call as the image processing manager on the same geometry object, so it is
// not limited to the zoom.
void TyxZoomManager::Reset() {
    if (TyxDicomProcessingBasis* geometry = FCurrentGeometry()) geometry->Reset();
    ApplyToAll();
}

float TyxZoomManager::GetZoom() const {
    const TyxDicomProcessingBasis* geometry = FCurrentGeometry();
    return geometry != nullptr ? geometry->GetZoom() : 0.0f;
}

void TyxZoomManager::SetZoom(float zoom) {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.SetZoom(zoom); });
}

int32_t TyxZoomManager::GetZoomFixed() const {
    const TyxDicomProcessingBasis* geometry = FCurrentGeometry();
    return geometry != nullptr ? geometry->GetZoomMode() : 0;
}

void TyxZoomManager::SetZoomFixed(int32_t mode) {
    FChange([&](TyxDicomProcessingBasis& geometry) { geometry.SetZoomMode(mode); });
}

// Covers the images the package holds at the time of the call; images put in later are bound only
// by calling it again.
void TyxZoomManager::AttachImages() {
    for (int32_t i = 0, n = FImageCount(); i < n; ++i)
        if (TyxDicomProcessingBasis* geometry = FGeometryOf(FImage(i)))
            geometry->OnZoomChanged.Set<&TyxZoomManager::FOnImageZoomChanged>(this);
}

// Measurements.

void TyxMeasurementManager::SetMonochrome(bool monochrome) {
    // The flag only serves GetMonochrome. IsPixelsValueEnabled asks the current image's list
    // instead, and lists that join the package later do not receive the flag from here.
    FMonochrome = monochrome ? 1 : 0;
    for (int32_t i = 0, n = FImageCount(); i < n; ++i)
        if (TyxMeasurementBasis* list = FMeasurementOf(FImage(i))) list->SetMonochrome(monochrome);
}

bool TyxMeasurementManager::HasMeasurements() const {
    const TyxMeasurementBasis* list = FCurrentList();
    return list != nullptr && list->GetCount() > 0;
}

// Walks the images only while the count is unknown, that is before the first question and after
// ImagesChanged. An image with five measurements adds 1, the same as an image with one.
bool TyxMeasurementManager::HasAnyMeasurements() const {
    if (!FMeasuredImages) {
        int32_t measured = 0;
        for (int32_t i = 0, n = FImageCount(); i < n; ++i) {
            const TyxMeasurementBasis* list = FMeasurementOf(FImage(i));
            if (list != nullptr && list->GetCount() > 0) ++measured;
        }
        FMeasuredImages = measured;
    }
    return *FMeasuredImages > 0;
}

// Compares whether the list was empty before and after the change, because the count is of images,
// not of measurements. Going from 3 measurements to 2 leaves it alone, from 1 to 0 takes one off,
// and from 0 to 1 adds one. A change that touches the lists of other images must not go through
// here, as only the current list is compared.
template <typename Change>
void TyxMeasurementManager::FChangeCurrent(Change change) {
    TyxMeasurementBasis* list = FCurrentList();
    if (list == nullptr) return;
    const bool had = list->GetCount() > 0;
    change(*list);
    const bool has = list->GetCount() > 0;
    // Tests whether a count is known, not whether it is above 0, so a known 0 still rises to 1. An
    // unknown count stays unknown and is taken by the next walk.
    if (FMeasuredImages && had != has) *FMeasuredImages += has ? 1 : -1;
}

bool TyxMeasurementManager::IsPixelsValueEnabled() const {
    const TyxMeasurementBasis* list = FCurrentList();
    return list != nullptr && list->IsMonochromeImage();
}

bool TyxMeasurementManager::IsCalibrationEnabled() const {
    const TyxMeasurementBasis* list = FCurrentList();
    return list != nullptr && list->IsCurrentLine();
}

std::string TyxMeasurementManager::GetCalibrationUnits() const {
    const TyxMeasurementBasis* list = FCurrentList();
    return list != nullptr ? list->GetUnit() : std::string();
}

int32_t TyxMeasurementManager::GetMeasurementType() const {
    const TyxMeasurementBasis* list = FCurrentList();
    return list != nullptr ? list->GetKind() : 0;
}

// Set on all lists and not only the current one, so that the chosen kind still holds after
// stepping to another image.
void TyxMeasurementManager::SetMeasurementType(int32_t kind) {
    for (int32_t i = 0, n = FImageCount(); i < n; ++i)
        if (TyxMeasurementBasis* list = FMeasurementOf(FImage(i))) list->SetKind(kind);
}

void TyxMeasurementManager::Delete() {
    FChangeCurrent([](TyxMeasurementBasis& list) { list.DeleteCurrent(); });
}

void TyxMeasurementManager::ClearActive() {
    FChangeCurrent([](TyxMeasurementBasis& list) { list.ClearAll(); });
}

void TyxMeasurementManager::ClearAll() {
    for (int32_t i = 0, n = FImageCount(); i < n; ++i)
        if (TyxMeasurementBasis* list = FMeasurementOf(FImage(i))) list->ClearAll();
    // After clearing every list the result is known without a walk, even if the count was unknown
    // before.
    FMeasuredImages = 0;
}

void TyxMeasurementManager::ApplyCalibration(bool toAll, float length, const std::string& units) {
    TyxMeasurementBasis* current = FCurrentList();
    if (current == nullptr) return;
    // Must come before the spacings are read below, since they are the outcome of this
    // calibration.
    current->Calibrate(length, units);
    if (!toAll) return;
    const float rowSpacing = current->GetRowSpacing(), columnSpacing = current->GetColumnSpacing();
    for (int32_t i = 0, n = FImageCount(); i < n; ++i) {
        TyxMeasurementBasis* list = FMeasurementOf(FImage(i));
        // The other lists take the finished spacings instead of being calibrated themselves, so
        // they need no active line of their own.
        if (list != nullptr && list != current) list->SetSpacing(rowSpacing, columnSpacing, units);
    }
}

// Goes through FChangeCurrent so that a first measurement begun by the press enters the count.
void TyxMeasurementManager::MouseDown(int32_t x, int32_t y) {
    FChangeCurrent([&](TyxMeasurementBasis& list) { list.MouseDown(x, y); });
}

void TyxMeasurementManager::MouseMove(int32_t dx, int32_t dy) {
    if (TyxMeasurementBasis* list = FCurrentList()) list->MouseMove(dx, dy);
}

void TyxMeasurementManager::MouseUp() {
    if (TyxMeasurementBasis* list = FCurrentList()) list->MouseUp();
}

}  // namespace viewer
