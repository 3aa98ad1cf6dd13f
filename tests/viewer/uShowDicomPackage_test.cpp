/*
 * Runs slots against fake tools, canvases and a clock, and checks which actions reach a slot's
 * package and what the slot pushes back. A slot gets its interface manager and canvas first, then
 * a package; SetActive then writes the package's state into the tools and takes over their
 * handlers. Both slots share one set of tools, so the slot activated last receives the toolbar
 * actions. StartShow runs on the clock and ends in OnShowComplete. The MPR fixture adds frame
 * memory and a load queue, and the last test covers the localizer's relay alone.
 */
#include "viewer/slots/uShowDicomPackage.h"

#include <gtest/gtest.h>

#include "tests/viewer/ToolFakes.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/packages/uMemoryManager.h"

using namespace tooltest;
using packagetest::FakeLoadQueue;
using packagetest::Series;

namespace {

class Shown : public ToolTest {
protected:
    FakeCanvasManager canvas1{&log, SlotFrame::kUsual};
    FakeCanvasManager canvas2{&log, SlotFrame::kUsual};
    // Declared ahead of the slots, so the slots, which point at these packages, are destroyed
    // first.
    std::vector<std::unique_ptr<TyxDicomPackageBasis>> packages;
    TyxShowDicomPackage slot1{1};
    TyxShowDicomPackage slot2{2};

    void SetUp() override {
        slot1.SetUserInterfaceManager(&ui);
        slot2.SetUserInterfaceManager(&ui);
        slot1.SetCanvasManager(&canvas1);
        slot2.SetCanvasManager(&canvas2);
    }
    // count grey images, instance numbers from 1, one preset; `scouts` scouts after them.
    TyxDicomPackageUsual* Make(int32_t count, const std::string& modality = "OT", int32_t scouts = 0) {
        Series series(modality);
        for (int32_t i = 0; i < count + scouts; ++i) {
            auto& record = series.Add();
            record.InstanceNumber = std::to_string(i + 1);
            record.WindowCount = 1;
            record.WindowWidths[0] = 400;
            record.WindowCenters[0] = 40;
            // Scouts follow the images in the series, and this image type is what sets them apart:
            // Make(4, "CT", 2) marks the fifth and sixth records.
            if (i >= count) record.ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
        }
        auto package = std::make_unique<TyxDicomPackageUsual>(&screen, nullptr, &maker);
        packagetest::Load(*package, series);
        packages.push_back(std::move(package));
        return static_cast<TyxDicomPackageUsual*>(packages.back().get());
    }
};

}  // namespace

TEST_F(Shown, ActivationPushesEachKindInOrder) {
    TyxDicomPackageUsual* package = Make(5);
    slot1.SetDicomPackage(package);
    log.clear();
    slot1.SetActive(true);
    // The whole log is compared, so the order counts as well as the values. Those come from Make
    // and the package's defaults: five images, window 400, level 40 and one preset for OT. An OT
    // package starts unsynchronised, unlike the CT one in the next test.
    EXPECT_EQ(log, (Log{
                       "Matrix.SetMatrix(5,0,1,1)",
                       "Navigator.SetCount(5)",
                       "WindowLevel.SetEnabled(true)",
                       "WindowLevel.SetWindow(400)",
                       "WindowLevel.SetLevel(40)",
                       "WindowLevel.SetPresets(\"OT\",1)",
                       "ImageProcessing.SetZoom(1)",
                       "ImageProcessing.SetZoomFixed(1)",
                       "Magnifier.SetMagnification(2)",
                       "Magnifier.SetOptimization(true)",
                       "Magnifier.SetSize(90)",
                       "ImageProcessing.SetInvert(false)",
                       "ImageProcessing.SetOkmera(false)",
                       "Cine.SetEnabled(true)",
                       "General.SetSynchronizeEnabled(true)",
                       "General.SetSynchronize(false)",
                       "General.SetMPRMode(false)",
                   }));
}

TEST_F(Shown, TheSlotActivatedLastHoldsEveryAdapter) {
    TyxDicomPackageUsual* first = Make(5);
    TyxDicomPackageUsual* second = Make(5, "CT");
    slot1.SetDicomPackage(first);
    slot2.SetDicomPackage(second);
    slot1.SetActive(true);
    // Slot 1 is not deactivated first: the takeover of the handlers alone has to cut it off.
    slot2.SetActive(true);
    EXPECT_EQ(log.back(), "General.SetMPRMode(false)");
    // Slot 1's OT package sends false here, so true proves that the value comes from slot 2.
    EXPECT_EQ(log[log.size() - 2], "General.SetSynchronize(true)") << "slot 2's synchronise state";

    ui.WindowLevel.OnChangeWindow(100);
    ui.ImageProcessing.OnInvert(true);
    ui.ImageProcessing.OnChangeZoom(2.0f);
    ui.Navigator.OnLast();
    ui.Measurement.OnChangeMeasurementType(4);
    ui.Magnifier.OnChangeMagnification(3);
    ui.Matrix.OnChangeMatrix(2, 2);
    ui.Cinemator.OnChangeLoop(false);
    ui.General.OnSynchronize(false);
    EXPECT_EQ(second->GetWindowLevelManager()->GetWindow(), 100);
    EXPECT_TRUE(second->GetImageProcessingManager()->GetInvert());
    EXPECT_EQ(second->GetZoomManager()->GetZoom(), 2.0f);
    EXPECT_EQ(second->GetNavigator()->GetCurrentIndex(), 4);
    // The tool sent 4 and the package ends up with type 2, so the two numberings differ; 1 is what
    // the untouched first package keeps.
    EXPECT_EQ(second->GetMeasurementManager()->GetMeasurementType(), 2);
    EXPECT_EQ(second->GetMagnifierManager()->GetMagnification(), 3.0f);
    EXPECT_EQ(second->GetNavigator()->GetRows(), 2);
    EXPECT_FALSE(slot2.GetCinematorInterface().IsLoop());
    EXPECT_FALSE(second->GetImageProcessingManager()->IsSynchronize());

    EXPECT_EQ(first->GetWindowLevelManager()->GetWindow(), 400);
    EXPECT_FALSE(first->GetImageProcessingManager()->GetInvert());
    EXPECT_EQ(first->GetZoomManager()->GetZoom(), 1.0f);
    EXPECT_EQ(first->GetNavigator()->GetCurrentIndex(), 0);
    EXPECT_EQ(first->GetMeasurementManager()->GetMeasurementType(), 1);
    EXPECT_EQ(first->GetNavigator()->GetRows(), 1);
    EXPECT_TRUE(slot1.GetCinematorInterface().IsLoop());
}

TEST_F(Shown, ADeactivatedSlotTakesNoWindowActionButKeepsPanZoomAndMagnifier) {
    TyxDicomPackageUsual* package = Make(5);
    slot1.SetDicomPackage(package);
    slot1.SetActive(true);
    slot1.SetActive(false);
    // Fired with no active slot, these must leave the package as it was loaded.
    ui.WindowLevel.OnChangeWindow(100);
    ui.ImageProcessing.OnInvert(true);
    ui.ImageProcessing.OnChangeZoom(2.0f);
    ui.Navigator.OnLast();
    ui.Measurement.OnClearAll();
    ui.Matrix.OnChangeMatrix(2, 2);
    ui.General.OnReset();
    ui.Info.OnShowInfo();
    EXPECT_EQ(package->GetWindowLevelManager()->GetWindow(), 400);
    EXPECT_FALSE(package->GetImageProcessingManager()->GetInvert());
    EXPECT_EQ(package->GetZoomManager()->GetZoom(), 1.0f);
    EXPECT_EQ(package->GetNavigator()->GetCurrentIndex(), 0);
    EXPECT_EQ(package->GetNavigator()->GetRows(), 1);
    EXPECT_TRUE(ui.Cinemator.OnResume.IsSet()) << "the cine binds whenever its slot holds a package";

    // The same holds for the slot's own canvas: levelling, stepping, pressing and measuring there
    // do nothing while the slot is inactive.
    canvas1.OnWindowLevel(100, 100);
    canvas1.OnStep(2);
    canvas1.OnCanvasPress(0);
    canvas1.OnMeasureDown(1, 1);
    EXPECT_EQ(package->GetWindowLevelManager()->GetWindow(), 400);
    EXPECT_EQ(package->GetNavigator()->GetCurrentIndex(), 0);
    EXPECT_TRUE(packagetest::PortOf(package->GetAvailableDicomObject(0))->Measurement.Events.empty());

    auto& geometry = packagetest::PortOf(package->GetAvailableDicomObject(0))->Geometry;
    // Panning needs no active slot. The centre is read first, because the check is only that it
    // has moved.
    const int32_t x = geometry.GetCentreX();
    canvas1.OnMove(5, 0);
    EXPECT_NE(geometry.GetCentreX(), x);
    // A negative amount enlarges: from zoom 1, -1 gives 2.
    canvas1.OnZoom(-1.0f);
    EXPECT_EQ(package->GetZoomManager()->GetZoom(), 2.0f);
    canvas1.OnMagnifierDown(3, 3);
    canvas1.OnMagnifierMove(4, 4);
    canvas1.OnMagnifierUp();
}

TEST_F(Shown, ShowCompletesAfterTwentyMillisecondsAndOpensTheScouts) {
    SlotFrame* none = nullptr;
    (void)none;
    FakeLocalizerWindow* window = new FakeLocalizerWindow(&log);
    TurOldLocolizerObject localizer{std::unique_ptr<LocalizerWindow>(window)};
    slot1.SetLocalizer(&localizer);
    Counter complete;
    slot1.OnShowComplete.Set<&Counter::OnSlot>(&complete);

    slot1.SetDicomPackage(Make(4, "CT", 2));
    // The slot counts as showing from the moment it gets a package, before StartShow.
    EXPECT_TRUE(slot1.IsShowing());
    log.clear();
    slot1.StartShow();
    // With two scouts in the package the localizer opens within StartShow itself, ahead of the
    // timer.
    EXPECT_EQ(log, (Log{"Localizer.SetLocalizerPackage(\"package\",true)", "Localizer.Show()"}));
    // 19 ms is one short of the interval, so together with the next step it pins the exact moment
    // of completion.
    clock.Advance(19);
    EXPECT_EQ(complete.count, 0);
    clock.Advance(1);
    EXPECT_EQ(complete.count, 1);
    EXPECT_FALSE(slot1.IsShowing());
    clock.Advance(100);
    EXPECT_EQ(complete.count, 1) << "once per show";

    slot1.SetDicomPackage(Make(4));
    log.clear();
    slot1.StartShow();
    EXPECT_EQ(log, Log{"Localizer.Close()"});

    slot1.SetActive(true);
    log.clear();
    ui.General.OnShowLocalizer();
    EXPECT_EQ(log, Log{"Localizer.Show()"});
    // The localizer is local to this test and dies before the fixture's slot, so the slot must let
    // go of it.
    slot1.SetLocalizer(nullptr);
}

TEST_F(Shown, ThePageGoesIntoItsCellsWithCaptionsThenRepaints) {
    TyxDicomPackageUsual* package = Make(5);
    slot1.SetDicomPackage(package);
    package->GetNavigator()->SetMatrix(1, 2);
    log.clear();
    // The slot has not been activated, as filling the cells does not need it. A 1 by 2 matrix
    // makes a page of two images, and both get their cell and caption before the first repaint.
    slot1.RefreshCaptions();
    EXPECT_EQ(log, (Log{"Port1.SetCanvas(\"Cell0\")", "Cell0.SetCaption(\"# 1 \")", "Port2.SetCanvas(\"Cell1\")",
                        "Cell1.SetCaption(\"# 2 \")", "Port1.Redraw()", "Port2.Redraw()", "Canvas.SetVisible(true)"}));
}

TEST_F(Shown, AnImageChangeRefreshesTheWindowsAndTheCaptions) {
    TyxDicomPackageUsual* package = Make(3);
    slot1.SetDicomPackage(package);
    slot1.SetActive(true);
    Counter changed;
    slot1.OnImageChanged.Set<&Counter::On>(&changed);
    log.clear();
    ui.Navigator.OnStep(1);
    EXPECT_EQ(changed.count, 1);
    // Index 1 is the second image, hence Port2, while Cell0 stays the only cell. Being first in
    // the log, the entry shows that the image is in its cell before the tools hear of the new
    // position.
    EXPECT_EQ(log.front(), "Port2.SetCanvas(\"Cell0\")") << "the page moved first (1 x 1 matrix)";
    EXPECT_NE(std::find(log.begin(), log.end(), "Navigator.SetPosition(1)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Cine.SetSpeed(40)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Canvas.SetInfo(\"series\")"), log.end());
}

TEST_F(Shown, ResetSavesAndClipboard) {
    TyxDicomPackageUsual* package = Make(3, "CT");
    slot1.SetDicomPackage(package);
    slot1.SetActive(true);
    ui.WindowLevel.OnChangeWindow(100);
    ui.ImageProcessing.OnInvert(true);
    ui.ImageProcessing.OnChangeZoom(3.0f);
    ui.Navigator.OnStep(2);
    package->GetMeasurementManager()->SetMeasurementType(3);
    log.clear();
    ui.General.OnReset();
    // The window returns to the 400 of the image's preset. The repaint of the third image is the
    // first entry, so the tools are told afterwards.
    EXPECT_EQ(package->GetWindowLevelManager()->GetWindow(), 400);
    EXPECT_FALSE(package->GetImageProcessingManager()->GetInvert());
    EXPECT_EQ(package->GetZoomManager()->GetZoom(), 1.0f);
    EXPECT_EQ(package->GetNavigator()->GetCurrentIndex(), 2) << "navigation is kept";
    EXPECT_EQ(log.front(), "Port3.Redraw()");
    EXPECT_NE(std::find(log.begin(), log.end(), "WindowLevel.SetWindow(400)"), log.end());

    log.clear();
    ui.General.OnSaveToClipboard();
    // The clipboard save leaves no entry in this log, unlike the file save, which names the
    // current image's port.
    EXPECT_TRUE(log.empty());
    ui.General.OnSaveToFile("/tmp/x.bmp");
    EXPECT_EQ(log, Log{"Port3.SaveToFile(\"/tmp/x.bmp\")"});
    // Deactivation unsets the file save but not the clipboard handler, so a handler that is set
    // does not prove that a slot is active.
    slot1.SetActive(false);
    EXPECT_TRUE(ui.General.OnSaveToClipboard.IsSet()) << "left for the next slot to overwrite";
    EXPECT_FALSE(ui.General.OnSaveToFile.IsSet());
}

TEST_F(Shown, TheFileListingPathComesFromTheCurrentImage) {
    struct Owner {
        void On(const std::string& p, TukInfoInterface* i, TeqSeriesContainerNode* s) {
            path = p;
            info = i;
            series = s;
        }
        std::string path;
        TukInfoInterface* info = nullptr;
        TeqSeriesContainerNode* series = nullptr;
    } owner;
    slot1.OnLoadFileInfo.Set<&Owner::On>(&owner);
    TyxDicomPackageUsual* package = Make(3);
    slot1.SetDicomPackage(package);
    slot1.SetActive(true);
    ui.Navigator.OnStep(1);
    ui.Info.Visible = true;
    ui.Info.OnShowInfo();
    // One step from index 0 leads to index 1, and both the path and the series are those of that
    // image.
    EXPECT_EQ(owner.path, "/data/series/IM1");
    EXPECT_EQ(owner.info, &slot1.GetInfoInterface());
    EXPECT_EQ(owner.series, package->GetAvailableDicomObject(1)->GetFileInfo()->Owner);
}

namespace {

class ShownMPR : public Shown {
protected:
    FakeCanvasManager mprCanvas{&log, SlotFrame::kMPR, 4};
    FakeLoadQueue queue;
    TyxSlaveMemoryManager memory;
    TyxDicomPackageMPR* package = nullptr;

    void SetUp() override {
        Shown::SetUp();
        auto made = std::make_unique<TyxDicomPackageMPR>(&screen, nullptr, &maker);
        queue.Listen(*made);
        Series series("CT");
        for (int32_t i = 0; i < 40; ++i) series.Add(1, 8, 6, 2).ImagePosition[2] = float(i) * 2.5f;
        packagetest::Load(*made, series);
        package = made.get();
        packages.push_back(std::move(made));
        // Room for 11 slices of 8 by 6 pixels at 2 bytes (1056 bytes), plus an 8 by 40 and a 6 by
        // 40 plane (640 and 480 bytes), 2176 in all. The 40 slices alone would take 3840 bytes, so
        // the series cannot be in memory whole. A change to the slices' size or number has to be
        // carried over to this sum.
        memory.Initialization(int64_t{8 * 6 * 2} * 11 + 8 * 40 * 2 + 6 * 40 * 2);
        memory.PrepareDicomPackage(package);
        slot1.SetMemoryManager(&memory);
        slot1.SetCanvasManager(&mprCanvas);
    }
    // Runs while both still exist: the memory manager is a member of this class and is destroyed
    // before the packages of the base.
    void TearDown() override { memory.RemoveDicomPackage(package); }
};

}  // namespace

TEST_F(ShownMPR, ShowCompletesTwentyMillisecondsAfterTheSlabIsInMemory) {
    Counter complete;
    slot1.OnShowComplete.Set<&Counter::OnSlot>(&complete);
    slot1.SetDicomPackage(package);
    slot1.StartShow();
    const int32_t length = package->GetMPRManager()->GetSlabLength();
    ASSERT_EQ(length, 10);
    ASSERT_GE(queue.Frames.size(), size_t(length));
    clock.Advance(300);
    EXPECT_EQ(complete.count, 0) << "no slice has arrived";
    // A copy, because pop_back would leave a reference dangling. Holding this frame back keeps the
    // slab incomplete while the others arrive.
    const FakeLoadQueue::Frame last = queue.Frames.back();
    queue.Frames.pop_back();
    queue.DeliverFrames();
    clock.Advance(5);  // 305
    const std::vector<uint8_t> bytes(size_t(last.length), 1);
    // The last frame arrives at 305, between two checks of the slab, and its arrival alone
    // completes nothing. The tick at 330 finds the slab and only then do the 20 ms of the show
    // begin, so it ends at 350: the 19 ms step below stops at 349 and must still see no event.
    ASSERT_TRUE(last.port->GetPixelsBuffer()->DeliverFrame(last.ticket, bytes.data(), bytes.size()));
    clock.Advance(25);  // the slab tick at 330 finds the slab
    EXPECT_EQ(complete.count, 0);
    clock.Advance(19);
    EXPECT_EQ(complete.count, 0);
    clock.Advance(1);
    EXPECT_EQ(complete.count, 1);
}

TEST_F(ShownMPR, PlanesAreCaptionedAndTheirCellsFollowTheState) {
    slot1.SetDicomPackage(package);
    EXPECT_NE(std::find(log.begin(), log.end(), "Canvas.SetScroll(40,10,10,7,5)"), log.end());
    slot1.SetActive(true);
    EXPECT_NE(std::find(log.begin(), log.end(), "MPRWindow.SetSideAlgorithm(true)"), log.end());
    EXPECT_EQ(log.back(), "General.SetMPRMode(true)");
    log.clear();
    slot1.RefreshCaptions();
    const Log captions{"Cell0.SetCaption(\"Axial\")", "Cell1.SetCaption(\"Sagital\")", "Cell2.SetCaption(\"Coronal\")"};
    for (const std::string& caption : captions)
        EXPECT_NE(std::find(log.begin(), log.end(), caption), log.end()) << caption;
    // Positions are read from the package's state and not written as numbers, so the test checks
    // that each cell gets its own plane's position whatever the starting values are.
    TyxMPRManager& state = *package->GetMPRManager();
    const Log cells{
        "Cell0.SetIndicatorPosition(" + std::to_string(state.GetAxialPosition()) + ")",
        "Cell1.SetIndicatorPosition(" + std::to_string(state.GetSagittalPosition()) + ")",
        "Cell2.SetIndicatorPosition(" + std::to_string(state.GetCoronalPosition()) + ")",
        "Canvas.RedrawLines()",
    };
    for (const std::string& cell : cells) EXPECT_NE(std::find(log.begin(), log.end(), cell), log.end()) << cell;

    // Image 1 is the sagittal plane. It is made current first because the indicator event carries
    // only a position, which goes to the current plane.
    ui.Navigator.OnGoToImage(1);
    log.clear();
    mprCanvas.OnIndicatorChange(2);
    EXPECT_EQ(state.GetSagittalPosition(), 2);
    EXPECT_NE(std::find(log.begin(), log.end(), "Cell1.SetIndicatorPosition(2)"), log.end());
    EXPECT_EQ(log.back(), "Canvas.RedrawLines()");

    mprCanvas.OnScrollEnd(20);
    EXPECT_EQ(state.GetSlabStart(), 20);
    slot1.SetDicomPackage(nullptr);
    mprCanvas.OnScrollEnd(5);
    mprCanvas.OnIndicatorChange(1);
    EXPECT_EQ(state.GetSlabStart(), 20) << "a cleared slot no longer reaches the package";
}

TEST_F(ShownMPR, OneCellShowsTheCurrentPlaneAndApplyRebuildsEveryPlane) {
    slot1.SetDicomPackage(package);
    slot1.SetActive(true);
    // Image 2 is the coronal plane, so the single cell left by the 1 by 1 matrix holds it: cell 0
    // does not always mean axial.
    ui.Navigator.OnGoToImage(2);
    ui.Matrix.OnChangeMatrix(1, 1);
    TyxMPRManager& state = *package->GetMPRManager();
    log.clear();
    slot1.Repaint();
    const Log cells{
        "Canvas.SetVisible(true)",
        "Canvas.SetScrollPosition(" + std::to_string(state.GetSlabStart()) + ")",
        "Cell0.SetIndicatorPosition(" + std::to_string(state.GetCoronalPosition()) + ")",
        "Cell0.SetVerticalLine(" + std::to_string(state.GetSagittalColumnOnCoronal()) + ")",
        "Cell0.SetHorizontalLine(" + std::to_string(state.GetAxialRowOnCoronal()) + ")",
        "Canvas.RedrawLines()",
    };
    EXPECT_EQ(log, cells) << "only cell 0, with the coronal plane";
    log.clear();
    ui.MPR.OnApplyFrontAlgorithm();
    // The same list as for the plain repaint: with one plane visible, applying the algorithm
    // touches only cell 0.
    EXPECT_EQ(log, cells) << "every visible plane is rebuilt";
}

TEST(LocalizerComponent, RelaysItsWindowAndDropsEventsNobodyListensTo) {
    Log log;
    auto* window = new FakeLocalizerWindow(&log);
    TurOldLocolizerObject localizer{std::unique_ptr<LocalizerWindow>(window)};
    // Fired before anyone listens, these must be dropped and not kept for later, which is why
    // picks ends up with 7 alone.
    window->OnSliceSelected(3);
    window->OnInvert(nullptr);
    window->OnRefreshMemory();

    struct Listener {
        void Select(int32_t i) { picks.push_back(i); }
        void Refresh() { ++refreshes; }
        std::vector<int32_t> picks;
        int32_t refreshes = 0;
    } listener;
    localizer.OnSelectImage.Set<&Listener::Select>(&listener);
    localizer.OnRefreshMemory.Set<&Listener::Refresh>(&listener);
    window->OnSliceSelected(7);
    window->OnRefreshMemory();
    EXPECT_EQ(listener.picks, std::vector<int32_t>{7});
    EXPECT_EQ(listener.refreshes, 1);

    // The answer is taken from the window at each call, so changing the fake is enough to change
    // it.
    EXPECT_FALSE(localizer.IsLocalizerLoaded());
    window->Loaded = true;
    EXPECT_TRUE(localizer.IsLocalizerLoaded());
    localizer.SetLocalizerPackage(nullptr, false);
    localizer.SetMemoryManager(nullptr);
    localizer.Show();
    localizer.Close();
    localizer.ClearCanvas();
    EXPECT_EQ(log, (Log{"Localizer.SetLocalizerPackage(\"null\",false)", "Localizer.SetMemoryManager(false)",
                        "Localizer.Show()", "Localizer.Close()", "Localizer.ClearCanvas()"}));
}
