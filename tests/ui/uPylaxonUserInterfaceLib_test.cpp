// The user-interface manager: its getters, the shared key handler, the
// routing of the tool mode, HideAll and Show, and the tool windows'
// positions kept in "PositionForms.pfs" in the configuration folder.
#include "ui/adapters/uPylaxonUserInterfaceLib.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "platform/IniFile.h"
#include "platform_qt/Screens.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "ui/canvashost/THostedSlotFrame.h"
#include "ui/canvashost/TMagnifierImage.h"
#include "ui/toolwindows/TfmCanvasViewStatusForm.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/shell/TfmAbout.h"
#include "ui/toolwindows/TfmMatrixForm.h"
#include "ui/browser/TfmInfo.h"
#include "ui/toolwindows/TfmMPRAlgorithmForm.h"
#include "ui/toolwindows/TfmMagnifier.h"
#include "ui/toolwindows/TfmMeasurement.h"
#include "ui/toolwindows/TfmRotation.h"
#include "ui/toolwindows/TfmZoom.h"
#include "ui/toolwindows/TfmNavigator.h"
#include "ui/toolwindows/TfmUserInterfaceShowForm.h"
#include "ui/toolwindows/TfmWindowLevel.h"
#include "ui/canvashost/TppmFrame.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;
using testsupport::EnvScope;
using testsupport::TempDir;

// Runs the manager with its own configuration and current folder. The manager is declared after
// the folders and the environment setting, so it is destroyed before them: its destructor writes
// the window positions and must still find the test's configuration folder.
struct ManagerTest : ::testing::Test {
    TempDir dir;
    EnvScope config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    testsupport::CurrentDirScope current{dir.path()};
    std::unique_ptr<TurPylaxonUserInterfaceManager> manager = std::make_unique<TurPylaxonUserInterfaceManager>();
    Log log;

    void Fired(const std::string& what) { log.push_back(what); }
    void OnDelete() { Fired("OnDelete"); }
    void OnClearActive() { Fired("OnClearActive"); }
    void OnClearAll() { Fired("OnClearAll"); }
    void OnMinimize() { Fired("OnMinimize"); }
    void OnFirst() { Fired("OnFirst"); }
    void OnPreviousPage() { Fired("OnPreviousPage"); }
    void OnStep(int32_t d) { Fired("OnStep " + std::to_string(d)); }
    void OnNextPage() { Fired("OnNextPage"); }
    void OnLast() { Fired("OnLast"); }

    // Needs Initialization first, because the getters used here return null before it.
    void Bind() {
        viewer::TurIMeasurement* measurement = manager->GetMeasurementManager();
        measurement->OnDelete.Set<&ManagerTest::OnDelete>(this);
        measurement->OnClearActive.Set<&ManagerTest::OnClearActive>(this);
        measurement->OnClearAll.Set<&ManagerTest::OnClearAll>(this);
        manager->GetGeneralManager()->OnMinimize.Set<&ManagerTest::OnMinimize>(this);
        viewer::TurINavigator* navigator = manager->GetStackNavigatorManager();
        navigator->OnFirst.Set<&ManagerTest::OnFirst>(this);
        navigator->OnPreviousPage.Set<&ManagerTest::OnPreviousPage>(this);
        navigator->OnStep.Set<&ManagerTest::OnStep>(this);
        navigator->OnNextPage.Set<&ManagerTest::OnNextPage>(this);
        navigator->OnLast.Set<&ManagerTest::OnLast>(this);
    }
    // Reads the mode back from the first canvas itself, not from the manager, so it proves that
    // the mode got there. The cast needs a hosted slot frame; the canvas made by Initialization is
    // one.
    int32_t CanvasToolMode() {
        return dynamic_cast<THostedSlotFrame*>(fmContainerCanvasManager->GetCanvasManager(1))->Frame()->GetToolMode();
    }
    std::string PositionsFile() { return (dir / "config" / "pylaxon" / "PositionForms.pfs").string(); }
};

// Windows and adapters come into being in Initialization and are reached through global pointers.
// The destructor must set these back to null, or a later manager in the same process would meet
// dangling ones.
TEST_F(ManagerTest, GettersAreNullBeforeInitializationAndNeverAfter) {
    EXPECT_EQ(manager->GetGeneralManager(), nullptr);
    EXPECT_EQ(manager->GetMPRProcessingManager(), nullptr);
    manager->Initialization();
    EXPECT_NE(manager->GetGeneralManager(), nullptr);
    EXPECT_NE(manager->GetCanvasManager(), nullptr);
    EXPECT_NE(manager->GetMatrixManager(), nullptr);
    EXPECT_NE(manager->GetStackNavigatorManager(), nullptr);
    EXPECT_NE(manager->GetImageProcessingManager(), nullptr);
    EXPECT_NE(manager->GetMeasurementManager(), nullptr);
    EXPECT_NE(manager->GetWindowLevelManager(), nullptr);
    EXPECT_NE(manager->GetLocalizerManager(), nullptr);
    EXPECT_NE(manager->GetCinematorManager(), nullptr);
    EXPECT_NE(manager->GetInfoManager(), nullptr);
    EXPECT_NE(manager->GetMPRProcessingManager(), nullptr);
    EXPECT_EQ(manager->GetMagnifierManager()->GetMagnifierImage(),
              static_cast<viewer::TyxMagnifierView*>(fmContainerCanvasManager->imMagnfierImage));
    EXPECT_EQ(manager->GetCanvasManager()->GetCanvasManager1()->GetKind(), 1);
    // The second canvas does not exist until SetUsualCanvas2 asks for it.
    EXPECT_EQ(manager->GetCanvasManager()->GetCanvasManager2(), nullptr);
    manager.reset();
    EXPECT_EQ(fmContainerCanvasManager, nullptr);
    EXPECT_EQ(fmZoom, nullptr);
    EXPECT_EQ(fmUserInterfaceShowForm, nullptr);
}

// Without Initialization there are no windows whose positions could be kept, so no file may
// appear.
TEST_F(ManagerTest, BeforeInitializationTheDestructorSavesNothing) {
    manager.reset();
    EXPECT_FALSE(std::filesystem::exists(PositionsFile()));
}

// One handler serves the canvas host, the tool windows and the tool bar. Delete alone deletes,
// with Shift it clears all, and with Shift and Ctrl it clears the active canvas; the wider match
// has to be tested before plain Shift. Info, About and the matrix chooser do not pass their keys
// on.
TEST_F(ManagerTest, KeysOfThePreviewedWindowsReachTheHandler) {
    manager->Initialization();
    Bind();
    manager->Show();
    for (QWidget* w : std::initializer_list<QWidget*>{fmNavigator, fmZoom, fmMeasurement, fmWindowLevel, fmMagnifier,
                                                      fmRotation, fmMPRAlgorithmForm, fmInfo, fmAbout, fmMatrixForm})
        w->show();
    struct Case { QWidget* target; int key; Qt::KeyboardModifiers shift; Log fired; };
    // An empty list means that the key must do nothing. The navigator's close button stands for a
    // child control, whose keys count as its window's, whereas those of the tool bar's title panel
    // do not. F10 is without effect unless Ctrl is held.
    const Case cases[] = {
        {fmContainerCanvasManager, Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier, {"OnClearActive"}},
        {fmContainerCanvasManager, Qt::Key_Delete, Qt::ShiftModifier, {"OnClearAll"}},
        {fmNavigator, Qt::Key_Delete, Qt::NoModifier, {"OnDelete"}},
        {fmNavigator->sbClose, Qt::Key_Home, Qt::NoModifier, {"OnFirst"}},
        {fmZoom, Qt::Key_PageUp, Qt::NoModifier, {"OnPreviousPage"}},
        {fmMeasurement, Qt::Key_Left, Qt::NoModifier, {"OnStep -1"}},
        {fmWindowLevel, Qt::Key_Right, Qt::NoModifier, {"OnStep 1"}},
        {fmMagnifier, Qt::Key_PageDown, Qt::NoModifier, {"OnNextPage"}},
        {fmRotation, Qt::Key_End, Qt::NoModifier, {"OnLast"}},
        {fmMPRAlgorithmForm, Qt::Key_F10, Qt::NoModifier, {}},
        {fmUserInterfaceShowForm, Qt::Key_Home, Qt::NoModifier, {"OnFirst"}},
        {fmUserInterfaceShowForm->PanelTitle, Qt::Key_Home, Qt::NoModifier, {}},  // the tool bar only itself
        {fmInfo, Qt::Key_Delete, Qt::NoModifier, {}},
        {fmAbout, Qt::Key_End, Qt::NoModifier, {}},
        {fmMatrixForm, Qt::Key_Home, Qt::NoModifier, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        QTest::keyClick(c.target, Qt::Key(c.key), c.shift);
        // Compares the whole log, so a key handled both by a control and by its window would fail
        // as a double entry.
        EXPECT_EQ(log, c.fired) << c.target->objectName().toStdString() << " " << c.key;
    }
}

// Both keys also have a meaning for the handler, OnDelete and OnLast. While a text edit has them
// they must edit: Delete at position 0 turns "123" into "23", and nothing is fired.
TEST_F(ManagerTest, ATextEditKeepsItsDeleteAndCursorKeys) {
    manager->Initialization();
    Bind();
    auto* edit = new QLineEdit(fmNavigator->PanelTop);
    fmNavigator->show();
    edit->setText("123");
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->text(), "23");
    EXPECT_TRUE(log.empty());
}

// The key is sent to one window, yet the canvas host is minimized with it, and OnMinimize comes
// once and not once per window.
TEST_F(ManagerTest, CtrlF10MinimizesEveryWindowThenReportsIt) {
    manager->Initialization();
    manager->GetGeneralManager()->OnMinimize.Set<&ManagerTest::OnMinimize>(this);
    manager->Show();
    fmZoom->show();
    QTest::keyClick(fmZoom, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(log, (Log{"OnMinimize"}));
    EXPECT_TRUE(fmZoom->isMinimized());
    EXPECT_TRUE(fmContainerCanvasManager->isMinimized());
}

TEST_F(ManagerTest, ToolModesReachEveryCanvasNegativeOnesNothing) {
    manager->Initialization();
    // Opens the second canvas so that a mode can be seen to reach both.
    manager->GetCanvasManager()->SetUsualCanvas2();
    QEvent activate(QEvent::WindowActivate);
    // The activation is sent by hand, so the test does not depend on which window the desktop
    // makes active. Activating a tool window selects its tool: zoom gives 8 and the navigator 10.
    QApplication::sendEvent(fmZoom, &activate);
    EXPECT_EQ(CanvasToolMode(), 8);
    QApplication::sendEvent(fmRotation, &activate);  // -1: ignored
    EXPECT_EQ(CanvasToolMode(), 8);
    // A tool chosen in the pop-up menu goes the same way as one chosen by activating a window, and
    // is read from both canvases below.
    fmContainerCanvasManager->ppmFrame1->mMove->trigger();
    EXPECT_EQ(CanvasToolMode(), 1);
    EXPECT_EQ(dynamic_cast<THostedSlotFrame*>(fmContainerCanvasManager->GetCanvasManager(2))->Frame()->GetToolMode(), 1);
    QApplication::sendEvent(fmNavigator, &activate);
    EXPECT_EQ(CanvasToolMode(), 10);
    QApplication::sendEvent(fmInfo, &activate);  // no tool-mode handler
    EXPECT_EQ(CanvasToolMode(), 10);
}

TEST_F(ManagerTest, PopupMeasurementItemsActAsTheirKeys) {
    manager->Initialization();
    Bind();
    TppmFrame& popup = *fmContainerCanvasManager->ppmFrame1;
    // The three items match Delete, Ctrl+Shift+Delete and Shift+Delete in turn.
    popup.mDelete->trigger();
    popup.mClearActive->trigger();
    popup.mClearAll->trigger();
    EXPECT_EQ(log, (Log{"OnDelete", "OnClearActive", "OnClearAll"}));
    EXPECT_EQ(CanvasToolMode(), 0);  // no tool was chosen by them
}

// HideAll does not remember what was open. Show then brings back the two main windows, and the
// tool windows stay closed until they are opened again.
TEST_F(ManagerTest, HideAllThenShowBringsBackOnlyTheToolBarAndTheCanvasHost) {
    manager->Initialization();
    for (QWidget* w : std::initializer_list<QWidget*>{fmNavigator, fmZoom, fmAbout, fmInfo, fmMPRAlgorithmForm})
        w->show();
    fmMatrixForm->show();
    manager->Show();
    manager->HideAll();
    manager->Show();
    EXPECT_TRUE(fmUserInterfaceShowForm->isVisible());
    EXPECT_TRUE(fmContainerCanvasManager->isVisible());
    EXPECT_EQ(fmContainerCanvasManager->y(), 37);
    // Also names four windows that were never opened, as Show must not open them either.
    for (QWidget* w : std::initializer_list<QWidget*>{fmNavigator, fmZoom, fmAbout, fmInfo, fmMPRAlgorithmForm,
                                                      fmWindowLevel, fmMeasurement, fmMagnifier, fmRotation})
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
    EXPECT_TRUE(fmMatrixForm->isVisible());  // the choosers are not touched
    // Closing them while the main form is hidden must not end the program.
    for (QWidget* w : std::initializer_list<QWidget*>{fmUserInterfaceShowForm, fmContainerCanvasManager, fmNavigator,
                                                      fmAbout, fmMatrixForm, fmCanvasViewStatusForm})
        EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose)) << w->metaObject()->className();
}

// A stored place is taken only if the window ends before the screen's edge. On a screen 1000 wide,
// a window 300 wide is refused at 700, where its right edge lies on 1000, and accepted at 699. A
// refused window keeps the place it has by default.
TEST_F(ManagerTest, StoredPositionsApplyOnlyWhereTheWindowStaysOnTheScreen) {
    const platform::ScreenRect screen = platform::Monitors().front();
    std::filesystem::create_directories(dir / "config" / "pylaxon");
    {
        // The window sizes, from a first run.
        TurPylaxonUserInterfaceManager first;
        // Leaving the block destroys this manager, which writes the positions file and clears the
        // global windows before the fixture's manager sets them up again.
        first.Initialization();
    }
    platform::IniFile ini(PositionsFile());
    TfmZoom probe;  // the same size as the zoom window
    probe.adjustSize();
    const int w = probe.width(), h = probe.height();
    // The right edge falls exactly on the screen's width, the first place that is refused.
    ini.WriteStrings("Zoom", {{"Top", "106"}, {"Left", std::to_string(screen.width - w)}});
    TfmNavigator navigator;  // the navigator's own size
    navigator.adjustSize();
    const int navigatorWidth = navigator.width();
    // One pixel further left than the limit, so this one is accepted.
    ini.WriteStrings("Navigator", {{"Top", "107"}, {"Left", std::to_string(screen.width - navigatorWidth - 1)}});
    ini.WriteStrings("Rotation", {{"Top", std::to_string(screen.height - h)}, {"Left", "0"}});
    // Text that is not a number and a negative place must both leave the window where it was.
    ini.WriteStrings("Magnifier", {{"Top", "garbage"}, {"Left", "-1"}});
    // Reads the file, so the sections above have to be written before this call.
    manager->Initialization();
    // A fresh window stands at its default place, which saves the test from fixing that place as a
    // number.
    TfmZoom placedZoom;
    EXPECT_EQ(fmZoom->pos(), placedZoom.pos());  // both refused
    EXPECT_EQ(fmNavigator->y(), 107);
    EXPECT_EQ(fmNavigator->x(), screen.width - navigatorWidth - 1);
    EXPECT_EQ(fmRotation->y(), 107);  // refused: its bottom would leave the screen
    EXPECT_EQ(fmRotation->x(), 0);
    TfmMagnifier placedMagnifier;
    EXPECT_EQ(fmMagnifier->pos(), placedMagnifier.pos());
}

TEST_F(ManagerTest, AGarbageFileChangesNothing) {
    std::filesystem::create_directories(dir / "config" / "pylaxon");
    const char garbage[] = "\x00\xff[Zoom\nTop=\x01\n";
    // The length is passed because the text starts with a zero byte; without it the string would
    // end at once and the file would be empty. The 1 taken off is the literal's closing zero.
    testsupport::writeText(PositionsFile(), std::string(garbage, sizeof garbage - 1));
    manager->Initialization();
    TfmZoom placed;
    EXPECT_EQ(fmZoom->pos(), placed.pos());
}

TEST_F(ManagerTest, TheOrderlyCloseWritesTheSevenSectionsAndNothingInTheCurrentFolder) {
    manager->Initialization();
    // The navigator is moved without ever being shown: positions are kept for closed windows too.
    fmNavigator->move(40, 300);
    // The file is written by the destructor, so it can be read only after this.
    manager.reset();
    platform::IniFile ini(PositionsFile());
    // The order is checked as well, since the sections are listed as they stand in the file.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Zoom", "Navigator", "WindowLevel", "MPRAlgorithmForm",
                                                             "Measurement", "Magnifier", "Rotation"}));
    EXPECT_EQ(ini.ReadSection("Rotation"), (std::vector<std::string>{"Top", "Left"}));
    EXPECT_EQ(ini.ReadInteger("Navigator", "Top", 0), 300);
    EXPECT_EQ(ini.ReadInteger("Navigator", "Left", 0), 40);
    // The test's folder is also the current one, so a file written beside the program would be
    // listed next to "config".
    EXPECT_EQ(testsupport::folderEntries(dir.path()), (std::vector<std::string>{"config"}));

    // The next run puts the navigator back.
    TurPylaxonUserInterfaceManager next;
    next.Initialization();
    EXPECT_EQ(fmNavigator->pos(), QPoint(40, 300));
}

TEST_F(ManagerTest, AConfigurationFolderThatCannotBeWrittenSavesNothingSilently) {
    testsupport::writeText(dir / "file", "");
    // The configuration folder now lies below an ordinary file, so it cannot be created. The
    // setting must still hold when the manager is destroyed, which is why it is reset here and not
    // left to the fixture.
    EnvScope unwritable("XDG_CONFIG_HOME", (dir / "file").c_str());
    manager->Initialization();
    manager.reset();
    // Neither a positions file nor a folder may turn up elsewhere, and the failed write must not
    // throw out of the destructor.
    EXPECT_EQ(testsupport::folderEntries(dir.path()), (std::vector<std::string>{"file"}));
}

}  // namespace
