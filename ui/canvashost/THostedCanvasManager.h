#pragma once
// The canvas manager of one viewing slot as the canvas host holds it: the
// engine's view of the frame (its cells, captions and tool events), and what
// the host does with the frame itself: place it, show or hide it, give it
// the image pop-up menu and the tool mode, and hear its Close button.
//
// The host makes its managers through a replaceable maker (the slot frames
// of the viewer by default).
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/EventClosure.h"
#include "viewer/slots/uCanvasManager.h"

class QMenu;
class QWidget;

namespace ui {

class THostedCanvasManager {
public:
    virtual ~THostedCanvasManager() = default;

    virtual viewer::SlotFrame* Engine() = 0;
    // 1 ordinary, 2 MPR.
    virtual int32_t GetKind() = 0;
    virtual void SetBounds(const QRect& bounds) = 0;
    virtual QRect GetBounds() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetPopupMenu(QMenu* menu) = 0;
    virtual void SetToolMode(int32_t mode) = 0;
    // The Close button fires this with the slot number.
    virtual void SetOnClose(platform::EventClosure<int32_t> onClose) = 0;
};

// Makes the manager of a slot (kind 1: ordinary with 30 canvases, kind 2: MPR) on the host.
using CanvasManagerMaker = std::function<std::unique_ptr<THostedCanvasManager>(QWidget* host, int32_t kind,
                                                                               int32_t slot)>;

// The maker the hosts made from now on use; the slot frames of the viewer by default.
CanvasManagerMaker& CurrentCanvasManagerMaker();

}  // namespace ui
