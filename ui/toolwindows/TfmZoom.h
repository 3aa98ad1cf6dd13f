#pragma once
// The zoom window: the zoom percentage typed (digits only, 10 to 1000 %) or
// chosen from a menu of fixed steps, the two fixed-zoom switches and the
// reset to 100 %.
#include <cstdint>

#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"

class QLineEdit;
class QMenu;

namespace ui {

class TfmZoom : public TfmToolsBasis, public ZoomView {
    Q_OBJECT

public:
    static constexpr int kDesignLeft = 106;

    explicit TfmZoom(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetZoomPercent(int32_t percent) override;
    void SetZoomFixedDown(bool in, bool out) override;
    bool GetZoomInFixedDown() override;
    bool GetZoomOutFixedDown() override;

    // Fires OnChangeZoom with the percentage as a factor, kept within 0.1 .. 10.0.
    void ApplyPercent(int32_t percent);

    // Components.
    QLineEdit* edZoom;
    QToolButton* sbZoom;
    QToolButton* tbZoomInFixed;
    QToolButton* tbZoomOutFixed;
    QToolButton* tbResetZoom;
    QMenu* ppmZoom;

private:
    void FOnZoomEnter();
    void FOnFixedClick();
};

}  // namespace ui
