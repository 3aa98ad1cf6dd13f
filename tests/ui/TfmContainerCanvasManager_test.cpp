// The canvas host: the nine layouts, the canvas mask, one manager per kind
// and slot, the close relay, the tool relays, the wheel and the tool mode.
#include "ui/canvashost/TfmContainerCanvasManager.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QToolButton>
#include <QWheelEvent>
#include <QContextMenuEvent>

#include "tests/support/QtTestApplication.h"
#include "ui/canvashost/THostedSlotFrame.h"
#include "ui/canvashost/TMagnifierImage.h"
#include "ui/canvashost/TppmFrame.h"

namespace {

using namespace ui;

// The slot must already hold a THostedSlotFrame, since the cast result is used without a check.
// HostTest fills slots 1 to 4 for this reason.
viewer::qt::TeqCanvasManagerProcess* Slot(TfmContainerCanvasManager& host, int32_t slot) {
    return dynamic_cast<THostedSlotFrame*>(host.GetCanvasManager(slot))->Frame();
}

TEST(TfmContainerCanvasManager, TheNineLayouts) {
    struct Case { int32_t index; QRect places[4]; };
    // The divisions drop the remainder: 987 / 2 is 493 and 1280 / 3 is 426. Neighbours are one
    // pixel apart, and the last place takes what is left: in layout 6 the fourth starts at 3 * 321
    // = 963 and is 1280 - 963 = 317 wide.
    const int W = 1280, H = 987;  // a = 640, b = 493, thirds 426 / 329, quarters 320 / 246
    const Case cases[] = {
        {0, {{0, 0, W, H}}},
        {1, {{0, 0, 640, H}, {641, 0, 639, H}}},
        {2, {{0, 0, W, 493}, {0, 494, W, 493}}},
        {3, {{0, 0, 426, H}, {427, 0, 426, H}, {854, 0, 426, H}}},
        {4, {{0, 0, 640, 493}, {641, 0, 639, 493}, {0, 494, 640, 493}}},
        {5, {{0, 0, W, 329}, {0, 330, W, 329}, {0, 660, W, 327}}},
        {6, {{0, 0, 320, H}, {321, 0, 320, H}, {642, 0, 320, H}, {963, 0, 317, H}}},
        {7, {{0, 0, 640, 493}, {641, 0, 639, 493}, {0, 494, 640, 493}, {641, 494, 639, 493}}},
        {8, {{0, 0, W, 246}, {0, 247, W, 246}, {0, 494, W, 246}, {0, 741, W, 246}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TfmContainerCanvasManager::VisibleSlots(c.index) == 1, c.index == 0);
        for (int p = 1; p <= 4; ++p) {
            // Positions count from 1, places from 0. A position the layout does not have must give
            // a null rectangle.
            const bool exists = p <= TfmContainerCanvasManager::VisibleSlots(c.index);
            const QRect expected = exists ? c.places[p - 1] : QRect();
            EXPECT_EQ(TfmContainerCanvasManager::LayoutPlace(c.index, p, W, H), expected)
                << "layout " << c.index << " position " << p;
        }
    }
    // The layouts run from 0 to 8, so 9 is the first index past the end and gives a null rectangle
    // too.
    EXPECT_EQ(TfmContainerCanvasManager::LayoutPlace(9, 1, W, H), QRect());
}

struct HostTest : ::testing::Test {
    TfmContainerCanvasManager host;
    std::vector<std::string> log;
    void OnCloseCanvas(int32_t slot) {
        // Looks at the panel while the event is being handled, so the log shows whether the slot
        // was hidden before the report.
        log.push_back("close " + std::to_string(slot) + (Slot(host, slot)->GetMainPanel()->isVisible() ? " shown" : " hidden"));
    }
    void OnWheel(int32_t direction) { log.push_back("wheel " + std::to_string(direction)); }
    void OnStep(int32_t delta) { log.push_back("step " + std::to_string(delta)); }
    void OnMeasureUp() { log.push_back("measure up"); }
    void SetUp() override {
        // A child widget counts as visible only while its parents are shown, so without this each
        // visibility check on a slot would be false.
        host.show();
        host.setGeometry(0, 37, 1280, 987);
        host.OnCloseCanvas.Set<&HostTest::OnCloseCanvas>(this);
        host.OnWheel.Set<&HostTest::OnWheel>(this);
        host.OnStep.Set<&HostTest::OnStep>(this);
        host.OnMeasureUp.Set<&HostTest::OnMeasureUp>(this);
        // Slots 2 to 4 have no manager until one is set, and Slot needs one. The events above are
        // bound first and still reach these managers.
        for (int32_t slot = 1; slot <= 4; ++slot) host.SetUsualCanvas(slot);
    }
};

TEST_F(HostTest, TheMaskPicksTheSlotsAndTheirPlaces) {
    EXPECT_EQ(host.GetCanvasMask(), "1000");
    EXPECT_EQ(host.GetLocation(), 0);
    // The character at index slot - 1 is that slot's position in the layout, and 0 hides the slot.
    // In 0020 slot 3 takes position 2, the right half in layout 1.
    host.SetCanvasMask("0020");
    host.SetLocation(1);
    for (int32_t slot : {1, 2, 4}) EXPECT_FALSE(Slot(host, slot)->GetMainPanel()->isVisible()) << slot;
    EXPECT_TRUE(Slot(host, 3)->GetMainPanel()->isVisible());
    EXPECT_EQ(Slot(host, 3)->GetMainPanel()->geometry(), QRect(641, 0, 639, 987));

    // Slots 1 and 2 trade places: slot 1 goes to position 2 at the top right, slot 2 to position 1
    // at the top left.
    host.SetCanvasMask("2134");
    host.SetLocation(7);
    EXPECT_EQ(Slot(host, 1)->GetMainPanel()->geometry(), QRect(641, 0, 639, 493));
    EXPECT_EQ(Slot(host, 2)->GetMainPanel()->geometry(), QRect(0, 0, 640, 493));
    // A place the layout lacks, a short mask, or a character that is no digit hides the slot.
    host.SetLocation(0);
    EXPECT_FALSE(Slot(host, 1)->GetMainPanel()->isVisible());
    EXPECT_TRUE(Slot(host, 2)->GetMainPanel()->isVisible());
    // Applies at once, without another SetLocation. Slot 1 has no digit, slot 2 has position 1,
    // and slot 3 lies past the end of the mask.
    host.SetCanvasMask("x1");
    EXPECT_FALSE(Slot(host, 1)->GetMainPanel()->isVisible());
    EXPECT_TRUE(Slot(host, 2)->GetMainPanel()->isVisible());
    EXPECT_FALSE(Slot(host, 3)->GetMainPanel()->isVisible());
}

TEST_F(HostTest, OneManagerPerKindAndSlot) {
    viewer::SlotFrame* usual = host.GetCanvasManager(2)->Engine();
    host.SetUsualCanvas(2);
    // Setting the kind a slot already has keeps the engine, and with it whatever the slot is
    // showing.
    EXPECT_EQ(host.GetCanvasManager(2)->Engine(), usual);
    host.SetMPRCanvas(2);
    THostedCanvasManager* mpr = host.GetCanvasManager(2);
    EXPECT_EQ(mpr->GetKind(), 2);
    host.SetMPRCanvas(2);
    EXPECT_EQ(host.GetCanvasManager(2), mpr);
    EXPECT_EQ(Slot(host, 2)->GetPopupMenu(), host.ppmFrame1->ppmToolsUsual);
    // Slots are numbered 1 to 4; a number on either side gives null instead of a neighbour's
    // manager.
    EXPECT_EQ(host.GetCanvasManager(0), nullptr);
    EXPECT_EQ(host.GetCanvasManager(5), nullptr);
}

TEST_F(HostTest, CloseHidesTheSlotBeforeReportingIt) {
    // Layout 1 shows slot 2 at position 2, so the panel is visible up to the click and "hidden"
    // can only come from closing.
    host.SetCanvasMask("1200");
    host.SetLocation(1);
    Slot(host, 2)->GetCloseButton()->click();
    EXPECT_EQ(log, (std::vector<std::string>{"close 2 hidden"}));
}

TEST_F(HostTest, RelaysToolEventsTheWheelAndTheToolMode) {
    viewer::SlotFrame* engine = host.GetCanvasManager(3)->Engine();
    engine->OnStep(-2);
    engine->OnMeasureUp();
    // One wheel event, one call; only the vertical turn counts.
    for (const QPoint delta : {QPoint(0, 120), QPoint(0, -120), QPoint(120, 0), QPoint(0, 360)}) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 47), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&host, &wheel);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"step -2", "measure up", "wheel 0", "wheel 1", "wheel 0"}));

    host.SetToolMode(8);
    // The mode is set once on the host and has to arrive in all four slots, not just the visible
    // one.
    for (int32_t slot = 1; slot <= 4; ++slot) EXPECT_EQ(Slot(host, slot)->GetToolMode(), 8);
    // Slot 1 gets a different manager here, so its engine must be bound to the host's events anew;
    // a step on it has to reach the same log.
    host.SetMPRCanvas(1);  // a new manager gets the relays too
    log.clear();
    host.GetCanvasManager(1)->Engine()->OnStep(1);
    EXPECT_EQ(log, (std::vector<std::string>{"step 1"}));
}

TEST_F(HostTest, TheMagnifierImageFloatsOverACanvasAndShowsItsBits) {
    viewer::qt::TeqCanvasManagerProcess* frame = Slot(host, 1);
    frame->SetFrameMatrix(1, 1, 1);
    TMagnifierImage& image = *host.imMagnfierImage;
    // Reparents the image to the panel of the slot that owns the cell, so the bounds set next are
    // in that panel's coordinates.
    image.ShowOver(frame->GetCanvasCell(0));
    EXPECT_EQ(image.parentWidget(), frame->GetMainPanel());
    image.SetBounds(10, 30, 2, 2);
    EXPECT_EQ(image.geometry(), QRect(10, 30, 2, 2));
    // Bottom-up rows of blue, green, red.
    const uint8_t bits[] = {255, 0, 0, 0, 255, 0, /* top: */ 0, 0, 255, 9, 9, 9};
    // Two pixels of three bytes make a row of 6 bytes, with no padding. The first 6 bytes are the
    // bottom row, so 255, 0, 0 becomes blue at (0, 1), and byte 6 starts the top row with red at
    // (0, 0).
    image.Draw(bits, 2, 2, 3);
    EXPECT_EQ(image.Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.Image().pixel(1, 0), qRgb(9, 9, 9));
    EXPECT_EQ(image.Image().pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.Image().pixel(1, 1), qRgb(0, 255, 0));
    image.Draw(bits, 2, 2, 2);  // no such pixel size: nothing changes
    EXPECT_EQ(image.Image().pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(HostTest, ARightClickOnACanvasShowsThePopupMenu) {
    viewer::qt::TeqCanvasManagerProcess* frame = Slot(host, 1);
    frame->SetFrameMatrix(1, 1, 1);
    QWidget* panel = frame->GetCanvasCell(0)->GetPanel();
    // The event carries the same point twice, in the panel's own and in screen coordinates, as a
    // real right click would.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 20), panel->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(panel, &menu);
    EXPECT_TRUE(host.ppmFrame1->ppmToolsUsual->isVisible());
    // An open popup would stay on screen and take the input after the test, so it is closed here.
    host.ppmFrame1->ppmToolsUsual->close();
}

TEST(TfmContainerCanvasManagerPlace, FillsTheDisplayBelowTheToolBarStrip) {
    TfmContainerCanvasManager host;
    EXPECT_EQ(host.y(), 37);
    EXPECT_TRUE(host.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(host.Initialization(), "");
    EXPECT_EQ(host.GetCanvasManager(1)->GetKind(), 1);
    // A host on its own starts with a manager in slot 1 alone; the others stay null until they are
    // set.
    EXPECT_EQ(host.GetCanvasManager(2), nullptr);
}

}  // namespace
