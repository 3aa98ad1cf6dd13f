// The localizer window: the packages it takes, its first show at 50 % with
// the tool panel closed at the bottom left of the display area, the style,
// zoom and scout menu, the window kept on the screen, the title drag, and
// the scout with its line on screen, dragged from slice to slice.
#include "ui/toolwindows/TfmLocalizer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "platform_qt/CursorPos.h"
#include "tests/support/QtTestApplication.h"
#include "tests/canvases/LocalizerFixture.h"
#include "widgets/Colors.h"

namespace {

using namespace localizertest;

// The window's image of the canvas bitmap's point (x, y).
QColor Shown(ui::TfmLocalizer& window, int x, int y) {
    // The point is given in bitmap pixels, so it is first mapped from the image widget to the
    // window: the grab below covers the whole window, with title and panels shifting the image.
    viewer::TyxCanvasLocalizerOld* canvas = window.GetCanvas();
    const QPoint at = canvas->GetImage()->mapTo(&window, QPoint(x, y));
    // grab() paints the window into a pixmap whether or not it is on the screen, so colours can be
    // read from a hidden window too. Each call paints afresh and shows the state of that moment.
    return window.grab().toImage().pixelColor(at);
}

// Takes a row as a drawn slice line when its left, middle and right pixels are white; for a 32
// pixel wide image these are columns 0, 16 and 31. Three samples tell a line across the full width
// from a single bright spot in the scout.
bool WhiteRowShown(ui::TfmLocalizer& window, int y) {
    const int w = window.GetCanvas()->GetImageWidth();
    return Shown(window, 0, y) == Qt::white && Shown(window, w / 2, y) == Qt::white &&
           Shown(window, w - 1, y) == Qt::white;
}

// Test bench around one localizer window. The events are bound to this object's address, so a
// Window must stay where it was built.
struct Window {
    Window() : window(500, 400) {
        window.SetScreenSize(1280, 1024);
        // 100 is the left edge and 900 the bottom of the area; the first show is expected at x 101
        // with the window's lower edge at 900.
        window.SetDisplayArea(100, 900);
        window.OnSliceSelected.Set<&Window::Selected>(this);
        window.OnRefreshMemory.Set<&Window::Refresh>(this);
    }
    void Selected(int32_t index) {
        selected.push_back(index);
        // As the active slot's navigator does: the slot follows the drag.
        if (scouts != nullptr) scouts->package.GetNavigator()->GoToImage(index);
    }
    void Refresh() { ++refreshes; }
    // Hands over a package and then lets its scouts arrive. The pointer is stored first so that a
    // slice selected later moves this package's navigator, and Arrive() comes last because the
    // line is not drawn before the scout is there.
    void Take(ScoutPackage& package, bool force = false) {
        scouts = &package;
        window.SetLocalizerPackage(&package.package, force);
        package.Arrive();
    }

    ui::TfmLocalizer window;
    ScoutPackage* scouts = nullptr;
    std::vector<int32_t> selected;
    int32_t refreshes = 0;
};

TEST(TfmLocalizer, TakesOnlyCTAndMRPackagesWithScouts) {
    struct Case {
        const char* modality;
        int32_t scouts;
        bool taken;
    };
    // One case for each reason: CT and MR pass with at least one scout, US fails by its modality,
    // and CT with 0 scouts fails for want of a picture.
    const Case cases[] = {{"CT", 1, true}, {"MR", 2, true}, {"US", 1, false}, {"CT", 0, false}};
    for (const Case& k : cases) {
        Window w;
        ScoutPackage scouts(4, k.scouts, k.modality);
        // Show() comes before the package here, so the visibility checked below depends on whether
        // the package is taken and not just on the call.
        w.window.Show();
        w.Take(scouts);
        EXPECT_EQ(w.window.IsLocalizerLoaded(), k.taken) << k.modality << k.scouts;
        EXPECT_EQ(w.window.isVisible(), k.taken) << k.modality << k.scouts;
        EXPECT_EQ(w.window.GetLocalizerPackage(), k.taken ? &scouts.package : nullptr);
    }
    // A refused package makes the canvas let go of the one before.
    Window w;
    ScoutPackage ct(4, 1), us(4, 1, "US");
    w.Take(ct);
    // Force is false, yet the refusal still has to drop the CT package; otherwise the canvas would
    // go on showing scouts that no longer belong to the slot.
    w.window.SetLocalizerPackage(&us.package, false);
    EXPECT_EQ(w.window.GetCanvas()->GetPackage(), nullptr);
    w.window.SetLocalizerPackage(nullptr, true);
    EXPECT_FALSE(w.window.IsLocalizerLoaded());
}

TEST(TfmLocalizer, FirstShowAtHalfSizeClosedAtTheBottomLeftOfTheDisplayArea) {
    Window w;
    ScoutPackage scouts;
    w.Take(scouts);
    w.window.sbZoomClick();  // 100 % before the show
    ASSERT_EQ(w.window.GetZoomTag(), 0);
    // Together with the zoom click this leaves the window at 100 % with its tool panel open, so
    // the checks after Show() prove a reset and not just the initial values.
    w.window.sbMaximizeClick();
    w.window.Show();
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_EQ(w.window.GetZoomTag(), 1);
    EXPECT_EQ(w.window.sbZoom->toolTip(), "Zoom  50 %");
    EXPECT_FALSE(w.window.Panel2->isVisible());
    EXPECT_TRUE(w.window.sbMaximize->isVisible());
    EXPECT_FALSE(w.window.sbMinimize->isVisible());
    // Canvas 32 x 24, panels +4 and +2, the title 19 and 1.
    EXPECT_EQ(w.window.size(), QSize(32 + 4 + 2 + 1, 24 + 4 + 2 + 19 + 1));
    // The height is 24 + 4 + 2 + 19 + 1 = 50, which puts the top at 850; x is the area's left edge
    // plus 1.
    EXPECT_EQ(w.window.pos(), QPoint(101, 900 - w.window.height()));
    EXPECT_EQ(w.window.pnlClose->text(), " Localizer");

    // Opening the tool panel adds its height; a display area too low keeps the top at 10.
    w.window.sbMaximizeClick();
    EXPECT_EQ(w.window.height(), 24 + 4 + 2 + 19 + 1 + 36);
    // The panel with the canvas moves down by the 36 pixels that the tool panel takes, so the
    // canvas is pushed and not covered.
    EXPECT_EQ(w.window.Panel3->y(), w.window.Panel2->y() + 36);
    w.window.sbZoomClick();
    EXPECT_EQ(w.window.sbZoom->toolTip(), "Zoom 100 %");
    EXPECT_EQ(w.window.size(), QSize(64 + 7, 48 + 26 + 36));
    w.window.Close();
    EXPECT_FALSE(w.window.isVisible());
    // At 50 % with the panel closed the window is 50 high, so a bottom of 40 would give a top of
    // -10; the lower limit of 10 applies instead.
    w.window.SetDisplayArea(0, 40);
    w.window.Show();
    EXPECT_EQ(w.window.pos(), QPoint(1, 10));
    // The window was closed at 100 %, so each new show goes back to 50 %.
    EXPECT_EQ(w.window.GetZoomTag(), 1);
}

TEST(TfmLocalizer, ShowsTheScoutWithTheCurrentSlicesLine) {
    Window w;
    ScoutPackage scouts;
    // The navigator is moved before the package is handed over: loading has to pick up the current
    // slice by itself. In these scouts slice i has its line at row 5 * (i + 1), so slice 3 lies at
    // row 20.
    scouts.package.GetNavigator()->GoToImage(3);
    w.Take(scouts);
    w.window.Show();
    EXPECT_TRUE(WhiteRowShown(w.window, 10));  // row 20 of the scout at 50 %
    // The neighbouring row must stay dark, or a scout that is white all over would pass the check
    // above.
    EXPECT_FALSE(WhiteRowShown(w.window, 9));
    EXPECT_NE(Shown(w.window, 5, 5), Qt::white);
    w.window.sbZoomClick();
    EXPECT_TRUE(WhiteRowShown(w.window, 20));

    // The same package without force: only the line, and only while shown.
    scouts.package.GetNavigator()->GoToImage(1);
    // The redraw count is kept as a mark: moving the line must leave it unchanged, while a forced
    // load must raise it.
    const int32_t redraws = scouts.Scout(0).Port.Redraws;
    w.window.SetLocalizerPackage(&scouts.package, false);
    EXPECT_EQ(scouts.Scout(0).Port.Redraws, redraws);
    EXPECT_TRUE(WhiteRowShown(w.window, 10));
    // Row 20 held the line of slice 3. It has to be wiped when slice 1's line is drawn at row 10,
    // or old lines would pile up on the scout.
    EXPECT_FALSE(WhiteRowShown(w.window, 20));
    w.window.Close();
    scouts.package.GetNavigator()->GoToImage(4);
    w.window.SetLocalizerPackage(&scouts.package, false);
    // The navigator is at 4, but the closed window keeps index 1: an unforced call does not touch
    // a canvas that nobody sees.
    EXPECT_EQ(w.window.GetCanvas()->GetCurrentIndex(), 1);
    // With force it is loaded again.
    w.window.SetLocalizerPackage(&scouts.package, true);
    EXPECT_GT(scouts.Scout(0).Port.Redraws, redraws);
    EXPECT_EQ(w.window.GetCanvas()->GetCurrentIndex(), 4);
}

TEST(TfmLocalizer, StyleButtonShowsTheNextStyle) {
    Window w;
    ScoutPackage scouts;
    w.Take(scouts);
    w.window.Show();
    // Tag and glyph name the style that the next click brings, not the one in force: the canvas is
    // in style 1 while the button offers 2.
    EXPECT_EQ(w.window.GetStyleTag(), 2);
    EXPECT_STREQ(w.window.GetStyleGlyph(), "STYLE2");
    struct Step {
        int tag;
        const char* glyph;
        int style;
    };
    // After each click the tag is one ahead of the canvas style and wraps at 3: style 2 offers 3,
    // style 3 offers 1, style 1 offers 2.
    const Step steps[] = {{3, "STYLE3", 2}, {1, "STYLE1", 3}, {2, "STYLE2", 1}};
    for (const Step& s : steps) {
        QTest::mouseClick(w.window.sbStyle, Qt::LeftButton);
        EXPECT_EQ(w.window.GetStyleTag(), s.tag);
        EXPECT_STREQ(w.window.GetStyleGlyph(), s.glyph);
        EXPECT_EQ(w.window.GetCanvas()->GetStyle(), s.style);
    }
    // Style 2 shows the first and last slices' lines (dotted) with the current one.
    QTest::mouseClick(w.window.sbStyle, Qt::LeftButton);
    // Rows are halved with the fraction dropped, so row 5 of the scout is read at y 2.
    EXPECT_EQ(Shown(w.window, 0, 2), Qt::white);    // slice 0, row 5 at 50 %
    EXPECT_EQ(Shown(w.window, 0, 15), Qt::white);   // slice 5, row 30
    // Same row as the check before: column 0 is lit and column 4 is a gap, which tells a dotted
    // line from a solid one.
    EXPECT_NE(Shown(w.window, 4, 15), Qt::white);   // dotted
}

TEST(TfmLocalizer, ScoutMenuListsTheScoutsWhenThereAreSeveral) {
    {
        Window w;
        ScoutPackage one(4, 1);
        w.Take(one);
        // The panel is opened first, so that the scout controls can't count as hidden merely
        // because their panel is closed.
        w.window.sbMaximizeClick();
        // isVisibleTo() is used because this window is never shown; isVisible() would be false for
        // any control in it and prove nothing.
        EXPECT_FALSE(w.window.sbLocalizer->isVisibleTo(&w.window));
        EXPECT_FALSE(w.window.pnlLocalizer->isVisibleTo(&w.window));
    }
    Window w;
    ScoutPackage three(4, 3);
    w.Take(three);
    w.window.Show();
    w.window.sbMaximizeClick();
    w.window.move(40, 60);  // the menu fits below it on the screen
    EXPECT_TRUE(w.window.sbLocalizer->isVisible());
    EXPECT_TRUE(w.window.pnlLocalizer->isVisible());
    EXPECT_EQ(w.window.pnlLocalizer->text(), "Localizer");

    QTest::mouseClick(w.window.pnlLocalizer, Qt::LeftButton);
    const QList<QAction*> items = w.window.ppmLocalizer->actions();
    // ASSERT and not EXPECT, since the loop below indexes three items.
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->text(), QString::number(i));
        EXPECT_EQ(items[i]->objectName(), "menuitem" + QString::number(i));
        // The data holds the scout's index, the same number as in the text and the object name.
        EXPECT_EQ(items[i]->data().toInt(), i);
    }
    // The menu opens just below the clicked label: its left edge plus 1 and its bottom edge plus
    // 1, in screen coordinates. The title's height serves as the vertical offset of the tool
    // panel.
    const QPoint expected(w.window.Panel2->x() + w.window.x() + w.window.pnlLocalizer->x() + 1,
                          w.window.pnlClose->height() + w.window.y() + w.window.pnlLocalizer->y() +
                              w.window.pnlLocalizer->height() + 1);
    EXPECT_EQ(w.window.ppmLocalizer->pos(), expected);
    // The menu is closed again so that the second way of opening it starts from the same state.
    w.window.ppmLocalizer->hide();

    QTest::mouseClick(w.window.sbLocalizer, Qt::LeftButton);
    ASSERT_EQ(w.window.ppmLocalizer->actions().size(), 3) << "rebuilt, not added to";
    // The action is triggered directly, so choosing the scout does not depend on where the menu
    // lies on the screen.
    w.window.ppmLocalizer->actions()[2]->trigger();
    w.window.ppmLocalizer->hide();
    EXPECT_EQ(three.package.GetCurrentLocalizer(), 2);
    // Choosing a scout sets it as the package's current one and asks once for the memory to be
    // refreshed; the picture itself comes later, through Arrive().
    EXPECT_EQ(w.refreshes, 1);
    EXPECT_FALSE(WhiteRowShown(w.window, 2)) << "the line waits for the new scout";
    three.Arrive();
    EXPECT_TRUE(WhiteRowShown(w.window, 2));
}

TEST(TfmLocalizer, KeptOnTheScreenAndDraggedByItsTitle) {
    Window w;
    ScoutPackage scouts;
    w.Take(scouts);
    w.window.Show();
    w.window.move(1250, 1000);
    // The zoom click enlarges the window to 71 x 74 and has to bring it back inside: 1280 - 71 =
    // 1209 and 1024 - 74 = 950.
    w.window.sbZoomClick();
    EXPECT_EQ(w.window.pos(), QPoint(1280 - w.window.width(), 1024 - w.window.height()));
    w.window.move(-30, -5);
    // The left and top edges are held at 0 in the same way, with the window now shrinking.
    w.window.sbZoomClick();
    EXPECT_EQ(w.window.pos(), QPoint(0, 0));

    // The title's mouse handlers get no coordinates, so the cursor is replaced by one the test can
    // place.
    platform::FakeCursorPos cursor(QPoint(300, 300));
    w.window.move(200, 200);
    w.window.pnlCloseMouseDown(Qt::RightButton);
    EXPECT_FALSE(w.window.IsDragging());
    w.window.pnlCloseMouseDown(Qt::LeftButton);
    // The two moves add (30, -10) and (10, 20), which takes the window from (200, 200) over (230,
    // 190) to (240, 210). Two steps show that no offset is lost or counted twice.
    cursor.MoveTo(QPoint(330, 290));
    w.window.pnlCloseMouseMove();
    cursor.MoveTo(QPoint(340, 310));
    w.window.pnlCloseMouseMove();
    EXPECT_EQ(w.window.pos(), QPoint(240, 210));
    w.window.pnlCloseMouseUp();
    // After the button is up, cursor moves must leave the window alone.
    cursor.MoveTo(QPoint(400, 400));
    w.window.pnlCloseMouseMove();
    EXPECT_EQ(w.window.pos(), QPoint(240, 210));

    w.window.FormDeactivate();
    // The palette colour is converted to the form of the widgets' colour constants before
    // comparing: gray for the inactive title, navy for the active one.
    EXPECT_EQ(widgets::ToWinColor(w.window.pnlClose->palette().color(QPalette::Window)), widgets::clGray);
    w.window.FormActivate();
    EXPECT_EQ(widgets::ToWinColor(w.window.pnlClose->palette().color(QPalette::Window)), widgets::clNavy);
}

TEST(TfmLocalizer, LineDraggedFromSliceToSliceMovesTheSlot) {
    Window w;
    ScoutPackage scouts;
    scouts.package.GetNavigator()->GoToImage(2);
    w.Take(scouts);
    w.window.Show();
    w.window.sbZoomClick();  // 100 %: the threshold is 5 pixels
    QWidget* image = w.window.GetCanvas()->GetImage();
    // Slice 2 has its line at row 15, so the press lands right on it.
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(20, 15));
    QTest::mouseMove(image, QPoint(20, 18));
    // The mouse has gone 3 pixels, less than the threshold of 5, so the line stays on slice 2.
    EXPECT_EQ(w.window.GetCanvas()->GetCurrentIndex(), 2);
    QTest::mouseMove(image, QPoint(20, 21));
    // Row 27 lies 2 from slice 4's line at 25 and 3 from slice 5's at 30, so the line snaps to
    // slice 4.
    QTest::mouseMove(image, QPoint(20, 27));
    EXPECT_EQ(w.window.GetCanvas()->GetCurrentIndex(), 4);
    EXPECT_TRUE(WhiteRowShown(w.window, 25));
    EXPECT_FALSE(WhiteRowShown(w.window, 15));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(20, 27));
    // The whole drag reports a single selection, the slice it ended on, however many moves it
    // took.
    EXPECT_EQ(w.selected, std::vector<int32_t>{4});
    EXPECT_EQ(scouts.package.GetNavigator()->GetCurrentIndex(), 4);
    // The next redraw keeps the line where the drag left it.
    w.window.SetLocalizerPackage(&scouts.package, false);
    EXPECT_TRUE(WhiteRowShown(w.window, 25));
}

TEST(TfmLocalizer, ClearCanvasBlacksTheScout) {
    Window w;
    ScoutPackage scouts;
    w.Take(scouts);
    w.window.Show();
    w.window.ClearCanvas();
    EXPECT_EQ(Shown(w.window, 5, 5), Qt::black);
    // Row 2 carried the line of slice 0 at 50 %, so clearing removes the line along with the
    // picture.
    EXPECT_FALSE(WhiteRowShown(w.window, 2));
}

// A package about to be freed: the window lets go of it only when it is the
// one it holds, and then a later show reaches nothing of it.
TEST(TfmLocalizer, ForgetsOnlyItsOwnPackage) {
    Window w;
    ScoutPackage shown, other;
    w.Take(shown);
    w.window.Show();
    // The package is told apart by its address: a different one changes neither the window nor
    // what it holds.
    w.window.ForgetDicomPackage(&other.package);
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_EQ(w.window.GetLocalizerPackage(), &shown.package);

    // The window is closed before its package is forgotten, so the references must go even while
    // nothing is on the screen.
    w.window.Close();
    w.window.ForgetDicomPackage(&shown.package);
    EXPECT_EQ(w.window.GetLocalizerPackage(), nullptr);
    EXPECT_EQ(w.window.GetCanvas()->GetPackage(), nullptr);
    EXPECT_FALSE(w.window.IsLocalizerLoaded());
    w.window.Show();
    EXPECT_EQ(Shown(w.window, 5, 5), Qt::black) << "the freed package's scout is still shown";
}

}  // namespace
