#pragma once
// The frame of the localizer window: a borderless tool window that stays on
// top, with a title panel ("pnlClose") that moves the window when dragged
// with the left button and a panel below it ("Panel1") for the content. The
// title is navy while the window is active and grey otherwise. Its close,
// up, minimize and maximize buttons sit in the title; the close button fires
// OnClose and closes, the up button fires OnUp and hides.
#include <QLabel>
#include <QPoint>
#include <QToolButton>
#include <QWidget>
#include <cstdint>

#include "platform/EventClosure.h"

namespace ui {

class TfmToolsBasisLocalizer : public QWidget {
public:
    // Placed with its top-left corner at (left, top); client 280 x 56.
    TfmToolsBasisLocalizer(int left, int top);

    int32_t GetToolNumber() const { return FToolNumber; }
    bool IsDragging() const { return FDragging != 0; }

    // The title panel's mouse; the cursor is read from platform::CursorPos.
    void pnlCloseMouseDown(Qt::MouseButton button);
    void pnlCloseMouseMove();
    void pnlCloseMouseUp();
    void FormActivate();
    void FormDeactivate();
    void sbCloseClick();
    void sbUpClick();

    // Never bound for the localizer window; fired when set.
    platform::EventClosure<int32_t> OnActivate;  // tool number
    platform::EventClosure<> OnUp;
    platform::EventClosure<> OnClose;

    QWidget* Panel1;
    QLabel* pnlClose;
    QToolButton* sbClose;
    QToolButton* sbUp;
    QToolButton* sbMinimize;
    QToolButton* sbMaximize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

    uint8_t FDragging = 0;
    QPoint FLastCursor;
    int32_t FToolNumber = -1;
};

}  // namespace ui
