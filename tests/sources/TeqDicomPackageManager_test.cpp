/*
 * Checks the package manager through what it reports and what its slots hold. The fixture wires
 * its four signals to an Owner, which notes them as they come, and the tests compare those notes
 * with the packages read back from the slots. MakeSeries makes up evenly spaced slices, Create
 * hands them over, and the packages are then replaced, refused, given scouts or deleted. Time is
 * moved by a manual clock, so no test waits. The sorting test needs none of this and works on
 * plain records.
 */
#include "sources/TeqDicomPackageManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Timer.h"
#include "tests/viewer/PackageFixture.h"
#include "viewer/packages/uMemoryManager.h"

using namespace sources;
using packagetest::FakeMaker;
using packagetest::Series;

namespace {

// Records what the package manager tells its owner.
struct Owner {
    // Holds replacements and forget calls in the order they came, so one comparison checks both
    // content and order. Finished loads and frame requests are kept apart, in loaded and frames.
    std::vector<std::string> log;
    std::vector<const void*> replaced;
    std::vector<const void*> forgotten;
    std::vector<TyxDicomPackageBasis*> loaded;
    int frames = 0;
    // Has to point at the memory manager before a package is replaced, since FReplaced goes
    // through its packages.
    viewer::TyxMainMemoryManager* memory = nullptr;
    bool replacedWasInMemory = false;

    void Bind(TeqDicomPackageManager& manager) {
        manager.OnDicomPackageReplaced.Set<&Owner::FReplaced>(this);
        manager.OnForgetRequesters.Set<&Owner::FForget>(this);
        manager.OnDicomPackageLoaded.Set<&Owner::FLoaded>(this);
        manager.OnLoadFilePart.Set<&Owner::FFrame>(this);
    }
    void FReplaced(const void* old) {
        log.push_back("replaced");
        replaced.push_back(old);
        // Compares addresses only and doesn't look into old. Once true the flag stays true, even
        // if a later replacement isn't found.
        for (auto* p : memory->GetPackages()) replacedWasInMemory |= (p == old);
    }
    void FForget(const std::vector<const void*>& requesters) {
        log.push_back("forget " + std::to_string(requesters.size()));
        forgotten.insert(forgotten.end(), requesters.begin(), requesters.end());
    }
    void FLoaded(TyxDicomPackageBasis* package) { loaded.push_back(package); }
    void FFrame(const std::string&, int32_t, int32_t, viewer::TukShowPortBasis*, uint64_t,
                NUV_dicom::TeqSeriesContainerNode*) {
        ++frames;
    }
};

class PackageManagerTest : public ::testing::Test {
protected:
    // Fixed figures of 1 GiB and 512 MiB are given as the memory status, so the tests don't depend
    // on the machine they run on.
    PackageManagerTest() : memory([] { return viewer::TyxMemoryStatus{int64_t(1) << 30, int64_t(1) << 29}; }) {
        memory.Initialization(1000);
        owner.memory = &memory;
        // Bound before a test can create its first package, so no signal is missed.
        owner.Bind(manager);
    }
    // A CT series of n images at z = z0 + step * i.
    static Series MakeSeries(int n, float z0 = 0.0f, float step = -2.5f) {
        // By default z falls by 2.5 a slice, giving 0, -2.5 and -5 for three images, which is
        // already the order the manager sorts into. A positive step gives the reverse.
        // SliceLocation follows z, so the spacing is even until a test changes it.
        Series series("CT");
        for (int i = 0; i < n; ++i) {
            auto& record = series.Add();
            record.ImagePosition = {0.0f, 0.0f, z0 + step * float(i)};
            record.SliceLocation = z0 + step * float(i);
            record.RowSpacing = record.ColumnSpacing = 0.5f;
        }
        return series;
    }
    // The series is used up by the call. The result is empty on success and otherwise the reason
    // for refusing.
    std::string Create(Series series, int slot, bool mpr = false) {
        return manager.CreateDicomPackage(std::move(series.patient), std::move(series.records), slot, mpr, nullptr);
    }

    platform::ManualClock clock;
    FakeMaker maker;
    viewer::TyxMainMemoryManager memory;
    Owner owner;  // outlives the manager, which tells it of the packages it frees last
    // Declared last, so that memory and maker, whose addresses it is given, are built before it
    // and go after it.
    TeqDicomPackageManager manager{&memory, &maker};
};

}  // namespace

TEST(TeqDicomPackageManagerSort, ImagesGoByPositionHighestFirstKeepingTies) {
    const struct {
        std::vector<float> z;
        std::vector<int> order;  // the first records' indexes after sorting
    } cases[] = {
        {{9, 6, 3, 0}, {0, 1, 2, 3}},       // falling: kept
        {{0, 3, 6, 9}, {3, 2, 1, 0}},       // rising: reversed
        {{1, 5, 5, 2, 5}, {1, 2, 4, 3, 0}}, // equal z keep their order
        {{}, {}},
    };
    for (const auto& c : cases) {
        viewer::TyxRecordList records;
        for (size_t i = 0; i < c.z.size(); ++i) {
            records.push_back(std::make_unique<NUV_dicom::TojDICOMFileInfoWithPixelRepresentation>());
            records.back()->ImagePosition[2] = c.z[i];
            // InstanceNumber carries the record's place before sorting, so the resulting order can
            // be read back from it.
            records.back()->InstanceNumber = std::to_string(i);
        }
        TeqDicomPackageManager::FSortImages(records);
        std::vector<int> order;
        for (const auto& r : records) order.push_back(std::stoi(r->InstanceNumber));
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(PackageManagerTest, APackageTakesItsSlotAndRelaysItsRequestsAndCompletion) {
    EXPECT_EQ(Create(MakeSeries(3), 2), "");
    TyxDicomPackageBasis* package = manager.GetDicomPackage(2);
    ASSERT_NE(package, nullptr);
    EXPECT_FALSE(package->IsMPR());
    EXPECT_EQ(manager.GetDicomPackage(1), nullptr);
    EXPECT_EQ(package->GetImageCount(), 3);

    // Completion is looked for only after the clock has been moved on by hand, and must be
    // reported once, for this package.
    clock.Advance(50);
    ASSERT_EQ(owner.loaded.size(), 1u);
    EXPECT_EQ(owner.loaded[0], package);

    memory.SetCurrentPackage(package);
    memory.PrepareDicomPackage(package);
    // The cast relies on the port coming from the FakeMaker. Showing one image must reach the
    // owner's FFrame exactly once.
    static_cast<packagetest::FakePort*>(package->GetImage(0)->GetShowPort())->Show();
    EXPECT_EQ(owner.frames, 1);
}

TEST_F(PackageManagerTest, AReplacedPackageIsToldWhileItStillExistsThenFreed) {
    ASSERT_EQ(Create(MakeSeries(2), 1), "");
    TyxDicomPackageBasis* first = manager.GetDicomPackage(1);
    memory.SetCurrentPackage(first);
    memory.PrepareDicomPackage(first);
    // Taken now, because the next Create frees the package. From then on first serves only as an
    // address to compare.
    const std::vector<const void*> requesters = TeqDicomPackageManager::RequestersOf(first);
    // If this list were empty, the comparison with forgotten at the end would prove nothing.
    EXPECT_FALSE(requesters.empty());

    ASSERT_EQ(Create(MakeSeries(2), 1), "");
    EXPECT_NE(manager.GetDicomPackage(1), nullptr);
    // The owner must hear of the replacement first and then of all requesters in a single call.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"replaced", "forget " + std::to_string(requesters.size())}));
    EXPECT_EQ(owner.replaced, std::vector<const void*>{first});
    EXPECT_TRUE(owner.replacedWasInMemory) << "the package was freed before its owner could let it go";
    for (auto* p : memory.GetPackages()) EXPECT_NE(p, static_cast<const void*>(first)) << "left in the memory manager";
    EXPECT_EQ(owner.forgotten, requesters);
}

TEST_F(PackageManagerTest, AFailedMPRCheckLeavesEverySlotAsItWas) {
    ASSERT_EQ(Create(MakeSeries(2), 3), "");
    TyxDicomPackageBasis* held = manager.GetDicomPackage(3);

    Series uneven = MakeSeries(3);
    // The slice locations become 0, -2.5 and 40, so the gaps are 2.5 and 42.5, while the image
    // positions stay even.
    uneven.records[2]->SliceLocation = 40.0f;
    EXPECT_EQ(Create(std::move(uneven), 3, true), viewer::TyxEnableMPR::kSliceIncrements);
    // The MPR check must come before the old package is let go: slot 3 still holds the same
    // object, and the owner has heard nothing.
    EXPECT_EQ(manager.GetDicomPackage(3), held);
    for (int slot : {1, 2, 4}) EXPECT_EQ(manager.GetDicomPackage(slot), nullptr);
    EXPECT_TRUE(owner.log.empty());

    // An even series rising in z becomes an MPR package, highest slice first.
    ASSERT_EQ(Create(MakeSeries(4, 0.0f, 2.5f), 4, true), "");
    TyxDicomPackageBasis* mpr = manager.GetDicomPackage(4);
    ASSERT_NE(mpr, nullptr);
    EXPECT_TRUE(mpr->IsMPR());
    // z comes in as 0, 2.5, 5 and 7.5 and is turned round, so image 0 lies at 7.5 and image 3 at
    // 0.
    EXPECT_FLOAT_EQ(mpr->GetImage(0)->GetFileInfo()->ImagePosition[2], 7.5f);
    EXPECT_FLOAT_EQ(mpr->GetImage(3)->GetFileInfo()->ImagePosition[2], 0.0f);
}

TEST_F(PackageManagerTest, DeletingAndScoutsTouchOnlyTheirPackage) {
    ASSERT_EQ(Create(MakeSeries(2), 1), "");
    ASSERT_EQ(Create(MakeSeries(2), 0), "");  // in no slot, still made and owned
    TyxDicomPackageBasis* package = manager.GetDicomPackage(1);

    // Scouts for an empty slot: nothing.
    manager.LoadLocalizer(nullptr, MakeSeries(1).records, 2);
    EXPECT_TRUE(owner.log.empty());

    Series scouts = MakeSeries(1);
    manager.LoadLocalizer(std::move(scouts.patient), std::move(scouts.records), 1);
    // The scout count is read through the usual package type, so the cast must succeed for a
    // package made without MPR.
    auto* usual = dynamic_cast<viewer::TyxDicomPackageUsual*>(package);
    ASSERT_NE(usual, nullptr);
    EXPECT_EQ(usual->GetLocalizerCount(), 1);
    EXPECT_EQ(owner.log, std::vector<std::string>{"forget 0"});  // no scouts before

    // Deleting empties the slot and adds one entry to the log. package must not be used after
    // this.
    manager.DeleteDicomPackage(package);
    EXPECT_EQ(manager.GetDicomPackage(1), nullptr);
    EXPECT_EQ(owner.log.size(), 2u);
    // A null package is accepted and reported to nobody, so the log stays at two entries.
    manager.DeleteDicomPackage(nullptr);
    EXPECT_EQ(owner.log.size(), 2u);
}
