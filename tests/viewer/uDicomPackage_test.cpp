/*
 * Loads made-up series into a package and checks how it turns records into images, sets scouts
 * apart, chooses which tools are synchronised and reports that loading is complete. The maker
 * supplies fake images and the queue collects requests for tables and frames, so a test decides
 * when data arrives. Time passes only through the manual clock, and completion is noticed at ticks
 * 50 ms apart, not when the last table arrives. Handlers must be connected before Load, because
 * table requests are raised within it.
 */
#include "viewer/packages/uDicomPackage.h"

#include <gtest/gtest.h>

#include "tests/viewer/PackageFixture.h"

using namespace packagetest;

namespace {

// Counts the completion reports, so that a missing report and a repeated one both show.
struct Loaded {
    void On(TyxDicomPackageBasis*) { ++count; }
    int32_t count = 0;
};

class Package : public ::testing::Test {
protected:
    platform::ManualClock clock;
    TyxScreenBuffer screen;
    FakeMaker maker;
    FakeLoadQueue queue;
    Loaded loaded;
    // Declared last, so it is built after the screen and the maker it is given and destroyed
    // before them.
    TyxDicomPackageUsual package{&screen, nullptr, &maker};

    void SetUp() override {
        queue.Listen(package);
        package.OnDicomPackageLoaded.Set<&Loaded::On>(&loaded);
    }
};

}  // namespace

TEST_F(Package, EveryFrameBecomesAnImageAndCopiesKeepThePixelRepresentation) {
    Series series("CT");
    // Three frames, one frame and none give 3 + 1 + 0 = 4 images.
    TojDICOMFileInfoWithPixelRepresentation& multi = series.Add(3);
    multi.PixelRepresentation = 1;
    TojDICOMFileInfoWithPixelRepresentation& single = series.Add(1);
    series.Add(0);  // no frame: no image
    Load(package, series);

    ASSERT_EQ(package.GetAvailableDicomObjectCount(), 4);
    ASSERT_EQ(package.GetImageCount(), 4);
    // The first frame uses the loaded record itself, and only the further frames get copies. The
    // address check also shows that loading takes the records over without copying them.
    EXPECT_EQ(package.GetAvailableDicomObject(0)->GetFileInfo(), &multi);
    for (int32_t frame = 1; frame <= 2; ++frame) {
        auto* record = Fake(package.GetAvailableDicomObject(frame))->Record;
        EXPECT_NE(record, &multi);
        // The field belongs to the derived record type, so a copy made through the base type would
        // lose it.
        EXPECT_EQ(record->PixelRepresentation, 1);
        EXPECT_EQ(record->FileName, multi.FileName);
        EXPECT_EQ(PortOf(package.GetAvailableDicomObject(frame))->Frames.GetFrame(), frame);
    }
    EXPECT_EQ(PortOf(package.GetAvailableDicomObject(0))->Frames.GetFrame(), 0);
    EXPECT_EQ(package.GetAvailableDicomObject(3)->GetFileInfo(), &single);
    // An index just past the end or below zero gives null.
    EXPECT_EQ(package.GetAvailableDicomObject(4), nullptr);
    EXPECT_EQ(package.GetAvailableDicomObject(-1), nullptr);
}

TEST_F(Package, ScoutsAreSetApart) {
    Series series("CT");
    for (int32_t i = 0; i < 10; ++i) {
        series.Add().InstanceNumber = std::to_string(i);
        // Records 3 and 7 become scouts. The others close the gap and keep their order.
        if (i == 3 || i == 7) series.records.back()->ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
    }
    Load(package, series);

    ASSERT_EQ(package.GetAvailableDicomObjectCount(), 8);
    const char* expected[] = {"0", "1", "2", "4", "5", "6", "8", "9"};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(package.GetAvailableDicomObject(i)->GetFileInfo()->InstanceNumber, expected[i]);
    ASSERT_EQ(package.GetLocalizerCount(), 2);
    // The scout in the middle is selected: index 1 of two here, and also index 1 of three in a
    // later test.
    EXPECT_EQ(package.GetCurrentLocalizer(), 1);
    EXPECT_EQ(package.GetCurrentLocalizerObject(), package.GetLocalizerObject(1));
    for (int32_t i = 0; i < 2; ++i) {
        // Scouts start at half size with zoom mode 0, so that no automatic fit replaces the 0.5.
        // The ordinary images keep 1.0.
        EXPECT_FLOAT_EQ(PortOf(package.GetLocalizerObject(i))->Geometry.GetZoom(), 0.5f);
        EXPECT_EQ(PortOf(package.GetLocalizerObject(i))->ZoomMode, 0);
    }
    EXPECT_EQ(package.GetLocalizerObject(0)->GetFileInfo()->InstanceNumber, "3");
    EXPECT_FLOAT_EQ(PortOf(package.GetAvailableDicomObject(0))->Geometry.GetZoom(), 1.0f);
}

TEST_F(Package, ASeriesOfScoutsOnlyIsShownAsItIs) {
    Series series("CT");
    for (int32_t i = 0; i < 3; ++i) series.Add().ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
    Load(package, series);
    // With nothing else to show, the scouts stay ordinary images, at full zoom and with no current
    // scout, which is index -1.
    EXPECT_EQ(package.GetAvailableDicomObjectCount(), 3);
    EXPECT_EQ(package.GetLocalizerCount(), 0);
    EXPECT_EQ(package.GetCurrentLocalizer(), -1);
    EXPECT_EQ(package.GetCurrentLocalizerObject(), nullptr);
    EXPECT_FLOAT_EQ(PortOf(package.GetAvailableDicomObject(0))->Geometry.GetZoom(), 1.0f);
}

TEST_F(Package, ScoutsLoadedLaterAreSelectedInTheMiddle) {
    Series series("CT");
    series.Add();
    Load(package, series);
    // Lets the first load report its completion, so the second report can only come from the
    // scouts.
    clock.Advance(50);
    EXPECT_EQ(loaded.count, 1);

    Series scouts("CT");
    for (int32_t i = 0; i < 3; ++i) scouts.Add();  // no image-type test here
    package.LoadLocalizerImages(std::move(scouts.patient), std::move(scouts.records));
    EXPECT_EQ(package.GetLocalizerCount(), 3);
    EXPECT_EQ(package.GetCurrentLocalizer(), 1);
    EXPECT_FLOAT_EQ(PortOf(package.GetLocalizerObject(2))->Geometry.GetZoom(), 0.5f);
    clock.Advance(50);
    EXPECT_EQ(loaded.count, 2) << "completion is reported again";
}

// The scouts' patient copy goes with them: their records name their series
// in it, whose folder their files are read from, also after the one who
// chose them has let go of everything.
TEST_F(Package, ScoutsLoadedLaterKeepTheSeriesTheirRecordsName) {
    Series series("CT");
    series.Add();
    Load(package, series);
    {
        // The block ends the life of the local series before the check, so the owner read below
        // must lie in what the package took over.
        Series scouts("CT", "/data/scouts/");
        scouts.Add();
        package.LoadLocalizerImages(std::move(scouts.patient), std::move(scouts.records));
    }
    const TeqDICOMFileInfo* scout = package.GetLocalizerObject(0)->GetFileInfo();
    ASSERT_NE(scout->Owner, nullptr);
    EXPECT_EQ(scout->Owner->Folder, "/data/scouts/");
}

TEST(DicomPackage, SynchronisationFollowsTheModalityAndTheImagesKinds) {
    // Synchronisation is possible when the images are of one kind: a single RGB image among grey
    // ones rules it out even for CT. Whether it is switched on at the start depends on the
    // modality too, which is why CR is enabled but not synchronised.
    const struct {
        const char* modality;
        int32_t otherPhotometric;  // of the last image
        bool enabled, synchronised;
    } cases[] = {
        {"CT", kMonochrome2, true, true},
        {"MR", kMonochrome2, true, true},
        {"CT", kPhotometricRGB, false, false},
        {"CR", kMonochrome2, true, false},
    };
    for (const auto& c : cases) {
        platform::ManualClock clock;
        TyxScreenBuffer screen;
        FakeMaker maker;
        TyxDicomPackageUsual package(&screen, nullptr, &maker);
        Series series(c.modality);
        for (int32_t i = 0; i < 4; ++i) series.Add();
        series.records.back()->Photometric = c.otherPhotometric;
        Load(package, series);
        EXPECT_EQ(package.IsSynchronizeEnabled(), c.enabled) << c.modality;
        EXPECT_EQ(package.GetImageProcessingManager()->IsSynchronize(), c.synchronised) << c.modality;
        EXPECT_EQ(package.GetWindowLevelManager()->IsSynchronize(), c.synchronised) << c.modality;
        EXPECT_EQ(package.GetZoomManager()->IsSynchronize(), c.synchronised) << c.modality;
        // Measurements belong to a single image and stay unsynchronised in each case of the table.
        EXPECT_FALSE(package.GetMeasurementManager()->IsSynchronize());
        EXPECT_EQ(package.GetModality(), c.modality);
    }
}

TEST(DicomPackage, OnlyCTAndMRPackagesCanBeLinked) {
    const struct {
        const char* modality;
        // The comparison is case-sensitive, so lower-case "ct" is not accepted, and neither is an
        // empty modality.
        bool listed;
    } cases[] = {{"CT", true}, {"MR", true}, {"US", false}, {"ct", false}, {"", false}};
    for (const auto& c : cases) {
        platform::ManualClock clock;
        TyxScreenBuffer screen;
        FakeMaker maker;
        TyxDicomPackageUsual package(&screen, nullptr, &maker);
        Series series(c.modality);
        series.Add();
        Load(package, series);
        EXPECT_EQ(package.IsModalityInList(), c.listed) << c.modality;
        EXPECT_FALSE(package.IsMPR());
    }
}

TEST_F(Package, WithoutLookupTablesCompletionComesAtTheFirstTick) {
    Series series("CT");
    series.Add(2);
    Load(package, series);
    // One millisecond short of the first tick. The long wait at the end shows that completion is
    // reported once and not at each later tick.
    clock.Advance(49);
    EXPECT_EQ(loaded.count, 0);
    clock.Advance(1);
    EXPECT_EQ(loaded.count, 1);
    clock.Advance(500);
    EXPECT_EQ(loaded.count, 1);
    EXPECT_TRUE(queue.Tables.empty());
    EXPECT_TRUE(queue.Frames.empty()) << "frames are read on demand, not for completion";
}

TEST_F(Package, WithLookupTablesCompletionWaitsForTheLast) {
    Series series("CT", "/cd/S1/");
    for (int32_t i = 0; i < 3; ++i) {
        auto& record = series.Add();
        record.LutEntryCount = 4096;
        // The offsets 800, 801 and 802 tell the records apart. The second is a colour image, so
        // the requests name 800 and 802.
        record.LutDataOffset = 800 + i;
    }
    series.records[1]->Photometric = kPhotometricRGB;  // colour: no table
    Load(package, series);
    ASSERT_EQ(queue.Tables.size(), 2u);
    // The path is the series folder followed by the record's file name.
    EXPECT_EQ(queue.Tables[0].path, "/cd/S1/IM0");
    EXPECT_EQ(queue.Tables[0].offset, 800);
    // 4096 entries of two bytes each make 8192 bytes.
    EXPECT_EQ(queue.Tables[0].length, 8192);
    EXPECT_EQ(queue.Tables[0].image, package.GetAvailableDicomObject(0));
    EXPECT_EQ(queue.Tables[1].offset, 802);

    clock.Advance(200);
    EXPECT_EQ(loaded.count, 0) << "a table that has not arrived keeps the package waiting";
    EXPECT_FALSE(package.IsLoadingComplete());
    // One of two tables has arrived, so the next tick must still stay silent.
    Fake(queue.Tables[0].image)->UpdateLUTProcessing();
    clock.Advance(50);
    EXPECT_EQ(loaded.count, 0);
    // Drops the request just served, so that DeliverTables below brings only the last one.
    queue.Tables.erase(queue.Tables.begin());
    // The clock stands at 270 ms after this step. The next tick is at 300, which explains the 30
    // ms further down.
    clock.Advance(20);  // the last table arrives between two ticks
    queue.DeliverTables();
    EXPECT_EQ(loaded.count, 0);
    clock.Advance(30);
    EXPECT_EQ(loaded.count, 1);
    clock.Advance(1000);
    EXPECT_EQ(loaded.count, 1);
}

TEST_F(Package, TablesDeliveredWithinTheRequestCompleteAtTheFirstTick) {
    // Makes the queue answer within the request, while Load is still running. The package must be
    // complete on return, yet report it only at the tick.
    queue.Now = true;
    Series series("MR");
    for (int32_t i = 0; i < 2; ++i) series.Add().LutEntryCount = 16;
    Load(package, series);
    EXPECT_TRUE(package.IsLoadingComplete());
    clock.Advance(50);
    EXPECT_EQ(loaded.count, 1);
}

TEST_F(Package, FrameRequestsOfTheImagesReachTheOwner) {
    Series series("CT", "/cd/S1/");
    // Two frames of 4 x 4 pixels with 2 bytes each, so a frame takes 32 bytes and the second
    // begins 32 bytes after the first.
    series.Add(2, 4, 4, 2);
    Load(package, series);
    FakePort* port = PortOf(package.GetAvailableDicomObject(1));
    // The pixel memory is allocated before Show. Show then returns false because the frame is
    // missing, and leaves one request in the queue.
    ASSERT_GT(port->AllocatePixels(), 0u);
    EXPECT_FALSE(port->Show());
    ASSERT_EQ(queue.Frames.size(), 1u);
    EXPECT_EQ(queue.Frames[0].path, "/cd/S1/IM0");
    EXPECT_EQ(queue.Frames[0].offset, 1000 + 32);
    EXPECT_EQ(queue.Frames[0].length, 32);
    EXPECT_EQ(queue.Frames[0].port, port);
    // Exactly one frame is delivered, after which the buffer is prepared for display.
    EXPECT_EQ(queue.DeliverFrames(), 1);
    EXPECT_EQ(port->Buffer->GetState(), TyxPixelsBuffer::kPrepared);
}

TEST_F(Package, CineIntervalOfTheFirstImage) {
    Series series("US");
    series.Add().CineInterval = -1;
    Load(package, series);
    // A record with -1 names no interval, and the package falls back to 40.
    EXPECT_EQ(package.GetCineInterval(), 40);

    Series other("US");
    other.Add().CineInterval = 66;
    // Loading again into the same package must replace the earlier interval.
    Load(package, other);
    EXPECT_EQ(package.GetCineInterval(), 66);
}

TEST_F(Package, RecordsWithoutImagesGiveAnEmptyPackage) {
    Series series("CT");
    // A record without frames makes no image, so even a CT series leaves the modality empty: it
    // comes from the images and not from the series.
    series.Add(0);
    Load(package, series);
    EXPECT_EQ(package.GetAvailableDicomObjectCount(), 0);
    EXPECT_EQ(package.GetModality(), "");
    EXPECT_FALSE(package.IsSynchronizeEnabled());
    EXPECT_FALSE(package.GetWindowLevelManager()->IsSynchronize());
    EXPECT_EQ(package.GetNavigator()->GetCurrentIndex(), 0);
    package.GetNavigator()->GoToImage(3);
    // The navigator starts at 0 even when empty, and a move then sets it to -1, for which the
    // current image is null.
    EXPECT_EQ(package.GetNavigator()->GetCurrentIndex(), -1);
    EXPECT_EQ(package.GetCurrentAvailableDicomObject(), nullptr);
    EXPECT_EQ(package.GetAvailableDicomObject(0), nullptr);
    EXPECT_EQ(package.GetCineInterval(), 40);
    // The tool states find no image and do nothing.
    package.GetImageProcessingManager()->SetInvert(true);
    package.GetZoomManager()->SetZoom(2.0f);
    package.GetWindowLevelManager()->SetWindow(100);
    package.GetMeasurementManager()->ClearAll();
    EXPECT_FALSE(package.GetImageProcessingManager()->GetInvert());
    EXPECT_FALSE(package.GetWindowLevelManager()->IsEnabled());
    // An empty package has nothing to wait for and still reports completion, so a listener is not
    // left hanging.
    clock.Advance(50);
    EXPECT_EQ(loaded.count, 1);
}

TEST_F(Package, TheLungCADFlagFollowsTheRecords) {
    Series series("CT");
    series.Add();
    // One record with an entry in OkmeraResults is enough to set the flag for the whole package,
    // and the next load must clear it again.
    series.Add().OkmeraResults.push_back(NUV_dicom::TojOKMERAInfo{});
    Load(package, series);
    EXPECT_TRUE(package.GetImageProcessingManager()->IsOkmeraEnabled());
    Series plain("CT");
    plain.Add();
    Load(package, plain);
    EXPECT_FALSE(package.GetImageProcessingManager()->IsOkmeraEnabled());
}
