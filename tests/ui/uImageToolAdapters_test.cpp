// The adapters of the image tools over fake zoom, rotation, window/level,
// measurement, magnifier and tool bar views, with the real pop-up menu and
// canvas host.
#include "ui/adapters/uImageToolAdapters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "tests/support/QtTestApplication.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"
#include "ui/canvashost/TppmFrame.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// One digit, so that two flags join into a pair such as "10".
std::string B(bool v) { return v ? "1" : "0"; }
std::string N(int32_t v) { return std::to_string(v); }

// Writes down the calls that the image adapter is tested for and ignores the others. The fakes
// share one log, so a test sees the order of calls across different views, and an unexpected
// logged call breaks the comparison.
struct FakeToolBar : ToolBarView {
    Log* log;
    explicit FakeToolBar(Log* l) : log(l) {}
    QWidget* Window() override { return nullptr; }
    void Initialization() override {}
    void SetLinkDown(bool) override {}
    void SetLinkEnabled(bool) override {}
    void SetMPRMode(bool) override {}
    void SetSynchronizeDown(bool) override {}
    void SetSynchronizeEnabled(bool) override {}
    void SetLocalizerEnabled(bool) override {}
    void SetCinematorEnabled(bool) override {}
    void SetInvertDown(bool v) override { log->push_back("bar invert " + B(v)); }
    void SetOkmeraDown(bool v) override { log->push_back("bar okmera " + B(v)); }
    void SetOkmeraEnabled(bool v) override { log->push_back("bar okmera enabled " + B(v)); }
};

// Remembers the two fixed-zoom buttons, because the adapter reads them back through the getters
// when it sets a zoom. The window is a real one, as its visibility is part of the result.
struct FakeZoom : ZoomView {
    Log* log;
    TfmToolsBasis window;
    bool in = false, out = false;
    explicit FakeZoom(Log* l) : log(l) {}
    TfmToolsBasis* Window() override { return &window; }
    void SetZoomPercent(int32_t v) override { log->push_back("zoom " + N(v)); }
    void SetZoomFixedDown(bool i, bool o) override {
        in = i;
        out = o;
        log->push_back("fixed " + B(i) + B(o));
    }
    bool GetZoomInFixedDown() override { return in; }
    bool GetZoomOutFixedDown() override { return out; }
};

// Has no window to offer, so the adapter is run with a null one; the window/level and magnifier
// fakes do the same.
struct FakeRotation : RotationView {
    Log* log;
    explicit FakeRotation(Log* l) : log(l) {}
    TfmToolsBasis* Window() override { return nullptr; }
    void SetRotate90Enabled(bool v) override { log->push_back("rotate 90 enabled " + B(v)); }
};

struct FakeWindowLevel : WindowLevelView {
    Log* log;
    explicit FakeWindowLevel(Log* l) : log(l) {}
    TfmToolsBasis* Window() override { return nullptr; }
    void SetWindow(int32_t v) override { log->push_back("window " + N(v)); }
    void SetLevel(int32_t v) override { log->push_back("level " + N(v)); }
    void SetEnabled(bool v) override { log->push_back("enabled " + B(v)); }
    void SetPresets(const std::string& m, int32_t c) override { log->push_back("presets " + m + " " + N(c)); }
};

struct FakeMeasurement : MeasurementView {
    Log* log;
    TfmToolsBasis window;
    explicit FakeMeasurement(Log* l) : log(l) {}
    TfmToolsBasis* Window() override { return &window; }
    // Logs the window's tool mode at the moment of the call, which proves that the adapter changes
    // the mode before it presses the type button.
    void SetTypeDown(int32_t v) override { log->push_back("type " + N(v) + " mode " + N(window.GetToolMode())); }
    void SetPixelsValueEnabled(bool) override {}
    void SetCalibrationEnabled(bool) override {}
    void SetMonochrome(bool) override {}
    void SetCalibrationLength(float) override {}
    // The brackets make leftover blanks and an empty text visible in the log.
    void SetCalibrationUnits(const std::string& u) override { log->push_back("units [" + u + "]"); }
    void SetDeleteEnabled(bool) override {}
    void SetClearActiveEnabled(bool) override {}
    void SetClearAllEnabled(bool) override {}
};

struct FakeMagnifier : MagnifierView {
    Log* log;
    explicit FakeMagnifier(Log* l) : log(l) {}
    TfmToolsBasis* Window() override { return nullptr; }
    void SetMagnification(int32_t v) override { log->push_back("factor " + N(v)); }
    void SetSizeIndex(int32_t v) override { log->push_back("size item " + N(v)); }
    void SetOptimization(bool) override {}
};

// The order of the members matters. The log comes first because the fakes take its address, the
// host comes before popup, which refers into it, and the adapters come last because they are built
// on references to the rest. Destruction runs backwards, so the adapters go before what they refer
// to.
struct ImageToolAdapterTest : ::testing::Test {
    Log log;
    FakeToolBar toolBar{&log};
    FakeZoom zoom{&log};
    FakeRotation rotation{&log};
    FakeWindowLevel windowLevel{&log};
    FakeMeasurement measurement{&log};
    FakeMagnifier magnifier{&log};
    TfmContainerCanvasManager host;
    TppmFrame& popup = *host.ppmFrame1;
    TurImageProcessingManager processing{zoom, rotation, toolBar, popup, host};
    TurWindowLevelManager wl{windowLevel, host};
    TurMeasurementManager measure{measurement, host};
    TurMagnifierManager magnify{magnifier, host, nullptr};

    void Fired(const std::string& what) { log.push_back(what); }
    void OnRotate180() { Fired("180"); }
    void OnRotateLeft90() { Fired("left 90"); }
    void OnRotateRight90() { Fired("right 90"); }
    // The logged words differ from the event's name, so a mix-up of the two flips shows in the
    // log: horizontal is "flip columns", vertical is "flip rows".
    void OnFlipHorizontal() { Fired("flip columns"); }
    void OnFlipVertical() { Fired("flip rows"); }
    void OnResetRotation() { Fired("reset"); }
    void OnInvert(bool v) { Fired("OnInvert " + B(v)); }
    void OnToolMode(int32_t m) { Fired("tool mode " + N(m)); }
    void OnChangeWindow(int32_t v) { Fired("OnChangeWindow " + N(v)); }
    void OnChangeLevel(int32_t v) { Fired("OnChangeLevel " + N(v)); }
    void OnSelectPreset(int32_t v) { Fired("OnSelectPreset " + N(v)); }
    void OnCanvasWindowLevel(int32_t x, int32_t y) { Fired("OnCanvasWindowLevel " + N(x) + "," + N(y)); }
    void OnChangeSize(int32_t v) { Fired("OnChangeSize " + N(v)); }
    void OnClearAll() { Fired("OnClearAll"); }
    // The length is cut to a whole number for the log, so 12.5 appears as 12 and the fraction is
    // not checked.
    void OnApplyCalibration(float l, const std::string& u) { Fired("OnApplyCalibration " + N(int32_t(l)) + " " + u); }

    // Connect ties the adapters to the views' events. The adapters' own events stay unbound until
    // a test sets them.
    void SetUp() override {
        processing.Connect();
        wl.Connect();
        measure.Connect();
        magnify.Connect();
    }
};

// Each case gives the factor, the two buttons and the visibility before the call, then the
// percentage and visibility after it. The percentage is cut, not rounded: 2.567 gives 256 and
// 0.999 gives 99. A factor of 3e9 would overflow and stops at INT32_MAX. With zoom-in alone down,
// 0.5 opens the window, while 1.0 and 2.567 leave it hidden.
TEST_F(ImageToolAdapterTest, SetZoomOpensAHiddenZoomWindowOnlyWhileFixedZoomInAloneIsDown) {
    struct Case {
        float factor;
        bool in, out, visible;
        int32_t percent;
        bool shown;
    };
    const Case cases[] = {
        {0.5f, true, false, false, 50, true},   {0.5f, false, false, false, 50, false},
        {0.5f, true, true, false, 50, false},   {0.5f, false, true, false, 50, false},
        {1.0f, true, false, false, 100, false}, {2.567f, true, false, false, 256, false},
        {0.999f, true, false, true, 99, true},
        {3e9f, true, false, false, INT32_MAX, false},
    };
    // Bound so that a tool mode reported by the opening window would land in the log; the
    // comparison below expects the zoom line alone.
    zoom.window.OnToolMode.Set<&ImageToolAdapterTest::OnToolMode>(this);
    for (const Case& c : cases) {
        zoom.window.setVisible(c.visible);
        zoom.in = c.in;
        zoom.out = c.out;
        // Cleared after the preparation, so that showing or hiding the window above cannot add to
        // the result.
        log.clear();
        processing.SetZoom(c.factor);
        // Lets pending events of a window just opened arrive before the log is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(log, (Log{"zoom " + N(c.percent)})) << c.factor;
        EXPECT_EQ(zoom.window.isVisible(), c.shown) << c.factor << " " << c.in << c.out << c.visible;
    }
}

TEST_F(ImageToolAdapterTest, ZoomFixedStatesAndZoomEvents) {
    // The state is a pair of bits, 1 for zoom-in and 2 for zoom-out: 3 presses both and logs
    // "fixed 11". Six calls leave four lines, as -1 and 4 lie outside the range and are dropped.
    for (int32_t state : {-1, 0, 1, 2, 3, 4}) processing.SetZoomFixed(state);
    EXPECT_EQ(log, (Log{"fixed 00", "fixed 10", "fixed 01", "fixed 11"}));
}

TEST_F(ImageToolAdapterTest, RotationCodesFromTheWindowAndThePopup) {
    using T = ImageToolAdapterTest;
    processing.OnRotate180.Set<&T::OnRotate180>(this);
    processing.OnRotateLeft90.Set<&T::OnRotateLeft90>(this);
    processing.OnRotateRight90.Set<&T::OnRotateRight90>(this);
    processing.OnFlipHorizontal.Set<&T::OnFlipHorizontal>(this);
    processing.OnFlipVertical.Set<&T::OnFlipVertical>(this);
    processing.OnResetRotation.Set<&T::OnResetRotation>(this);
    // Eight codes go in and six events come out, so codes without a meaning are passed over
    // silently. The last two lines of the log come from the pop-up menu, which must end in the
    // same events as the window.
    for (int32_t code : {0, 1, 2, 3, 4, 5, 6, 7}) rotation.OnRotate(code);
    popup.mFlipVertical->trigger();
    popup.mFlipHorizontal->trigger();
    EXPECT_EQ(log, (Log{"180", "left 90", "right 90", "flip rows", "flip columns", "reset", "flip rows",
                        "flip columns"}));
}

TEST_F(ImageToolAdapterTest, InvertAndLungMarksReachToolBarAndPopupBothWays) {
    processing.OnInvert.Set<&ImageToolAdapterTest::OnInvert>(this);
    // Marks the tool bar and the menu without firing OnInvert; a mark set from the program must
    // not come back as a request.
    processing.SetInvert(true);
    processing.SetOkmeraEnabled(false);
    // Reaches both places too: the rotation window through the log and the menu through its item.
    processing.SetRotate90Enabled(false);
    EXPECT_TRUE(popup.mInvert->isChecked());
    EXPECT_FALSE(popup.mOkmera->isEnabled());
    EXPECT_FALSE(popup.mRotateLeft90->isEnabled());
    // Passes the request on but leaves the menu's mark as it was. The item is still checked at the
    // next line, so triggering it asks for 0 again and not for 1.
    toolBar.OnInvert(false);
    popup.mInvert->trigger();  // checked: asks to clear
    EXPECT_EQ(log, (Log{"bar invert 1", "bar okmera enabled 0", "rotate 90 enabled 0", "OnInvert 0", "OnInvert 0"}));
}

TEST_F(ImageToolAdapterTest, WindowLevelForwardsBothWays) {
    using T = ImageToolAdapterTest;
    windowLevel.OnChangeWindow(1);  // nothing bound yet: dropped
    wl.OnChangeWindow.Set<&T::OnChangeWindow>(this);
    wl.OnChangeLevel.Set<&T::OnChangeLevel>(this);
    wl.OnSelectPreset.Set<&T::OnSelectPreset>(this);
    wl.OnCanvasWindowLevel.Set<&T::OnCanvasWindowLevel>(this);
    wl.SetWindow(400);
    wl.SetLevel(-600);
    wl.SetEnabled(false);
    wl.SetPresets("CT", 2);
    windowLevel.OnChangeWindow(1500);
    windowLevel.OnChangeLevel(-600);
    windowLevel.OnSelectPreset(1);
    // A drag on the canvas comes from the host, not from the window, and has its own event; the
    // sign of each distance is kept.
    host.OnWindowLevel(3, -4);
    EXPECT_EQ(log, (Log{"window 400", "level -600", "enabled 0", "presets CT 2", "OnChangeWindow 1500",
                        "OnChangeLevel -600", "OnSelectPreset 1", "OnCanvasWindowLevel 3,-4"}));
}

// The given type becomes the window's tool mode unchanged, but a button is pressed only for some
// types: 4 and 6 press their own, while 7 and 2 give type 0.
TEST_F(ImageToolAdapterTest, MeasurementTypeBecomesTheToolModeAndUnitsAreTrimmed) {
    // Starts from a mode that is not among the types below, so the first logged mode must come
    // from the adapter.
    measurement.window.SetToolMode(3);
    for (int32_t type : {4, 6, 7, 2}) measure.SetMeasurementType(type);
    // Blanks, tabs and line ends are cut from both sides, leaving "mm"; an empty text stays empty.
    measure.SetCalibrationUnits(" \t mm\r\n");
    measure.SetCalibrationUnits("");
    measure.OnClearAll.Set<&ImageToolAdapterTest::OnClearAll>(this);
    measure.OnApplyCalibration.Set<&ImageToolAdapterTest::OnApplyCalibration>(this);
    measurement.OnClearAll();
    measurement.OnApplyCalibration(12.5f, "cm");
    EXPECT_EQ(log, (Log{"type 4 mode 4", "type 6 mode 6", "type 0 mode 7", "type 0 mode 2", "units [mm]", "units []",
                        "OnClearAll", "OnApplyCalibration 12 cm"}));
}

TEST_F(ImageToolAdapterTest, MagnifierSizeItemsBothWays) {
    // A size falls to the nearest item at or below it: 100 and 149 give item 0, 150 and 199 item
    // 1, and from 200 on it is item 2, so 400 does too.
    for (int32_t pixels : {100, 149, 150, 199, 200, 400}) magnify.SetSize(pixels);
    magnify.OnChangeSize.Set<&ImageToolAdapterTest::OnChangeSize>(this);
    // Back from item to pixels: 0, 1 and 2 give 100, 150 and 200. The items -1 (nothing chosen)
    // and 3 lie outside the list and fire nothing.
    for (int32_t item : {-1, 0, 1, 2, 3}) magnifier.OnChangeSizeIndex(item);
    magnify.SetMagnification(3);
    EXPECT_EQ(log, (Log{"size item 0", "size item 0", "size item 1", "size item 1", "size item 2", "size item 2",
                        "OnChangeSize 100", "OnChangeSize 150", "OnChangeSize 200", "factor 3"}));
}

}  // namespace
