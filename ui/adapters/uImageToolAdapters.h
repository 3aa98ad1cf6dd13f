#pragma once
// The tool adapters of the image tools: image processing (zoom, rotation,
// inversion and lung CAD marks), window/level, measurement and magnifier.
// Each forwards the engine's calls to its windows and binds their events,
// and the canvas host's relays of its tool, once, to forwarding methods
// that fire its own closures. An adapter keeps no state besides them.
#include <cstdint>
#include <string>

#include "viewer/slots/uPylaxonUserInterface.h"

namespace ui {

class MagnifierView;
class MeasurementView;
class RotationView;
class TMagnifierImage;
class TfmContainerCanvasManager;
class ToolBarView;
class TppmFrame;
class WindowLevelView;
class ZoomView;

// The zoom and rotation windows, the tool bar's invert and lung CAD buttons
// and the pop-up menu's rotation, invert and lung CAD items.
class TurImageProcessingManager : public viewer::TurIImageProcessing {
public:
    TurImageProcessingManager(ZoomView& zoom, RotationView& rotation, ToolBarView& toolBar, TppmFrame& popup,
                              TfmContainerCanvasManager& host)
        : FZoom(zoom), FRotation(rotation), FToolBar(toolBar), FPopup(popup), FHost(host) {}
    virtual ~TurImageProcessingManager() = default;
    void Connect();

    // edZoom shows the percentage; a factor below 1 while only the fixed
    // zoom-in is down opens a hidden zoom window without changing the tool.
    void SetZoom(float factor) override;
    // 0 neither fixed button down, 1 in only, 2 out only, 3 both; others nothing.
    void SetZoomFixed(int32_t state) override;
    void SetInvert(bool on) override;
    void SetRotate90Enabled(bool enabled) override;
    void SetOkmera(bool on) override;
    void SetOkmeraEnabled(bool enabled) override;

    // Rotation codes: 1 rotate 180, 2 rotate -90, 3 rotate +90, 4 flip
    // vertical (rows mirrored), 5 flip horizontal (columns mirrored), 6 reset; others nothing.
    void FRotate(int32_t code);
    void FOnInvert(bool on) { OnInvert(on); }
    void FOnOkmera(bool on) { OnOkmera(on); }
    void FOnChangeZoom(float factor) { OnChangeZoom(factor); }
    void FOnChangeZoomFixed(int32_t state) { OnChangeZoomFixed(state); }
    void FOnCanvasMove(int32_t x, int32_t y) { OnCanvasMove(x, y); }
    void FOnCanvasZoom(float factor);

private:
    ZoomView& FZoom;
    RotationView& FRotation;
    ToolBarView& FToolBar;
    TppmFrame& FPopup;
    TfmContainerCanvasManager& FHost;
};

class TurWindowLevelManager : public viewer::TurIWindowLevel {
public:
    TurWindowLevelManager(WindowLevelView& window, TfmContainerCanvasManager& host) : FWindow(window), FHost(host) {}
    virtual ~TurWindowLevelManager() = default;
    void Connect();

    void SetWindow(int32_t width) override;
    void SetLevel(int32_t centre) override;
    void SetEnabled(bool enabled) override;
    void SetPresets(const std::string& modality, int32_t presetCount) override;

    void FOnChangeWindow(int32_t width) { OnChangeWindow(width); }
    void FOnChangeLevel(int32_t centre) { OnChangeLevel(centre); }
    void FOnSelectPreset(int32_t index) { OnSelectPreset(index); }
    void FOnResetWindowLevel() { OnResetWindowLevel(); }
    void FOnCanvasWindowLevel(int32_t x, int32_t y) { OnCanvasWindowLevel(x, y); }

private:
    WindowLevelView& FWindow;
    TfmContainerCanvasManager& FHost;
};

class TurMeasurementManager : public viewer::TurIMeasurement {
public:
    TurMeasurementManager(MeasurementView& window, TfmContainerCanvasManager& host) : FWindow(window), FHost(host) {}
    virtual ~TurMeasurementManager() = default;
    void Connect();

    // Any value becomes the window's tool mode; 3..6 also press their type
    // button, others release all four.
    void SetMeasurementType(int32_t type) override;
    void SetPixelsValueEnabled(bool enabled) override;
    void SetCalibrationEnabled(bool enabled) override;
    void SetMonochrome(bool monochrome) override;
    void SetCalibrationLength(float length) override;
    // Shown without leading and trailing blanks and control characters.
    void SetCalibrationUnits(const std::string& units) override;
    void SetDeleteEnabled(bool enabled) override;
    void SetClearActiveEnabled(bool enabled) override;
    void SetClearAllEnabled(bool enabled) override;

    void FOnChangeMonochrome(bool monochrome) { OnChangeMonochrome(monochrome); }
    void FOnApplyCalibration(float length, const std::string& units) { OnApplyCalibration(length, units); }
    void FOnChangeMeasurementType(int32_t type) { OnChangeMeasurementType(type); }
    void FOnDelete() { OnDelete(); }
    void FOnClearActive() { OnClearActive(); }
    void FOnClearAll() { OnClearAll(); }
    void FOnCanvasMouseDown(int32_t x, int32_t y) { OnCanvasMouseDown(x, y); }
    void FOnCanvasMouseMove(int32_t x, int32_t y) { OnCanvasMouseMove(x, y); }
    void FOnCanvasMouseUp() { OnCanvasMouseUp(); }

private:
    MeasurementView& FWindow;
    TfmContainerCanvasManager& FHost;
};

class TurMagnifierManager : public viewer::TurIMagnifier {
public:
    TurMagnifierManager(MagnifierView& window, TfmContainerCanvasManager& host, TMagnifierImage* image)
        : FWindow(window), FHost(host), FImage(image) {}
    virtual ~TurMagnifierManager() = default;
    void Connect();

    void SetMagnification(int32_t factor) override;
    // Item 0 below 150 pixels, 2 from 200, 1 between.
    void SetSize(int32_t pixels) override;
    void SetOptimization(bool on) override;
    viewer::TyxMagnifierView* GetMagnifierImage() override;

    void FOnChangeMagnification(int32_t factor) { OnChangeMagnification(factor); }
    // Items 0, 1 and 2 ask for 100, 150 and 200 pixels; others nothing.
    void FOnChangeSizeIndex(int32_t index);
    void FOnChangeOptimization(bool on) { OnChangeOptimization(on); }
    void FOnCanvasMouseDown(int32_t x, int32_t y) { OnCanvasMouseDown(x, y); }
    void FOnCanvasMouseMove(int32_t x, int32_t y) { OnCanvasMouseMove(x, y); }
    void FOnCanvasMouseUp() { OnCanvasMouseUp(); }

private:
    MagnifierView& FWindow;
    TfmContainerCanvasManager& FHost;
    TMagnifierImage* FImage;
};

}  // namespace ui
