#include "sources/TeqViewerManager.h"

#include <gtest/gtest.h>

#include "catalogue/uPatientList.h"
#include "platform/qt/Cursors.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/localdb/TezLogFile.h"
#include "sources/localdb/uLocalDBFolders.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "viewer/ZoomState.h"

using sources::TeqViewerManager;
using viewer::ZoomState;

namespace {

using testsupport::CurrentDirScope;
using testsupport::TempDir;
using testsupport::writeText;

// Stands in for the main form.
struct FakeMainForm : sources::MainFormLink {
    int closeRequests = 0;
    void BeginClose() override { ++closeRequests; }
    void ShowForm() override {}
    void HideForm() override {}
};

TEST(TeqViewerManager, ReadsTheZoomStateFromTheCurrentFolder) {
    struct Case {
        const char* file;  // null: no file
        const char* expected;
        const char* name = "MaxCountVisibleRecords.ini";
    };
    const Case cases[] = {
        {nullptr, "MIN"},
        {"[ZoomList]\r\nZoomState=max\r\n", "MAX"},
        {"[zoomlist]\r\nzoomstate= Max \r\n", "MAX"},
        {"[ZoomList]\r\nZoomState=maximum\r\n", "MIN"},
        {"[ZoomList]\r\nZoomState=MIN\r\n", "MIN"},
        {"[Other]\r\nZoomState=MAX\r\n", "MIN"},
        {"[ZoomList]\r\nZoomState=MAX\r\n", "MAX", "maxcountvisiblerecords.INI"},  // named in another case
    };
    for (const Case& c : cases) {
        TempDir dir;
        CurrentDirScope here(dir.path());
        if (c.file) writeText(dir / c.name, c.file);
        ZoomState = "unset";
        FakeMainForm form;
        TeqViewerManager manager(form);
        EXPECT_EQ(ZoomState, c.expected) << (c.file ? c.file : "no file");
    }
}

TEST(TeqViewerManager, StartsAndActsOnTheCloseRequestOnce) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    writeText(dir / "VIVAVUvudur.ini", "[Vivavuvudur]\r\nBuffersTimeOutResponce=20000\r\n");
    FakeMainForm form;
    {
        TeqViewerManager manager(form);
        NUV_dicom::GlobalCharSet().clear();
        EXPECT_EQ(manager.Initialization(), "");
        EXPECT_EQ(NUV_dicom::GlobalCharSet(), "\x01") << "new containers get the character set of code 1";
        EXPECT_EQ(manager.GetBuffersTimeOut(), 20000);
        ASSERT_NE(sources::LogFileManager, nullptr);
        EXPECT_EQ(sources::LogFileManager->Name, "LocalDB");
        EXPECT_EQ(sources::LogFileManager->Folder, sources::LocalDBWorkLogFolder());
        EXPECT_EQ(sources::LogFileManager->FileCountLimit, 10000u);
        EXPECT_EQ(platform::ScreenCursor(), platform::kDefaultCursor) << "the hourglass stayed after start-up";
        ASSERT_TRUE(form.OnCloseApplication.IsSet());
        ASSERT_TRUE(form.OnShowPreselect.IsSet());
        ASSERT_NE(manager.GetSourceManager(), nullptr);
        EXPECT_EQ(manager.GetSourceManager()->GetMode(), "Pylaxon");
        EXPECT_TRUE(manager.GetSourceManager()->GetWindow().isVisible()) << "the browser is shown at start";
        manager.GetSourceManager()->HidePreselect();
        form.OnShowPreselect();
        EXPECT_TRUE(manager.GetSourceManager()->GetWindow().isVisible());  // the browser is still to come: nothing closes
        EXPECT_EQ(form.closeRequests, 0);
        form.OnCloseApplication();
        form.OnCloseApplication();
        EXPECT_EQ(form.closeRequests, 1);
    }
    // The form outlives the manager: its closures no longer reach it.
    EXPECT_FALSE(form.OnCloseApplication.IsSet());
    EXPECT_FALSE(form.OnShowPreselect.IsSet());
    EXPECT_EQ(sources::LogFileManager, nullptr);
}

}  // namespace
