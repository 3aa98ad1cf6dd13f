#pragma once
// The tool interfaces of a shown package: the engine side of one viewing
// tool for one slot. When the slot becomes active a tool interface binds
// its tool adapter's closures to its own handlers and pushes the package's
// tool state into the window (SetActive); it binds the canvas manager's
// mouse events of its tool (SetCanvas); its handlers stop a running cine,
// change the tool state, push the accepted values back and ask the owner to
// repaint (OnToolChanged: true every visible image, false the current one).
//
// SetActive always clears first, so the slot activated last holds the
// adapters and a deactivated interface keeps no binding. Pan, zoom and
// magnifier drags stay bound on an inactive slot; window/level, measurement
// and navigator drags reach a slot only while it is active. With no state
// object held the handlers do nothing.
#include <cstdint>
#include <string>

#include "platform/EventClosure.h"
#include "viewer/slots/uCanvasManager.h"
#include "viewer/slots/uPylaxonUserInterface.h"

namespace viewer {

class TyxImageProcessingManager;
class TyxMagnifierManagerBasis;
class TyxMeasurementManager;
class TyxMPRManager;
class TyxNavigatorManagerBasis;
class TyxToolsManagerBasis;
class TyxWindowLevelManager;
class TyxZoomManager;

// The screen cursor, hidden while a measurement is drawn.
class TyxScreenCursor {
public:
    static constexpr int16_t kNone = -1;
    virtual int16_t GetCursor() = 0;
    virtual void SetCursor(int16_t cursor) = 0;

protected:
    ~TyxScreenCursor() = default;
};

class TukToolsInterface {
public:
    TukToolsInterface() = default;
    virtual ~TukToolsInterface() = default;
    TukToolsInterface(const TukToolsInterface&) = delete;
    TukToolsInterface& operator=(const TukToolsInterface&) = delete;

    virtual void SetActive(bool active) = 0;
    virtual void SetCanvas(SlotFrame* canvas) = 0;

    void SetUserInterfaceManager(TurPylaxonUserInterface* manager) { FInterfaceManager = manager; }
    // With a tool state: its synchronise flag (on copies the current setting to all).
    void SetSynchronize(bool on);
    // With a tool state: its reset.
    void Reset();

    platform::EventClosure<bool> OnToolChanged;  // true: repaint every visible image
    platform::EventClosure<> OnStopCinemator;

protected:
    // OnToolChanged with the tool state's synchronise flag.
    void FToolChanged();

    TyxToolsManagerBasis* FToolsManager = nullptr;
    TurPylaxonUserInterface* FInterfaceManager = nullptr;
    SlotFrame* FCanvas = nullptr;
};

// Window/level: the window/level window and the canvas drag.
class TyxWindowLevelInterface : public TukToolsInterface {
public:
    // Sensitivity of the drag by bits stored, 8 to 16.
    static float Sensitivity(int32_t bitsStored);

    void SetManager(TyxWindowLevelManager* manager);
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override;
    void UpdateInterface();
    // The pixel size of the screen that the drag is measured against.
    void SetScreenSize(int32_t width, int32_t height);

    void FOnChangeWindow(int32_t width);
    void FOnChangeLevel(int32_t centre);
    void FOnSelectPreset(int32_t index);
    void FOnResetWindowLevel();
    // dv vertical and dh horizontal movement in screen pixels.
    void FOnCanvasWindowLevel(int32_t dv, int32_t dh);

private:
    TurIWindowLevel* FAdapter() { return FInterfaceManager->GetWindowLevelManager(); }
    void FPushWindowLevel();

    TyxWindowLevelManager* FManager = nullptr;
    int32_t FScreenWidth = 1280;
    int32_t FScreenHeight = 1024;
};

// Zoom: the zoom controls of the image-processing adapter and the canvas drag.
class TyxZoomInterface : public TukToolsInterface {
public:
    void SetManager(TyxZoomManager* manager);
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override;
    void UpdateInterface();

    void FOnChangeZoom(float zoom);
    void FOnChangeZoomFixed(int32_t mode);
    void FOnCanvasZoom(float delta);
    void FOnZoomChanged();

private:
    TurIImageProcessing* FAdapter() { return FInterfaceManager->GetImageProcessingManager(); }

    TyxZoomManager* FManager = nullptr;
};

// Inversion, lung CAD marks, turns, flips and the pan drag.
class TyxImageProcessingInterface : public TukToolsInterface {
public:
    void SetManager(TyxImageProcessingManager* manager);
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override;
    void UpdateInterface();

    void FOnInvert(bool on);
    void FOnOkmera(bool on);
    void FOnFlipHorizontal();
    void FOnFlipVertical();
    void FOnRotate180();
    void FOnRotateRight90();
    void FOnRotateLeft90();
    void FOnResetRotation();
    void FOnCanvasMove(int32_t dx, int32_t dy);

private:
    TurIImageProcessing* FAdapter() { return FInterfaceManager->GetImageProcessingManager(); }
    template <typename Change>
    void FHandle(Change change);

    TyxImageProcessingManager* FManager = nullptr;
};

// Measurements: the measurement window and the canvas's measurement mouse.
class TyxMeasurementInterface : public TukToolsInterface {
public:
    void SetManager(TyxMeasurementManager* manager);
    TyxMeasurementManager* GetManager() { return FManager; }
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override;
    // The screen cursor hidden during a drag (not owned; may be null).
    void SetScreenCursor(TyxScreenCursor* cursor) { FCursor = cursor; }
    void FUpdateButtons();
    void UpdateInterface();

    void FOnChangeMonochrome(bool on);
    void FOnApplyCalibration(float length, const std::string& units);
    void FOnChangeMeasurementType(int32_t type);
    void FOnDelete();
    void FOnClearActive();
    void FOnClearAll();
    void FOnCanvasMouseDown(int32_t x, int32_t y);
    // dx, dy: the movement since the last event.
    void FOnCanvasMouseMove(int32_t dx, int32_t dy);
    void FOnCanvasMouseUp();

private:
    TurIMeasurement* FAdapter() { return FInterfaceManager->GetMeasurementManager(); }
    void FBindCanvas(bool bind);

    TyxMeasurementManager* FManager = nullptr;
    TyxScreenCursor* FCursor = nullptr;
    int16_t FSavedCursor = 0;
    bool FDrawing = false;
};

// The magnifier window and the canvas's magnifier mouse.
class TyxMagnifierInterface : public TukToolsInterface {
public:
    void SetManager(TyxMagnifierManagerBasis* manager);
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override;
    void UpdateInterface();

    void FOnChangeMagnification(int32_t magnification);
    void FOnChangeSize(int32_t size);
    void FOnChangeOptimization(bool on);
    void FOnCanvasMouseDown(int32_t x, int32_t y);
    void FOnCanvasMouseMove(int32_t x, int32_t y);
    void FOnCanvasMouseUp();

private:
    TurIMagnifier* FAdapter() { return FInterfaceManager->GetMagnifierManager(); }

    TyxMagnifierManagerBasis* FManager = nullptr;
};

// The matrix chooser: rows and columns of the navigator's page.
class TyxMatrixInterface : public TukToolsInterface {
public:
    void SetManager(TyxNavigatorManagerBasis* navigator);
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override { FCanvas = canvas; }

    void FOnChangeMatrix(int32_t rows, int32_t columns);

    // The matrix changed: the owner lays the cells out again.
    platform::EventClosure<> OnMatrixChanged;

private:
    TyxNavigatorManagerBasis* FNavigator = nullptr;
};

// The image information window: asks the owner for the current file's listing.
class TukInfoInterface : public TukToolsInterface {
public:
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame*) override {}
    // When the window is visible: asks the owner through OnLoadFileInfo.
    void UpdateInterface();
    // The owner's answer: shown when the window is visible, else dropped.
    void ShowDicomFileInfo(TurDicomFileObjectInfo* listing);

    void FOnShowInfo() { UpdateInterface(); }

    platform::EventClosure<TukInfoInterface*> OnLoadFileInfo;
};

// MPR: the algorithm window, the slab bar and the plane cells' indicators and cross lines.
class TyxMPRInterface : public TukToolsInterface {
public:
    // Null for an ordinary package; with a state the canvas manager must be the MPR kind.
    void SetManager(TyxMPRManager* manager);
    void SetNavigatorManager(TyxNavigatorManagerBasis* navigator) { FNavigator = navigator; }
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override;
    void UpdateInterface();
    void RefreshPlanes();

    void FOnChangeSlabStart(int32_t first);
    void FOnChangePlanePosition(int32_t slice);
    void FOnPlanesChanged();
    void FOnApplyTopAlgorithm() { FApply(); }
    void FOnApplyFrontAlgorithm() { FApply(); }
    void FOnApplySideAlgorithm() { FApply(); }

private:
    TojIMPRProcessing* FAdapter() { return FInterfaceManager->GetMPRProcessingManager(); }
    void FApply();

    TyxMPRManager* FManager = nullptr;
    TyxNavigatorManagerBasis* FNavigator = nullptr;
    MPRSlotFrame* FMPRCanvas = nullptr;
};

}  // namespace viewer
