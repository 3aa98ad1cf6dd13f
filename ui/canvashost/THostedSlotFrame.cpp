/*
 * Adapts a viewer slot frame to the host's interface: the kind picks the frame once, at
 * construction; bounds go in through its setters and come back from its main panel.
 */
#include "ui/canvashost/THostedSlotFrame.h"

namespace ui {

THostedSlotFrame::THostedSlotFrame(QWidget* host, int32_t kind, int32_t slot) {
    if (kind == viewer::SlotFrame::kMPR)
        FFrame = std::make_unique<viewer::qt::TeqCanvasManagerMPR>(host, slot);
    else
        FFrame = std::make_unique<viewer::qt::TeqCanvasManagerUsual>(host, kUsualCanvasCount, slot);
}

void THostedSlotFrame::SetBounds(const QRect& bounds) {
    FFrame->SetLeft(bounds.x());
    FFrame->SetTop(bounds.y());
    FFrame->SetWidth(bounds.width());
    FFrame->SetHeight(bounds.height());
}

QRect THostedSlotFrame::GetBounds() { return FFrame->GetMainPanel()->geometry(); }

// Asked relative to the parent, so a hidden host form does not matter.
bool THostedSlotFrame::IsVisible() { return FFrame->GetMainPanel()->isVisibleTo(FFrame->GetMainPanel()->parentWidget()); }

}  // namespace ui
