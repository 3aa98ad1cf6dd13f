// The viewing slots in the whole viewer, in process, over the demonstration
// file set: a package lands in the slot pressed even when the shown slots
// move while its files are read, a slot lays its page out when its show
// completes whichever slot is active, and the loading form goes when the
// show it stands for is abandoned.
#include <gtest/gtest.h>

#include "tests/ui/ViewerOnDemo.h"
#include "widgets/TfmLoadingMPR.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uShowDicomPackage.h"
#include "viewer/slots/uShowDicomPackageManager.h"
#include "viewer/slots/uShowPort.h"

namespace {

using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqSeriesContainerNode;

// The series of the slot's package, empty when it holds none.
std::string SeriesIn(viewer::TyxShowDicomPackage* slot) {
    viewer::TyxDicomPackageBasis* package = slot != nullptr ? slot->GetDicomPackage() : nullptr;
    if (package == nullptr || package->GetImageCount() == 0) return "";
    const viewer::TeqDICOMFileInfo* record = package->GetImage(0)->GetFileInfo();
    return record != nullptr && record->Owner != nullptr
               ? record->Owner->GetField(TeqSeriesContainer::SeriesDescription)
               : "";
}

class SlotsOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(demo.Made, "");
        ASSERT_EQ(demo.Start(), "");
        axial = demo.Series("CT", 40);
        head = demo.Series("MR", 20);
        ASSERT_NE(axial, nullptr);
        ASSERT_NE(head, nullptr);
        display = demo.Manager->GetShowDicomPackageManager();
    }
    // Presses View at the position and waits until the slot shows the series.
    bool ViewAt(TeqSeriesContainerNode* series, int position, int slot) {
        demo.Press({series}, "View", position);
        viewer::TyxShowDicomPackage* shown = display->GetSlot(slot);
        return QTest::qWaitFor(
                   [&] { return SeriesIn(shown) == series->GetField(TeqSeriesContainer::SeriesDescription); },
                   30000) &&
               demo.WaitIdle();
    }

    viewertest::ViewerOnDemo demo;
    TeqSeriesContainerNode* axial = nullptr;
    TeqSeriesContainerNode* head = nullptr;
    viewer::TeqShowDicomPackageManager* display = nullptr;
};

TEST_F(SlotsOnDemo, APackageLandsInTheSlotPressedWhenTheShownSlotsMoveMeanwhile) {
    // Slots 1 to 3 filled in the four-slot layout, slot 3 active; the
    // two-slot layout then shows slots 2 and 3.
    display->FOnChangeLocation(6);
    for (int slot : {1, 2, 3}) ASSERT_TRUE(ViewAt(axial, slot, slot)) << slot;
    display->FOnActivateSlot(3);
    display->FOnChangeLocation(1);
    ASSERT_EQ(display->GetFirstShownCanvas(), 2);

    // Position 1 is slot 2 at the press; while the preparation reads its
    // files the four-slot layout comes back and position 1 is slot 1 again.
    demo.Press({head}, "View", 1);
    ASSERT_NE(demo.Manager->GetSourceManager()->GetPreparator(), nullptr) << "the preparation ended at the press";
    display->FOnChangeLocation(6);
    ASSERT_EQ(display->GetFirstShownCanvas(), 1);
    const std::string mr = head->GetField(TeqSeriesContainer::SeriesDescription);
    EXPECT_TRUE(QTest::qWaitFor([&] { return SeriesIn(display->GetSlot(2)) == mr; }, 30000))
        << "slot 2 holds \"" << SeriesIn(display->GetSlot(2)) << "\"";
    ASSERT_TRUE(demo.WaitIdle());
    EXPECT_EQ(SeriesIn(display->GetSlot(1)), axial->GetField(TeqSeriesContainer::SeriesDescription))
        << "the package took the slot of another";
}

TEST_F(SlotsOnDemo, ClosingASlotWhoseMPRIsStillShowingTakesTheLoadingFormDown) {
    widgets::TfmLoadingMPR* form = demo.Manager->GetSourceManager()->GetLoadingForm();
    ASSERT_NE(form, nullptr);
    demo.Press({axial}, "M P R", 1);
    EXPECT_TRUE(form->isVisible());
    // Closed once the package is on the slot, while its slab is coming in.
    viewer::TyxShowDicomPackage* slot = display->GetSlot(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slot->GetDicomPackage() != nullptr; }, 30000));
    ASSERT_TRUE(slot->IsShowing()) << "the slab came in before the close";
    display->FOnCloseCanvas(1);
    ASSERT_TRUE(demo.WaitIdle());
    QTest::qWait(2 * viewer::TyxShowDicomPackage::kShowInterval);
    EXPECT_EQ(demo.Manager->GetSourceManager()->GetPreparator(), nullptr);
    EXPECT_FALSE(form->isVisible()) << "the loading form stayed up with nothing outstanding";
}

TEST_F(SlotsOnDemo, ASlotWhoseShowCompletesAfterAnotherWasActivatedLaysItsPageOut) {
    display->FOnChangeLocation(1);
    ASSERT_TRUE(ViewAt(head, 2, 2));
    // Slot 1 gets its package; before its show completes slot 2 is clicked.
    demo.Press({axial}, "View", 1);
    viewer::TyxShowDicomPackage* slot = display->GetSlot(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slot->GetDicomPackage() != nullptr; }, 30000));
    ASSERT_TRUE(slot->IsShowing()) << "the show completed before the click";
    display->FOnActivateSlot(2);
    ASSERT_EQ(display->GetActive(), display->GetSlot(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slot->IsShowing(); }, 30000));
    ASSERT_TRUE(demo.WaitIdle());
    viewer::TyxDicomPackageBasis* package = slot->GetDicomPackage();
    auto* port = dynamic_cast<viewer::TukShowPortCommon*>(package->GetCurrentAvailableDicomObject()->GetShowPort());
    ASSERT_NE(port, nullptr);
    EXPECT_NE(port->GetCanvasCell(), nullptr) << "the shown image's port has no cell to draw into";
}

}  // namespace
