#pragma once
// The frame of a viewing slot until the viewer's canvas managers take its
// place: a black panel with a 21-pixel caption bar and a Close button, no
// canvases (GetCanvas gives null), every engine call taken and dropped.
#include <QFrame>

#include "ui/THostedCanvasManager.h"

class QToolButton;

namespace ui {

class TCanvasManagerStandIn : public QFrame, public viewer::TeqCanvasManagerMPR, public THostedCanvasManager {
    Q_OBJECT

public:
    TCanvasManagerStandIn(QWidget* host, int32_t kind, int32_t slot);

    // THostedCanvasManager
    viewer::TeqCanvasManagerProcess* Engine() override { return this; }
    int32_t GetKind() override { return FKind; }
    void SetBounds(const QRect& bounds) override;
    QRect GetBounds() override { return geometry(); }
    void SetVisible(bool visible) override { setVisible(visible); }
    bool IsVisible() override { return isVisible(); }
    void SetPopupMenu(QMenu* menu) override { FPopupMenu = menu; }
    void SetToolMode(int32_t mode) override { FToolMode = mode; }
    void SetOnClose(platform::EventClosure<int32_t> onClose) override { FOnClose = onClose; }

    int32_t GetToolMode() const { return FToolMode; }
    QMenu* GetPopupMenu() const { return FPopupMenu; }
    QToolButton* CloseButton() const { return FClose; }

    // viewer::TeqCanvasManagerMPR
    void SetActive(bool) override {}
    void SetMatrix(int32_t, int32_t, int32_t) override {}
    viewer::TeqCanvasProcessMPR* GetCanvas(int32_t) override { return nullptr; }
    void SetCurrentCanvas(int32_t) override {}
    void SetCaptions(const std::string&, const std::string&, const std::string&) override {}
    void SetCharset(const std::string&) override {}
    void SetInfo(NUV_dicom::TeqSeriesContainerNode*) override {}
    void SetImageCount(int32_t) override {}
    void SetScroll(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void SetScrollPosition(int32_t) override {}
    void RedrawLines() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int32_t FKind;
    int32_t FSlot;
    int32_t FToolMode = 0;
    QMenu* FPopupMenu = nullptr;
    QToolButton* FClose;
    platform::EventClosure<int32_t> FOnClose;
};

}  // namespace ui
