/*
 * Tests the tools that sit between the user interface adapters, the canvas and the managers of an
 * image package. A tool gets its interface, listeners and canvas first, then its manager, and
 * SetActive binds its handlers. From there an adapter or canvas event changes the manager, the
 * tool pushes values back to the adapter, and listeners hear of stops and changes. The fakes write
 * the pushes to one log, so most tests clear it after activation and compare what follows.
 */
#include "viewer/slots/uToolsInterface.h"

#include <gtest/gtest.h>

#include "tests/viewer/ToolFakes.h"
#include "viewer/packages/uDicomPackage.h"

using namespace tooltest;
using packagetest::Series;

namespace {

class ToolInterfaces : public ToolTest {
protected:
    FakeCanvasManager canvas{&log, SlotFrame::kUsual};
    // Owns the managers the tools point to, so a tool must not be used after Make has replaced the
    // package.
    std::unique_ptr<TyxDicomPackageUsual> package;
    ToolEvents events;

    // count grey images of `bits` bits stored with one preset width / centre.
    void Make(int32_t count, int32_t bits = 12, const std::string& modality = "OT", double width = 100,
              double centre = 50) {
        Series series(modality);
        for (int32_t i = 0; i < count; ++i) {
            auto& record = series.Add();
            // Numbers the instances from 0, giving each image its own place in the series.
            record.InstanceNumber = std::to_string(i);
            record.BitsStored = bits;
            record.WindowCount = 1;
            record.WindowWidths[0] = width;
            record.WindowCenters[0] = centre;
        }
        package = std::make_unique<TyxDicomPackageUsual>(&screen, nullptr, &maker);
        packagetest::Load(*package, series);
    }
    // Leaves out SetManager and SetActive, so a test can choose the manager and observe activation
    // itself.
    void Prepare(TukToolsInterface& tool) {
        tool.SetUserInterfaceManager(&ui);
        events.Attach(tool);
        tool.SetCanvas(&canvas);
    }
};

}  // namespace

TEST_F(ToolInterfaces, WindowLevelDragScalesBySensitivityAndScreen) {
    constexpr int32_t kHeld = -1000;  // the image's window holds the width within its 4 bits
    struct Case {
        int32_t bits, width, height;
        // The first number of a pair is the vertical movement and changes the window; the second
        // is horizontal and changes the level.
        std::vector<std::pair<int32_t, int32_t>> drags;  // (dv, dh) events
        int32_t windowChange, levelChange;
        const char* what;
    };
    // The sum is truncated, not the change: from window 100, one pixel down gives 100.25 and stays
    // 100, while one pixel up gives 99.75 and becomes 99. Four single steps down therefore add
    // nothing, but three up take away 3. A larger movement in one event keeps its fraction until
    // the end, so ten pixels at 1.6 add 16.
    const Case cases[] = {
        {12, 1280, 1024, {{10, 10}}, 40, 32, "4096 x 10 / 1024 and 4096 x 10 / 1280"},
        {8, 1280, 1024, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, 0, 0, "0.25 a pixel down truncates away"},
        {8, 1280, 1024, {{-1, 0}, {-1, 0}, {-1, 0}}, -3, 0, "0.25 a pixel up lowers by one each"},
        {16, 1280, 1024, {{1, 0}}, 1, 0, "1.6 truncated"},
        {16, 1280, 1024, {{10, 0}}, 16, 0, "1.6 a pixel over ten"},
        {20, 1280, 1024, {{10, 0}}, 16, 0, "beyond the table: the 16-bit row"},
        {4, 1280, 1024, {{0, 50}}, kHeld, 10, "below the table: the 8-bit row, 256 x 50 / 1280"},
        {11, 1000, 2000, {{0, 100}}, 0, 409, "11 bits on another screen: 2048 x 100 / (1000 x 0.5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round builds its tool after the new package, and the tool is gone before the next
        // package replaces this one.
        Make(2, c.bits);
        TyxWindowLevelInterface wl;
        Prepare(wl);
        wl.SetScreenSize(c.width, c.height);
        wl.SetManager(package->GetWindowLevelManager());
        wl.SetActive(true);
        TyxWindowLevelManager& state = *package->GetWindowLevelManager();
        // Read after activation, so the expected changes are relative to the values the drag
        // starts from.
        const int32_t window = state.GetWindow(), level = state.GetLevel();
        log.clear();
        // Resetting clears the counts from activation; the listeners are then attached again to
        // the fresh object.
        events = {};
        events.Attach(wl);
        for (auto [dv, dh] : c.drags) canvas.OnWindowLevel(dv, dh);
        if (c.windowChange != kHeld) {
            EXPECT_EQ(state.GetWindow() - window, c.windowChange);
        }
        EXPECT_EQ(state.GetLevel() - level, c.levelChange);
        // The last two entries must be the window and level as the manager holds them, in that
        // order.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "WindowLevel.SetWindow(" + std::to_string(state.GetWindow()) + ")");
        EXPECT_EQ(log.back(), "WindowLevel.SetLevel(" + std::to_string(state.GetLevel()) + ")");
        EXPECT_EQ(events.stops, int32_t(c.drags.size()));
        // Every drag event reports one change, and false stands for the current image alone.
        EXPECT_EQ(events.changes, std::vector<bool>(c.drags.size(), false));
    }
}

TEST_F(ToolInterfaces, WindowLevelDragSaturatesAtTheLimitsOfTheWindow) {
    // Presets far beyond 32 bits, dragged further out: the window and level
    // stop at the limits (the sanitizer build catches an overflowing conversion).
    struct Case {
        double width, centre;
        int32_t dv, dh;
    };
    // The second case has a negative centre and drags further down, so both ends of the level
    // range are reached. 1e12 is far above the 32-bit limit of about 2.1e9.
    for (const Case& c : {Case{1e12, 1e12, 10, 10}, Case{1e12, -1e12, 10, -10}}) {
        SCOPED_TRACE(std::to_string(c.centre));
        Make(1, 12, "OT", c.width, c.centre);
        TyxWindowLevelInterface wl;
        Prepare(wl);
        wl.SetScreenSize(1280, 1024);
        wl.SetManager(package->GetWindowLevelManager());
        wl.SetActive(true);
        TyxWindowLevelManager& state = *package->GetWindowLevelManager();
        // The second drag starts from values already at the limit, where adding more could wrap
        // around.
        for (int drag = 0; drag < 2; ++drag) {
            canvas.OnWindowLevel(c.dv, c.dh);
            EXPECT_GT(state.GetWindow(), 0);
            // A wrapped level would change its sign, so comparing the sign with that of the centre
            // is enough.
            EXPECT_EQ(state.GetLevel() > 0, c.centre > 0) << state.GetLevel();
        }
    }
}

TEST_F(ToolInterfaces, WindowLevelActivationPushesAndBindsOnlyWhenEnabled) {
    Make(3);
    TyxWindowLevelInterface wl;
    Prepare(wl);
    wl.SetManager(package->GetWindowLevelManager());
    wl.SetActive(true);
    // Activation pushes the enabled state first, then the values and the preset list with its
    // modality.
    EXPECT_EQ(log, (Log{"WindowLevel.SetEnabled(true)", "WindowLevel.SetWindow(100)", "WindowLevel.SetLevel(50)",
                        "WindowLevel.SetPresets(\"OT\",1)"}));
    log.clear();
    ui.WindowLevel.OnChangeWindow(300);
    EXPECT_EQ(log, Log{"WindowLevel.SetWindow(300)"});
    EXPECT_EQ(events.changes, std::vector<bool>{false});
    log.clear();
    // Reset returns to the image's own preset of 100 and 50, undoing the 300 set above.
    ui.WindowLevel.OnResetWindowLevel();
    EXPECT_EQ(log, (Log{"WindowLevel.SetWindow(100)", "WindowLevel.SetLevel(50)"}));

    log.clear();
    wl.SetActive(false);
    EXPECT_EQ(log, Log{"WindowLevel.SetEnabled(true)"}) << "pushed on deactivation too";
    EXPECT_FALSE(ui.WindowLevel.OnChangeWindow.IsSet());
    EXPECT_FALSE(canvas.OnWindowLevel.IsSet());
    const int32_t window = package->GetWindowLevelManager()->GetWindow();
    // Calling the unbound handler has no effect, so the window must keep its value.
    canvas.OnWindowLevel(50, 50);
    EXPECT_EQ(package->GetWindowLevelManager()->GetWindow(), window);
}

TEST_F(ToolInterfaces, APresetUnderSynchroniseRepaintsEverything) {
    Make(3);
    TyxWindowLevelInterface wl;
    Prepare(wl);
    wl.SetManager(package->GetWindowLevelManager());
    wl.SetActive(true);
    wl.SetSynchronize(true);
    // Moves the window away from 100 first; otherwise the preset's 100 would be there without the
    // preset having done anything.
    ui.WindowLevel.OnChangeWindow(80);
    ui.WindowLevel.OnSelectPreset(0);
    EXPECT_EQ(events.changes, (std::vector<bool>{true, true}));
    // The other two images must have taken the width as well, not just the current one.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(packagetest::PortOf(package->GetAvailableDicomObject(i))->WindowLevel->GetWidth(), 100);
}

TEST_F(ToolInterfaces, ZoomIsHeldAndEndsTheFixedMode) {
    Make(2);
    TyxZoomInterface zoom;
    Prepare(zoom);
    zoom.SetManager(package->GetZoomManager());
    zoom.SetActive(true);
    log.clear();
    // 12 is above the upper limit and is held at 10. A free zoom also switches the fixed mode off,
    // which is pushed first.
    ui.ImageProcessing.OnChangeZoom(12.0f);
    EXPECT_EQ(log, (Log{"ImageProcessing.SetZoomFixed(0)", "ImageProcessing.SetZoom(10)"}));

    // Turns the fixed mode on again so that the following drag has something to end.
    ui.ImageProcessing.OnChangeZoomFixed(1);
    log.clear();
    // A positive drag zooms out: 10 less 0.5 gives 9.5.
    canvas.OnZoom(0.5f);
    EXPECT_EQ(log, (Log{"ImageProcessing.SetZoomFixed(0)", "ImageProcessing.SetZoom(9.5)"}));
    EXPECT_EQ(package->GetZoomManager()->GetZoomFixed(), 0);
    // The counter was not reset after Prepare, so it covers the whole test and not the drag alone.
    EXPECT_EQ(events.stops, 4);
}

// Both tools bind handlers on the same ImageProcessing adapter. Each may clear just its own when
// deactivated, or switching one off would silence the other; the test tries it in both orders.
TEST_F(ToolInterfaces, ZoomAndImageProcessingLeaveEachOthersClosuresAlone) {
    Make(2);
    TyxZoomInterface zoom;
    TyxImageProcessingInterface processing;
    Prepare(zoom);
    Prepare(processing);
    zoom.SetManager(package->GetZoomManager());
    processing.SetManager(package->GetImageProcessingManager());
    zoom.SetActive(true);
    processing.SetActive(true);
    EXPECT_TRUE(ui.ImageProcessing.OnChangeZoom.IsSet());
    processing.SetActive(false);
    EXPECT_TRUE(ui.ImageProcessing.OnChangeZoom.IsSet());
    EXPECT_FALSE(ui.ImageProcessing.OnInvert.IsSet());
    processing.SetActive(true);
    zoom.SetActive(false);
    EXPECT_TRUE(ui.ImageProcessing.OnInvert.IsSet());
    EXPECT_FALSE(ui.ImageProcessing.OnChangeZoom.IsSet());
}

TEST_F(ToolInterfaces, InvertAndPan) {
    Make(3);
    TyxImageProcessingInterface processing;
    Prepare(processing);
    processing.SetManager(package->GetImageProcessingManager());
    processing.SetActive(true);
    EXPECT_EQ(log, (Log{"ImageProcessing.SetInvert(false)", "ImageProcessing.SetOkmera(false)"}));
    log.clear();
    ui.ImageProcessing.OnInvert(true);
    EXPECT_EQ(log, Log{"ImageProcessing.SetInvert(true)"});
    // Without synchronise the change concerns the current image, which the false tells the
    // listeners.
    EXPECT_EQ(events.changes, std::vector<bool>{false}) << "unsynchronised: the current image only";
    EXPECT_TRUE(package->GetImageProcessingManager()->GetInvert());

    auto& geometry = packagetest::PortOf(package->GetAvailableDicomObject(0))->Geometry;
    const int32_t x = geometry.GetCentreX(), y = geometry.GetCentreY();
    // The pan is checked for movement, not for an amount; the return to the start below proves
    // that the two drags cancel out.
    canvas.OnMove(2, -3);
    EXPECT_NE(geometry.GetCentreX() - x, 0);
    ui.ImageProcessing.OnInvert(false);  // the pan stays bound whatever the adapter holds
    processing.SetActive(false);
    canvas.OnMove(-2, 3);
    EXPECT_EQ(geometry.GetCentreX(), x) << "the opposite drag on an inactive slot pans back";
    EXPECT_EQ(geometry.GetCentreY(), y);
    // Two inversions and two pans give four changes, the last of them from an inactive slot.
    EXPECT_EQ(events.changes.size(), 4u);
}

TEST_F(ToolInterfaces, MeasurementKindsButtonsAndDrag) {
    Make(3);
    FakeCursor cursor(&log);
    TyxMeasurementInterface measurement;
    Prepare(measurement);
    // The cursor is set before activation so that it is in place for the first mouse press.
    measurement.SetScreenCursor(&cursor);
    measurement.SetManager(package->GetMeasurementManager());
    measurement.SetActive(true);
    EXPECT_TRUE(log.empty()) << "activation pushes nothing";

    ui.Measurement.OnChangeMeasurementType(4);
    // The interface and the manager number the kinds differently: 4 from the adapter is stored as
    // 2 and pushed back as 4.
    EXPECT_EQ(package->GetMeasurementManager()->GetMeasurementType(), 2);
    EXPECT_EQ(log, Log{"Measurement.SetMeasurementType(4)"});

    log.clear();
    canvas.OnMeasureMove(3, 3);  // no mouse down yet: ignored
    canvas.OnMeasureDown(10, 20);
    canvas.OnMeasureMove(4, -2);
    canvas.OnMeasureUp();
    auto& fake = packagetest::PortOf(package->GetAvailableDicomObject(0))->Measurement;
    // The move before the press is not in the list, so a drag reaches the image just between down
    // and up.
    EXPECT_EQ(fake.Events, (std::vector<std::string>{"down 10,20", "move 4,-2", "up"}));
    // The press changes the cursor before anything else is logged, and the release puts the chosen
    // kind's cursor back last.
    EXPECT_EQ(log.front(), "Cursor.SetCursor(-1)");
    EXPECT_EQ(log.back(), "Cursor.SetCursor(5)");
    EXPECT_TRUE(events.changes.empty()) << "measurements fire no repaint";

    // Two measurements on the current image and one on the next let the test tell clearing one
    // image from clearing all.
    fake.Count = 2;
    packagetest::PortOf(package->GetAvailableDicomObject(1))->Measurement.Count = 1;
    package->GetMeasurementManager()->ImagesChanged();  // the fakes' lists changed behind the manager
    log.clear();
    ui.Measurement.OnClearActive();
    // The current image is now empty, so delete and clear active go off, while clear all stays on
    // for the one measurement left on the second image.
    EXPECT_EQ(log, (Log{"Measurement.SetDeleteEnabled(false)", "Measurement.SetClearActiveEnabled(false)",
                        "Measurement.SetClearAllEnabled(true)", "Measurement.SetPixelsValueEnabled(true)",
                        "Measurement.SetCalibrationEnabled(false)", "Measurement.SetMonochrome(false)"}));
    ui.Measurement.OnClearAll();
    EXPECT_FALSE(package->GetMeasurementManager()->HasAnyMeasurements());

    measurement.SetActive(false);
    canvas.OnMeasureDown(1, 1);
    // Still the three events of the drag: unlike the pan, measuring stops when the slot becomes
    // inactive.
    EXPECT_EQ(fake.Events.size(), 3u) << "no measurement on an inactive slot";
}

TEST_F(ToolInterfaces, MagnifierPushesTheRealWidthPlusTen) {
    Make(2);
    TyxMagnifierInterface magnifier;
    Prepare(magnifier);
    magnifier.SetManager(package->GetMagnifierManager());
    magnifier.SetActive(true);
    log.clear();
    ui.Magnifier.OnChangeSize(150);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "Magnifier.SetSize(" + std::to_string(package->GetMagnifierManager()->GetSize() + 10) + ")");
    // Asked for 150, the manager holds 144, and the adapter receives 144 + 10 = 154. The pushed
    // size comes from the manager, not from the request.
    EXPECT_EQ(log[2], "Magnifier.SetSize(154)");
    EXPECT_TRUE(events.changes.empty());
    magnifier.SetActive(false);
    EXPECT_TRUE(canvas.OnMagnifierDown.IsSet()) << "the magnifier works on an inactive slot";
}

TEST_F(ToolInterfaces, MatrixChoiceFiresOnce) {
    Make(10);
    Counter changed;
    TyxMatrixInterface matrix;
    Prepare(matrix);
    matrix.OnMatrixChanged.Set<&Counter::On>(&changed);
    matrix.SetManager(package->GetNavigator());
    // Neither this nor Reset may push before activation, or the single log entry expected below
    // would have company.
    matrix.SetSynchronize(true);  // no tool state: nothing
    matrix.Reset();
    matrix.SetActive(true);
    // The first number is the ten images; the last two are the starting layout of one row and one
    // column.
    EXPECT_EQ(log, Log{"Matrix.SetMatrix(10,0,1,1)"});
    ui.Matrix.OnChangeMatrix(2, 3);
    // The navigator's change and the tool's own handling must not both reach the listener.
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(package->GetNavigator()->GetRows(), 2);
    EXPECT_EQ(package->GetNavigator()->GetColumns(), 3);
    EXPECT_EQ(events.stops, 1);
    matrix.SetActive(false);
    ui.Matrix.OnChangeMatrix(1, 1);
    // The adapter's handler is gone after deactivation, so a later choice changes nothing and the
    // count stays at 1.
    EXPECT_EQ(changed.count, 1);
}

TEST_F(ToolInterfaces, InformationListingShownOnlyWhileTheWindowIsVisible) {
    struct Owner {
        // Collects the tools that ask for a listing; the owner, not the tool, supplies the file
        // info.
        void On(TukInfoInterface* info) { asked.push_back(info); }
        std::vector<TukInfoInterface*> asked;
    } owner;
    TukInfoInterface info;
    Prepare(info);
    info.OnLoadFileInfo.Set<&Owner::On>(&owner);
    info.SetActive(true);  // binds without a package
    // Bound but hidden: the handler runs and checks the visibility before it asks the owner.
    ui.Info.OnShowInfo();
    EXPECT_TRUE(owner.asked.empty()) << "hidden window: nothing asked";
    ui.Info.Visible = true;
    ui.Info.OnShowInfo();
    EXPECT_EQ(owner.asked, std::vector<TukInfoInterface*>{&info});
    // A null record is passed on to the window as it is, so the window has to accept null.
    info.ShowDicomFileInfo(nullptr);
    EXPECT_EQ(log, Log{"Info.ShowDicomFileInfo(\"null\")"});
    // Visibility is checked again when the listing arrives, because the window may have been
    // hidden since it was asked for.
    ui.Info.Visible = false;
    info.ShowDicomFileInfo(nullptr);
    EXPECT_EQ(log.size(), 1u) << "dropped while hidden";
    info.SetActive(false);
    EXPECT_FALSE(ui.Info.OnShowInfo.IsSet());
}
