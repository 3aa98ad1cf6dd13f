#pragma once
// The measurements of one image, owned by its show port: the measurement
// tool's mouse creates, selects and drags them (display points of the
// canvas), the list keeps the pixel spacing and unit that all of them use,
// calibrates against a drawn line and deletes them. The current measurement
// is always the last of the list, the one drawn last.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/measurements/uShapeMeasurement.h"

namespace viewer {

class TyxOverlayCanvas;

class TyxMeasurement : public TyxMeasurementBasis {
public:
    // Spacings and unit from the record: a spacing that is not above 0 is
    // absent and counts as 1.0, and the lengths are then in pixels ("pix",
    // also for an empty unit). record and port are not owned.
    TyxMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port);
    // Drops the measurements without drawing: the canvas may be gone.
    ~TyxMeasurement() override;

    int32_t GetCount() const override { return int32_t(FItems.size()); }
    int32_t GetKind() const override { return FKind; }
    // 1 line, 2 angle, 3 pixel value, 4 ellipse; anything else 1.
    void SetKind(int32_t kind) override;
    // Black and white figures; every measurement is drawn again.
    void SetMonochrome(bool monochrome) override;
    bool GetMonochrome() const { return FMonochrome != 0; }
    // Photometric kind 1 or 2.
    bool IsMonochromeImage() const override;
    bool IsCurrentLine() const override;
    // The current line's length in image pixels; -1 without a current line.
    int32_t GetCurrentLinePixelLength() const;
    std::string GetUnit() const override { return FUnit; }
    float GetRowSpacing() const override { return FRowSpacing; }
    float GetColumnSpacing() const override { return FColumnSpacing; }
    // A spacing that is not above 0 becomes 1.0; every measurement takes the
    // spacings and the unit and is drawn again.
    void SetSpacing(float rowSpacing, float columnSpacing, const std::string& unit) override;
    // Both spacings := length / the current line's pixel length. Without a
    // current line both become 1.0 with the unit; a line of no length
    // changes nothing.
    void Calibrate(float length, const std::string& unit) override;
    void DeleteCurrent() override;
    void ClearAll() override;
    void MouseDown(int32_t x, int32_t y) override;
    void MouseMove(int32_t dx, int32_t dy) override;
    void MouseUp() override;

    // The canvas the measurements draw on; null takes them off it.
    void SetCanvas(TyxOverlayCanvas* canvas);
    // Takes every measurement off the canvas, last to first.
    void HideAll();
    // Draws every measurement with its label, first to last.
    virtual void Redraw();

    TyxShapeMeasurement* GetCurrent() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TyxShapeMeasurement* GetItem(int32_t index) const;

protected:
    // Appends a measurement with the list's spacings, unit and canvas.
    TyxShapeMeasurement* FAppend(std::unique_ptr<TyxShapeMeasurement> item);
    // A new measurement of the current kind at a display point; none for a
    // probe on a colour image.
    std::unique_ptr<TyxShapeMeasurement> FMake(int32_t x, int32_t y);

    int32_t FKind = TyxShapeMeasurement::kLine;
    uint8_t FMonochrome = 0;
    float FRowSpacing = 1.0f;
    float FColumnSpacing = 1.0f;
    std::string FUnit;
    TukShowPortBasis* FPort;
    const TeqDICOMFileInfo* FRecord;
    std::vector<std::unique_ptr<TyxShapeMeasurement>> FItems;
    TyxOverlayCanvas* FCanvas = nullptr;
};

}  // namespace viewer
