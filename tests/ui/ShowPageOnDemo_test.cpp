// The shown page in the whole viewer, in process, over the demonstration
// file set: every cell shows the pixels of the image its caption names,
// also when a frame arrives for an image that has left the page meanwhile;
// with reads answered late, fast steps, closes and the link leave the memory
// count whole, and a slice freed while its read was queued is read again.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/ui/ViewerOnDemo.h"
#include "canvases/TeqCanvasBasis.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uInfoCaption.h"
#include "viewer/packages/uMemoryManager.h"
#include "viewer/slots/uShowDicomPackage.h"
#include "viewer/slots/uShowDicomPackageManager.h"
#include "viewer/slots/uShowPort.h"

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

namespace {

// Answers every frame read a little late, so that steps and closes happen
// while reads are out.
class SlowGate : public sources::TojLocalGate {
public:
    void ReadFilePart(uint32_t tag, const std::string& name, uint32_t offset, uint32_t length) override {
        FDeliverFilePart(tag, ReadFilePartFromDisk(name, length, offset), 40);
    }
};

// The whole viewer over the demonstration set read through the slow gate.
class SlowReadsOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
        previous = sources::TojLocalGate::SetMaker([] { return std::make_unique<SlowGate>(); });
        demo = std::make_unique<viewertest::ViewerOnDemo>();
        ASSERT_EQ(demo->Start(), "");
        axial = demo->Series("CT", 40);
        ASSERT_NE(axial, nullptr);
    }
    void TearDown() override {
        demo.reset();
        sources::TojLocalGate::SetMaker(previous);
    }
    // Views the axial series at the position and waits until its slot has
    // shown it and every read is done.
    viewer::TyxShowDicomPackage* ViewAxial(int position) {
        viewer::TeqShowDicomPackageManager& display = *demo->Manager->GetShowDicomPackageManager();
        demo->Press({axial}, "View", position);
        viewer::TyxShowDicomPackage* slot = display.GetSlot(position);
        const bool shown =
            QTest::qWaitFor([&] { return slot->GetDicomPackage() != nullptr && !slot->IsShowing(); }, 30000);
        return shown && demo->WaitIdle() ? slot : nullptr;
    }

    sources::TojLocalGate::Maker previous;
    std::unique_ptr<viewertest::ViewerOnDemo> demo;
    NUV_dicom::TeqSeriesContainerNode* axial = nullptr;
};

TEST_F(SlowReadsOnDemo, FastStepsAndClosesWhileReadsAreOutKeepTheMemoryCountAndTheCells) {
    viewer::TeqShowDicomPackageManager& display = *demo->Manager->GetShowDicomPackageManager();
    viewer::TyxMainMemoryManager& memory = *demo->Manager->GetMemoryManager();
    display.FOnChangeLocation(3);
    for (int position : {1, 2}) ASSERT_NE(ViewAxial(position), nullptr);
    display.FOnActivateSlot(1);
    display.FOnLink(true);
    ASSERT_TRUE(display.IsLinked());
    viewer::TyxShowDicomPackage* first = display.GetSlot(1);
    viewer::TyxShowDicomPackage* second = display.GetSlot(2);
    for (int step = 0; step < 25; ++step) {
        first->GetNavigatorInterface().FOnCanvasStep(1);
        QTest::qWait(step % 3 == 0 ? 5 : 0);
    }
    display.FOnCloseCanvas(1);
    for (int step = 0; step < 10; ++step) {
        second->GetNavigatorInterface().FOnCanvasStep(-1);
        QTest::qWait(step % 2 == 0 ? 5 : 0);
    }
    display.FOnLink(false);
    ASSERT_TRUE(demo->WaitIdle());
    QTest::qWait(300);

    // The slot left shows its current image in its cell.
    viewer::TyxDicomPackageBasis* package = second->GetDicomPackage();
    ASSERT_NE(package, nullptr);
    auto* port = dynamic_cast<TukShowPortCommon*>(package->GetCurrentAvailableDicomObject()->GetShowPort());
    ASSERT_NE(port, nullptr);
    auto* cell = dynamic_cast<viewer::qt::TeqCanvasBasis*>(port->GetCanvasCell());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetCaption(), viewer::TukInfoCaption().GetImageLine(*port->GetAvailableObject()->GetFileInfo()));
    const QImage shown = cell->GetBitmap()->copy();
    port->Redraw();
    EXPECT_TRUE(*cell->GetBitmap() == shown) << "the cell shows another slice's pixels";

    // With every slot closed the main manager has its whole budget back.
    display.FOnCloseCanvas(2);
    ASSERT_TRUE(demo->WaitIdle());
    QTest::qWait(300);
    EXPECT_EQ(memory.GetAvailable(), memory.GetBudget());
}

// With room for three slices, a fast walk forward and back through slices
// not yet read frees slices whose reads are still queued and asks for them
// again: every slice shown afterwards gets its frame, none stays waiting for
// a read that was dropped.
TEST_F(SlowReadsOnDemo, ASliceFreedWhileItsReadWasQueuedIsReadWhenSteppedBackTo) {
    viewer::TyxMainMemoryManager& memory = *demo->Manager->GetMemoryManager();
    viewer::TyxShowDicomPackage* slot = ViewAxial(1);
    ASSERT_NE(slot, nullptr);
    viewer::TyxDicomPackageBasis* package = slot->GetDicomPackage();
    const int64_t slice = int64_t(PortOf(package, 0)->GetPixelsMemorySize());
    ASSERT_GT(slice, 0);
    memory.SetBudgetCap(3 * slice + slice / 2);
    memory.Initialization(0);
    memory.PrepareDicomPackage(package);

    for (int step : {1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1}) {
        slot->GetNavigatorInterface().FOnCanvasStep(step);
        QTest::qWait(8);
    }
    ASSERT_TRUE(demo->WaitIdle());

    // Slice by slice, each waited for: every slice shown gets its frame.
    for (int32_t i = 1; i <= 8; ++i) {
        slot->GetNavigatorInterface().FOnCanvasStep(1);
        ASSERT_TRUE(demo->WaitIdle());
        ASSERT_EQ(package->GetCurrentAvailableDicomObject(), package->GetAvailableDicomObject(i));
        EXPECT_NE(PortOf(package, i)->GetPixelsBuffer()->GetState(), viewer::TyxPixelsBuffer::kNoFrame)
            << "slice " << i << " is shown without its frame";
    }
}

}  // namespace
