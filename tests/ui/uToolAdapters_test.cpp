// The adapters of the general actions, the canvas host, the matrix
// chooser, the navigator and the cine, over fake tool bar and navigator
// views and the real choosers, pop-up menu and canvas host.
#include "ui/adapters/uToolAdapters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "tests/support/QtTestApplication.h"
#include "ui/canvashost/THostedSlotFrame.h"
#include "ui/toolwindows/TfmCanvasViewStatusForm.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/toolwindows/TfmMatrixForm.h"
#include "ui/toolwindows/TeqCanvasMatrix.h"
#include "ui/toolwindows/ToolWindowViews.h"
#include "ui/canvashost/TppmFrame.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// Flags are logged as 1 or 0, so a setter call with true reads "bar link 1" in the expected lists.
std::string B(bool v) { return v ? "1" : "0"; }

// Writes into the same log as the navigator fake. The "bar " prefix is what tells "bar cine
// enabled 0" from the navigator's "cine enabled 0" when one call reaches both views.
struct FakeToolBar : ToolBarView {
    Log* log;
    explicit FakeToolBar(Log* l) : log(l) {}
    QWidget* Window() override { return nullptr; }
    void Initialization() override {}
    void SetLinkDown(bool v) override { log->push_back("bar link " + B(v)); }
    void SetLinkEnabled(bool v) override { log->push_back("bar link enabled " + B(v)); }
    void SetMPRMode(bool v) override { log->push_back("bar mpr " + B(v)); }
    void SetSynchronizeDown(bool v) override { log->push_back("bar synchronize " + B(v)); }
    void SetSynchronizeEnabled(bool v) override { log->push_back("bar synchronize enabled " + B(v)); }
    void SetLocalizerEnabled(bool v) override { log->push_back("bar localizer enabled " + B(v)); }
    void SetCinematorEnabled(bool v) override { log->push_back("bar cine enabled " + B(v)); }
    void SetInvertDown(bool v) override { log->push_back("bar invert " + B(v)); }
    void SetOkmeraDown(bool v) override { log->push_back("bar okmera " + B(v)); }
    void SetOkmeraEnabled(bool v) override { log->push_back("bar okmera enabled " + B(v)); }
};

// Records state calls as text but owns a real widget, because the MPR tests need true geometry and
// visibility from Window().
struct FakeNavigator : NavigatorView {
    Log* log;
    QWidget window;
    explicit FakeNavigator(Log* l) : log(l) {}
    QWidget* Window() override { return &window; }
    void SetFirstEnabled(bool v) override { log->push_back("first " + B(v)); }
    void SetPreviousPageEnabled(bool v) override { log->push_back("previous page " + B(v)); }
    void SetPreviousEnabled(bool v) override { log->push_back("previous " + B(v)); }
    void SetNextEnabled(bool v) override { log->push_back("next " + B(v)); }
    void SetNextPageEnabled(bool v) override { log->push_back("next page " + B(v)); }
    void SetLastEnabled(bool v) override { log->push_back("last " + B(v)); }
    void SetPosition(int32_t v) override { log->push_back("position " + std::to_string(v)); }
    // A fixed answer, unrelated to what SetPosition was given. A test can so tell a value read
    // from the view from one the adapter remembered.
    int32_t GetPosition() override { return 41; }
    void SetCount(int32_t v) override { log->push_back("count " + std::to_string(v)); }
    void OpenCinePanel() override { log->push_back("cine panel"); }
    void SetForward(bool v) override { log->push_back("forward " + B(v)); }
    void SetLoop(bool v) override { log->push_back("loop " + B(v)); }
    void SetSpeed(int32_t v) override { log->push_back("speed " + std::to_string(v)); }
    void SetCineEnabled(bool v) override { log->push_back("cine enabled " + B(v)); }
    void SetStopped(bool v) override { log->push_back("stopped " + B(v)); }
};

// Declaration order matters here. The log comes before the fakes that point to it, and the views
// and the host come before the adapters built on them, so that destruction in reverse order
// removes the adapters first.
struct AdapterTest : ::testing::Test {
    Log log;
    FakeToolBar toolBar{&log};
    FakeNavigator navigator{&log};
    QWidget about;
    QWidget mpr;
    TfmCanvasViewStatusForm viewStatus;
    TfmMatrixForm matrixForm;
    TfmContainerCanvasManager host;
    // Refers to the frame held by the host, so the host has to be declared above it.
    TppmFrame& popup = *host.ppmFrame1;
    TurGeneralManager general{toolBar, popup, viewStatus, &about, navigator, &mpr};
    TurCanvasManager canvas{host};
    TurMatrixManager matrix{matrixForm};
    TurStackNavigatorManager stack{navigator, host};
    TurCinematorManager cine{navigator, toolBar, popup};

    // The handlers below share the log with the fakes, which lets one comparison check both the
    // calls to the views and the events coming back, in order.
    void Fired(const std::string& what) { log.push_back(what); }
    void OnFirst() { Fired("OnFirst"); }
    void OnPreviousPage() { Fired("OnPreviousPage"); }
    void OnStep(int32_t d) { Fired("OnStep " + std::to_string(d)); }
    void OnNextPage() { Fired("OnNextPage"); }
    void OnLast() { Fired("OnLast"); }
    void OnGoToImage(int32_t i) { Fired("OnGoToImage " + std::to_string(i)); }
    // Reads the chooser's visibility at the moment of the call, since checking it after the click
    // could not show which came first.
    void OnChangeLocation(int32_t l) { Fired("OnChangeLocation " + std::to_string(l) + " shown " + B(viewStatus.isVisible())); }
    void OnLink(bool v) { Fired("OnLink " + B(v)); }
    void OnMinimize() { Fired("OnMinimize"); }
    void OnShowLocalizer() { Fired("OnShowLocalizer"); }
    void OnActivateCanvas(int32_t s) { Fired("OnActivateCanvas " + std::to_string(s)); }
    void OnChangeMatrix(int32_t r, int32_t c) { Fired("OnChangeMatrix " + std::to_string(r) + "x" + std::to_string(c)); }
    void OnChangeDirection(bool v) { Fired("OnChangeDirection " + B(v)); }

    // Events from the views are tested only after Connect has run on the adapters. The handlers
    // stay unbound here, so that each test binds just the ones it expects.
    void SetUp() override {
        general.Connect();
        canvas.Connect();
        matrix.Connect();
        stack.Connect();
        cine.Connect();
    }
};

TEST_F(AdapterTest, NavigationCodesWheelAndStepRelays) {
    // Nothing is bound yet: actions are dropped.
    for (int32_t code = 0; code <= 7; ++code) navigator.OnNavigate(code);
    // Neither the codes nor the wheel may leave a log entry or crash while no handler is set.
    host.OnWheel(1);
    EXPECT_TRUE(log.empty());

    stack.OnFirst.Set<&AdapterTest::OnFirst>(this);
    stack.OnPreviousPage.Set<&AdapterTest::OnPreviousPage>(this);
    stack.OnStep.Set<&AdapterTest::OnStep>(this);
    stack.OnNextPage.Set<&AdapterTest::OnNextPage>(this);
    stack.OnLast.Set<&AdapterTest::OnLast>(this);
    stack.OnGoToImage.Set<&AdapterTest::OnGoToImage>(this);
    // Nine codes give only six entries in the expected list, so a code without an action has to be
    // dropped silently even when every handler is bound.
    for (int32_t code : {-1, 0, 1, 2, 3, 4, 5, 6, 7}) navigator.OnNavigate(code);
    navigator.OnGoToImage(12);
    // The argument is a direction, not a distance: 0 arrives as OnStep -1 and 1 as OnStep 1.
    host.OnWheel(0);  // turned away from the user
    host.OnWheel(1);
    // The slot needs a canvas before its engine can be reached. A step from that engine then
    // passes through the same OnStep with its size kept, here 3.
    host.SetUsualCanvas(1);
    host.GetCanvasManager(1)->Engine()->OnStep(3);  // the canvas's own drag
    EXPECT_EQ(log, (Log{"OnFirst", "OnPreviousPage", "OnStep -1", "OnStep 1", "OnNextPage", "OnLast",
                        "OnGoToImage 12", "OnStep -1", "OnStep 1", "OnStep 3"}));
    log.clear();
    // The adapter does not check one value against the other: position 9 reaches the view although
    // the count is 0.
    stack.SetCount(0);
    stack.SetPosition(9);
    EXPECT_EQ(stack.GetPosition(), 41);
    EXPECT_EQ(log, (Log{"count 0", "position 9"}));
}

TEST_F(AdapterTest, GeneralReachesToolBarAndPopupTogether) {
    // The popup is the real one, so its half of each call is read from its actions, while the tool
    // bar's half is read from the log.
    general.SetLink(true);
    general.SetSynchronizeEnabled(false);
    general.SetLocalizerEnabled(true);
    EXPECT_TRUE(popup.mLink->isChecked());
    EXPECT_FALSE(popup.mSynchronize->isEnabled());
    EXPECT_TRUE(popup.mLocalizer->isEnabled());
    EXPECT_EQ(log, (Log{"bar link 1", "bar synchronize enabled 0", "bar localizer enabled 1"}));

    // Drops the entries of the setters, leaving only events raised by the views in the next
    // comparison.
    log.clear();
    general.OnLink.Set<&AdapterTest::OnLink>(this);
    general.OnMinimize.Set<&AdapterTest::OnMinimize>(this);
    general.OnShowLocalizer.Set<&AdapterTest::OnShowLocalizer>(this);
    // SetLink(true) above left this action checked, which is why the trigger yields OnLink 0. The
    // tool bar instead passes on the flag it is given, so the next call yields OnLink 1.
    popup.mLink->trigger();  // checked: asks to unlink
    toolBar.OnLink(true);
    toolBar.OnMinimize();
    popup.mLocalizer->trigger();
    EXPECT_EQ(log, (Log{"OnLink 0", "OnLink 1", "OnMinimize", "OnShowLocalizer"}));

    general.SetAboutVisible(true);
    EXPECT_TRUE(about.isVisible());
    general.SetAboutVisible(false);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AdapterTest, MPRModeSwapsTheNavigatorAndTheMPRWindowBottomAligned) {
    // The bottom edge lies at 600 + 150 = 750. An MPR window 90 high must therefore start at y =
    // 660, with the left edge kept at 900.
    navigator.window.setGeometry(900, 600, 200, 150);
    mpr.resize(140, 90);
    general.SetMPRMode(true);
    EXPECT_FALSE(navigator.window.isVisible());
    EXPECT_TRUE(mpr.isVisible());
    EXPECT_EQ(mpr.pos(), QPoint(900, 600 + 150 - 90));
    // Leaving the mode does more than swap the windows back: the log shows the cine panel opened
    // again after the tool bar was told, which entering the mode does not do.
    general.SetMPRMode(false);
    EXPECT_TRUE(navigator.window.isVisible());
    EXPECT_FALSE(mpr.isVisible());
    EXPECT_EQ(log, (Log{"bar mpr 1", "bar mpr 0", "cine panel"}));
}

// A window never shown has no laid-out height yet; the first MPR mode still
// aligns its bottom with the navigator's.
TEST_F(AdapterTest, MPRWindowShownForTheFirstTimeIsBottomAligned) {
    // Without margins and with fixed contents, the layout asks for exactly 140 x 90. Qt gives a
    // top-level widget that was never shown a default size of 640 x 480; aligning by that height
    // would put the top at 750 - 480 = 270 instead of 660.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* contents = new QWidget(&window);
    contents->setFixedSize(140, 90);
    layout->addWidget(contents);
    // A second adapter over the same views, differing only in its MPR window. It is not connected,
    // as the test only calls towards the views.
    TurGeneralManager first{toolBar, popup, viewStatus, &about, navigator, &window};
    navigator.window.setGeometry(700, 600, 200, 150);
    first.SetMPRMode(true);
    EXPECT_EQ(window.size(), QSize(140, 90));
    EXPECT_EQ(window.pos(), QPoint(700, 600 + 150 - 90));
}

TEST_F(AdapterTest, LayoutChoiceArrivesAfterTheChooserHasClosed) {
    general.OnChangeLocation.Set<&AdapterTest::OnChangeLocation>(this);
    // The chooser has to be open first; otherwise "shown 0" would also hold for a form that never
    // appeared.
    viewStatus.show();
    viewStatus.tbViewFour->click();
    EXPECT_EQ(log, (Log{"OnChangeLocation 7 shown 0"}));
}

TEST_F(AdapterTest, CanvasAndMatrixAdapters) {
    canvas.OnActivateCanvas.Set<&AdapterTest::OnActivateCanvas>(this);
    // A slot answers null until a canvas has been set in it.
    EXPECT_EQ(canvas.GetCanvasManager1(), nullptr);
    canvas.SetUsualCanvas1();
    canvas.SetMPRCanvas2();
    EXPECT_EQ(canvas.GetCanvasManager2()->GetKind(), 2);
    canvas.SetCanvasMask("1200");
    canvas.SetLocation(2);
    EXPECT_EQ(canvas.GetLocation(), 2);
    // The host is never shown in this test, so isVisible() would be false for any child.
    // isVisibleTo asks whether the panel would appear if the host did.
    EXPECT_TRUE(dynamic_cast<THostedSlotFrame*>(host.GetCanvasManager(2))->Frame()->GetMainPanel()->isVisibleTo(&host));
    // The click must come back with the number of the slot it happened in, 2, which the log checks
    // at the end.
    dynamic_cast<THostedSlotFrame*>(host.GetCanvasManager(2))->Frame()->GetCloseButton()->click();

    matrix.OnChangeMatrix.Set<&AdapterTest::OnChangeMatrix>(this);
    // The status text shows the meaning of the arguments: 12 images, at most 10 cells, then 2 rows
    // by 3 columns.
    matrix.SetMatrix(12, 10, 2, 3);
    EXPECT_EQ(matrixForm.abCanvasMatrix1->StatusBar->text(), "2 x 3 = 6  of  12  max 10");
    // Called directly in place of a mouse click. No other cell was picked, so the 2 x 3 given to
    // SetMatrix is what gets reported.
    matrixForm.abCanvasMatrix1->FMatrixClick();
    EXPECT_EQ(log, (Log{"OnActivateCanvas 2", "OnChangeMatrix 2x3"}));
}

TEST_F(AdapterTest, CineReachesThePanelTheToolBarAndThePopup) {
    cine.OnChangeDirection.Set<&AdapterTest::OnChangeDirection>(this);
    // Enabling concerns three views: two log entries, tool bar first, and the popup's action
    // checked below. Direction and stopped state go to the navigator alone, hence a single entry
    // each.
    cine.SetEnabled(false);
    cine.SetForward(true);
    cine.SetStopped(true);
    navigator.OnChangeDirection(true);
    navigator.OnStop();  // unbound: dropped
    EXPECT_FALSE(popup.mCinemNavigator->isEnabled());
    EXPECT_EQ(log, (Log{"bar cine enabled 0", "cine enabled 0", "forward 1", "stopped 1", "OnChangeDirection 1"}));
}

}  // namespace
