// The viewer tool bar with the user-interface manager's windows: its
// buttons, the tool windows it toggles, save, close, the guide and the
// About window.
#include "ui/toolwindows/TfmUserInterfaceShowForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <fstream>

#include "platform_qt/Application.h"
#include "platform_qt/DocumentOpener.h"
#include "platform_qt/FileDialogs.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "ui/shell/TfmAbout.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/toolwindows/TfmMeasurement.h"
#include "ui/toolwindows/TfmNavigator.h"
#include "ui/toolwindows/TfmWindowLevel.h"
#include "ui/canvashost/TppmFrame.h"
#include "ui/adapters/uPylaxonUserInterfaceLib.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;
using testsupport::TempDir;

// Builds the interface manager in a temporary folder that serves as current folder and holds the
// configuration home, then works the tool bar. Results are read in three ways: manager events
// arrive as strings in log, windows are reached through their global pointers, and platform
// services are replaced by fakes inside a test. Member order matters: the folder exists before the
// two scopes that use it, and the manager is destroyed before they are undone.
struct ToolBarTest : ::testing::Test {
    TempDir dir;
    testsupport::EnvScope config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    testsupport::CurrentDirScope current{dir.path()};
    std::unique_ptr<TurPylaxonUserInterfaceManager> manager;
    Log log;

    void Fired(const std::string& what) { log.push_back(what); }
    void OnSaveToFile(const std::string& name) { Fired("save " + name); }
    void OnMeasurementType(int32_t type) { Fired("type " + std::to_string(type)); }
    void OnInvert(bool on) { Fired(std::string("invert ") + (on ? "1" : "0")); }

    // Runs in SetUp and again in a test that needs windows built under other conditions. The
    // handlers belong to the manager's parts, so they are bound anew for a new manager.
    void Make() {
        manager = std::make_unique<TurPylaxonUserInterfaceManager>();
        manager->Initialization();
        manager->GetGeneralManager()->OnSaveToFile.Set<&ToolBarTest::OnSaveToFile>(this);
        manager->GetImageProcessingManager()->OnInvert.Set<&ToolBarTest::OnInvert>(this);
    }
    void SetUp() override { Make(); }
    // Reads the global pointer at each call, so no reference to an earlier tool bar is kept when
    // Make runs again.
    TfmUserInterfaceShowForm& Bar() { return *fmUserInterfaceShowForm; }
};

TEST_F(ToolBarTest, ButtonsHintsAndToggles) {
    // Children of a hidden window count as invisible, so without show the check on tbLocalizer
    // would prove nothing.
    Bar().show();
    EXPECT_EQ(Bar().height(), 37);
    EXPECT_EQ(Bar().PanelTitle->text(), "NUV Pylaxon Work Station");
    const QList<QToolButton*> buttons = Bar().findChildren<QToolButton*>();
    EXPECT_EQ(buttons.size(), 26);
    int toggles = 0;
    // isCheckable adds 1 or 0, so the sum counts the toggles: 13 of the 26 buttons.
    for (QToolButton* button : buttons) toggles += button->isCheckable();
    EXPECT_EQ(toggles, 13);
    EXPECT_EQ(Bar().tbSaveToFile->toolTip(), "Save to File (*.JPG)");
    EXPECT_FALSE(Bar().tbSaveToClip->isEnabled());
    EXPECT_FALSE(Bar().tbLocalizer->isVisible());
    // The title fills the room between the two button panels.
    EXPECT_EQ(Bar().PanelTitle->x(), Bar().Panel1->width() + 1);
    // One pixel stays free on this side as well: the title's right end plus 1 is where Panel5
    // begins.
    EXPECT_EQ(Bar().PanelTitle->x() + Bar().PanelTitle->width() + 1, Bar().Panel5->x());

    Bar().tbInvert->click();
    Bar().tbInvert->click();
    // The event carries the button's new state, so two clicks give 1 and then 0.
    EXPECT_EQ(log, (Log{"invert 1", "invert 0"}));
}

TEST_F(ToolBarTest, TheWindowLevelButtonOpensThenClosesItsWindow) {
    Bar().tbWindowLevel->click();
    EXPECT_TRUE(fmWindowLevel->isVisible());
    EXPECT_TRUE(Bar().tbWindowLevel->isChecked());
    Bar().tbWindowLevel->click();
    EXPECT_FALSE(fmWindowLevel->isVisible());
    EXPECT_FALSE(Bar().tbWindowLevel->isChecked());
    // The navigator's cine button, through the tool bar.
    Bar().tbCinemator->click();
    EXPECT_TRUE(fmNavigator->isVisible());
    // Showing the navigator is not enough for the cine button: the window's second panel has to be
    // open too.
    EXPECT_TRUE(fmNavigator->PanelBottom->isVisible());
}

TEST_F(ToolBarTest, ThePopUpMeasurementItemsChooseTheKindInTheMeasurementWindow) {
    // Bound here and not in Make, so measurement events enter the log in this test alone.
    manager->GetMeasurementManager()->OnChangeMeasurementType.Set<&ToolBarTest::OnMeasurementType>(this);
    TppmFrame& popup = *fmContainerCanvasManager->ppmFrame1;
    EXPECT_TRUE(popup.mLine->isChecked());
    // Makes sure that the window seen after the trigger was opened by the trigger.
    ASSERT_FALSE(fmMeasurement->isVisible());
    popup.mAngle->trigger();
    EXPECT_TRUE(fmMeasurement->isVisible());
    EXPECT_TRUE(fmMeasurement->tbAngle->isChecked());
    EXPECT_FALSE(fmMeasurement->tbLine->isChecked());
    EXPECT_TRUE(popup.mAngle->isChecked());
    EXPECT_FALSE(popup.mLine->isChecked());
    popup.mEllipse->trigger();
    EXPECT_TRUE(fmMeasurement->tbEllipse->isChecked());
    EXPECT_FALSE(popup.mAngle->isChecked());
    // One entry per trigger: bringing the marks of the menu and the buttons of the window into
    // line must not fire the event a second time.
    EXPECT_EQ(log, (Log{"type 4", "type 6"}));
}

TEST_F(ToolBarTest, CloseReachesTheTerminateServiceWithCodeZero) {
    // Has to exist before the click, so that the exit code is recorded and the test program runs
    // on.
    platform::FakeTerminate terminate;
    Bar().sbClose->click();
    EXPECT_EQ(terminate.exitCodes, (std::vector<int>{0}));
}

TEST_F(ToolBarTest, SaveAsksForAJpegNameAndKeepsTheCurrentFolder) {
    {
        platform::FakeSaveDialog dialog;  // cancelled
        // Moves the current folder while the dialog is open. The path check at the end of the test
        // fails if the save code does not move it back, even after a cancel.
        dialog.whileOpen = [] { std::filesystem::current_path("/"); };
        Bar().tbSaveToFile->click();
        ASSERT_EQ(dialog.requests.size(), 1u);
        EXPECT_EQ(dialog.requests[0].title, "Save Image ");
        EXPECT_EQ(dialog.requests[0].filter, "JPEGs (*.jpg)");
        EXPECT_EQ(dialog.requests[0].defaultSuffix, "jpg");
    }
    EXPECT_TRUE(log.empty());
    {
        // This dialog answers with a name, which has to reach the event unchanged.
        platform::FakeSaveDialog dialog((dir / "a.jpg").string());
        Bar().tbSaveToFile->click();
    }
    EXPECT_EQ(log, (Log{"save " + (dir / "a.jpg").string()}));
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST_F(ToolBarTest, TopicsOpensTheGuideByItsAbsoluteName) {
    platform::FakeDocumentOpener opener;
    Bar().mTopics->trigger();  // no guide here nor beside the test program
    EXPECT_TRUE(opener.opened.empty());
    // The temporary stream closes at the end of this statement, so the guide is complete on disk
    // before the next trigger.
    std::ofstream(dir / "OperatingGuide.htm") << "<html></html>";
    Bar().mTopics->trigger();
    // The list holds one name although Topics was triggered twice, as the first trigger found no
    // guide.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{(dir / "OperatingGuide.htm").string()}));
}

TEST_F(ToolBarTest, AboutShowsThePictureAloneWithACentredOk) {
    // Without the picture: the logos and notices.
    EXPECT_FALSE(fmAbout->HasPicture());
    Bar().mAbout->trigger();
    EXPECT_TRUE(fmAbout->isVisible());
    EXPECT_EQ(fmAbout->size(), QSize(TfmAbout::kWidth, TfmAbout::kHeight));
    EXPECT_TRUE(fmAbout->RichEdit1->isVisible());
    EXPECT_EQ(fmAbout->lbCaption->text(), " NUV Pylaxon v. 5.55");
    QTest::keyClick(fmAbout, Qt::Key_Escape);
    EXPECT_FALSE(fmAbout->isVisible());

    // With "About.jpg" in the current folder, made again.
    QImage picture(60, 40, QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels, so it is filled before it is saved.
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "About.jpg").string()), "JPG"));
    // Destroyed before Make, whose assignment would otherwise construct the second manager while
    // the first still exists, with one set of global window pointers for both.
    manager.reset();
    Make();
    fmAbout->show();
    EXPECT_TRUE(fmAbout->HasPicture());
    EXPECT_FALSE(fmAbout->Image1->pixmap().isNull());
    // The casts give the list a single element type, which the loop over a braced list needs.
    for (QWidget* hidden : {static_cast<QWidget*>(fmAbout->Image3), static_cast<QWidget*>(fmAbout->Image4),
                            static_cast<QWidget*>(fmAbout->RichEdit1), static_cast<QWidget*>(fmAbout->RichEdit2)})
        EXPECT_FALSE(hidden->isVisible());
    // Integer division rounds down: in a window 401 wide, a button of 80 would stand at 160.
    EXPECT_EQ(fmAbout->btOk->x(), (TfmAbout::kWidth - fmAbout->btOk->width()) / 2);
    fmAbout->btOk->click();
    EXPECT_FALSE(fmAbout->isVisible());
}

}  // namespace
