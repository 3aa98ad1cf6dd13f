#pragma once
// The adapters of the information window, the MPR algorithm window and the
// localizer. The localizer's window belongs to the engine's localizer
// component, so its adapter has nothing to forward.
#include "viewer/slots/uPylaxonUserInterface.h"

namespace ui {

class TfmInfo;
class TfmMPRAlgorithmForm;

class TurLocalizerManager : public viewer::TurILocalizer {
public:
    virtual ~TurLocalizerManager() = default;
};

class TurInfoManager : public viewer::TurIInfo {
public:
    explicit TurInfoManager(TfmInfo& window) : FWindow(window) {}
    virtual ~TurInfoManager() = default;
    void Connect();

    bool IsVisible() override;
    void ShowDicomFileInfo(viewer::TurDicomFileObjectInfo* listing) override;

    void FOnShowInfo() { OnShowInfo(); }

private:
    TfmInfo& FWindow;
};

class TojMPRProcessingManager : public viewer::TojIMPRProcessing {
public:
    explicit TojMPRProcessingManager(TfmMPRAlgorithmForm& window) : FWindow(window) {}
    virtual ~TojMPRProcessingManager() = default;
    void Connect();

    void SetTopAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) override;
    void SetFrontAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) override;
    void SetSideAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) override;

    void FOnApplyTopAlgorithm() { OnApplyTopAlgorithm(); }
    void FOnApplyFrontAlgorithm() { OnApplyFrontAlgorithm(); }
    void FOnApplySideAlgorithm() { OnApplySideAlgorithm(); }

private:
    TfmMPRAlgorithmForm& FWindow;
};

}  // namespace ui
