#pragma once
// The rotation window: turn by 180, -90 or +90 degrees, mirror left to
// right or top to bottom, and back to the image as it came. Each button
// reports its rotation code.
#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"

namespace ui {

class TfmRotation : public TfmToolsBasis, public RotationView {
    Q_OBJECT

public:
    static constexpr int kDesignLeft = 838;

    explicit TfmRotation(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetRotate90Enabled(bool enabled) override;

    // Components, left to right, with their codes: 1, 2, 3, 5, 4, 6. The
    // fourth and fifth are named crosswise to what they do; their hints and
    // codes tell it (the fourth mirrors left to right, the fifth top to bottom).
    QToolButton* tbRotate180;
    QToolButton* tbRotateLeft90;
    QToolButton* tbRotateRight90;
    QToolButton* tbFlipVertical;
    QToolButton* tbFlipHorizontal;
    QToolButton* tbResetRotation;
};

}  // namespace ui
