#pragma once
// Parts shared by the small borderless forms: the drawn background and the
// navy title panel with its close button.
#include <QRect>
#include <string>

class QLabel;
class QFrame;
class QToolButton;
class QWidget;

namespace widgets {

class TitleDrag;

// A label showing the glyph stretched over the rectangle, below every other
// control of the parent.
QLabel* AddBackground(QWidget* parent, const std::string& glyph, QRect rect);

// The title panel ("pnlClose": navy, lowered bevel) at the rectangle, with a
// close button ("sbClose", hint "Close") at its right end; dragging it moves
// the form.
struct TitlePanel {
    QFrame* panel = nullptr;
    QToolButton* close = nullptr;
    TitleDrag* drag = nullptr;
};
TitlePanel AddTitlePanel(QWidget* form, QRect rect);

}  // namespace widgets
