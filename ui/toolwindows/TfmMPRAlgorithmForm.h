#pragma once
// The MPR algorithm window, in the navigator's place while a slot shows MPR:
// one visible editor whose settings apply to all three planes (top, front
// and side); the front and side editors stay hidden.
#include "ui/toolwindows/TfmToolsBasis.h"

namespace viewer {
class TojMPRSingleAlgorithmContainer;
}

namespace ui {

class TfrmMPRAlgorithmInitializationFrame;

class TfmMPRAlgorithmForm : public TfmToolsBasis {
    Q_OBJECT

public:
    static constexpr int kDesignLeft = 686;
    static constexpr int kWidth = 140;

    explicit TfmMPRAlgorithmForm(QWidget* owner = nullptr);

    void SetTopAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record);
    void SetFrontAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record);
    void SetSideAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record);

    // Components.
    TfrmMPRAlgorithmInitializationFrame* TopMPRAlgorithmInitializationFrame;
    TfrmMPRAlgorithmInitializationFrame* SideMPRAlgorithmInitializationFrame;
    TfrmMPRAlgorithmInitializationFrame* FrontMPRAlgorithmInitializationFrame;

    // The top editor's action fires after its settings are copied to the front and side records.
    platform::EventClosure<> OnApplyTopAlgorithm;
    platform::EventClosure<> OnApplyFrontAlgorithm;
    platform::EventClosure<> OnApplySideAlgorithm;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FOnApplyTop();
    void FOnApplyFront() { OnApplyFrontAlgorithm(); }
    void FOnApplySide() { OnApplySideAlgorithm(); }
};

}  // namespace ui
