#pragma once
// The user-interface manager: the one object through which the engine and
// the viewer manager reach the 2-D viewer's windows. It owns the windows
// (process-wide singletons, kept in the globals below) and the twelve tool
// adapters that it hands out through its getters; it routes the tool mode
// of a tool window, the tool bar or the pop-up menu to the canvases, holds
// the one key handler of the viewer's windows, and keeps the tool windows'
// positions between runs in "PositionForms.pfs" in the configuration folder.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "sources/UserInterfaceComponent.h"
#include "viewer/slots/uPylaxonUserInterface.h"

namespace ui {

class TfmAbout;
class TfmCanvasViewStatusForm;
class TfmContainerCanvasManager;
class TfmInfo;
class TfmMPRAlgorithmForm;
class TfmMagnifier;
class TfmMatrixForm;
class TfmMeasurement;
class TfmNavigator;
class TfmRotation;
class TfmUserInterfaceShowForm;
class TfmWindowLevel;
class TfmZoom;
class TurCanvasManager;
class TurCinematorManager;
class TurGeneralManager;
class TurImageProcessingManager;
class TurInfoManager;
class TurLocalizerManager;
class TurMagnifierManager;
class TurMatrixManager;
class TurMeasurementManager;
class TurStackNavigatorManager;
class TurWindowLevelManager;
class TojMPRProcessingManager;

// The windows, made and destroyed by the manager; null when there is none.
extern TfmZoom* fmZoom;
extern TfmAbout* fmAbout;
extern TfmMatrixForm* fmMatrixForm;
extern TfmCanvasViewStatusForm* fmCanvasViewStatusForm;
extern TfmNavigator* fmNavigator;
extern TfmWindowLevel* fmWindowLevel;
extern TfmMPRAlgorithmForm* fmMPRAlgorithmForm;
extern TfmMeasurement* fmMeasurement;
extern TfmMagnifier* fmMagnifier;
extern TfmRotation* fmRotation;
extern TfmInfo* fmInfo;
extern TfmContainerCanvasManager* fmContainerCanvasManager;
extern TfmUserInterfaceShowForm* fmUserInterfaceShowForm;

class TurPylaxonUserInterfaceManager : public viewer::TurPylaxonUserInterface {
public:
    static constexpr const char* kPositionsFile = "PositionForms.pfs";
    // A stored Top below this is refused: the tool bar's strip and its margin.
    static constexpr int32_t kLowestTop = 107;

    // The windows get the owner (null: top-level windows of the application).
    explicit TurPylaxonUserInterfaceManager(QWidget* owner = nullptr);
    // Deletes the adapters, saves the positions and destroys the windows;
    // before Initialization it does nothing.
    virtual ~TurPylaxonUserInterfaceManager();
    TurPylaxonUserInterfaceManager(const TurPylaxonUserInterfaceManager&) = delete;
    TurPylaxonUserInterfaceManager& operator=(const TurPylaxonUserInterfaceManager&) = delete;

    viewer::TurIGeneral* GetGeneralManager() override;
    viewer::TurICanvas* GetCanvasManager() override;
    viewer::TurIMatrix* GetMatrixManager() override;
    viewer::TurINavigator* GetStackNavigatorManager() override;
    viewer::TurIImageProcessing* GetImageProcessingManager() override;
    viewer::TurIMeasurement* GetMeasurementManager() override;
    viewer::TurIWindowLevel* GetWindowLevelManager() override;
    viewer::TurIMagnifier* GetMagnifierManager() override;
    viewer::TurILocalizer* GetLocalizerManager() override;
    viewer::TurICinemator* GetCinematorManager() override;
    viewer::TurIInfo* GetInfoManager() override;
    viewer::TojIMPRProcessing* GetMPRProcessingManager() override;
    // Windows, positions, adapters and bindings; once, right after construction.
    void Initialization() override;
    // The tool bar, then the canvas host, each when it is hidden.
    void Show() override;
    // Closes every visible viewer window but the two choosers.
    void HideAll() override;

    // The full name of the positions file.
    static std::string PositionsFile();

    // A mode of 0 or more goes to every canvas; a negative one does nothing.
    void FOnToolMode(int32_t mode);
    // The pop-up menu's measurement commands: 1 delete, 2 clear active, 3 clear all.
    void FOnMeasurementCommand(int32_t command);
    // The shared key rules, first match wins. While a text edit has the focus
    // only Ctrl+F10 acts: its Delete and cursor keys are its own.
    void KeyHandler(int key, Qt::KeyboardModifiers shift, bool textEditFocused);
    // Whether the key handler previews the keys of a top-level window.
    bool PreviewsKeysOf(const QWidget* window) const;

private:
    class TKeyPreview;

    void FLoadPositions();
    void FSavePositions();
    void FTeardown();

    std::unique_ptr<TurGeneralManager> FGeneralManager;
    std::unique_ptr<TurCanvasManager> FCanvasManager;
    std::unique_ptr<TurMatrixManager> FMatrixManager;
    std::unique_ptr<TurStackNavigatorManager> FStackNavigatorManager;
    std::unique_ptr<TurImageProcessingManager> FImageProcessingManager;
    std::unique_ptr<TurMeasurementManager> FMeasurementManager;
    std::unique_ptr<TurWindowLevelManager> FWindowLevelManager;
    std::unique_ptr<TurMagnifierManager> FMagnifierManager;
    std::unique_ptr<TurLocalizerManager> FLocalizerManager;
    std::unique_ptr<TurCinematorManager> FCinematorManager;
    std::unique_ptr<TurInfoManager> FInfoManager;
    std::unique_ptr<TojMPRProcessingManager> FMPRProcessingManager;
    QWidget* FOwner;
    std::unique_ptr<TKeyPreview> FKeyPreview;
    bool FInitialized = false;
};

// The holder of the manager that the viewer manager makes and deletes.
class TurPylaxonUserInterfaseComponent : public sources::UserInterfaceComponent {
public:
    explicit TurPylaxonUserInterfaseComponent(QWidget* owner = nullptr);
    ~TurPylaxonUserInterfaseComponent() override;

    viewer::TurPylaxonUserInterface* GetManager() override { return FManager.get(); }

private:
    std::unique_ptr<TurPylaxonUserInterfaceManager> FManager;
};

}  // namespace ui
