#pragma once
// The tool windows and the tool bar until each gets its own file with its
// controls: each is the tool window base (or, for the tool bar, a plain
// strip) with its caption, tool mode and place, and takes the calls of its
// view without showing anything. The user-interface manager makes them
// under their final names, so a window's own file replaces its class here.
#include <QWidget>

#include "ui/TfmToolsBasis.h"
#include "ui/ToolWindowViews.h"

class QLabel;

namespace ui {

class TfmZoom : public TfmToolsBasis, public ZoomView {
    Q_OBJECT
public:
    explicit TfmZoom(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetZoomPercent(int32_t) override {}
    void SetZoomFixedDown(bool, bool) override {}
    bool GetZoomInFixedDown() override { return false; }
    bool GetZoomOutFixedDown() override { return false; }
};

class TfmAbout : public TfmToolsBasis {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* owner = nullptr);
};

class TfmNavigator : public TfmToolsBasis, public NavigatorView {
    Q_OBJECT
public:
    explicit TfmNavigator(QWidget* owner = nullptr);

    QWidget* Window() override { return this; }
    void SetFirstEnabled(bool) override {}
    void SetPreviousPageEnabled(bool) override {}
    void SetPreviousEnabled(bool) override {}
    void SetNextEnabled(bool) override {}
    void SetNextPageEnabled(bool) override {}
    void SetLastEnabled(bool) override {}
    void SetPosition(int32_t) override {}
    int32_t GetPosition() override { return 0; }
    void SetCount(int32_t) override {}
    void OpenCinePanel() override {}
    void SetForward(bool) override {}
    void SetLoop(bool) override {}
    void SetSpeed(int32_t) override {}
    void SetCineEnabled(bool) override {}
    void SetStopped(bool) override {}
};

class TfmWindowLevel : public TfmToolsBasis, public WindowLevelView {
    Q_OBJECT
public:
    explicit TfmWindowLevel(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetWindow(int32_t) override {}
    void SetLevel(int32_t) override {}
    void SetEnabled(bool) override {}
    void SetPresets(const std::string&, int32_t) override {}
};

class TfmMeasurement : public TfmToolsBasis, public MeasurementView {
    Q_OBJECT
public:
    explicit TfmMeasurement(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetTypeDown(int32_t) override {}
    void SetPixelsValueEnabled(bool) override {}
    void SetCalibrationEnabled(bool) override {}
    void SetMonochrome(bool) override {}
    void SetCalibrationLength(float) override {}
    void SetCalibrationUnits(const std::string&) override {}
    void SetDeleteEnabled(bool) override {}
    void SetClearActiveEnabled(bool) override {}
    void SetClearAllEnabled(bool) override {}
};

class TfmMagnifier : public TfmToolsBasis, public MagnifierView {
    Q_OBJECT
public:
    explicit TfmMagnifier(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetMagnification(int32_t) override {}
    void SetSizeIndex(int32_t) override {}
    void SetOptimization(bool) override {}
};

class TfmRotation : public TfmToolsBasis, public RotationView {
    Q_OBJECT
public:
    explicit TfmRotation(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetRotate90Enabled(bool) override {}
};

// The viewer tool bar: a strip across the top of the monitor area.
class TfmUserInterfaceShowForm : public QWidget, public ToolBarView {
    Q_OBJECT
public:
    static constexpr int kHeight = 37;

    explicit TfmUserInterfaceShowForm(QWidget* owner = nullptr);

    QWidget* Window() override { return this; }
    void Initialization() override;
    void SetLinkDown(bool) override {}
    void SetLinkEnabled(bool) override {}
    void SetMPRMode(bool) override {}
    void SetSynchronizeDown(bool) override {}
    void SetSynchronizeEnabled(bool) override {}
    void SetLocalizerEnabled(bool) override {}
    void SetCinematorEnabled(bool) override {}
    void SetInvertDown(bool) override {}
    void SetOkmeraDown(bool) override {}
    void SetOkmeraEnabled(bool) override {}

    QLabel* PanelTitle;
};

}  // namespace ui
