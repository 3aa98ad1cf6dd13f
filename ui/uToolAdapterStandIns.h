#pragma once
// The adapters of the tools whose windows come later. Each takes the
// engine's calls; the image-processing adapter already serves the image
// pop-up menu (rotation codes, inversion and lung CAD marks both ways) and
// the magnifier adapter hands out the canvas host's magnifier image. No
// window fires the closures of the others yet.
#include <cstdint>
#include <string>

#include "viewer/uPylaxonUserInterface.h"

namespace ui {

class TMagnifierImage;
class TppmFrame;

class TurImageProcessingManager : public viewer::TurIImageProcessing {
public:
    explicit TurImageProcessingManager(TppmFrame& popup) : FPopup(popup) {}
    virtual ~TurImageProcessingManager() = default;
    void Connect();

    void SetZoom(float) override {}
    void SetZoomFixed(int32_t) override {}
    void SetInvert(bool on) override;
    void SetRotate90Enabled(bool enabled) override;
    void SetOkmera(bool on) override;
    void SetOkmeraEnabled(bool enabled) override;

    // Rotation codes: 1 rotate 180, 2 rotate -90, 3 rotate +90, 4 flip
    // vertical, 5 flip horizontal, 6 reset; others nothing.
    void FRotate(int32_t code);
    void FOnInvert(bool on) { OnInvert(on); }
    void FOnOkmera(bool on) { OnOkmera(on); }

private:
    TppmFrame& FPopup;
};

class TurMeasurementManager : public viewer::TurIMeasurement {
public:
    virtual ~TurMeasurementManager() = default;
    void SetMeasurementType(int32_t) override {}
    void SetPixelsValueEnabled(bool) override {}
    void SetCalibrationEnabled(bool) override {}
    void SetMonochrome(bool) override {}
    void SetCalibrationLength(float) override {}
    void SetCalibrationUnits(const std::string&) override {}
    void SetDeleteEnabled(bool) override {}
    void SetClearActiveEnabled(bool) override {}
    void SetClearAllEnabled(bool) override {}
};

class TurWindowLevelManager : public viewer::TurIWindowLevel {
public:
    virtual ~TurWindowLevelManager() = default;
    void SetWindow(int32_t) override {}
    void SetLevel(int32_t) override {}
    void SetEnabled(bool) override {}
    void SetPresets(const std::string&, int32_t) override {}
};

class TurMagnifierManager : public viewer::TurIMagnifier {
public:
    explicit TurMagnifierManager(TMagnifierImage* image) : FImage(image) {}
    virtual ~TurMagnifierManager() = default;
    void SetMagnification(int32_t) override {}
    void SetSize(int32_t) override {}
    void SetOptimization(bool) override {}
    viewer::TyxMagnifierView* GetMagnifierImage() override;

private:
    TMagnifierImage* FImage;
};

}  // namespace ui
