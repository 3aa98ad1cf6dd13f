/*
 * Drives a package's tool managers (image processing, zoom, window and measurement) and reads the
 * effect back from the fake port behind each image. A geometry or window call acts on the current
 * image, index 1, and reaches the others only while that manager's own synchronise flag is on.
 * Measurement settings such as the type, monochrome and a calibration for all images spread
 * without the flag. Images have to be loaded before a manager or port is used, and a test that
 * alters a fake's measurement count directly calls ImagesChanged before asking the manager about
 * it.
 */
#include "viewer/packages/uToolsManager.h"

#include <gtest/gtest.h>

#include "tests/viewer/PackageFixture.h"

using namespace packagetest;

namespace {

// An ordinary "CR" package (alike, never synchronised by itself) of four
// 8 x 8 grey images, the current one at index 1.
class Tools : public ::testing::Test {
protected:
    platform::ManualClock clock;
    TyxScreenBuffer screen;
    FakeMaker maker;
    // Declared after the screen and the maker because it is given their addresses: members are
    // destroyed in reverse order, so the package goes first.
    TyxDicomPackageUsual package{&screen, nullptr, &maker};

    void SetUp() override {
        Series series("CR");
        for (int32_t i = 0; i < 4; ++i) {
            // Taken by reference, so the window values below land in the record held by the series
            // and are there when the series is loaded.
            auto& record = series.Add();
            record.WindowCount = 1;
            record.WindowCenters[0] = 100;
            record.WindowWidths[0] = 400;
        }
        Load(package, series);
        package.GetNavigator()->GoToImage(1);
    }
    // The index counts images from 0 to 3 in the order they were added, whichever image is
    // current.
    FakePort* Port(int32_t i) { return PortOf(package.GetAvailableDicomObject(i)); }
    std::vector<bool> Inverted() {
        std::vector<bool> flags;
        for (int32_t i = 0; i < 4; ++i) flags.push_back(Port(i)->Geometry.GetInvert());
        return flags;
    }
};

struct Counter {
    void On() { ++count; }
    int32_t count = 0;
};

}  // namespace

TEST_F(Tools, SwitchingSynchroniseOnSpreadsTheCurrentImage) {
    TyxImageProcessingManager* processing = package.GetImageProcessingManager();
    ASSERT_FALSE(processing->IsSynchronize());
    processing->SetInvert(true);
    EXPECT_EQ(Inverted(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(processing->GetInvert());
    // Switching the flag on is itself a copy: image 1 is inverted and the other three follow
    // without another SetInvert.
    processing->SetSynchronize(true);
    EXPECT_EQ(Inverted(), (std::vector<bool>{true, true, true, true}));
    processing->SetSynchronize(false);
    // With the flag off again only image 1 changes, so the others keep the inversion they
    // received.
    processing->SetInvert(false);
    EXPECT_EQ(Inverted(), (std::vector<bool>{true, false, true, true})) << "switching off leaves the images";
}

// The flag belongs to one manager. Only zoom is synchronised here, so the flip made through image
// processing stays on image 1, until the next zoom change copies the current image's whole
// geometry and takes the flip along.
TEST_F(Tools, AZoomChangeCarriesTheWholeGeometry) {
    package.GetZoomManager()->SetSynchronize(true);
    package.GetImageProcessingManager()->FlipHorizontal();
    EXPECT_TRUE(Port(1)->Geometry.GetFlipColumns());
    EXPECT_FALSE(Port(2)->Geometry.GetFlipColumns());
    package.GetZoomManager()->SetZoom(2.0f);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Port(i)->Geometry.GetFlipColumns()) << i;
        EXPECT_FLOAT_EQ(Port(i)->Geometry.GetZoom(), 2.0f) << i;
    }
}

TEST_F(Tools, ZoomIsBoundedByTheGeometry) {
    TyxZoomManager* zoom = package.GetZoomManager();
    // Each case is a requested zoom and the one kept: 25 is cut to 10, 0.01 is raised to 0.1, and
    // 1.5 lies between the limits and passes unchanged.
    const struct {
        float to, zoom;
    } cases[] = {{25.0f, 10.0f}, {0.01f, 0.1f}, {1.5f, 1.5f}};
    for (const auto& c : cases) {
        zoom->SetZoom(c.to);
        EXPECT_FLOAT_EQ(zoom->GetZoom(), c.zoom) << c.to;
    }
    zoom->SetZoomFixed(3);
    EXPECT_EQ(zoom->GetZoomFixed(), 3);
    EXPECT_EQ(Port(0)->Geometry.GetZoomMode(), TyxDicomProcessingBasis::kZoomShrinkToFit) << "not synchronised";
}

TEST_F(Tools, AFitOfAnyImageReportsItsZoom) {
    Counter counter;
    package.GetZoomManager()->OnZoomChanged.Set<&Counter::On>(&counter);
    // Image 3 is not the current one, yet its change must reach the package's zoom manager.
    // Fitting 8 x 8 pixels into 32 x 32 changes the zoom, and the two calls together must give
    // exactly one notification.
    Port(3)->Geometry.SetZoomMode(TyxDicomProcessingBasis::kZoomFitBothWays);
    Port(3)->Geometry.ComputeVisibleRect(32, 32);
    EXPECT_EQ(counter.count, 1);
}

TEST_F(Tools, RotationsAndTheirResetKeepZoomPanAndInversion) {
    TyxImageProcessingManager* processing = package.GetImageProcessingManager();
    TyxDicomProcessingBasis& geometry = Port(1)->Geometry;
    processing->SetInvert(true);
    package.GetZoomManager()->SetZoom(3.0f);
    // The zoom has to be set before the pan, because the pan is given in screen pixels: 6 / 3
    // moves the centre by 2 image pixels, from 8 / 2 = 4 to 6.
    processing->Move(6, 0);
    const int32_t centreX = geometry.GetCentreX();
    processing->RotateRight90();
    EXPECT_TRUE(geometry.GetTurn270());
    processing->FlipVertical();
    // Clears turns and flips only. Inversion and zoom survive it and fall back to off and 1.0 with
    // the full Reset further down.
    processing->ResetRotation();
    EXPECT_FALSE(geometry.GetTurn90() || geometry.GetTurn270() || geometry.GetFlipRows() || geometry.GetFlipColumns());
    EXPECT_TRUE(geometry.GetInvert());
    EXPECT_FLOAT_EQ(geometry.GetZoom(), 3.0f);
    processing->Reset();
    EXPECT_FALSE(geometry.GetInvert());
    EXPECT_FLOAT_EQ(geometry.GetZoom(), 1.0f);
    EXPECT_EQ(centreX, 4 + 2) << "pan of 6 screen pixels at zoom 3";
}

TEST_F(Tools, WindowChangesSpreadOnlyWhileSynchronised) {
    TyxWindowLevelManager* window = package.GetWindowLevelManager();
    ASSERT_TRUE(window->IsEnabled());
    EXPECT_EQ(window->GetWindow(), 400);
    EXPECT_EQ(window->GetLevel(), 100);
    EXPECT_EQ(window->GetPresetCount(), 1);
    EXPECT_EQ(window->GetBitsStored(), 16);
    // Not synchronised yet, so image 0 keeps the 400 of its record; switching the flag on then
    // hands it the 300.
    window->SetWindow(300);
    EXPECT_EQ(Port(0)->WindowLevel->GetWidth(), 400);
    window->SetSynchronize(true);
    EXPECT_EQ(Port(0)->WindowLevel->GetWidth(), 300);
    window->SetLevel(-50);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Port(i)->WindowLevel->GetCentre(), -50) << i;
    // The flag is still on, so the reset also spreads and every image returns to its preset width
    // of 400.
    window->Reset();
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Port(i)->WindowLevel->GetWidth(), 400) << i;
}

TEST(ToolsOfColourImages, HaveNoWindow) {
    platform::ManualClock clock;
    TyxScreenBuffer screen;
    FakeMaker maker;
    TyxDicomPackageUsual package(&screen, nullptr, &maker);
    Series series("XC");
    series.Add().Photometric = kPhotometricRGB;
    Load(package, series);
    TyxWindowLevelManager* window = package.GetWindowLevelManager();
    EXPECT_FALSE(window->IsEnabled());
    // Setting, resetting and synchronising a disabled manager must leave its window at 0, so
    // callers need not test IsEnabled first.
    window->SetWindow(10);
    window->Reset();
    window->SetSynchronize(true);
    EXPECT_EQ(window->GetWindow(), 0);
    EXPECT_FALSE(package.GetMeasurementManager()->IsPixelsValueEnabled());
}

TEST_F(Tools, MeasurementsOfTheCurrentImageAndOfAll) {
    TyxMeasurementManager* measurement = package.GetMeasurementManager();
    EXPECT_FALSE(measurement->HasAnyMeasurements());
    Port(3)->Measurement.Count = 1;
    measurement->ImagesChanged();  // the fake's list changed behind the manager
    // HasAnyMeasurements looks across all images, HasMeasurements at the current one only, which
    // is why the two differ here.
    EXPECT_TRUE(measurement->HasAnyMeasurements()) << "only the last image has one";
    EXPECT_FALSE(measurement->HasMeasurements());
    EXPECT_TRUE(measurement->IsPixelsValueEnabled());

    measurement->SetMeasurementType(4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Port(i)->Measurement.Kind, 4);
    measurement->SetMeasurementType(1);
    measurement->SetMonochrome(true);
    EXPECT_TRUE(measurement->GetMonochrome());
    EXPECT_TRUE(Port(2)->Measurement.Monochrome);

    Port(1)->Measurement.Count = 2;
    measurement->ImagesChanged();
    EXPECT_TRUE(measurement->IsCalibrationEnabled());
    // The first argument chooses between the current image (false) and all images (true). Image 0
    // therefore keeps its spacing of 1.0 after this call.
    measurement->ApplyCalibration(false, 25.0f, "mm");
    EXPECT_FLOAT_EQ(Port(1)->Measurement.RowSpacing, 0.5f);
    EXPECT_EQ(measurement->GetCalibrationUnits(), "mm");
    EXPECT_FLOAT_EQ(Port(0)->Measurement.RowSpacing, 1.0f);
    Port(1)->Measurement.LinePixels = 100.0f;
    // The spacing is the stated length divided by the line's length in pixels: 25 / 100 = 0.25,
    // applied to rows and columns of all four images.
    measurement->ApplyCalibration(true, 25.0f, "cm");
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(Port(i)->Measurement.RowSpacing, 0.25f) << i;
        EXPECT_FLOAT_EQ(Port(i)->Measurement.ColumnSpacing, 0.25f) << i;
        EXPECT_EQ(Port(i)->Measurement.Unit, "cm") << i;
    }

    measurement->MouseDown(3, 4);
    measurement->MouseMove(-1, 2);
    measurement->MouseUp();
    EXPECT_EQ(Port(1)->Measurement.Events, (std::vector<std::string>{"down 3,4", "move -1,2", "up"}));
    // The three removals widen step by step: Delete takes one of the current image's two
    // measurements, ClearActive the rest of that image, and ClearAll also the one on image 3.
    measurement->Delete();
    EXPECT_EQ(Port(1)->Measurement.Count, 1);
    measurement->ClearActive();
    EXPECT_EQ(Port(1)->Measurement.Count, 0);
    EXPECT_EQ(Port(3)->Measurement.Count, 1);
    measurement->ClearAll();
    EXPECT_FALSE(measurement->HasAnyMeasurements());
}

// For measurements the flag does not copy the current image's list to the others, and Reset does
// not delete anything, unlike the same calls on the window manager.
TEST_F(Tools, MeasurementsIgnoreSynchroniseAndReset) {
    TyxMeasurementManager* measurement = package.GetMeasurementManager();
    Port(1)->Measurement.Count = 1;
    measurement->SetSynchronize(true);
    measurement->Reset();
    EXPECT_EQ(Port(1)->Measurement.Count, 1);
    EXPECT_EQ(Port(0)->Measurement.Count, 0);
}
