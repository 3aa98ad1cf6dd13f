/*
 * Checks how the main and slave memory managers turn a byte budget into loaded image frames, and
 * which frames they give up when room runs out. A made-up machine status fixes the budget,
 * packages of small images are built, and a package is made current or refreshed after its
 * navigator has moved. The tests then read two things that must agree: which images hold frame
 * memory and how many bytes the manager reports as available. Many expected values follow from one
 * rule: frames outside the needed ranges are freed until the available bytes exceed the need, then
 * the missing ones are loaded.
 */
#include "viewer/packages/uMemoryManager.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/viewer/PackageFixture.h"

using namespace packagetest;

namespace {

// The 64-bit one is shifted, so multiples such as 64 * kGiB are computed in 64 bits; they would
// not fit a 32-bit int.
constexpr int64_t kGiB = int64_t{1} << 30;

// Builds the status provider handed to a main manager. The numbers are captured by value, so the
// callable stays valid after this returns. An available amount of -1 sets no limit, and the budget
// then follows from the physical size.
std::function<TyxMemoryStatus()> Machine(int64_t physical, int64_t available = -1) {
    return [=] { return TyxMemoryStatus{physical, available}; };
}

// Packages of 1-byte images of 10 x 10 pixels (100 bytes each) unless told otherwise.
class Memory : public ::testing::Test {
protected:
    platform::ManualClock clock;
    // Declared before the packages, which are given the addresses of the screen and the maker:
    // members are destroyed in reverse order, so the packages go first.
    TyxScreenBuffer screen;
    FakeMaker maker;
    // Held through unique_ptr so that the references Make returns stay valid when the vector
    // grows; several tests keep more than one.
    std::vector<std::unique_ptr<TyxDicomPackageUsual>> packages;

    // An image here is one row of one-byte samples, so its column count is also its size in bytes:
    // {3, 4, 3} makes frames of 3, 4 and 3 bytes. Scouts are 10 x 10 one-byte samples, 100 bytes
    // each, and are told apart by their image type.
    TyxDicomPackageUsual& Make(const std::vector<int32_t>& columns, int32_t scouts = 0) {
        packages.push_back(std::make_unique<TyxDicomPackageUsual>(&screen, nullptr, &maker));
        Series series("CT");
        for (const int32_t c : columns) series.Add(1, c, 1, 1);
        for (int32_t i = 0; i < scouts; ++i) series.Add(1, 10, 10, 1).ImageType = "LOCALIZER";
        Load(*packages.back(), series);
        return *packages.back();
    }
    // Uses 100 columns by one row per image, so budgets can be read as image counts: 1200 bytes
    // hold 12 images.
    TyxDicomPackageUsual& Make(int32_t images, int32_t scouts = 0) {
        return Make(std::vector<int32_t>(size_t(images), 100), scouts);
    }
    // Treats an image as loaded when its frame memory is allocated, whether or not pixels have
    // arrived in it, because the allocation is what the budget pays for. Indices come out
    // ascending, so the result compares directly with Range.
    static std::vector<int32_t> Loaded(TyxDicomPackageUsual& package) {
        std::vector<int32_t> loaded;
        for (int32_t i = 0; i < package.GetImageCount(); ++i)
            if (PortOf(package.GetImage(i))->Buffer->GetMainBuffer() != nullptr) loaded.push_back(i);
        return loaded;
    }
    // Both ends are included: Range(0, 3) is 0, 1, 2, 3.
    static std::vector<int32_t> Range(int32_t first, int32_t last) {
        std::vector<int32_t> range;
        for (int32_t i = first; i <= last; ++i) range.push_back(i);
        return range;
    }
};

}  // namespace

// In these cases the reserve is 31457280 bytes below 68000000 bytes of physical memory and
// 94371840 from there on. The budget is physical less reserve, but not under 0, lowered to the
// available amount or the cap where one is given and smaller. The reserve is not taken off the
// available amount: 2 GiB available of 64 GiB gives a budget of 2 GiB.
TEST(TyxMainMemoryManager, ReserveAndBudgetFollowThePhysicalMemory) {
    const struct {
        int64_t physical, available, cap, reserve, budget;
    } cases[] = {
        {67999999, -1, -1, 31457280, 67999999 - 31457280},
        {68000000, -1, -1, 94371840, 68000000 - 94371840 < 0 ? 0 : 0},
        {94371840 + 5000, -1, -1, 94371840, 5000},
        {1000, -1, -1, 31457280, 0},  // physical below the reserve
        {64 * kGiB, 2 * kGiB, -1, 94371840, 2 * kGiB},
        {64 * kGiB, 2 * kGiB, 3000, 94371840, 3000},  // the cap wins over what is available
        {4 * kGiB, 8 * kGiB, -1, 94371840, 4 * kGiB - 94371840},
    };
    for (const auto& c : cases) {
        TyxMainMemoryManager manager(Machine(c.physical, c.available));
        manager.SetBudgetCap(c.cap);
        EXPECT_EQ(manager.Initialization(1000), "");
        EXPECT_EQ(manager.GetReserve(), c.reserve) << c.physical;
        EXPECT_EQ(manager.GetBudget(), c.budget) << c.physical;
        // No package is loaded yet, so the whole budget is available.
        EXPECT_EQ(manager.GetAvailable(), c.budget) << c.physical;
    }
    // Without a provider the manager asks the machine running the test, so only lower bounds can
    // be checked.
    TyxMainMemoryManager real;
    real.Initialization(1000);
    EXPECT_GT(real.GetBudget(), 0) << "this machine has memory to spare";
    EXPECT_GE(real.GetScreenBuffer()->GetSize(), TyxScreenBuffer::kInitialSize);
}

// The budget is divided by the number of linked packages plus one, the main's own share. Of 1200
// bytes, three links leave 1200 / 4 = 300 and one link leaves 1200 / 2 = 600; null entries take no
// share.
TEST_F(Memory, TheLinkSharesTheBudgetOut) {
    TyxMainMemoryManager manager(Machine(94371840 + 1200));
    manager.Initialization(1000);
    TyxDicomPackageUsual& a = Make(2);
    TyxDicomPackageUsual& b = Make(2);
    TyxDicomPackageUsual& c = Make(2);
    manager.SetSlavePackages(&a, &b, &c);
    EXPECT_EQ(manager.GetBudget(), 300);
    EXPECT_EQ(manager.GetAvailable(), 300);
    manager.SetSlavePackages(&a, nullptr, nullptr);
    EXPECT_EQ(manager.GetBudget(), 600);
    EXPECT_EQ(manager.GetAvailable(), 600) << "the budget less the frames held: none";
    manager.SetSlavePackages(nullptr, nullptr, nullptr);
    EXPECT_EQ(manager.GetBudget(), 1200);
    EXPECT_EQ(manager.GetAvailable(), 1200) << "the whole budget comes back";

    TyxSlaveMemoryManager slave;
    // For a slave the argument is the budget itself. The main above was given 1000 and still took
    // its 1200 from the machine status.
    EXPECT_EQ(slave.Initialization(manager.GetBudget() / 4), "");
    EXPECT_EQ(slave.GetBudget(), 300);
    EXPECT_EQ(slave.GetAvailable(), 300);
}

// Capacity is how many images fit when the largest are counted first, so that any choice of that
// many images fits too. With 7 bytes and sizes 3, 4, 3 the count takes 4, then 3, and stops at 2.
// One scout's size is taken off first (106 - 100 = 6 leaves room for the 4 only), and the result
// does not drop below 1.
TEST_F(Memory, CapacityCountsTheLargestImagesThatFit) {
    const struct {
        int64_t budget;
        std::vector<int32_t> sizes;
        int32_t scouts;  // of 100 bytes
        int32_t capacity;
    } cases[] = {
        {6, {3, 4, 3}, 0, 1},    // 4 fits, the first 3 does not
        {7, {3, 4, 3}, 0, 2},
        {10, {3, 4, 3}, 0, 3},
        {106, {3, 4, 3}, 2, 1},  // room for one scout is held back
        {50, {3, 4, 3}, 1, 1},   // a scout above the budget: still one image
        {0, {3}, 0, 1},
    };
    for (const auto& c : cases) {
        TyxSlaveMemoryManager manager;
        manager.Initialization(c.budget);
        TyxDicomPackageUsual& package = Make(c.sizes, c.scouts);
        manager.PrepareDicomPackage(&package);
        EXPECT_EQ(package.GetNavigator()->Capacity, c.capacity) << c.budget;
    }
}

TEST_F(Memory, HooksOfAnOrdinaryPackage) {
    TyxDicomPackageUsual& package = Make(10);
    TukMemoryManagerInterface* hooks = package.GetMemoryManagerInterface();
    EXPECT_EQ(hooks->GetImages().size(), 10u);
    EXPECT_TRUE(hooks->GetExtraImages().empty()) << "no scouts";
    EXPECT_EQ(hooks->GetExtraFirstIndex(), -1);
    EXPECT_EQ(hooks->GetExtraLastIndex(), -1);
    EXPECT_TRUE(hooks->IsExtraForward());
    EXPECT_EQ(hooks->GetExtraReserveCount(), 1);
    package.GetNavigator()->SetMatrix(2, 2);
    package.GetNavigator()->GoToImage(5);
    // Image 5 lies on the second page of four, so the range starts at the page's first image, 4,
    // not at the image asked for.
    EXPECT_EQ(hooks->GetFirstIndex(), 4);
    EXPECT_EQ(hooks->GetLastIndex(), 7);
    EXPECT_TRUE(hooks->IsForward());
    hooks->SetCapacity(12);
    EXPECT_EQ(package.GetNavigator()->GetMaxCells(), 12);
}

// Each page needs 400 bytes, and freeing goes on until the available bytes exceed the need; being
// equal is not enough. On the third page 400 are available for a need of 400, so image 0 still
// goes, leaving 500 before the load and 100 after it.
TEST_F(Memory, PagingFreesTheImagesBehindTheDirectionOfTravelFirst) {
    TyxSlaveMemoryManager manager;
    manager.Initialization(1200);  // 12 images
    TyxDicomPackageUsual& package = Make(100);
    manager.PrepareDicomPackage(&package);
    EXPECT_EQ(package.GetNavigator()->GetMaxCells(), 12);
    TyxNavigatorManagerBasis* navigator = package.GetNavigator();
    navigator->SetMatrix(2, 2);
    manager.SetCurrentPackage(&package);
    EXPECT_EQ(Loaded(package), Range(0, 3));
    EXPECT_EQ(manager.GetAvailable(), 800);

    navigator->NextPage();
    manager.RefreshMainRange();
    EXPECT_EQ(Loaded(package), Range(0, 7)) << "room enough: nothing freed";
    navigator->NextPage();
    manager.RefreshMainRange();
    EXPECT_EQ(Loaded(package), Range(1, 11)) << "image 0 first";
    // With 100 available, images 1 to 4 are freed to reach 500, then 12 to 15 are loaded.
    navigator->NextPage();
    manager.RefreshMainRange();
    EXPECT_EQ(Loaded(package), Range(5, 15));
    EXPECT_EQ(manager.GetAvailable(), 100);

    // Going forward frees from the low end: 5 to 8 go, and the images between 9 and 15 stay
    // although they are far from the new page.
    navigator->GoToImage(99);  // page 96..99 at the far end
    manager.RefreshMainRange();
    EXPECT_EQ(Loaded(package), (std::vector<int32_t>{9, 10, 11, 12, 13, 14, 15, 96, 97, 98, 99}));
    // Images 99 down to 96 are freed first, which already gives 500, so 9 to 15 survive again.
    navigator->GoToImage(0);  // backward: the images after the range go first, from the end down
    manager.RefreshMainRange();
    EXPECT_EQ(Loaded(package), (std::vector<int32_t>{0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(manager.GetAvailable(), 100);

    // Removing the package frees all its frames and also clears the current package, so nothing is
    // left pointing at it.
    manager.RemoveDicomPackage(&package);
    EXPECT_TRUE(Loaded(package).empty());
    EXPECT_EQ(manager.GetAvailable(), 1200);
    EXPECT_EQ(manager.GetCurrentPackage(), nullptr);
    EXPECT_TRUE(manager.GetPackages().empty());
}

// Image frames and scout frames share one budget, here 500 bytes, but each kind has its own needed
// range. A frame inside either range is not freed.
TEST_F(Memory, ScoutsOutsideTheSelectionGoFirstAndNoSelectionNeedsNothing) {
    TyxSlaveMemoryManager manager;
    manager.Initialization(500);
    TyxDicomPackageUsual& package = Make(4, 3);
    ASSERT_EQ(package.GetLocalizerCount(), 3);
    manager.SetCurrentPackage(&package);
    EXPECT_EQ(manager.GetAvailable(), 300) << "image 0 and scout 1";
    package.SetCurrentLocalizer(2);
    manager.RefreshCurrentPackage();
    // The need of 100 is below the 300 available, so scout 1 stays loaded beside the newly
    // selected scout 2.
    EXPECT_EQ(manager.GetAvailable(), 200);
    package.GetNavigator()->SetMatrix(2, 2);
    // The need is 300 with 200 available. Freeing scout 1 gives 300, which does not exceed the
    // need, but nothing else lies outside the ranges, so the load goes ahead and leaves 0.
    manager.RefreshMainRange();  // three more images: scout 1 goes, scout 2 is in its range
    EXPECT_EQ(manager.GetAvailable(), 0);
    EXPECT_EQ(PortOf(package.GetLocalizerObject(1))->Buffer->GetMainBuffer(), nullptr);
    EXPECT_NE(PortOf(package.GetLocalizerObject(2))->Buffer->GetMainBuffer(), nullptr);

    package.SetCurrentLocalizer(-1);  // no selection: nothing needed, and every scout lies outside
    manager.RefreshCurrentPackage();
    EXPECT_EQ(manager.GetAvailable(), 100) << "freed until available exceeds the need of 0";
    EXPECT_EQ(PortOf(package.GetLocalizerObject(2))->Buffer->GetMainBuffer(), nullptr);
    package.SetCurrentLocalizer(7);  // outside the list: selects nothing
    manager.RefreshCurrentPackage();
    EXPECT_EQ(manager.GetAvailable(), 100);
}

// Making a package current moves it to the back of the list, and freeing starts at the front.
// Three packages of three 100-byte images leave 100 of the 1000 bytes.
TEST_F(Memory, OtherPackagesAreFreedLeastRecentlyCurrentFirst) {
    TyxSlaveMemoryManager manager;
    manager.Initialization(1000);
    TyxDicomPackageUsual& a = Make(4);
    TyxDicomPackageUsual& b = Make(4);
    TyxDicomPackageUsual& c = Make(4);
    TyxDicomPackageUsual& d = Make(4);
    for (TyxDicomPackageUsual* p : {&a, &b, &c}) {
        p->GetNavigator()->SetMatrix(1, 3);
        manager.SetCurrentPackage(p);
    }
    manager.SetCurrentPackage(&a);  // a again: now the last to be freed
    EXPECT_EQ(manager.GetPackages(), (std::vector<TyxDicomPackageBasis*>{&b, &c, &a}));
    EXPECT_EQ(manager.GetAvailable(), 100);

    d.GetNavigator()->SetMatrix(1, 3);
    // Freeing two images of b gives 300, equal to the need, so the third goes as well; 400 then
    // exceeds it and c is not touched.
    manager.SetCurrentPackage(&d);  // needs 300, more than 300 is freed: all of b, and no more
    EXPECT_TRUE(Loaded(b).empty());
    EXPECT_EQ(Loaded(c), Range(0, 2));
    EXPECT_EQ(Loaded(a), Range(0, 2));
    EXPECT_EQ(manager.GetAvailable(), 100);
    EXPECT_EQ(manager.GetPackages().back(), &d);

    // Removing d gives back its 300 bytes and leaves no current package, which the two refreshes
    // must tolerate.
    manager.RemoveDicomPackage(&d);
    manager.RefreshMainRange();  // no current package: nothing happens
    manager.RefreshCurrentPackage();
    EXPECT_EQ(manager.GetAvailable(), 400);
    EXPECT_EQ(manager.GetCurrentPackage(), nullptr);
}

TEST_F(Memory, PackagesOfSlavesAreNeverFreedByTheMain) {
    TyxMainMemoryManager manager(Machine(94371840 + 1200));
    manager.Initialization(1000);
    TyxDicomPackageUsual& linked = Make(4);
    TyxDicomPackageUsual& other = Make(4);
    TyxDicomPackageUsual& active = Make(8);
    linked.GetNavigator()->SetMatrix(2, 2);
    other.GetNavigator()->SetMatrix(2, 2);
    manager.SetCurrentPackage(&linked);
    manager.SetCurrentPackage(&other);
    // Budget 600; the linked package's 400 are the slave's, other's 400 the main's.
    manager.SetSlavePackages(&linked, nullptr, nullptr);
    EXPECT_EQ(manager.GetAvailable(), 200);
    active.GetNavigator()->SetMatrix(1, 3);
    // The need is 300 with 200 available. Images 3 and 2 of the other package go, giving 400, and
    // the load leaves 100. The linked package is passed over although it was current longer ago.
    manager.SetCurrentPackage(&active);
    EXPECT_EQ(Loaded(linked), Range(0, 3));
    EXPECT_EQ(Loaded(other), Range(0, 1)) << "freed from its end until available exceeds the need";
    EXPECT_EQ(Loaded(active), Range(0, 2));
    EXPECT_EQ(manager.GetAvailable(), 100);
    // Given back once the slave freed it: only the main's frames are counted.
    TyxSlaveMemoryManager slave;
    slave.Initialization(600);
    // Adopting counts the 400 bytes the package already holds against the slave's 600.
    slave.AdoptDicomPackage(&linked);
    EXPECT_EQ(slave.GetAvailable(), 200);
    slave.RemoveDicomPackage(&linked);
    manager.SetSlavePackages(nullptr, nullptr, nullptr);
    EXPECT_EQ(manager.GetAvailable(), 1200 - 500);
    manager.RemoveDicomPackage(&other);
    manager.RemoveDicomPackage(&active);
    EXPECT_EQ(manager.GetAvailable(), 1200);
}

// The visible range is loaded even when it cannot fit: four images cost 400 of 250 bytes, so the
// available amount is signed and drops to -150.
TEST_F(Memory, ARangeIsLoadedEvenWithoutRoom) {
    TyxSlaveMemoryManager manager;
    manager.Initialization(250);
    TyxDicomPackageUsual& package = Make(4);
    package.GetNavigator()->SetMatrix(2, 2);
    manager.SetCurrentPackage(&package);
    EXPECT_EQ(Loaded(package), Range(0, 3));
    EXPECT_EQ(manager.GetAvailable(), -150);
}

// A synthetic series of 200 slices of 16-bit 32 x 32 frames, paged up and
// down under a budget of 20 frames, with frames arriving late or never.
TEST_F(Memory, PagingASeriesKeepsWithinTheBudgetAndDropsLateFrames) {
    constexpr int64_t kFrame = 32 * 32 * 2;
    TyxMainMemoryManager manager(Machine(64 * kGiB));
    // The cap brings the budget down to exactly 20 frames whatever the 64 GiB machine would allow.
    manager.SetBudgetCap(20 * kFrame);
    manager.Initialization(1000);
    FakeLoadQueue queue;
    auto package = std::make_unique<TyxDicomPackageUsual>(&screen, nullptr, &maker);
    // The queue listens before the series is loaded, so requests for its frames are collected
    // there.
    queue.Listen(*package);
    Series series("CT");
    for (int32_t i = 0; i < 200; ++i) series.Add(1, 32, 32, 2);
    Load(*package, series);
    manager.PrepareDicomPackage(package.get());
    ASSERT_EQ(package->GetNavigator()->Capacity, 20);
    manager.SetCurrentPackage(package.get());

    // A fixed seed makes the walk, and so any failure, repeatable.
    std::mt19937 random(17);
    int32_t taken = 0, dropped = 0;
    for (int32_t step = 0; step < 400; ++step) {
        TyxNavigatorManagerBasis* navigator = package->GetNavigator();
        // About one step in ten changes the matrix, five in ten page forward and four in ten go
        // back by 0 to 29.
        const int32_t choice = int32_t(random() % 10);
        if (choice == 0) {
            const int32_t rows = 1 + int32_t(random() % 4), columns = 1 + int32_t(random() % 5);
            navigator->SetMatrix(rows, columns);  // at most 20 cells, as the matrix window allows
        } else if (choice < 6) {
            navigator->NextPage();
        } else {
            navigator->Step(-int32_t(random() % 30));
        }
        manager.RefreshMainRange();
        // Counts the memory from the buffers themselves, so the manager's own bookkeeping is
        // checked against an independent sum. At most 20 cells are shown, which is why the budget
        // can hold at every step.
        int64_t held = 0;
        for (int32_t i = 0; i < package->GetImageCount(); ++i)
            if (PortOf(package->GetImage(i))->Buffer->GetMainBuffer() != nullptr) held += kFrame;
        ASSERT_LE(held, manager.GetBudget()) << "step " << step;
        ASSERT_EQ(manager.GetAvailable(), manager.GetBudget() - held);
        queue.Now = random() % 4 == 0;  // now and then the bytes come within the request
        for (int32_t i = navigator->GetFirstVisible(); i <= navigator->GetLastVisible(); ++i)
            PortOf(package->GetImage(i))->Show();
        queue.Now = false;
        // Frames are delivered only on about a third of the steps. Paging in between can free the
        // memory a request was made for, and its ticket is then refused.
        if (random() % 3 == 0) {
            for (auto& frame : queue.Frames) {
                const std::vector<uint8_t> bytes(size_t(frame.length), uint8_t(step));
                if (frame.port->GetPixelsBuffer()->DeliverFrame(frame.ticket, bytes.data(), bytes.size()))
                    ++taken;
                else
                    ++dropped;
            }
            // Cleared so that a request is answered at most once.
            queue.Frames.clear();
        }
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(queue.TakenNow, 0);
    EXPECT_GT(dropped, 0) << "frames that arrive after their memory was freed are dropped";
    manager.RemoveDicomPackage(package.get());
    EXPECT_EQ(manager.GetAvailable(), manager.GetBudget());
    for (auto& frame : queue.Frames) {  // arriving for freed memory
        const std::vector<uint8_t> bytes(size_t(frame.length), 1);
        EXPECT_FALSE(frame.port->GetPixelsBuffer()->DeliverFrame(frame.ticket, bytes.data(), bytes.size()));
    }
    // The queued entries refer to ports of the package's images, so they are dropped before the
    // package is destroyed.
    queue.Frames.clear();
    package.reset();
}
