#pragma once
// The tool adapters: the one way between the viewing engine and the tool
// windows. Each adapter interface declares the operations through which the
// engine shows a tool's state, in a fixed slot order, and the event closures
// through which the window reports what the user asked for. The window layer
// implements them; the engine's tool interfaces and shown packages fetch
// them from the interface manager for every use, bind the closures of the
// active slot and clear them again. An unset closure fires nothing, so a
// window action with no active slot is dropped.
//
// The interfaces are never deleted through their own type: each adapter is
// owned and deleted by the interface manager that made it.
#include <cstdint>
#include <string>

#include "platform/EventClosure.h"

namespace NUV_dicom {
class TurDicomFileObjectInfo;
}

namespace viewer {

class SlotFrame;
class TojMPRSingleAlgorithmContainer;
class TyxMagnifierView;

using NUV_dicom::TurDicomFileObjectInfo;

class TurIGeneral {
public:
    virtual void SetLink(bool linked) = 0;
    virtual void SetLinkEnabled(bool enabled) = 0;
    virtual void SetMPRMode(bool mpr) = 0;
    virtual void SetSynchronize(bool on) = 0;
    virtual void SetSynchronizeEnabled(bool enabled) = 0;
    virtual void SetLocalizerEnabled(bool enabled) = 0;
    virtual void SetAboutVisible(bool visible) = 0;

    platform::EventClosure<> OnSelectPatient;
    platform::EventClosure<int32_t> OnChangeLocation;  // layout index
    platform::EventClosure<bool> OnLink;
    platform::EventClosure<bool> OnSynchronize;
    platform::EventClosure<> OnReset;
    platform::EventClosure<> OnSaveToClipboard;
    platform::EventClosure<const std::string&> OnSaveToFile;  // file name
    platform::EventClosure<> OnCloseApplication;
    platform::EventClosure<> OnMinimize;
    platform::EventClosure<> OnShowLocalizer;

protected:
    ~TurIGeneral() = default;
};

// The canvas host with the canvas managers of the four slots.
class TurICanvas {
public:
    virtual SlotFrame* GetCanvasManager1() = 0;
    virtual SlotFrame* GetCanvasManager2() = 0;
    virtual SlotFrame* GetCanvasManager3() = 0;
    virtual SlotFrame* GetCanvasManager4() = 0;
    virtual void SetLocation(int32_t layout) = 0;
    virtual int32_t GetLocation() = 0;
    // One decimal digit per slot 1..4: 0 not shown, else its place in the layout.
    virtual void SetCanvasMask(const std::string& mask) = 0;
    virtual void SetUsualCanvas1() = 0;
    virtual void SetUsualCanvas2() = 0;
    virtual void SetUsualCanvas3() = 0;
    virtual void SetUsualCanvas4() = 0;
    virtual void SetMPRCanvas1() = 0;
    virtual void SetMPRCanvas2() = 0;
    virtual void SetMPRCanvas3() = 0;
    virtual void SetMPRCanvas4() = 0;

    platform::EventClosure<int32_t> OnActivateCanvas;  // slot 1..4 closed

protected:
    ~TurICanvas() = default;
};

class TurIMatrix {
public:
    // The image count and the most cells as limits; rows and columns as the choice.
    virtual void SetMatrix(int32_t total, int32_t limit, int32_t rows, int32_t columns) = 0;

    platform::EventClosure<int32_t, int32_t> OnChangeMatrix;  // rows, columns

protected:
    ~TurIMatrix() = default;
};

class TurINavigator {
public:
    virtual void SetFirstEnabled(bool enabled) = 0;
    virtual void SetPreviousPageEnabled(bool enabled) = 0;
    virtual void SetPreviousEnabled(bool enabled) = 0;
    virtual void SetNextEnabled(bool enabled) = 0;
    virtual void SetNextPageEnabled(bool enabled) = 0;
    virtual void SetLastEnabled(bool enabled) = 0;
    virtual void SetPosition(int32_t index) = 0;
    virtual int32_t GetPosition() = 0;
    virtual void SetCount(int32_t count) = 0;

    platform::EventClosure<> OnFirst;
    platform::EventClosure<> OnPreviousPage;
    platform::EventClosure<int32_t> OnStep;  // delta
    platform::EventClosure<> OnNextPage;
    platform::EventClosure<> OnLast;
    platform::EventClosure<int32_t> OnGoToImage;  // index

protected:
    ~TurINavigator() = default;
};

class TurICinemator {
public:
    virtual void SetForward(bool forward) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetSpeed(int32_t intervalMs) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetStopped(bool stopped) = 0;

    platform::EventClosure<> OnResume;
    platform::EventClosure<> OnStop;
    platform::EventClosure<> OnDefaultSpeed;
    platform::EventClosure<bool> OnChangeDirection;  // the direction the button shows
    platform::EventClosure<bool> OnChangeLoop;
    platform::EventClosure<int32_t> OnChangeSpeed;  // interval in ms

protected:
    ~TurICinemator() = default;
};

// Image processing and the zoom controls.
class TurIImageProcessing {
public:
    virtual void SetZoom(float factor) = 0;
    virtual void SetZoomFixed(int32_t state) = 0;  // 0 none, 1 in, 2 out, 3 both
    virtual void SetInvert(bool on) = 0;
    virtual void SetRotate90Enabled(bool enabled) = 0;
    virtual void SetOkmera(bool on) = 0;
    virtual void SetOkmeraEnabled(bool enabled) = 0;

    platform::EventClosure<int32_t, int32_t> OnCanvasMove;
    platform::EventClosure<float> OnChangeZoom;
    platform::EventClosure<int32_t> OnChangeZoomFixed;
    platform::EventClosure<int32_t> OnCanvasZoom;
    platform::EventClosure<> OnRotate180;
    platform::EventClosure<> OnRotateLeft90;
    platform::EventClosure<> OnRotateRight90;
    platform::EventClosure<> OnFlipHorizontal;
    platform::EventClosure<> OnFlipVertical;
    platform::EventClosure<> OnResetRotation;
    platform::EventClosure<bool> OnInvert;
    platform::EventClosure<bool> OnOkmera;

protected:
    ~TurIImageProcessing() = default;
};

class TurIWindowLevel {
public:
    virtual void SetWindow(int32_t width) = 0;
    virtual void SetLevel(int32_t centre) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetPresets(const std::string& modality, int32_t presetCount) = 0;

    platform::EventClosure<int32_t> OnChangeWindow;
    platform::EventClosure<int32_t> OnChangeLevel;
    platform::EventClosure<int32_t> OnSelectPreset;
    platform::EventClosure<> OnResetWindowLevel;
    platform::EventClosure<int32_t, int32_t> OnCanvasWindowLevel;

protected:
    ~TurIWindowLevel() = default;
};

class TurIMeasurement {
public:
    virtual void SetMeasurementType(int32_t type) = 0;  // 3 line, 4 angle, 5 pixel value, 6 ellipse
    virtual void SetPixelsValueEnabled(bool enabled) = 0;
    virtual void SetCalibrationEnabled(bool enabled) = 0;
    virtual void SetMonochrome(bool monochrome) = 0;
    virtual void SetCalibrationLength(float length) = 0;
    virtual void SetCalibrationUnits(const std::string& units) = 0;
    virtual void SetDeleteEnabled(bool enabled) = 0;
    virtual void SetClearActiveEnabled(bool enabled) = 0;
    virtual void SetClearAllEnabled(bool enabled) = 0;

    platform::EventClosure<bool> OnChangeMonochrome;
    platform::EventClosure<float, const std::string&> OnApplyCalibration;  // length, units
    platform::EventClosure<int32_t> OnChangeMeasurementType;
    platform::EventClosure<> OnDelete;
    platform::EventClosure<> OnClearActive;
    platform::EventClosure<> OnClearAll;
    platform::EventClosure<int32_t, int32_t> OnCanvasMouseDown;
    platform::EventClosure<int32_t, int32_t> OnCanvasMouseMove;
    platform::EventClosure<> OnCanvasMouseUp;

protected:
    ~TurIMeasurement() = default;
};

class TurIMagnifier {
public:
    virtual void SetMagnification(int32_t magnification) = 0;
    virtual void SetSize(int32_t pixels) = 0;
    virtual void SetOptimization(bool on) = 0;
    // The view the magnifier draws into.
    virtual TyxMagnifierView* GetMagnifierImage() = 0;

    platform::EventClosure<int32_t> OnChangeMagnification;
    platform::EventClosure<int32_t> OnChangeSize;  // 100, 150 or 200
    platform::EventClosure<bool> OnChangeOptimization;
    platform::EventClosure<int32_t, int32_t> OnCanvasMouseDown;
    platform::EventClosure<int32_t, int32_t> OnCanvasMouseMove;
    platform::EventClosure<> OnCanvasMouseUp;

protected:
    ~TurIMagnifier() = default;
};

// The localizer window is driven by the engine's localizer component, not
// through an adapter; this adapter has no operation the engine calls.
class TurILocalizer {
protected:
    ~TurILocalizer() = default;
};

class TurIInfo {
public:
    virtual bool IsVisible() = 0;
    virtual void ShowDicomFileInfo(TurDicomFileObjectInfo* listing) = 0;

    platform::EventClosure<> OnShowInfo;

protected:
    ~TurIInfo() = default;
};

// The MPR algorithm window: one frame per plane edits the plane's record in place.
class TojIMPRProcessing {
public:
    virtual void SetTopAlgorithm(TojMPRSingleAlgorithmContainer* record) = 0;
    virtual void SetFrontAlgorithm(TojMPRSingleAlgorithmContainer* record) = 0;
    virtual void SetSideAlgorithm(TojMPRSingleAlgorithmContainer* record) = 0;

    platform::EventClosure<> OnApplyTopAlgorithm;
    platform::EventClosure<> OnApplyFrontAlgorithm;
    platform::EventClosure<> OnApplySideAlgorithm;

protected:
    ~TojIMPRProcessing() = default;
};

// The interface manager: hands out the same adapter for the whole run.
class TurPylaxonUserInterface {
public:
    virtual TurIGeneral* GetGeneralManager() = 0;
    virtual TurICanvas* GetCanvasManager() = 0;
    virtual TurIMatrix* GetMatrixManager() = 0;
    virtual TurINavigator* GetStackNavigatorManager() = 0;
    virtual TurIImageProcessing* GetImageProcessingManager() = 0;
    virtual TurIMeasurement* GetMeasurementManager() = 0;
    virtual TurIWindowLevel* GetWindowLevelManager() = 0;
    virtual TurIMagnifier* GetMagnifierManager() = 0;
    virtual TurILocalizer* GetLocalizerManager() = 0;
    virtual TurICinemator* GetCinematorManager() = 0;
    virtual TurIInfo* GetInfoManager() = 0;
    virtual TojIMPRProcessing* GetMPRProcessingManager() = 0;
    virtual void Initialization() = 0;
    virtual void Show() = 0;
    virtual void HideAll() = 0;

protected:
    ~TurPylaxonUserInterface() = default;
};

}  // namespace viewer
