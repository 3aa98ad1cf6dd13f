#pragma once
// The tool windows as the tool adapters see them: what an adapter sets in a
// window and the window's own events, which the adapter's connect step binds
// once to its forwarding methods. A window fires its events as the user acts;
// setting a button's Down or an item's Checked state never fires one.
#include <cstdint>
#include <string>

#include "platform/EventClosure.h"

class QWidget;

namespace ui {

class TfmToolsBasis;

// The viewer tool bar.
class ToolBarView {
public:
    virtual ~ToolBarView() = default;

    // The tool bar's own window; null while there is none to show.
    virtual QWidget* Window() = 0;
    // Places the tool bar at the top of the monitor area and hands each tool
    // window its tool bar button and pop-up menu item.
    virtual void Initialization() = 0;

    virtual void SetLinkDown(bool down) = 0;
    virtual void SetLinkEnabled(bool enabled) = 0;
    // tbMPR enabled and down with mpr; tbCinemator enabled and tbStackNavigator down without.
    virtual void SetMPRMode(bool mpr) = 0;
    virtual void SetSynchronizeDown(bool down) = 0;
    virtual void SetSynchronizeEnabled(bool enabled) = 0;
    virtual void SetLocalizerEnabled(bool enabled) = 0;
    // The cine button's Enabled; false also releases it.
    virtual void SetCinematorEnabled(bool enabled) = 0;
    virtual void SetInvertDown(bool down) = 0;
    // The lung CAD marks button.
    virtual void SetOkmeraDown(bool down) = 0;
    virtual void SetOkmeraEnabled(bool enabled) = 0;

    platform::EventClosure<> OnSelectPatient;
    platform::EventClosure<bool> OnLink;  // the button's Down state after the click
    platform::EventClosure<bool> OnSynchronize;
    platform::EventClosure<> OnReset;
    platform::EventClosure<> OnSaveToClipboard;
    platform::EventClosure<const std::string&> OnSaveToFile;  // the confirmed file name
    platform::EventClosure<> OnCloseApplication;
    platform::EventClosure<> OnMinimize;
    platform::EventClosure<> OnShowLocalizer;
    platform::EventClosure<int32_t> OnToolMode;  // the move tool
    platform::EventClosure<bool> OnInvert;       // the button's Down state after the click
    platform::EventClosure<bool> OnOkmera;       // the button's Down state after the click
};

// The stack navigator window with its cine panel.
class NavigatorView {
public:
    virtual ~NavigatorView() = default;

    virtual QWidget* Window() = 0;

    virtual void SetFirstEnabled(bool enabled) = 0;
    virtual void SetPreviousPageEnabled(bool enabled) = 0;
    virtual void SetPreviousEnabled(bool enabled) = 0;
    virtual void SetNextEnabled(bool enabled) = 0;
    virtual void SetNextPageEnabled(bool enabled) = 0;
    virtual void SetLastEnabled(bool enabled) = 0;
    // The indicator moves without firing OnGoToImage.
    virtual void SetPosition(int32_t index) = 0;
    virtual int32_t GetPosition() = 0;
    virtual void SetCount(int32_t count) = 0;
    // Presses sbCinemator and opens the cine panel.
    virtual void OpenCinePanel() = 0;

    // The cine panel.
    virtual void SetForward(bool forward) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetSpeed(int32_t intervalMs) = 0;
    // sbCinemator's Enabled; false also releases it.
    virtual void SetCineEnabled(bool enabled) = 0;
    virtual void SetStopped(bool stopped) = 0;

    // Navigation codes: 1 first, 2 previous page, 3 previous, 4 next, 5 next page, 6 last.
    platform::EventClosure<int32_t> OnNavigate;
    platform::EventClosure<int32_t> OnGoToImage;  // the indicator dragged to this position
    platform::EventClosure<> OnResume;
    platform::EventClosure<> OnStop;
    platform::EventClosure<> OnDefaultSpeed;
    platform::EventClosure<bool> OnChangeDirection;  // true from sbForward, false from sbBack
    platform::EventClosure<bool> OnChangeLoop;
    platform::EventClosure<int32_t> OnChangeSpeed;  // interval in ms
};

// The zoom window.
class ZoomView {
public:
    virtual ~ZoomView() = default;

    virtual TfmToolsBasis* Window() = 0;
    // edZoom shows the percentage.
    virtual void SetZoomPercent(int32_t percent) = 0;
    // The Down states of tbZoomInFixed and tbZoomOutFixed.
    virtual void SetZoomFixedDown(bool in, bool out) = 0;
    virtual bool GetZoomInFixedDown() = 0;
    virtual bool GetZoomOutFixedDown() = 0;

    platform::EventClosure<float> OnChangeZoom;  // 1.0 is 100 %
    // A click on either fixed-zoom button: 0 neither down, 1 in only, 2 out only, 3 both.
    platform::EventClosure<int32_t> OnChangeZoomFixed;
};

// The rotation window.
class RotationView {
public:
    virtual ~RotationView() = default;

    virtual TfmToolsBasis* Window() = 0;
    // tbRotateLeft90 and tbRotateRight90.
    virtual void SetRotate90Enabled(bool enabled) = 0;

    // A rotation button's code: 1 rotate 180, 2 rotate -90, 3 rotate +90,
    // 4 mirror the rows, 5 mirror the columns, 6 reset.
    platform::EventClosure<int32_t> OnRotate;
};

// The window/level window with its preset menu.
class WindowLevelView {
public:
    virtual ~WindowLevelView() = default;

    virtual TfmToolsBasis* Window() = 0;
    virtual void SetWindow(int32_t width) = 0;
    virtual void SetLevel(int32_t centre) = 0;
    // The tool bar button's Enabled; false also closes a visible window.
    virtual void SetEnabled(bool enabled) = 0;
    // Rebuilds the preset menu for the modality and the image's preset count.
    virtual void SetPresets(const std::string& modality, int32_t presetCount) = 0;

    platform::EventClosure<int32_t> OnChangeWindow;
    platform::EventClosure<int32_t> OnChangeLevel;
    platform::EventClosure<int32_t> OnSelectPreset;  // the image's preset, from 0
    platform::EventClosure<> OnResetWindowLevel;
};

// The measurement window.
class MeasurementView {
public:
    virtual ~MeasurementView() = default;

    virtual TfmToolsBasis* Window() = 0;
    // Presses the button of type 3 line, 4 angle, 5 pixel value or 6 ellipse
    // and checks its pop-up item, releasing and unchecking the other three;
    // 0 releases all four.
    virtual void SetTypeDown(int32_t type) = 0;
    virtual void SetPixelsValueEnabled(bool enabled) = 0;
    // edCalibr, cbCalibr and btApply shown, and Label1's text with them.
    virtual void SetCalibrationEnabled(bool enabled) = 0;
    // True presses sbMonohrom, false sbColor.
    virtual void SetMonochrome(bool monochrome) = 0;
    virtual void SetCalibrationLength(float length) = 0;
    virtual void SetCalibrationUnits(const std::string& units) = 0;
    virtual void SetDeleteEnabled(bool enabled) = 0;
    virtual void SetClearActiveEnabled(bool enabled) = 0;
    virtual void SetClearAllEnabled(bool enabled) = 0;

    platform::EventClosure<bool> OnChangeMonochrome;
    platform::EventClosure<float, const std::string&> OnApplyCalibration;  // length, units
    platform::EventClosure<int32_t> OnChangeMeasurementType;               // 3..6
    platform::EventClosure<> OnDelete;
    platform::EventClosure<> OnClearActive;
    platform::EventClosure<> OnClearAll;
};

// The magnifier window.
class MagnifierView {
public:
    virtual ~MagnifierView() = default;

    virtual TfmToolsBasis* Window() = 0;
    // lbMagnifier shows the factor.
    virtual void SetMagnification(int32_t factor) = 0;
    // rgSize's item: 0 (100 pixels), 1 (150), 2 (200).
    virtual void SetSizeIndex(int32_t index) = 0;
    virtual void SetOptimization(bool on) = 0;

    platform::EventClosure<int32_t> OnChangeMagnification;  // the factor after the step, 1..3
    platform::EventClosure<int32_t> OnChangeSizeIndex;      // rgSize's item clicked, 0..2
    platform::EventClosure<bool> OnChangeOptimization;
};

}  // namespace ui
