#pragma once
// The per-package state of each viewing tool. A tool state works on the
// package's current image (the image of its shown list at the navigator's
// current index) and, while its synchronise flag is set, copies each change
// to every image of the package. With no current image (an empty package,
// or a navigator without images) the operations do nothing and the getters
// answer 0, false or an empty text.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/EventClosure.h"

namespace viewer {

class TyxAvailableDicomObjectBasis;
class TyxDicomPackageBasis;
class TyxDicomProcessingBasis;
class TyxMeasurementBasis;
class TyxWindowLevel;

class TyxToolsManagerBasis {
public:
    // package may be null (the MPR state): then there is no current image.
    explicit TyxToolsManagerBasis(TyxDicomPackageBasis* package) : FPackage(package) {}
    virtual ~TyxToolsManagerBasis() = default;
    TyxToolsManagerBasis(const TyxToolsManagerBasis&) = delete;
    TyxToolsManagerBasis& operator=(const TyxToolsManagerBasis&) = delete;

    // When synchronised: the current image's setting to every image.
    virtual void ApplyToAll() = 0;
    virtual void Reset() = 0;

    // Stores the flag; switching on applies the current setting to all at once.
    void SetSynchronize(bool synchronize);
    bool IsSynchronize() const { return FSynchronize != 0; }
    std::string GetModality() const;

protected:
    TyxAvailableDicomObjectBasis* FCurrentImage() const;
    TyxAvailableDicomObjectBasis* FImage(int32_t index) const;
    int32_t FImageCount() const;
    static TyxDicomProcessingBasis* FGeometryOf(TyxAvailableDicomObjectBasis* image);
    static TyxWindowLevel* FWindowLevelOf(TyxAvailableDicomObjectBasis* image);
    static TyxMeasurementBasis* FMeasurementOf(TyxAvailableDicomObjectBasis* image);
    TyxDicomProcessingBasis* FCurrentGeometry() const { return FGeometryOf(FCurrentImage()); }
    // The whole view geometry of the current image to every other image.
    void FSpreadGeometry();
    // Changes the current image's geometry, then ApplyToAll; nothing without one.
    template <typename Change>
    void FChange(Change change) {
        TyxDicomProcessingBasis* geometry = FCurrentGeometry();
        if (geometry == nullptr) return;
        change(*geometry);
        ApplyToAll();
    }

    uint8_t FSynchronize = 0;
    TyxDicomPackageBasis* FPackage;
};

// Orientation, flips, inversion, lung CAD marks and pan.
class TyxImageProcessingManager : public TyxToolsManagerBasis {
public:
    using TyxToolsManagerBasis::TyxToolsManagerBasis;

    void ApplyToAll() override;
    // The current geometry reset, then spread.
    void Reset() override;

    void Move(int32_t dx, int32_t dy);
    bool GetInvert() const;
    void SetInvert(bool invert);
    bool GetOkmera() const;
    void SetOkmera(bool show);
    void FlipHorizontal();
    void FlipVertical();
    void Rotate180();
    void RotateRight90();
    void RotateLeft90();
    // Unturned and unflipped; zoom, pan, inversion and marks stay.
    void ResetRotation();

    bool IsRotate90Enabled() const { return FRotate90Enabled != 0; }
    void SetRotate90Enabled(bool enabled) { FRotate90Enabled = enabled ? 1 : 0; }
    bool IsOkmeraEnabled() const { return FOkmeraEnabled != 0; }
    void SetOkmeraEnabled(bool enabled) { FOkmeraEnabled = enabled ? 1 : 0; }

private:
    uint8_t FRotate90Enabled = 1;
    uint8_t FOkmeraEnabled = 1;
};

// Window width and centre of grey images; colour images have none.
class TyxWindowLevelManager : public TyxToolsManagerBasis {
public:
    using TyxToolsManagerBasis::TyxToolsManagerBasis;

    void ApplyToAll() override;
    void Reset() override;

    // The current image has a window/level.
    bool IsEnabled() const;
    int32_t GetWindow() const;
    void SetWindow(int32_t width);
    int32_t GetLevel() const;
    void SetLevel(int32_t centre);
    void SelectPreset(int32_t index);
    int32_t GetPresetCount() const;
    // Bits stored of the current image's record.
    int32_t GetBitsStored() const;

private:
    TyxWindowLevel* FCurrentWindowLevel() const { return FWindowLevelOf(FCurrentImage()); }
    template <typename Change>
    void FChange(Change change) {
        TyxWindowLevel* windowLevel = FCurrentWindowLevel();
        if (windowLevel == nullptr) return;
        change(*windowLevel);
        ApplyToAll();
    }
};

// Zoom and zoom mode.
class TyxZoomManager : public TyxToolsManagerBasis {
public:
    using TyxToolsManagerBasis::TyxToolsManagerBasis;

    void ApplyToAll() override;
    void Reset() override;

    float GetZoom() const;
    // Bounded to 0.1 .. 10.0 by the geometry.
    void SetZoom(float zoom);
    int32_t GetZoomFixed() const;
    void SetZoomFixed(int32_t mode);
    // Binds the zoom report of every shown image's geometry (an automatic
    // fit changed its zoom) to OnZoomChanged.
    void AttachImages();

    platform::EventClosure<> OnZoomChanged;

private:
    void FOnImageZoomChanged() { OnZoomChanged(); }
};

// The measurement lists, one per image; never synchronised.
class TyxMeasurementManager : public TyxToolsManagerBasis {
public:
    using TyxToolsManagerBasis::TyxToolsManagerBasis;

    void ApplyToAll() override {}
    void Reset() override {}

    bool GetMonochrome() const { return FMonochrome != 0; }
    // Stored and set on every image's list.
    void SetMonochrome(bool monochrome);
    bool HasMeasurements() const;
    // Some image has a measurement: answered from a count of the images
    // that have one, which the changes below keep, so that asking on every
    // step through a long series costs no walk over its images.
    bool HasAnyMeasurements() const;
    // The package's images were replaced: the count is taken anew when next asked.
    void ImagesChanged() { FMeasuredImages.reset(); }
    bool IsPixelsValueEnabled() const;
    bool IsCalibrationEnabled() const;
    std::string GetCalibrationUnits() const;
    int32_t GetMeasurementType() const;
    // 1 line, 2 angle, 3 pixel value, 4 ellipse; set on every image's list.
    void SetMeasurementType(int32_t kind);
    // Deletes the current image's active measurement.
    void Delete();
    // Deletes every measurement of the current image.
    void ClearActive();
    // Deletes every measurement of every image.
    void ClearAll();
    // Calibrates the current image's list from its active line; with toAll
    // every image's list takes the resulting spacings and the unit.
    void ApplyCalibration(bool toAll, float length, const std::string& units);
    void MouseDown(int32_t x, int32_t y);
    void MouseMove(int32_t dx, int32_t dy);
    void MouseUp();

private:
    TyxMeasurementBasis* FCurrentList() const { return FMeasurementOf(FCurrentImage()); }
    // Runs a change of the current image's list and keeps the count in step.
    template <typename Change>
    void FChangeCurrent(Change change);

    uint8_t FMonochrome = 0;
    // Images whose list holds a measurement; unknown until first asked.
    mutable std::optional<int32_t> FMeasuredImages;
};

}  // namespace viewer
