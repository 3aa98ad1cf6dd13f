#pragma once
// A thin slider: a black track with a small white thumb that is dragged with
// the mouse. It shows a position in a floating-point range and reports the
// dragged position as a whole number.
#include <QFrame>
#include <QLabel>

#include "platform/EventClosure.h"

namespace widgets {

class TukIndicator;

// The thumb: hands its mouse events to the indicator.
class IndicatorThumb : public QLabel {
public:
    IndicatorThumb(TukIndicator* indicator);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TukIndicator* indicator_;
};

class TukIndicator : public QFrame {
public:
    explicit TukIndicator(QWidget* owner);

    // Below the minimum gives the minimum.
    void SetMax(float value);
    float GetMax() const { return FMax; }
    float GetMin() const { return FMin; }
    // Clamped to [minimum, maximum]; moves the thumb.
    void SetPosition(float value);
    float GetPosition() const { return FPosition; }
    // At least 1; the indicator is two pixels thicker.
    void SetThickness(int value);
    int GetThickness() const { return FThickness; }
    // Nothing when unchanged; else the track and the thumb turn.
    void SetHorizontal(bool value);
    bool GetHorizontal() const { return FHorizontal; }

    QLabel* GetThumb() const { return FThumb; }

    // The dragged position, truncated toward zero.
    platform::EventClosure<int> OnChange;
    platform::EventClosure<> OnThumbDown;

    // The thumb's mouse, X and Y relative to the thumb.
    void FThumbMouseDown();
    void FThumbMouseMove(int x, int y);
    void FThumbMouseUp();

private:
    void FUpdateThumb();

    widgets::IndicatorThumb* FThumb;
    bool FDragging = false;
    float FMin = 0.0f;
    float FMax = 100.0f;
    float FPosition = 0.0f;
    int FThickness = 0;
    bool FHorizontal = false;
};

}  // namespace widgets
