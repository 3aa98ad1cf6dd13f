// The information window over its element grid: fill, search as typed,
// the search messages, the kept selection across fills, and the sizing edge;
// its adapter's show event and visibility.
#include "ui/browser/TfmInfo.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "dicom/factories/uDicomFileObjectInfo.h"
#include "platform_qt/MessageService.h"
#include "tests/support/QtTestApplication.h"
#include "ui/browser/TDicomFileInfoFrame.h"
#include "ui/browser/TurInfoManager.h"

namespace {

using namespace ui;
using NUV_dicom::TurDicomFileObjectInfo;

struct Row { const char* tag; const char* name; const char* value; };

void Fill(TurDicomFileObjectInfo& listing, std::initializer_list<Row> rows) {
    // Empties the listing first, so a listing can be filled again without keeping old rows. "LO"
    // and "4" are the same for each row because no test here reads them.
    listing.Clear();
    for (const Row& r : rows) listing.AddRow(r.tag, "LO", "4", r.name, r.value);
}

struct InfoWindowTest : ::testing::Test {
    // Declared before the window, so messages are recorded from the window's construction on.
    platform::RecordedMessages messages;
    TfmInfo window;
    // Refers to a part of the window, so it must be declared after it.
    TDicomFileInfoFrame& frame = *window.DicomFileInfoFrame1;
    TurDicomFileObjectInfo listing;

    void SetUp() override {
        // The escape in the second row ends after 92 because s is no hex digit; a letter from a to
        // f there would be read as part of the number.
        Fill(listing, {{"(0008,0060)", "Modality", "CT"},
                       {"(0010,0010)", "Patient\x92s Name", "DOE^JOHN"},
                       {"(0010,0020)", "Patient ID", "1234"},
                       {"(0020,0013)", "Instance Number", "7"},
                       {"(0028,0010)", "Rows", "512"}});
        window.show();
        window.ShowDicomFileInfo(&listing);
    }
    // The cell text starts with a blank, so the tags the tests compare with start with one as
    // well.
    QString SelectedTag() const { return frame.GetCell(frame.GetSelectedRow(), 0); }
    void Type(const char* text) {
        window.EditSearch->clear();
        // Cleared after the edit, so a message caused by emptying the field does not count towards
        // the typed text.
        messages.messages.clear();
        // Sends one key at a time, so the window searches after each letter and not once for the
        // whole word.
        QTest::keyClicks(window.EditSearch, text);
    }
};

TEST_F(InfoWindowTest, ShowsTheListingDecodedWithALeadingBlankPerCell) {
    ASSERT_EQ(frame.GetRowCount(), 5);
    EXPECT_EQ(frame.GetCell(1, 0), " (0010,0010)");
    EXPECT_EQ(frame.GetCell(1, 1), QString::fromUtf8(" Patient\u2019s Name"));  // Windows-1252 0x92
    EXPECT_EQ(frame.GetCell(1, 2), " DOE^JOHN");
    EXPECT_TRUE(frame.isVisible());
    // The value column fills what the tag and name columns leave.
    const QTableView& grid = *frame.StrGr;
    // The sum is compared with the viewport, not the grid, because the grid's width also holds its
    // frame and scroll bar.
    EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2), grid.viewport()->width());
    EXPECT_EQ(window.EditSearch->width(), grid.columnWidth(1));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(InfoWindowTest, TypingSearchesInAnyCaseAndNextWrapsAfterEndOfFile) {
    Type("patient");
    EXPECT_EQ(window.EditSearch->text(), "PATIENT");
    // Seven letters mean seven searches, yet the first match stays selected: typing on does not
    // step to the next one, the button does.
    EXPECT_EQ(SelectedTag(), " (0010,0010)");
    EXPECT_EQ(window.sbSearch->text(), "Next");
    EXPECT_TRUE(messages.messages.empty());

    window.sbSearch->click();
    EXPECT_EQ(SelectedTag(), " (0010,0020)");
    // One click does both steps: it reports the end and then selects the first match again, so the
    // user need not click twice.
    window.sbSearch->click();  // no third match: the message, then the first match again
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "End of file!");
    EXPECT_EQ(messages.messages[0].caption, "Search");
    EXPECT_EQ(SelectedTag(), " (0010,0010)");
    QTest::keyClick(window.EditSearch, Qt::Key_Return);  // Enter acts as the button
    EXPECT_EQ(SelectedTag(), " (0010,0020)");
}

TEST_F(InfoWindowTest, ATextNotFoundSaysSoAndKeepsTheSelection) {
    Type("instance");
    ASSERT_EQ(SelectedTag(), " (0020,0013)");
    Type("rows?");  // "ROWS" selects, "ROWS?" does not
    // Each letter is searched on its own: ROWS has moved the selection to row 4 before the
    // question mark finds nothing, and that miss leaves it there.
    EXPECT_EQ(SelectedTag(), " (0028,0010)");
    ASSERT_FALSE(messages.messages.empty());
    // Looks at the last message because each typed letter can add one. The text is quoted in
    // capitals, as the edit field holds it.
    EXPECT_EQ(messages.messages.back().text, "String 'ROWS?' is not found!");
    EXPECT_EQ(messages.messages.back().caption, "Search");
    EXPECT_EQ(window.sbSearch->text(), "Search");
}

TEST_F(InfoWindowTest, SearchingAsAWordLeavesTheButtonDisabled) {
    Type("searching");
    EXPECT_EQ(window.EditSearch->text(), "SEARCHING");
    EXPECT_FALSE(window.sbSearch->isEnabled());
    Type("   ");
    EXPECT_FALSE(window.sbSearch->isEnabled());
    // Type clears the messages before it types, so this covers the three blanks, not the word
    // before them.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(InfoWindowTest, ARefillKeepsTheSelectedTagAndAnEmptyListingKeepsTheRows) {
    Type("instance");
    TurDicomFileObjectInfo next;
    Fill(next, {{"(0008,0016)", "SOP Class UID", "1.2"},
                {"(0008,0060)", "Modality", "MR"},
                {"(0020,0011)", "Series Number", "3"},
                {"(0020,0013)", "Instance Number", "8"}});
    window.ShowDicomFileInfo(&next);
    EXPECT_EQ(SelectedTag(), " (0020,0013)");
    // The selected tag has a new value, 8 instead of 7, so the rows were replaced while the
    // selection was kept.
    EXPECT_EQ(frame.GetCell(3, 2), " 8");

    const int searchWidth = window.EditSearch->width();
    TurDicomFileObjectInfo empty;
    // A listing without rows is reported and otherwise ignored: the four rows, the selection and
    // the width of the search field stay as the last good fill left them.
    window.ShowDicomFileInfo(&empty);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Invalid DICOM file parameters!");
    EXPECT_EQ(frame.GetRowCount(), 4);
    EXPECT_EQ(SelectedTag(), " (0020,0013)");
    EXPECT_EQ(window.EditSearch->width(), searchWidth);
}

void Mouse(QWidget* panel, QEvent::Type type, QPoint global) {
    // The local point stays at (1, 1) and only the global one changes, so a drag is seen only by
    // code that measures in screen coordinates. On release no button is held any more, hence
    // NoButton.
    QMouseEvent event(type, QPointF(1, 1), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &event);
}

TEST_F(InfoWindowTest, TheRightEdgeStopsShrinkingAtTheFirstColumnPlus22) {
    const QTableView& grid = *frame.StrGr;
    EXPECT_EQ(window.GetClientSize(), QSize(680, 338));
    QPoint cursor(900, 300);
    Mouse(window.PanelSizeW, QEvent::MouseButtonPress, cursor);
    // 40 pixels to the right of the press widen the client area by the same 40, from 680 to 720.
    cursor.rx() += 40;
    Mouse(window.PanelSizeW, QEvent::MouseMove, cursor);
    EXPECT_EQ(window.GetClientSize(), QSize(720, 338));
    // 100 moves of 10 pixels ask for 1000 in all, more than the 720 there are, so the lower limit
    // is reached well before the loop ends.
    for (int i = 0; i < 100; ++i) {
        cursor.rx() -= 10;
        Mouse(window.PanelSizeW, QEvent::MouseMove, cursor);
    }
    Mouse(window.PanelSizeW, QEvent::MouseButtonRelease, cursor);
    // Shrinking goes on while the grid is wider than the limit, so the last 10-pixel step may pass
    // it by up to 9. With a first column of 100 the limit is 122 and the width ends between 113
    // and 122.
    EXPECT_LE(grid.width(), grid.columnWidth(0) + 22);
    EXPECT_GT(grid.width(), grid.columnWidth(0) + 22 - 10);

    // The bottom edge: only the height changes.
    const QSize before = window.GetClientSize();
    Mouse(window.PanelSizeH, QEvent::MouseButtonPress, cursor);
    // Moves in both directions at once; the 30 to the right must have no effect and the 25 down
    // must all go into the height.
    Mouse(window.PanelSizeH, QEvent::MouseMove, cursor + QPoint(30, 25));
    EXPECT_EQ(window.GetClientSize(), before + QSize(0, 25));
}

TEST(InfoAdapter, ShowingTheWindowAsksForTheListingThroughTheAdapter) {
    TfmInfo window;
    TurInfoManager adapter(window);
    // Has to come before the window is shown, since the show event is what the adapter passes on.
    adapter.Connect();
    struct Asker {
        int asked = 0;
        bool visible = false;
        TurInfoManager* adapter = nullptr;
        void OnShowInfo() {
            ++asked;
            // Asked from inside the handler: the adapter must already report the window as visible
            // while the show event is being handled, not just afterwards.
            visible = adapter->IsVisible();
        }
    } asker{0, false, &adapter};
    adapter.OnShowInfo.Set<&Asker::OnShowInfo>(&asker);
    EXPECT_FALSE(adapter.IsVisible());
    window.show();
    EXPECT_EQ(asker.asked, 1);
    EXPECT_TRUE(asker.visible);

    TurDicomFileObjectInfo listing;
    Fill(listing, {{"(0010,0010)", "Patient\x92s Name", "A"}});
    adapter.ShowDicomFileInfo(&listing);
    // The listing reaches the grid through the adapter as it does when given to the window
    // directly.
    EXPECT_EQ(window.DicomFileInfoFrame1->GetRowCount(), 1);
}

}  // namespace
