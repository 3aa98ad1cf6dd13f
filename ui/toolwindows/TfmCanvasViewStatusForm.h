#pragma once
// The screen-layout chooser of the viewer tool bar: four buttons (one slot,
// two side by side, two stacked, four). A click closes the form, then
// reports the button's layout index; the form also closes itself when the
// mouse leaves it.
#include <QWidget>
#include <cstdint>

#include "platform/EventClosure.h"

class QFrame;
class QToolButton;

namespace ui {

class TAutoCloseFrameFrame;

class TfmCanvasViewStatusForm : public QWidget {
    Q_OBJECT

public:
    explicit TfmCanvasViewStatusForm(QWidget* owner = nullptr);

    // Components, in their order.
    TAutoCloseFrameFrame* AutoCloseFrameFrame1;
    QFrame* pnlLocationPackages;
    QToolButton* tbViewSingle;      // layout 0
    QToolButton* tbViewHorizontal;  // layout 1
    QToolButton* tbViewVertical;    // layout 2
    QToolButton* tbViewFour;        // layout 7

    // The layout index of the button clicked, after the form has closed.
    platform::EventClosure<int32_t> OnChangeLocation;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tbViewButtonClick(int32_t layout);
};

}  // namespace ui
