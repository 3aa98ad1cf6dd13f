// The image pop-up menu: the codes its items fire, the check items that
// pass the negation of their mark and keep it, the setters, and the save
// dialog that leaves the current folder as it was.
#include "ui/canvashost/TppmFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <filesystem>

#include "platform_qt/FileDialogs.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace ui;

// Turns the events of a pop-up frame into short strings in one log, so that a test can compare
// what was fired, with its argument and order, against plain text. The tests trigger items or call
// setters on the frame directly, without the manager. Save goes through a fake dialog, whose
// answer decides whether an event follows.
struct PopupTest : ::testing::Test {
    QWidget owner;
    // Declared after owner, so the frame is destroyed while its owner still exists.
    TppmFrame frame{&owner};
    std::vector<std::string> log;
    void Log(const std::string& text) { log.push_back(text); }
    void OnToolMode(int32_t m) { Log("mode " + std::to_string(m)); }
    void OnMeasurementCommand(int32_t c) { Log("measure " + std::to_string(c)); }
    void OnRotate(int32_t c) { Log("rotate " + std::to_string(c)); }
    void OnLocalizer() { Log("localizer"); }
    void OnInvert(bool on) { Log(std::string("invert ") + (on ? "1" : "0")); }
    void OnReset() { Log("reset"); }
    void OnSaveToClipboard() { Log("clipboard"); }
    void OnSaveToFile(const std::string& name) { Log("save " + name); }
    void OnSynchronize(bool on) { Log(std::string("synchronize ") + (on ? "1" : "0")); }
    void OnCinema() { Log("cinema"); }
    void OnLink(bool on) { Log(std::string("link ") + (on ? "1" : "0")); }
    void OnOkmera(bool on) { Log(std::string("okmera ") + (on ? "1" : "0")); }
    void SetUp() override {
        frame.OnToolMode.Set<&PopupTest::OnToolMode>(this);
        frame.OnMeasurementCommand.Set<&PopupTest::OnMeasurementCommand>(this);
        frame.OnRotate.Set<&PopupTest::OnRotate>(this);
        frame.OnLocalizer.Set<&PopupTest::OnLocalizer>(this);
        frame.OnInvert.Set<&PopupTest::OnInvert>(this);
        frame.OnReset.Set<&PopupTest::OnReset>(this);
        frame.OnSaveToClipboard.Set<&PopupTest::OnSaveToClipboard>(this);
        frame.OnSaveToFile.Set<&PopupTest::OnSaveToFile>(this);
        frame.OnSynchronize.Set<&PopupTest::OnSynchronize>(this);
        frame.OnCinema.Set<&PopupTest::OnCinema>(this);
        frame.OnLink.Set<&PopupTest::OnLink>(this);
        frame.OnOkmera.Set<&PopupTest::OnOkmera>(this);
    }
};

TEST_F(PopupTest, ItemsFireTheirCodes) {
    struct Case { QAction* item; const char* caption; const char* fired; };
    // The rotation codes match the rotation window's: 1 to 3 for the turns, 5 for Flip Horizontal
    // and 4 for Flip Vertical.
    const Case cases[] = {
        {frame.mMove, "Move", "mode 1"},
        {frame.mZoom, "Zoom", "mode 8"},
        {frame.mDelete, "Delete", "measure 1"},
        {frame.mClearActive, "Clear Active", "measure 2"},
        {frame.mClearAll, "Clear All", "measure 3"},
        {frame.mRotate180, "Rotate on 180*", "rotate 1"},
        {frame.mRotateLeft90, "Rotate on -90*", "rotate 2"},
        {frame.mRotateRight90, "Rotate on +90*", "rotate 3"},
        {frame.mFlipHorizontal, "Flip Horizontal", "rotate 5"},
        {frame.mFlipVertical, "Flip Vertical", "rotate 4"},
        {frame.mReset, "Reset", "reset"},
        {frame.mCinemNavigator, "Cinema", "cinema"},
        {frame.mSavetoClipboard, "Save to Clipboard", "clipboard"},
    };
    // The table triggers this item as well, and a disabled action would not fire.
    frame.mSavetoClipboard->setEnabled(true);  // nothing enables it in the program
    for (const Case& c : cases) {
        log.clear();
        // The text may carry a shortcut after a tab; only the part before it is the caption, so
        // "Clear Active\tCtrl+Del" gives "Clear Active".
        EXPECT_EQ(c.item->text().section('\t', 0, 0).toStdString(), c.caption);
        c.item->trigger();
        // Compares the whole log, so an item that fired a second event besides its own would fail.
        EXPECT_EQ(log, (std::vector<std::string>{c.fired})) << c.caption;
    }
    log.clear();
    // Triggering these fires none of the frame's events bound in SetUp. Whoever needs them has to
    // listen to the actions themselves.
    for (QAction* silent : {frame.mStackNavigator, frame.mLine, frame.mAngle, frame.mPixelsValue, frame.mEllipse,
                            frame.mWindowLevel, frame.mMagnifier})
        silent->trigger();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(frame.mLocalizer->isEnabled());
    // Asked of a new frame, because the fixture's own item was enabled above.
    EXPECT_FALSE(TppmFrame(&owner).mSavetoClipboard->isEnabled());
    EXPECT_EQ(frame.mOkmera->toolTip(), "Lung CAD objects");
    EXPECT_EQ(frame.mClearActive->text(), "Clear Active\tCtrl+Del");
    EXPECT_TRUE(frame.mClearActive->shortcut().isEmpty());  // shown, not registered
}

TEST_F(PopupTest, CheckItemsPassTheNegationAndKeepTheirMark) {
    // The setter is kept as a member pointer, so one loop can run the four items through the same
    // steps.
    struct Case { QAction* item; void (TppmFrame::*set)(bool); const char* name; };
    const Case cases[] = {{frame.mInvert, &TppmFrame::SetInvertChecked, "invert"},
                          {frame.mLink, &TppmFrame::SetLinkChecked, "link"},
                          {frame.mSynchronize, &TppmFrame::SetSynchronizeChecked, "synchronize"},
                          {frame.mOkmera, &TppmFrame::SetOkmeraChecked, "okmera"}};
    for (const Case& c : cases) {
        log.clear();
        (frame.*c.set)(true);
        // A trigger only asks for a change: with the mark set it passes 0, and the mark stays
        // until the setter is called. A handler that wants the mark to follow must therefore call
        // the setter itself.
        c.item->trigger();
        EXPECT_TRUE(c.item->isChecked()) << c.name;
        (frame.*c.set)(false);
        c.item->trigger();
        EXPECT_FALSE(c.item->isChecked()) << c.name;
        // Two setter calls and two triggers leave two entries, so the setters themselves are
        // silent.
        EXPECT_EQ(log, (std::vector<std::string>{std::string(c.name) + " 0", std::string(c.name) + " 1"}));
    }
}

TEST_F(PopupTest, SettersChangeOnlyTheirItems) {
    frame.SetRotate90Enabled(false);
    EXPECT_FALSE(frame.mRotateLeft90->isEnabled());
    EXPECT_FALSE(frame.mRotateRight90->isEnabled());
    // A half turn is not covered by the switch for the quarter turns and stays enabled.
    EXPECT_TRUE(frame.mRotate180->isEnabled());
    // The item starts disabled, so this shows the setter's effect.
    frame.SetLocalizerEnabled(true);
    EXPECT_TRUE(frame.mLocalizer->isEnabled());
    frame.SetLinkEnabled(false);
    frame.SetSynchronizeEnabled(false);
    frame.SetOkmeraEnabled(false);
    frame.SetCinemaEnabled(false);
    for (QAction* item : {frame.mLink, frame.mSynchronize, frame.mOkmera, frame.mCinemNavigator})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // Covers the setters called above: changing what is enabled must not look like a user's
    // choice.
    EXPECT_TRUE(log.empty());
}

TEST_F(PopupTest, SaveFiresOnlyWhenConfirmedAndKeepsTheCurrentFolder) {
    testsupport::TempDir dir;
    // Declared after dir, so the former current folder is restored before the temporary one is
    // removed.
    testsupport::CurrentDirScope current(dir.path());
    {
        platform::FakeSaveDialog dialog;  // cancelled
        // Moves the current folder away while the dialog is open; the frame has to bring it back
        // after a cancel and, further down, after a confirmed save.
        dialog.whileOpen = [] { std::filesystem::current_path("/"); };
        frame.mSaveToFile->trigger();
        ASSERT_EQ(dialog.requests.size(), 1u);
        EXPECT_EQ(dialog.requests[0].title, "Save Image As Bitmap File");
        EXPECT_EQ(dialog.requests[0].defaultSuffix, "bmp");
    }
    // A cancelled dialog must not fire the save event, not even with an empty name.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
    {
        // The name is absolute, so it means the same file although the current folder changes
        // while the dialog is open.
        platform::FakeSaveDialog dialog((dir / "a.bmp").string());
        dialog.whileOpen = [] { std::filesystem::current_path("/"); };
        frame.mSaveToFile->trigger();
    }
    // The confirmed name arrives unchanged and once.
    EXPECT_EQ(log, (std::vector<std::string>{"save " + (dir / "a.bmp").string()}));
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

}  // namespace
