#pragma once
// The canvas manager of a viewing slot on the canvas host: the slot frame of
// the viewer (ordinary with 30 canvases, or MPR), placed, shown and hidden
// by the host through its main panel.
#include "ui/canvashost/THostedCanvasManager.h"
#include "canvases/TeqCanvasManagerBasis.h"

namespace ui {

class THostedSlotFrame : public THostedCanvasManager {
public:
    static constexpr int32_t kUsualCanvasCount = 30;

    THostedSlotFrame(QWidget* host, int32_t kind, int32_t slot);

    viewer::SlotFrame* Engine() override { return FFrame.get(); }
    int32_t GetKind() override { return FFrame->GetKind(); }
    void SetBounds(const QRect& bounds) override;
    QRect GetBounds() override;
    void SetVisible(bool visible) override { FFrame->SetFrameVisible(visible); }
    bool IsVisible() override;
    void SetPopupMenu(QMenu* menu) override { FFrame->SetPopupMenu(menu); }
    void SetToolMode(int32_t mode) override { FFrame->SetToolMode(mode); }
    void SetOnClose(platform::EventClosure<int32_t> onClose) override { FFrame->OnClose = onClose; }

    viewer::qt::TeqCanvasManagerProcess* Frame() const { return FFrame.get(); }

private:
    std::unique_ptr<viewer::qt::TeqCanvasManagerProcess> FFrame;
};

}  // namespace ui
