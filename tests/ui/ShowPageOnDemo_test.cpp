// The shown page in the whole viewer, in process, over the demonstration
// file set: every cell shows the pixels of the image its caption names,
// also when a frame arrives for an image that has left the page meanwhile.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/ui/ViewerOnDemo.h"
#include "viewer/qt/TeqCanvasBasis.h"
#include "viewer/uDicomPackage.h"
#include "viewer/uInfoCaption.h"
#include "viewer/uShowDicomPackage.h"
#include "viewer/uShowDicomPackageManager.h"
#include "viewer/uShowPort.h"

namespace {

using viewer::TukShowPortCommon;

TukShowPortCommon* PortOf(viewer::TyxDicomPackageBasis* package, int32_t index) {
    viewer::TyxAvailableDicomObjectBasis* image = package->GetAvailableDicomObject(index);
    return image != nullptr ? dynamic_cast<TukShowPortCommon*>(image->GetShowPort()) : nullptr;
}

TEST(ShowPageOnDemo, AFrameThatArrivesAfterItsImageLeftThePageIsDrawnByNobody) {
    viewertest::ViewerOnDemo demo;
    ASSERT_EQ(demo.Made, "");
    ASSERT_EQ(demo.Start(), "");
    NUV_dicom::TeqSeriesContainerNode* axial = demo.Series("CT", 40);
    ASSERT_NE(axial, nullptr);
    viewer::TeqShowDicomPackageManager& display = *demo.Manager->GetShowDicomPackageManager();
    demo.Press({axial}, "View", 1);
    viewer::TyxShowDicomPackage* slot = display.GetSlot(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slot->GetDicomPackage() != nullptr && !slot->IsShowing(); }, 30000));
    ASSERT_TRUE(demo.WaitIdle());
    viewer::TyxDicomPackageBasis* package = slot->GetDicomPackage();
    TukShowPortCommon* first = PortOf(package, 0);
    TukShowPortCommon* second = PortOf(package, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* cell = dynamic_cast<viewer::qt::TeqCanvasBasis*>(first->GetCanvasCell());
    ASSERT_NE(cell, nullptr);

    // One step onto the second slice, whose frame is asked for, and back
    // before the answer: the second slice's port gives the cell back.
    slot->GetNavigatorInterface().FOnCanvasStep(1);
    ASSERT_EQ(second->GetCanvasCell(), cell);
    ASSERT_EQ(second->GetPixelsBuffer()->GetState(), viewer::TyxPixelsBuffer::kNoFrame) << "the frame was cached";
    slot->GetNavigatorInterface().FOnCanvasStep(-1);
    EXPECT_EQ(first->GetCanvasCell(), cell);
    EXPECT_EQ(second->GetCanvasCell(), nullptr);
    ASSERT_TRUE(demo.WaitIdle());

    // The late frame is kept for later: the second slice holds it, while the
    // cell shows the first slice as the first slice's port renders it now.
    EXPECT_NE(second->GetPixelsBuffer()->GetState(), viewer::TyxPixelsBuffer::kNoFrame);
    EXPECT_EQ(package->GetCurrentAvailableDicomObject(), package->GetAvailableDicomObject(0));
    EXPECT_EQ(cell->GetCaption(), viewer::TukInfoCaption().GetImageLine(*first->GetAvailableObject()->GetFileInfo()));
    const QImage shown = cell->GetBitmap()->copy();
    first->Redraw();
    EXPECT_TRUE(*cell->GetBitmap() == shown) << "the cell shows another slice's pixels";

    // Back on the second slice its kept frame is drawn without a new read.
    slot->GetNavigatorInterface().FOnCanvasStep(1);
    EXPECT_EQ(second->GetCanvasCell(), cell);
    EXPECT_FALSE(demo.Manager->GetQueue()->IsBusy());
    EXPECT_FALSE(*cell->GetBitmap() == shown) << "the second slice looks like the first";
}

}  // namespace
