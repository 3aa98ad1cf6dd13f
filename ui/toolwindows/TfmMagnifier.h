#pragma once
// The magnifier window: the magnification factor stepped by two arrows
// within 1..3, and, on the second panel (opened on show), the magnifier's
// size and its optimisation switch.
#include <cstdint>

#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;

namespace ui {

class TfmMagnifier : public TfmToolsBasis, public MagnifierView {
    Q_OBJECT

public:
    static constexpr int kDesignLeft = 211;

    explicit TfmMagnifier(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    // Stores and shows any value.
    void SetMagnification(int32_t factor) override;
    void SetSizeIndex(int32_t index) override;
    void SetOptimization(bool on) override;
    int32_t GetMagnification() const { return FMagnification; }

    // Components.
    QLabel* lbMagnifier;
    QToolButton* dbMagnifierUp;
    QToolButton* dbMagnifierDown;
    QCheckBox* chbOptimization;
    QGroupBox* rgSize;
    QButtonGroup* rgSizeItems;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FStep(int32_t delta);

    int32_t FMagnification = 0;
};

}  // namespace ui
