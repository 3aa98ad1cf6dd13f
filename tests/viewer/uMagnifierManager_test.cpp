/*
 * Drives the magnifier through a whole image package: a press shows it over the current image's
 * canvas, a release hides it, and reloading the series while the button is held must detach it.
 * The fakes supply a canvas for the images and count what reaches the view. The package gets raw
 * pointers to the screen, view and maker, so these are declared before it and destroyed after it.
 */
#include "viewer/packages/uMagnifierManager.h"

#include <gtest/gtest.h>

#include "tests/viewer/PackageFixture.h"

using namespace packagetest;

namespace {

class RecordingView : public TyxMagnifierView {
public:
    void ShowOver(TyxMagnifierCanvas*) override { ++shown; }
    void SetBounds(int32_t, int32_t, int32_t, int32_t) override {}
    // The parameter hides the field of the same name, so this-> is needed; without it the
    // parameter would be assigned to itself.
    void SetVisible(bool visible) override { this->visible = visible; }
    void Draw(const uint8_t*, int32_t, int32_t, int32_t) override { ++drawn; }
    int32_t shown = 0, drawn = 0;
    bool visible = false;
};

class Canvas : public TyxMagnifierCanvas {
public:
    int32_t GetLeft() const override { return 0; }
    int32_t GetTop() const override { return 0; }
    int32_t GetWidth() const override { return 200; }
    int32_t GetHeight() const override { return 200; }
};

// The canvas is a member of the port, so it dies with the image that owns the port. The reload
// step below depends on that: a magnifier that kept the canvas would hold a dangling pointer.
class CanvasPort : public FakePort {
public:
    using FakePort::FakePort;
    TyxMagnifierCanvas* GetCanvas() override { return &canvas; }
    Canvas canvas;
};

class CanvasMaker : public FakeMaker {
public:
    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                            TyxScreenBuffer* screen) override {
        // The image is made first and its port then replaced by one that returns a canvas.
        auto image = std::make_unique<FakeImage>(record, screen);
        image->Port = std::make_unique<CanvasPort>(record, screen, nullptr);
        return image;
    }
};

}  // namespace

TEST(TyxMagnifierManager, ShowsTheCurrentImageWhileTheButtonIsHeld) {
    platform::ManualClock clock;
    TyxScreenBuffer screen;
    CanvasMaker maker;
    RecordingView view;
    TyxDicomPackageUsual package(&screen, &view, &maker);
    Series series("CT");
    series.Add();
    series.Add();
    Load(package, series);
    package.GetNavigator()->GoToImage(1);

    TyxMagnifierManagerBasis* magnifier = package.GetMagnifierManager();
    // Sizes are adjusted to a permitted value, so 150 is kept as 144. That number must also
    // survive the Reset below.
    magnifier->SetSize(150);
    EXPECT_EQ(magnifier->GetSize(), 144);
    magnifier->SetMagnification(4.0f);
    EXPECT_FLOAT_EQ(magnifier->GetMagnification(), 4.0f);
    magnifier->SetOptimization(false);
    EXPECT_FALSE(magnifier->GetOptimization());
    magnifier->SetSynchronize(true);
    magnifier->Reset();
    EXPECT_EQ(magnifier->GetSize(), 144) << "the magnifier ignores synchronise and reset";

    magnifier->MouseDown(20, 30);
    EXPECT_EQ(view.shown, 1);
    EXPECT_TRUE(magnifier->GetRenderer()->IsVisible());
    magnifier->MouseMove(25, 30);
    magnifier->MouseUp();
    EXPECT_FALSE(magnifier->GetRenderer()->IsVisible());
    EXPECT_FALSE(view.visible);

    // Held over an image that a reload deletes: later moves reach nothing freed.
    magnifier->MouseDown(20, 30);
    Series again("CT");
    again.Add();
    Load(package, again);
    EXPECT_FALSE(magnifier->GetRenderer()->IsVisible());
    // The count is taken after the reload, so a single draw caused by the following move would
    // make the comparison fail.
    const int32_t drawn = view.drawn;
    magnifier->MouseMove(26, 31);
    EXPECT_EQ(view.drawn, drawn);
}

TEST(TyxMagnifierManager, MPRPackagesMagnifyWithThePlanesAspect) {
    platform::ManualClock clock;
    TyxScreenBuffer screen;
    FakeMaker maker;
    TyxDicomPackageMPR package(&screen, nullptr, &maker);
    // The cast gives null for an ordinary magnifier, so this proves which renderer the package
    // made.
    EXPECT_NE(dynamic_cast<TyxMagnifierMPR*>(package.GetMagnifierManager()->GetRenderer()), nullptr);
    package.GetMagnifierManager()->MouseDown(1, 1);  // no planes yet: nothing to show
    package.GetMagnifierManager()->MouseUp();
}
