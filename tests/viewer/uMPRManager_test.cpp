/*
 * Checks the state behind a package that shows three planes cut from a stack of slices, of which
 * only a run, the slab, is held at a time. The fixture loads 100 small slices, and the tests set
 * the slab's length and start and read back what follows: plane heights, positions, cross lines
 * and loading requests. Positions along the stack count from the slab's start, so moving the slab
 * changes the source slice but not the position. Time passes only through the manual clock, and
 * the last two tests let a real memory manager choose the slab length from a byte budget.
 */
#include "viewer/mpr/uMPRManager.h"

#include <gtest/gtest.h>

#include "tests/viewer/PackageFixture.h"
#include "viewer/packages/uMemoryManager.h"

using namespace packagetest;

namespace {

// Target for the manager's closures: a test binds On and reads how often it was called. It has to
// outlive the calls, as only its address is bound.
struct Counter {
    void On() { ++count; }
    int32_t count = 0;
};

// An MPR package over 100 axial slices of 8 x 6 pixels, 2 bytes.
class MPR : public ::testing::Test {
protected:
    platform::ManualClock clock;
    TyxScreenBuffer screen;
    FakeMaker maker;
    FakeLoadQueue queue;
    // Takes the addresses of screen and maker, so both are declared before it and destroyed after
    // it.
    TyxDicomPackageMPR package{&screen, nullptr, &maker};

    void SetUp() override {
        queue.Listen(package);
        Series series("CT");
        for (int32_t i = 0; i < 100; ++i) series.Add(1, 8, 6, 2).ImagePosition[2] = float(i) * 2.5f;
        Load(package, series);
    }
    TyxMPRManager& State() { return *package.GetMPRManager(); }
    // The cast is unchecked and relies on the package's planes having been made by the fake maker.
    FakePlane* Plane(int32_t i) { return static_cast<FakePlane*>(package.GetAvailableDicomObject(i)); }
};

}  // namespace

TEST_F(MPR, ThePackageShowsThreePlanesOnATwoByTwoMatrix) {
    // Stops the test on a wrong count, because the lines below fetch planes 0 to 2.
    ASSERT_EQ(package.GetAvailableDicomObjectCount(), 3);
    // The planes are made in another order than they are listed: index 1 is sagittal and index 2
    // coronal in the package, as the next lines show. The other tests rely on the listed order.
    EXPECT_EQ(maker.Kinds, (std::vector<int32_t>{0, 1, 2})) << "made axial, coronal, sagittal";
    EXPECT_EQ(Plane(0)->Kind, TyxAvailableDicomObjectMPR::kAxial);
    EXPECT_EQ(Plane(1)->Kind, TyxAvailableDicomObjectMPR::kSagittal);
    EXPECT_EQ(Plane(2)->Kind, TyxAvailableDicomObjectMPR::kCoronal);
    EXPECT_EQ(package.GetAxialPlane(), Plane(0));
    EXPECT_EQ(package.GetNavigator()->GetCount(), 3);
    EXPECT_EQ(package.GetNavigator()->GetRows(), 2);
    EXPECT_EQ(package.GetNavigator()->GetColumns(), 2);
    EXPECT_EQ(package.GetImageCount(), 100) << "the main list is the source slices";
    EXPECT_EQ(package.GetFirstSourceObject(), package.GetImage(0));
    EXPECT_TRUE(package.IsMPR());
    EXPECT_FALSE(package.IsModalityInList());
    EXPECT_EQ(package.GetModality(), "CT");
    EXPECT_TRUE(package.IsSynchronizeEnabled());
    EXPECT_TRUE(package.GetImageProcessingManager()->IsSynchronize());
    EXPECT_TRUE(package.GetWindowLevelManager()->IsSynchronize());
    EXPECT_TRUE(package.GetZoomManager()->IsSynchronize());
    EXPECT_FALSE(package.GetImageProcessingManager()->IsRotate90Enabled());
    EXPECT_EQ(State().GetSourceCount(), 100);
    clock.Advance(50);
}

TEST_F(MPR, TheCapacityBecomesTheSlabLength) {
    TukMemoryManagerInterface* hooks = package.GetMemoryManagerInterface();
    // One reserve place for each of the three planes.
    EXPECT_EQ(hooks->GetExtraReserveCount(), 3);
    hooks->SetCapacity(20);
    // The navigator counts planes and not slices, so a capacity of 20 leaves it at 3 while the
    // slab takes the 20.
    EXPECT_EQ(package.GetNavigator()->Capacity, 3);
    EXPECT_EQ(State().GetSlabLength(), 20);
    EXPECT_EQ(Plane(2)->Record.Rows, 20) << "coronal height";
    EXPECT_EQ(Plane(1)->Record.Rows, 20) << "sagittal height";
    EXPECT_EQ(Plane(0)->Record.Rows, 6) << "the axial plane keeps its rows";
    EXPECT_EQ(Plane(2)->Port->Geometry.GetSourceHeight(), 20);
    EXPECT_EQ(hooks->GetFirstIndex(), 0);
    EXPECT_EQ(hooks->GetLastIndex(), 19);
    // Half the slab length, 20 / 2. The other two positions start at the middle of the highest
    // index in integer division: 5 / 2 = 2 and 7 / 2 = 3.
    EXPECT_EQ(State().GetAxialPosition(), 10);
    EXPECT_EQ(State().GetCoronalPosition(), (6 - 1) / 2);
    EXPECT_EQ(State().GetSagittalPosition(), (8 - 1) / 2);

    // The length is held between 1 and the 100 source slices, so neither 0 nor a negative value
    // can produce an empty slab.
    const struct {
        int32_t length, held;
    } cases[] = {{500, 100}, {0, 1}, {-4, 1}, {100, 100}};
    for (const auto& c : cases) {
        State().SetSlabLength(c.length);
        EXPECT_EQ(State().GetSlabLength(), c.held) << c.length;
    }
}

TEST_F(MPR, TheSlabStartIsHeldWithinTheSources) {
    Counter moved;
    State().OnSlabMoved.Set<&Counter::On>(&moved);
    State().SetSlabLength(20);
    // A slab of 20 can start at 100 - 20 = 80 at the latest, which makes 99 its last slice.
    State().SetSlabStart(90);
    EXPECT_EQ(State().GetSlabStart(), 80);
    EXPECT_EQ(State().GetSlabEnd(), 99);
    // Source slice and position differ by the slab's start: 80 + 10 = 90.
    EXPECT_EQ(State().GetAxialProcessing()->GetCurrentSlice(), 90);
    EXPECT_EQ(State().GetAxialPosition(), 10);
    EXPECT_TRUE(State().IsForward());
    // Setting the length beforehand left the start at 0 and so did not call the closure; only the
    // move from 0 to 80 did.
    EXPECT_EQ(moved.count, 1);
    // All three planes read from the same slab, so each has to learn the new start.
    for (TyxMPRProcessing* p : {State().GetAxialProcessing(), State().GetCoronalProcessing(),
                                State().GetSagittalProcessing()})
        EXPECT_EQ(p->GetFirstSourceIndex(), 80);

    // 25 lies beyond the slab of 20 and is cut to 19, which is source slice 80 + 19 = 99.
    State().SetAxialPosition(25);
    EXPECT_EQ(State().GetAxialProcessing()->GetCurrentSlice(), 99) << "the slab's last slice";
    EXPECT_EQ(State().GetAxialPosition(), 19);
    State().SetAxialPosition(-3);
    EXPECT_EQ(State().GetAxialPosition(), 0);

    State().SetSlabStart(80);
    EXPECT_EQ(moved.count, 1) << "no move, no closure";
    State().SetSlabStart(-5);
    EXPECT_EQ(State().GetSlabStart(), 0);
    EXPECT_FALSE(State().IsForward());
    EXPECT_EQ(moved.count, 2);

    State().SetSlabStart(50);
    // From 50, a slab of 60 would run past slice 99, so the start drops to 100 - 60 = 40.
    State().SetSlabLength(60);  // the start follows the longer slab
    EXPECT_EQ(State().GetSlabStart(), 40);
    EXPECT_EQ(State().GetSlabEnd(), 99);

    State().SetCoronalPosition(100);
    EXPECT_EQ(State().GetCoronalPosition(), State().GetCoronalRange());
    // A range is the highest valid index and not a count: 6 rows give 5 and 8 columns give 7.
    EXPECT_EQ(State().GetCoronalRange(), 5);
    EXPECT_EQ(State().GetSagittalRange(), 7);
    EXPECT_NE(State().GetTopAlgorithm(), State().GetFrontAlgorithm());
    EXPECT_EQ(State().GetSideAlgorithm(), State().GetSagittalProcessing()->GetAlgorithm());
}

TEST_F(MPR, CrossLinesGoThroughTheDisplayConversionOfTheOtherPlane) {
    State().SetSlabLength(20);
    State().SetSlabStart(30);
    // Positions 4, 2 and 5 all differ, so a line taken from the wrong plane gives another number.
    // The slab's start of 30 must not enter either: the axial row is worked out from 4, not 34.
    State().SetAxialPosition(4);
    State().SetCoronalPosition(2);
    State().SetSagittalPosition(5);
    // Each plane shown at zoom 2 from column 1, row 1: display (2 (x - 1), 2 (y - 1)).
    for (int32_t i = 0; i < 3; ++i) {
        // The state is dereferenced on the next line, so a missing one ends the test here.
        ASSERT_NE(Plane(i)->Port->Stated, nullptr);
        Plane(i)->Port->Stated->SetDisplayState(2.0f, TRect{1, 1, 5, 5});
    }
    // The coronal line on the sagittal plane is counted from the far side: column 6 - 2 = 4, shown
    // at 2 x (4 - 1) = 6. The others use the position directly, for example 5 shown at 8.
    const struct {
        int32_t (TyxMPRManager::*line)();
        int32_t expected;
    } cases[] = {
        {&TyxMPRManager::GetAxialRowOnSagittal, 2 * (4 - 1)},
        {&TyxMPRManager::GetAxialRowOnCoronal, 2 * (4 - 1)},
        {&TyxMPRManager::GetSagittalColumnOnAxial, 2 * (5 - 1)},
        {&TyxMPRManager::GetSagittalColumnOnCoronal, 2 * (5 - 1)},
        {&TyxMPRManager::GetCoronalRowOnAxial, 2 * (2 - 1)},
        {&TyxMPRManager::GetCoronalColumnOnSagittal, 2 * (6 - 2 - 1)},  // sagittal columns are the source rows
    };
    for (const auto& c : cases) EXPECT_EQ((State().*c.line)(), c.expected);
    // Without a buffer there is no display state to convert with, and each line reports -1 instead
    // of a position.
    for (int32_t i = 0; i < 3; ++i) Plane(i)->Port->WithBuffer = false;
    for (const auto& c : cases) EXPECT_EQ((State().*c.line)(), -1);
}

TEST_F(MPR, TheSlabTimerReportsOnceTheLastSliceArrived) {
    Counter loaded;
    State().OnSlabLoaded.Set<&Counter::On>(&loaded);
    TyxSlaveMemoryManager manager;
    // The three planes as prepared (axial 8 x 6, coronal 8 x 100, sagittal 6 x 100) and 10 slices.
    manager.Initialization(int64_t{8 * 6 * 2} * 11 + 8 * 100 * 2 + 6 * 100 * 2);
    manager.PrepareDicomPackage(&package);
    const int32_t length = State().GetSlabLength();
    // The budget is 11 x 96 + 1600 + 1200 = 3856 bytes. The planes take 96 + 1600 + 1200 = 2896 of
    // it, and the 960 left hold 10 slices of 96 bytes.
    ASSERT_EQ(length, 10);
    manager.SetCurrentPackage(&package);
    State().RequestSlabImages();
    ASSERT_EQ(queue.Frames.size(), size_t(length));
    clock.Advance(1000);  // ticks every 30 ms from the request: 990, 1020, 1050 ...
    EXPECT_EQ(loaded.count, 0) << "no slice arrived";
    // Copied before pop_back, which would leave a reference dangling. This frame is held back so
    // that the slab stays one slice short.
    const FakeLoadQueue::Frame last = queue.Frames.back();
    queue.Frames.pop_back();
    EXPECT_EQ(queue.DeliverFrames(), length - 1);
    // Reaches 1020 ms, a tick at which nine of the ten slices are there, so nothing may be
    // reported yet.
    clock.Advance(20);
    EXPECT_EQ(loaded.count, 0);
    clock.Advance(5);
    const std::vector<uint8_t> bytes(size_t(last.length), 1);
    EXPECT_TRUE(last.port->GetPixelsBuffer()->DeliverFrame(last.ticket, bytes.data(), bytes.size()));
    // The last slice came at 1025 ms. This step ends at 1049, just before the next tick, and one
    // more millisecond reaches the tick at 1050.
    clock.Advance(24);
    EXPECT_EQ(loaded.count, 0);
    clock.Advance(1);
    EXPECT_EQ(loaded.count, 1) << "at the first tick after the last slice";
    // Ten more tick intervals pass without a second report, so one request gives one call.
    clock.Advance(300);
    EXPECT_EQ(loaded.count, 1);
    // The manager is local and ends before the package, which belongs to the fixture, so the
    // package is taken out first.
    manager.RemoveDicomPackage(&package);
}

TEST_F(MPR, TheMemoryManagerKeepsThePlanesAndTheSlab) {
    constexpr int64_t kSlice = 8 * 6 * 2;
    TyxSlaveMemoryManager manager;
    manager.Initialization(kSlice * 100);
    manager.PrepareDicomPackage(&package);
    // Room held back for the three planes as they are when prepared (the
    // coronal and sagittal planes 100 rows high), the rest for the slab.
    const int64_t planes = kSlice + 8 * 100 * 2 + 6 * 100 * 2;
    // The budget is 9600 bytes and the planes need 96 + 1600 + 1200 = 2896. The 6704 left make
    // 69.8 slices, and the division cuts this to 69.
    EXPECT_EQ(State().GetSlabLength(), int32_t((kSlice * 100 - planes) / kSlice));
    manager.SetCurrentPackage(&package);
    // With a slab of 69 the start is held at 100 - 69 = 31, so the slab ends at the last slice.
    State().SetSlabStart(60);
    manager.RefreshMainRange();
    int32_t loaded = 0;
    for (int32_t i = 0; i < 100; ++i)
        if (PortOf(package.GetImage(i))->Buffer->GetMainBuffer() != nullptr) {
            ++loaded;
            EXPECT_GE(i, State().GetSlabStart() - State().GetSlabLength()) << i;
        }
    // A main buffer marks a slice as having memory. At least the whole slab must have it, and
    // slices outside the slab may have it too.
    EXPECT_GE(loaded, State().GetSlabLength());
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(Plane(i)->Port->Buffer->GetMainBuffer(), nullptr) << i;
    manager.RemoveDicomPackage(&package);
}
