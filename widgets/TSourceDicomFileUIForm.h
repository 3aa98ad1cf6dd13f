#pragma once
// The series browser's window: stay-on-top, 532 x 627, silver, centred
// across the display area and 121 pixels below its top. The source manager
// makes it and puts the browser frame and the information panels on it.
#include <QRect>
#include <QWidget>

namespace widgets {

class TSourceDicomFileUIForm : public QWidget {
public:
    static constexpr int kWidth = 532;
    static constexpr int kHeight = 627;
    static constexpr int kDesignTop = 121;

    // Placed on the display area (left, top, width and height).
    explicit TSourceDicomFileUIForm(QRect displayArea);
};

}  // namespace widgets
