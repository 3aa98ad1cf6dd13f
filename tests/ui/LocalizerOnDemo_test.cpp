// The localizer window in the whole viewer, in process, over the
// demonstration file set: a package freed while the window is hidden is let
// go of, so that showing the window again draws nothing of it; Localizer is
// enabled only while the active slot's package has a scout.
#include <gtest/gtest.h>

#include <QToolButton>

#include "sources/TeqDicomPackageManager.h"
#include "tests/ui/ViewerOnDemo.h"
#include "ui/toolwindows/TfmUserInterfaceShowForm.h"
#include "canvases/uCanvasLocalizerOld.h"
#include "viewer/slots/uShowDicomPackage.h"
#include "viewer/slots/uShowDicomPackageManager.h"

namespace {

TEST(LocalizerOnDemo, APackageFreedWhileTheWindowIsHiddenIsLetGoOf) {
    viewertest::ViewerOnDemo demo;
    ASSERT_EQ(demo.Start(), "");
    NUV_dicom::TeqSeriesContainerNode* scout = demo.Series("CT", 1);
    NUV_dicom::TeqSeriesContainerNode* axial = demo.Series("CT", 40);
    ASSERT_NE(scout, nullptr);
    ASSERT_NE(axial, nullptr);
    ASSERT_NE(demo.Localizer, nullptr);
    viewer::TeqShowDicomPackageManager& display = *demo.Manager->GetShowDicomPackageManager();
    sources::TeqDicomPackageManager& packages = *demo.Manager->GetDicomPackageManager();

    // Two slots side by side: the axial slices alone in the first, with
    // their scout in the second, whose package the localizer window shows.
    display.FOnChangeLocation(1);
    demo.Press({axial}, "View", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.GetSlot(1)->GetDicomPackage() != nullptr; }, 30000));
    ASSERT_TRUE(demo.WaitIdle());
    demo.Press({scout, axial}, "View", 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return demo.Localizer->isVisible(); }, 30000));
    ASSERT_TRUE(demo.WaitIdle());
    EXPECT_EQ(demo.Localizer->GetLocalizerPackage(), packages.GetDicomPackage(2));

    // The first slot made active hides the window, and Localizer goes off:
    // the first slot has no scout. Closing the second frees the package the
    // window showed.
    ASSERT_TRUE(ui::fmUserInterfaceShowForm->sbLoco->isEnabled());
    display.FOnActivateSlot(1);
    EXPECT_FALSE(demo.Localizer->isVisible());
    EXPECT_FALSE(ui::fmUserInterfaceShowForm->sbLoco->isEnabled());
    display.FOnCloseCanvas(2);
    EXPECT_EQ(packages.GetDicomPackage(2), nullptr);
    EXPECT_EQ(demo.Localizer->GetLocalizerPackage(), nullptr);
    EXPECT_EQ(demo.Localizer->GetCanvas()->GetPackage(), nullptr);

    // The window shown again (as Localizer of a slot with scouts would)
    // draws nothing of the freed package (ASan reports a use after free
    // otherwise).
    ASSERT_TRUE(demo.WaitIdle());
    demo.Manager->GetLocalizer()->Show();
    EXPECT_EQ(demo.Localizer->GetCanvas()->GetPackage(), nullptr);
}

}  // namespace
