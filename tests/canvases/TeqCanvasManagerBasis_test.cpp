/*
 * Checks a frame that holds a grid of canvases: where the cells lie, which of them are shown, and
 * how clicks, captions, the active marking and the scroll bar behave. Each test builds its own
 * owner widget and frame, connects just the callbacks it needs to a text log, then compares
 * geometry or log. Sizes and matrix are set before positions are read, since the layout follows
 * from them. The settings path names a folder that is expected not to exist, so the frames come up
 * without overlay settings.
 */
#include "canvases/TeqCanvasManagerBasis.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/QtTestApplication.h"
#include "widgets/TukIndicator.h"

namespace {

using namespace viewer::qt;

// Press takes the cell index from the usual frame's OnCanvasPress; Pressed takes nothing and
// serves the MPR frame's OnCanvasPressed.
struct FrameEvents {
    std::vector<std::string> log;
    void Activate() { log.push_back("activate"); }
    void Press(int32_t i) { log.push_back("press " + std::to_string(i)); }
    void Close(int32_t slot) { log.push_back("close " + std::to_string(slot)); }
    void ScrollEnd(int32_t position) { log.push_back("scroll " + std::to_string(position)); }
    void Pressed() { log.push_back("pressed"); }
};

// A folder without "InfoCaption.ini": the overlay has no settings.
std::filesystem::path NoSettings() { return std::filesystem::temp_directory_path() / "no-info-settings"; }

// Two columns share 800 pixels, so they start 400 apart and are 399 wide, with one pixel between
// them. The rows start at 22, below the caption, and lie 299 apart at a height of 298: 22 + 299 =
// 321.
TEST(CanvasManager, GridArrangementAtTwoByTwo) {
    QWidget owner;
    TeqCanvasManagerUsual frame(&owner, 4, 1, NoSettings());
    frame.SetWidth(800);
    frame.SetHeight(621);
    frame.SetMatrix(2, 2, 4);
    struct Cell {
        int32_t index, left, top, width, height;
    };
    for (const Cell& c : {Cell{0, 0, 22, 399, 298}, Cell{1, 400, 22, 399, 298}, Cell{2, 0, 321, 399, 298},
                          Cell{3, 400, 321, 399, 298}}) {
        TeqCanvasBasis* canvas = frame.GetCanvasCell(c.index);
        EXPECT_EQ(canvas->GetLeft(), c.left) << c.index;
        EXPECT_EQ(canvas->GetTop(), c.top) << c.index;
        EXPECT_EQ(canvas->GetWidth(), c.width) << c.index;
        EXPECT_EQ(canvas->GetHeight(), c.height) << c.index;
        // The owner is not shown here, so isVisible() would be false for every cell; isVisibleTo()
        // asks whether the cell would appear together with the main panel.
        EXPECT_TRUE(canvas->GetPanel()->isVisibleTo(frame.GetMainPanel()));
    }
    // The last argument limits the cells shown: two places, but only cell 0 is visible.
    frame.SetMatrix(1, 2, 1);
    EXPECT_TRUE(frame.GetCanvasCell(0)->GetPanel()->isVisibleTo(frame.GetMainPanel()));
    EXPECT_FALSE(frame.GetCanvasCell(1)->GetPanel()->isVisibleTo(frame.GetMainPanel()));
    EXPECT_EQ(frame.GetCloseButton()->x(), 800 - 17 - 3);
    EXPECT_EQ(frame.GetInfoButton(), nullptr);
    // A null info must be accepted even when the frame has no overlay settings; the test passes if
    // the call returns.
    frame.SetInfo(nullptr);
}

// Both clicks on the panel report a press, but only the one on the inactive frame reports an
// activation before it. The frame reports the cell's index, 1, and on closing its own slot, 3,
// which it got in the constructor.
TEST(CanvasManager, PressesActivateOnlyAnInactiveFrame) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    TeqCanvasManagerUsual frame(&owner, 2, 3, NoSettings());
    frame.SetWidth(600);
    frame.SetHeight(400);
    frame.SetMatrix(1, 2, 2);
    frame.SetVisible(true);
    FrameEvents events;
    frame.OnActivate.Set<&FrameEvents::Activate>(&events);
    frame.OnCanvasPress.Set<&FrameEvents::Press>(&events);
    frame.OnClose.Set<&FrameEvents::Close>(&events);
    QWidget* panel = frame.GetCanvasCell(1)->GetPanel();
    QTest::mouseClick(panel, Qt::LeftButton, {}, {5, 30});
    // The test sets the state itself, in the role of the owner that answers OnActivate.
    frame.SetActive(true);
    QTest::mouseClick(panel, Qt::LeftButton, {}, {5, 30});
    QTest::mouseClick(frame.GetCloseButton(), Qt::LeftButton);
    EXPECT_EQ(events.log, (std::vector<std::string>{"activate", "press 1", "press 1", "close 3"}));
}

TEST(CanvasManager, ActiveMarkingAndCurrentCell) {
    QWidget owner;
    TeqCanvasManagerUsual frame(&owner, 4, 1, NoSettings());
    frame.SetCurrentCanvas(2);
    EXPECT_TRUE(frame.GetCanvasCell(2)->IsCurrent());
    // At most one cell is current, so choosing 3 must take the mark from 2.
    frame.SetCurrentCanvas(3);
    EXPECT_FALSE(frame.GetCanvasCell(2)->IsCurrent());
    EXPECT_TRUE(frame.GetCanvasCell(3)->IsCurrent());
    frame.SetActive(true);
    EXPECT_EQ(frame.GetCaptionPanel()->palette().color(QPalette::Window), QColor(255, 255, 255));
    frame.SetActive(false);
    EXPECT_EQ(frame.GetCaptionPanel()->palette().color(QPalette::Window), QColor(128, 128, 128));
    // Deactivating also removes the mark from the current cell, not just the white of the caption.
    EXPECT_FALSE(frame.GetCanvasCell(3)->IsCurrent());
}

TEST(CanvasManager, CaptionsAndTheirHint) {
    QWidget owner;
    TeqCanvasManagerUsual frame(&owner, 1, 1, NoSettings());
    frame.SetWidth(500);
    frame.SetCaptions("t1", "t2", "t3");
    // Every label carries all three texts as its hint, whichever of them it shows itself.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame.GetCaptionLabel(i)->toolTip(), "t1 / t2 / t3");
    EXPECT_EQ(frame.GetCaptionLabel(1)->text(), "t2");
    EXPECT_GE(frame.GetCaptionLabel(0)->x(), 2);
    EXPECT_LT(frame.GetCaptionLabel(0)->x(), frame.GetCaptionLabel(1)->x());
    EXPECT_LT(frame.GetCaptionLabel(1)->x(), frame.GetCaptionLabel(2)->x());
    // A Hebrew series: the captions decode in its code page.
    frame.SetCharset(std::string(1, char(177)));
    // Captions arrive as bytes of the series' character set: E0 is the letter U+05D0 in the Hebrew
    // code page but an accented "a" in a Western one.
    frame.SetCaptions("\xE0", "", "");
    EXPECT_EQ(frame.GetCaptionLabel(0)->text(), QString(QChar(0x05D0)));
}

// Of the four cells of a 2 x 2 matrix three are shown; the fourth has no plane name and keeps its
// index, "3", as caption. The scroll bar leaves one pixel free at the bottom and at each side: 600
// - 2 = 598.
TEST(CanvasManagerMPR, PlaneCellsCaptionsAndScroll) {
    QWidget owner;
    owner.resize(600, 500);
    owner.show();
    TeqCanvasManagerMPR frame(&owner, 2, NoSettings());
    frame.SetWidth(600);
    frame.SetHeight(500);
    frame.SetMatrix(2, 2, 3);
    frame.SetVisible(true);
    const char* captions[4] = {"Primary", "Coronal", "Sagital", "3"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(frame.GetCanvasCell(i)->GetCaption(), captions[i]);
        EXPECT_EQ(frame.GetCanvasCell(i)->GetPanel()->isVisibleTo(frame.GetMainPanel()), i < 3) << i;
    }
    EXPECT_EQ(frame.GetScrollBar()->y(), 500 - frame.GetScrollBar()->height() - 1);
    EXPECT_EQ(frame.GetScrollBar()->width(), 598);

    struct Page {
        int32_t count, page, pageSize;
    };
    // The page is cut to the highest position, count - 1: a page of 10 over 10 images becomes 9,
    // while 3 of 10 and 11 of 40 stay as they are.
    for (const Page& p : {Page{10, 10, 9}, Page{10, 3, 3}, Page{40, 11, 11}}) {
        frame.SetScroll(p.count, p.page, 20, 30, 40);
        EXPECT_EQ(frame.GetScrollPageSize(), p.pageSize) << p.count << " " << p.page;
        EXPECT_EQ(frame.GetScrollMax(), p.count - 1);
        EXPECT_EQ(frame.GetScrollBar()->pageStep(), p.pageSize);
    }
    // The last argument of SetScroll, 40, ends up as the indicator maximum of canvas 2.
    EXPECT_EQ(frame.GetCanvas(2)->GetIndicator()->GetMax(), 40.0f);

    FrameEvents events;
    frame.OnScrollEnd.Set<&FrameEvents::ScrollEnd>(&events);
    frame.OnCanvasPressed.Set<&FrameEvents::Pressed>(&events);
    // Setting the position from code moves the bar but must not report a scroll end; only the key
    // press below does.
    frame.SetScrollPosition(5);
    EXPECT_EQ(frame.GetScrollBar()->value(), 5);
    EXPECT_TRUE(events.log.empty());
    frame.GetScrollBar()->setFocus();
    QTest::keyClick(frame.GetScrollBar(), Qt::Key_Right);
    QTest::mouseClick(frame.GetCanvasCell(0)->GetPanel(), Qt::LeftButton, {}, {5, 30});
    ASSERT_EQ(events.log.size(), 2u);
    // Only the kind of event is checked, so the size of the bar's single step may change without
    // breaking this test.
    EXPECT_EQ(events.log[0].rfind("scroll ", 0), 0u);
    EXPECT_EQ(events.log[1], "pressed");
}

}  // namespace
