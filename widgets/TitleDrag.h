#pragma once
// The title panel of a small borderless form: a left-button drag on it moves
// the form by the cursor's movement; the panel is teal while dragging and
// navy otherwise.
#include <QObject>
#include <QPoint>

class QWidget;

namespace widgets {

inline constexpr int clTeal = 0x808000;

class TitleDrag : public QObject {
public:
    // Watches the panel's mouse; the panel owns this object.
    explicit TitleDrag(QWidget* panel, int draggingColor = clTeal);

    bool IsDragging() const { return FDragging; }

    // The panel's mouse, in screen coordinates.
    void MouseDown(Qt::MouseButton button, QPoint cursor);
    void MouseMove(QPoint cursor);
    void MouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FPanel;
    int FDraggingColor;
    bool FDragging = false;
    QPoint FOrigin;
};

}  // namespace widgets
