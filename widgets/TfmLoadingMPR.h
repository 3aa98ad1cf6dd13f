#pragma once
// The loading screen: a stay-on-top silver cover over the viewer's monitors
// with ". . . Loading . . ." and a progress bar while a series loads. One for
// the program, made by the source manager and shown by its view actions.
#include <QRect>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace widgets {

// The screen cursor number of the loading form's hourglass.
inline constexpr int kLoadingCursor = 26;

class TfmLoadingMPR : public QWidget {
public:
    // Covers the display area (the monitor settings' left, top, width and
    // height); the bar is hidden, half as wide as the form, centred, its top
    // at half the panel's height minus 50.
    TfmLoadingMPR(QWidget* owner, QRect displayArea);

    // Range 0 .. count, position 0, bar shown.
    void Initialize(int count);
    // One file more.
    void Increase();
    // Bar hidden.
    void ClearProcess();

    QProgressBar* GetProgressBar() const { return ProgressBar1; }
    QLabel* GetPanel() const { return Panel1; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FLayout();

    QLabel* Panel1;
    QProgressBar* ProgressBar1;
};

}  // namespace widgets
