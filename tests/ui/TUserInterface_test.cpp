#include "ui/shell/TUserInterface.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <stdexcept>

#include "platform_qt/MessageService.h"
#include "platform/Timer.h"
#include "sources/TeqViewerManager.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "ui/shell/TeqMonitorSettings.h"

using namespace ui;
using sources::TeqViewerManager;

namespace {

using testsupport::CurrentDirScope;
using testsupport::TempDir;
using testsupport::writeText;

// Counts what happens to the viewer managers that the form makes.
struct Counts {
    int made = 0;
    int deleted = 0;
};

class CountedViewerManager : public TeqViewerManager {
public:
    CountedViewerManager(sources::MainFormLink& form, Counts& counts, std::function<std::string()> start)
        : TeqViewerManager(form), counts_(counts), start_(std::move(start)) {
        ++counts_.made;
    }
    ~CountedViewerManager() override { ++counts_.deleted; }
    std::string Initialization() override {
        TeqViewerManager::Initialization();
        return start_ ? start_() : "";
    }

private:
    Counts& counts_;
    std::function<std::string()> start_;
};

// A main form in a scratch folder, on a manual clock, with counted managers.
class MainFormTest : public ::testing::Test {
protected:
    void MakeForm(std::function<std::string()> start = nullptr) {
        form = std::make_unique<TUserInterface>();
        form->MakeViewerManager = [this, start](sources::MainFormLink& link) {
            return new CountedViewerManager(link, counts, start);
        };
    }
    void TearDown() override {
        EXPECT_EQ(counts.made - counts.deleted, ViewerManager ? 1 : 0);
        delete ViewerManager;  // before the form it is bound to
        ViewerManager = nullptr;
        form.reset();
    }

    TempDir dir;
    CurrentDirScope here{dir.path()};
    platform::ManualClock clock;
    platform::RecordedMessages messages;
    Counts counts;
    std::unique_ptr<TUserInterface> form;
};

TEST_F(MainFormTest, TheStartTimerFiresOnceEvenWhenTheStartUpIsSlow) {
    // The start-up lets 200 ms pass inside itself, four start intervals.
    MakeForm([this] {
        clock.Advance(200);
        return "";
    });
    clock.Advance(49);
    EXPECT_EQ(counts.made, 0);
    clock.Advance(1);
    EXPECT_EQ(counts.made, 1);
    clock.Advance(1000);
    EXPECT_EQ(counts.made, 1);
    EXPECT_NE(ViewerManager, nullptr);
    EXPECT_TRUE(form->sbClose->isEnabled());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MainFormTest, ACloseRequestedTwiceDeletesTheViewerManagerOnce) {
    MakeForm();
    clock.Advance(50);
    ASSERT_EQ(counts.made, 1);
    // The viewer manager's own close request, then a second one straight to the form.
    form->OnCloseApplication();
    form->BeginClose();
    EXPECT_FALSE(form->sbPreselectForm->isEnabled());
    EXPECT_FALSE(form->sbClose->isEnabled());
    clock.Advance(50);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(ViewerManager, nullptr);
    // Once more after the stop timer has run: nothing left to delete.
    form->BeginClose();
    clock.Advance(50);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(clock.PendingCount(), 0u);
}

TEST_F(MainFormTest, AStartUpErrorIsShownAndClosesTheProgram) {
    MakeForm([] { return "Cannot start the viewer"; });
    clock.Advance(50);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Cannot start the viewer");
    EXPECT_FALSE(form->sbClose->isEnabled());
    EXPECT_EQ(counts.deleted, 0);
    clock.Advance(50);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(ViewerManager, nullptr);
}

TEST_F(MainFormTest, CoversTheDisplayAreaOfTheSettingsFile) {
    writeText(dir / "VIVAVUvudur.ini", "[Display]\r\nLeft=10\r\nTop=20\r\nWidth=300\r\nHeight=200\r\n");
    MakeForm();
    EXPECT_EQ(form->geometry(), QRect(10, 20, 300, 200));
    ASSERT_NE(FullScreenForm, nullptr);
    EXPECT_EQ(FullScreenForm->GetWidth(), 300);
    EXPECT_EQ(form->sbPreselectForm->geometry(), QRect(2, 2, 39, 35));
    EXPECT_EQ(form->sbClose->geometry(), QRect(41, 2, 39, 35));
    // Both glyphs come from the program's bitmaps.
    EXPECT_FALSE(form->sbPreselectForm->icon().isNull());
    EXPECT_FALSE(form->sbClose->icon().isNull());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(192, 192, 192));
    form.reset();
    EXPECT_EQ(FullScreenForm, nullptr);
}

// The browser button calls the form's OnShowPreselect closure; the viewer
// manager takes that closure over when it starts and lets it go when it is
// deleted.
TEST_F(MainFormTest, TheBrowserButtonCallsTheClosureThatTheViewerManagerHolds) {
    MakeForm();
    int asked = 0;
    form->OnShowPreselect.SetFunction([](void* count) { ++*static_cast<int*>(count); }, &asked);
    form->sbPreselectForm->click();
    EXPECT_EQ(asked, 1);
    clock.Advance(50);
    ASSERT_EQ(counts.made, 1);
    ASSERT_TRUE(form->OnShowPreselect.IsSet());
    form->sbPreselectForm->click();
    EXPECT_EQ(asked, 1) << "the click went past the viewer manager";
    form->BeginClose();
    clock.Advance(50);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_FALSE(form->OnShowPreselect.IsSet());
}

TEST_F(MainFormTest, TheCloseButtonEndsTheProcessAtOnceWithCodeZero) {
    MakeForm();
    clock.Advance(50);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(form->sbClose->click(), ::testing::ExitedWithCode(0), "");
}

// An object whose event handler throws.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("broken handler");
        return QObject::event(e);
    }
};

TEST_F(MainFormTest, AnEscapedExceptionGoesToStandardErrorNotToTheUser) {
    MakeForm();
    Thrower thrower;
    QEvent event(QEvent::User);
    ::testing::internal::CaptureStderr();
    QCoreApplication::sendEvent(&thrower, &event);
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("broken handler"), std::string::npos) << written;
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
