/*
 * Drives a viewer manager through whole user actions with fakes at its edges: a main form that
 * counts close requests, images without real pixels, a localizer window that logs its calls. A
 * test makes the manager, calls Initialization, then fires the browser's closures as the user
 * would, and signals by hand that a package has loaded. From there it follows the package into its
 * slot, the localizer and back out on close or replacement. The makers and the fatal handler are
 * global state, so they must be set before the manager starts and taken back after it has gone.
 */
#include "sources/TeqViewerManager.h"

#include <gtest/gtest.h>

#include <optional>

#include "catalogue/uPatientList.h"
#include "platform/Timer.h"
#include "platform_qt/MessageService.h"
#include "sources/FatalExit.h"
#include "sources/TeqDicomPackageManager.h"
#include "sources/TeqQueueLoadFromFile.h"
#include "tests/viewer/PackageFixture.h"
#include "tests/viewer/ToolFakes.h"
#include "viewer/packages/uMemoryManager.h"
#include "viewer/slots/uShowDicomPackageManager.h"
#include "platform_qt/Cursors.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/UserInterfaceComponent.h"
#include "localdb/TezLogFile.h"
#include "sources/UserInterfaceComponent.h"
#include "localdb/uLocalDBFolders.h"
#include "tests/viewer/ToolFakes.h"
#include "viewer/packages/uMagnifierManager.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "viewer/packages/ZoomState.h"
#include "viewer/localizer/uLocalizerObject.h"
#include "viewer/packages/uNavigatorManager.h"
#include "viewer/slots/uShowDicomPackage.h"

using sources::TeqViewerManager;
using viewer::ZoomState;

namespace {

using testsupport::CurrentDirScope;
using testsupport::TempDir;
using testsupport::writeText;

// Stands in for the main form.
struct FakeMainForm : sources::MainFormLink {
    // Counted instead of flagged, so that a second request would show as 2.
    int closeRequests = 0;
    // Starts as true, so a false value later proves that HideForm was called.
    bool shown = true;
    void BeginClose() override { ++closeRequests; }
    void ShowForm() override { shown = true; }
    void HideForm() override { shown = false; }
};

// The constructor alone reads the file; Initialization is not called here. The result goes into a
// global, which is why each case resets it first.
TEST(TeqViewerManager, ReadsTheZoomStateFromTheCurrentFolder) {
    struct Case {
        const char* file;  // null: no file
        const char* expected;
        // Cases that give two values take this name; the last case overrides it to show that the
        // file is found whatever the case of its name.
        const char* name = "MaxCountVisibleRecords.ini";
    };
    // Section, key and value match without regard to case, and blanks around the value are
    // dropped. The whole word must match: "maximum" gives MIN, as do a missing file and the right
    // key in another section.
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
        // A new folder for each case, so the file of the case before cannot be found by the "no
        // file" case or by any other.
        TempDir dir;
        // Declared after the folder, so it is destroyed first, while the folder still exists.
        CurrentDirScope here(dir.path());
        if (c.file) writeText(dir / c.name, c.file);
        // A value that is neither MIN nor MAX: a constructor that left the global alone would fail
        // even the default cases.
        ZoomState = "unset";
        FakeMainForm form;
        TeqViewerManager manager(form);
        EXPECT_EQ(ZoomState, c.expected) << (c.file ? c.file : "no file");
    }
}

// Follows one manager from start to destruction. The inner block ends the manager while the form
// lives on, so that the closures it had set in the form can be checked afterwards.
TEST(TeqViewerManager, StartsAndActsOnTheCloseRequestOnce) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    // A plain number in the file comes back unchanged from GetBuffersTimeOut below.
    writeText(dir / "VIVAVUvudur.ini", "[Vivavuvudur]\r\nBuffersTimeOutResponce=20000\r\n");
    FakeMainForm form;
    {
        TeqViewerManager manager(form);
        // Emptied first, so the value found after Initialization must have been put there by it.
        NUV_dicom::GlobalCharSet().clear();
        // Initialization reports through its text: empty means that it succeeded.
        EXPECT_EQ(manager.Initialization(), "");
        EXPECT_EQ(NUV_dicom::GlobalCharSet(), "\x01") << "new containers get the character set of code 1";
        EXPECT_EQ(manager.GetBuffersTimeOut(), 20000);
        ASSERT_NE(sources::LogFileManager, nullptr);
        EXPECT_EQ(sources::LogFileManager->Name, "LocalDB");
        EXPECT_EQ(sources::LogFileManager->Folder, sources::LocalDBWorkLogFolder());
        EXPECT_EQ(sources::LogFileManager->FileCountLimit, 10000u);
        EXPECT_EQ(platform::ScreenCursor(), platform::kDefaultCursor) << "the hourglass stayed after start-up";
        // Both closures are called further down, so the test stops here when one is not set.
        ASSERT_TRUE(form.OnCloseApplication.IsSet());
        ASSERT_TRUE(form.OnShowPreselect.IsSet());
        ASSERT_NE(manager.GetSourceManager(), nullptr);
        EXPECT_EQ(manager.GetSourceManager()->GetMode(), "Pylaxon");
        EXPECT_TRUE(manager.GetSourceManager()->GetWindow().isVisible()) << "the browser is shown at start";
        // Hidden by hand first; otherwise the window would be visible anyway and the next closure
        // would prove nothing.
        manager.GetSourceManager()->HidePreselect();
        form.OnShowPreselect();
        EXPECT_TRUE(manager.GetSourceManager()->GetWindow().isVisible());  // the browser is still to come: nothing closes
        EXPECT_EQ(form.closeRequests, 0);
        // The request is sent twice on purpose: the form must be told once, so the count stays at
        // 1.
        form.OnCloseApplication();
        form.OnCloseApplication();
        EXPECT_EQ(form.closeRequests, 1);
    }
    // The form outlives the manager: its closures no longer reach it.
    EXPECT_FALSE(form.OnCloseApplication.IsSet());
    EXPECT_FALSE(form.OnShowPreselect.IsSet());
    // The global log manager lives as long as the viewer manager and is null again after it.
    EXPECT_EQ(sources::LogFileManager, nullptr);
}

// Takes one slot through a good View, a View that fails, and two requests for a frame. The steps
// build on each other: the package made first is the one that must survive the failure and whose
// image port is used at the end.
TEST(TeqViewerManager, APreparedSelectionBecomesThePackageOfItsSlot) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    packagetest::FakeMaker maker;
    // The manager keeps only a pointer to this local, so it is set back to null before the test
    // returns.
    TeqViewerManager::SetImageMaker(&maker);
    // Collects message boxes in a list, so none waits for a user and the text can be compared.
    platform::RecordedMessages messages;
    std::vector<std::string> fatal;
    // Replaces the handler that ends the program by one that notes the text and returns, so the
    // test can go on after a fatal error. The lambda refers to the local list, which is why the
    // previous handler goes back at the end.
    const sources::FatalHandler previous =
        sources::SetFatalHandler([&](const std::string& text, const std::string&) { fatal.push_back(text); });
    FakeMainForm form;
    {
        TeqViewerManager manager(form);
        ASSERT_EQ(manager.Initialization(), "");
        sources::TeqSourceDicomFileManager& browser = *manager.GetSourceManager();
        ASSERT_NE(manager.GetDicomPackageManager(), nullptr);
        ASSERT_NE(manager.GetQueue(), nullptr);

        // View for position 2: slot 2.
        packagetest::Series series("CT");
        // Slices at 0, 7 and 14: three images, all of which must reach the package.
        for (int i = 0; i < 3; ++i) series.Add().SliceLocation = float(i) * 7.0f;
        // The 2 is the position the user chose, and false asks for the plain package instead of an
        // MPR.
        browser.OnSendToView(series.patient, series.records, 2, false);
        viewer::TyxDicomPackageBasis* package = manager.GetDicomPackageManager()->GetDicomPackage(2);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->GetImageCount(), 3);

        // An MPR that cannot be built: the message, the slots as they were.
        packagetest::Series uneven("CT");
        // The steps between the slices are 1 and 4. An MPR needs equal steps, so this series must
        // be refused.
        for (float z : {0.0f, 1.0f, 5.0f}) uneven.Add().SliceLocation = z;
        // Changed before the failing call, so the check after it shows whether the error path puts
        // the cursor back.
        platform::SetScreenCursor(14);
        browser.OnSendToView(uneven.patient, uneven.records, 2, true);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "MPR Error! Inconsistent Slice Increments!");
        EXPECT_EQ(platform::ScreenCursor(), platform::kDefaultCursor);
        // The same pointer as before: the refused MPR neither freed nor rebuilt the package in the
        // slot it was meant for.
        EXPECT_EQ(manager.GetDicomPackageManager()->GetDicomPackage(2), package);

        // A frame asked for without memory for it ends the program.
        packagetest::FakePort* port = packagetest::PortOf(package->GetImage(0));
        // The port has no pixels yet, so the request must end in the fatal handler and leave the
        // queue idle.
        manager.GetDicomPackageManager()->OnLoadFilePart("/x", 0, 128, port, 1, nullptr);
        EXPECT_EQ(fatal, std::vector<std::string>{"There is not enough memory to show one image"});
        EXPECT_FALSE(manager.GetQueue()->IsBusy());
        // With memory, it goes into the queue.
        port->AllocatePixels();
        // The arguments are those of the refused call; the allocated pixels are the only
        // difference, so they decide whether the request is queued.
        manager.GetDicomPackageManager()->OnLoadFilePart("/x", 0, 128, port, 1, nullptr);
        EXPECT_TRUE(manager.GetQueue()->IsBusy());
    }
    // Put back after the manager's block, so the recording handler still covers errors during its
    // destruction.
    sources::SetFatalHandler(previous);
    TeqViewerManager::SetImageMaker(nullptr);
}

// The tool windows as the engine sees them, so that the active slot's tools attach.
struct FakeUserInterfaceComponent : sources::UserInterfaceComponent {
    // Must stay above the fake below it: members are made in the order of declaration, and that
    // one takes this log's address.
    tooltest::Log log;
    tooltest::FakeUserInterface manager{&log};
    viewer::TurPylaxonUserInterface* GetManager() override { return &manager; }
};

// Runs the plain and the MPR package through the same check, since each kind has to connect its
// magnifier renderer to the picture of the tool window.
TEST(TeqViewerManager, ThePackagesMagnifierDrawsIntoTheMagnifierAdaptersPicture) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    packagetest::FakeMaker maker;
    TeqViewerManager::SetImageMaker(&maker);
    // The methods do nothing because the test compares only the object's address.
    struct Picture : viewer::TyxMagnifierView {
        void ShowOver(viewer::TyxMagnifierCanvas*) override {}
        void SetBounds(int32_t, int32_t, int32_t, int32_t) override {}
        void SetVisible(bool) override {}
        void Draw(const uint8_t*, int32_t, int32_t, int32_t) override {}
    } picture;
    sources::UserInterfaceComponent::Maker previous = sources::UserInterfaceComponent::CurrentMaker();
    // Refers to a local picture, so this maker must not outlast the test; the previous one is
    // restored at the end.
    sources::UserInterfaceComponent::CurrentMaker() = [&picture] {
        auto component = std::make_unique<FakeUserInterfaceComponent>();
        // Set before the component is handed over, so the picture is already there when a package
        // attaches its tools.
        component->manager.Magnifier.Image = &picture;
        return component;
    };
    FakeMainForm form;
    {
        TeqViewerManager manager(form);
        ASSERT_EQ(manager.Initialization(), "");
        for (bool mpr : {false, true}) {
            packagetest::Series series("CT");
            // Equal steps of 1, so the same series also passes the check an MPR makes.
            for (int i = 0; i < 3; ++i) series.Add().SliceLocation = float(i);
            // Both rounds use position 1, so the MPR package of the second takes the place of the
            // plain one.
            manager.GetSourceManager()->OnSendToView(series.patient, series.records, 1, mpr);
            viewer::TyxDicomPackageBasis* package = manager.GetDicomPackageManager()->GetDicomPackage(1);
            ASSERT_NE(package, nullptr) << mpr;
            EXPECT_EQ(package->GetMagnifierManager()->GetRenderer()->GetView(), &picture) << mpr;
        }
    }
    sources::UserInterfaceComponent::CurrentMaker() = previous;
    TeqViewerManager::SetImageMaker(nullptr);
}

// A viewer manager in an empty folder whose packages are made of fake
// images; what a test put in for it is taken out again at the end.
struct StartedViewer {
    TempDir dir;
    // The order of the members matters: the current folder is entered after the folder is made and
    // left before it is removed.
    CurrentDirScope here{dir.path()};
    packagetest::FakeMaker maker;
    FakeMainForm form;
    // Optional, so that the manager can be made late, after a test has put in its own makers, and
    // ended early, before they are taken out.
    std::optional<TeqViewerManager> manager;

    StartedViewer() { TeqViewerManager::SetImageMaker(&maker); }
    // The manager goes first, while the image maker, the form and the makers' captures still
    // exist. This also runs when an ASSERT leaves the test early.
    ~StartedViewer() {
        manager.reset();
        TeqViewerManager::SetLocalizerWindowMaker(nullptr);
        sources::UserInterfaceComponent::CurrentMaker() = nullptr;
        TeqViewerManager::SetImageMaker(nullptr);
    }
    // Apart from the constructor, so that a test can set window makers in between. Returns the
    // error text of Initialization, empty on success.
    std::string Start() {
        manager.emplace(form);
        return manager->Initialization();
    }
    // Like Packages below, may be called only after Start: before it there is no manager to ask.
    sources::TeqSourceDicomFileManager& Browser() { return *manager->GetSourceManager(); }
    sources::TeqDicomPackageManager& Packages() { return *manager->GetDicomPackageManager(); }
};

// One story in four steps: load, replace, load beside, close. After each step it checks the slot,
// the active slot, the browser window and the main form together, since a loaded package has to
// move all of them.
TEST(TeqViewerManager, ALoadedPackageIsShownInItsSlotAndAClosedOneDeleted) {
    StartedViewer started;
    ASSERT_EQ(started.Start(), "");
    TeqViewerManager& manager = *started.manager;
    FakeMainForm& form = started.form;
    {
        sources::TeqSourceDicomFileManager& browser = started.Browser();
        sources::TeqDicomPackageManager& packages = started.Packages();
        viewer::TeqShowDicomPackageManager* display = manager.GetShowDicomPackageManager();
        ASSERT_NE(display, nullptr);
        ASSERT_NE(display->GetSlot(4), nullptr) << "the four display are made at start";
        ASSERT_EQ(display->GetFirstShownCanvas(), 1);

        // Position 1 of the one-slot layout: slot 1, the only one shown, so
        // the browser goes; so does the main form.
        packagetest::Series first("CT");
        for (int i = 0; i < 2; ++i) first.Add().SliceLocation = float(i);
        browser.OnSendToView(first.patient, first.records, 1, false);
        viewer::TyxDicomPackageBasis* shown = packages.GetDicomPackage(1);
        ASSERT_NE(shown, nullptr);
        // Nothing loads in this test by itself; the call stands for the moment when the package
        // has all it needs. Until then the slot does not show it.
        packages.OnDicomPackageLoaded(shown);
        EXPECT_EQ(display->GetSlot(1)->GetDicomPackage(), shown);
        EXPECT_EQ(display->GetActive(), display->GetSlot(1));
        // One slot is shown and it is now taken, so no free slot is left to choose for.
        EXPECT_TRUE(display->IsAllShownCanvasesBusy());
        EXPECT_FALSE(form.shown) << "the main form stayed with a package on screen";
        EXPECT_FALSE(browser.GetWindow().isVisible());

        // A new View into slot 1 frees the old package; the slot lets it go.
        packagetest::Series again("MR");
        again.Add();
        browser.OnSendToView(again.patient, again.records, 1, false);
        viewer::TyxDicomPackageBasis* replacing = packages.GetDicomPackage(1);
        ASSERT_NE(replacing, nullptr);
        EXPECT_EQ(display->GetActive(), nullptr) << "the active slot kept the replaced package";
        packages.OnDicomPackageLoaded(replacing);
        EXPECT_EQ(display->GetSlot(1)->GetDicomPackage(), replacing);

        // Three slots shown: position 2 is slot 2, and with slot 3 free the
        // browser stays for the next choice.
        display->FOnChangeLocation(3);
        // The browser was hidden by the first View, so it is brought back before the check that it
        // stays.
        form.OnShowPreselect();
        packagetest::Series second("CT");
        second.Add();
        browser.OnSendToView(second.patient, second.records, 2, false);
        viewer::TyxDicomPackageBasis* beside = packages.GetDicomPackage(2);
        ASSERT_NE(beside, nullptr);
        packages.OnDicomPackageLoaded(beside);
        EXPECT_EQ(display->GetSlot(2)->GetDicomPackage(), beside);
        EXPECT_TRUE(browser.GetWindow().isVisible());

        // Closing a slot deletes its package; closing the last one brings
        // the main form back.
        display->FOnCloseCanvas(1);
        EXPECT_EQ(packages.GetDicomPackage(1), nullptr);
        // Slot 2 still holds a package, so the form stays hidden after the first close.
        EXPECT_FALSE(form.shown);
        display->FOnCloseCanvas(2);
        EXPECT_EQ(packages.GetDicomPackage(2), nullptr);
        EXPECT_TRUE(form.shown);
    }
}

// Looks at the time between the View and the end of loading, when the old package is already freed
// and the new one is not yet in the slot.
TEST(TeqViewerManager, AReplacedSlotHoldsNothingOfTheOldPackageUntilTheNewOneLoads) {
    StartedViewer started;
    ASSERT_EQ(started.Start(), "");
    {
        sources::TeqSourceDicomFileManager& browser = started.Browser();
        sources::TeqDicomPackageManager& packages = started.Packages();
        viewer::TeqShowDicomPackageManager& display = *started.manager->GetShowDicomPackageManager();
        packagetest::Series first("CT");
        for (int i = 0; i < 2; ++i) first.Add().SliceLocation = float(i);
        browser.OnSendToView(first.patient, first.records, 1, false);
        packages.OnDicomPackageLoaded(packages.GetDicomPackage(1));
        // Makes sure that the slot was filled, or finding it empty after the second View would
        // prove nothing.
        ASSERT_NE(display.GetSlot(1)->GetDicomPackage(), nullptr);

        // The old package is freed at once; until the new one has loaded a
        // repaint and a close of the slot must reach nothing of it.
        packagetest::Series again("MR");
        again.Add();
        browser.OnSendToView(again.patient, again.records, 1, false);
        viewer::TyxDicomPackageBasis* replacing = packages.GetDicomPackage(1);
        ASSERT_NE(replacing, nullptr);
        EXPECT_EQ(display.GetSlot(1)->GetDicomPackage(), nullptr);
        EXPECT_EQ(display.GetActive(), nullptr);
        // No result to compare: this call and the next must simply get through a slot without a
        // package and not follow a pointer to the freed one.
        display.GetSlot(1)->Repaint();
        display.GetSlot(1)->StartShow();
        display.FOnCloseCanvas(1);
        EXPECT_EQ(packages.GetDicomPackage(1), replacing) << "closing the emptied slot deleted the package to come";
        EXPECT_TRUE(started.form.shown);

        // The close in between must not have cut the new package off from its slot.
        packages.OnDicomPackageLoaded(replacing);
        EXPECT_EQ(display.GetSlot(1)->GetDicomPackage(), replacing);
        EXPECT_EQ(display.GetActive(), display.GetSlot(1));
    }
}

// A package that completes after another View chose another slot still
// goes to the slot it was made for, and the other one to its own.
TEST(TeqViewerManager, EachPackageGoesToTheSlotItWasMadeFor) {
    // The slot has to be remembered for each package; a single "chosen slot" would be 2 by the
    // time the first package completes.
    StartedViewer started;
    ASSERT_EQ(started.Start(), "");
    {
        sources::TeqSourceDicomFileManager& browser = started.Browser();
        sources::TeqDicomPackageManager& packages = started.Packages();
        viewer::TeqShowDicomPackageManager& display = *started.manager->GetShowDicomPackageManager();
        display.FOnChangeLocation(3);
        packagetest::Series first("CT"), second("MR");
        first.Add();
        second.Add();
        // Both Views are sent before either package is reported as loaded, so the two are under
        // way together.
        browser.OnSendToView(first.patient, first.records, 1, false);
        browser.OnSendToView(second.patient, second.records, 2, false);
        viewer::TyxDicomPackageBasis* left = packages.GetDicomPackage(1);
        viewer::TyxDicomPackageBasis* right = packages.GetDicomPackage(2);
        ASSERT_TRUE(left != nullptr && right != nullptr);
        packages.OnDicomPackageLoaded(left);  // its lookup tables came in last
        EXPECT_EQ(display.GetSlot(1)->GetDicomPackage(), left);
        // Slot 2 was chosen last, yet stays empty until its own package is loaded.
        EXPECT_EQ(display.GetSlot(2)->GetDicomPackage(), nullptr);
        packages.OnDicomPackageLoaded(right);
        EXPECT_EQ(display.GetSlot(2)->GetDicomPackage(), right);
        EXPECT_EQ(display.GetSlot(1)->GetDicomPackage(), left);
    }
}

// Stands in for the localizer window: records what it is told.
struct FakeLocalizerWindow : viewer::LocalizerWindow {
    // Belongs to the test and must outlive the window, which the viewer manager owns.
    std::vector<std::string>* log;
    viewer::TyxMemoryManager* memory = nullptr;
    // Set by SetLocalizerPackage and not cleared by ForgetDicomPackage, so a test that wants to
    // see it set again has to null it itself.
    viewer::TyxDicomPackageBasis* package = nullptr;
    explicit FakeLocalizerWindow(std::vector<std::string>* log) : log(log) {}
    bool IsLocalizerLoaded() override { return package != nullptr; }
    void SetLocalizerPackage(viewer::TyxDicomPackageBasis* p, bool) override {
        package = p;
        log->push_back("package");
    }
    void SetMemoryManager(viewer::TyxMemoryManager* m) override { memory = m; }
    void Show() override { log->push_back("show"); }
    void Close() override { log->push_back("close"); }
    void ClearCanvas() override { log->push_back("clear"); }
    void ForgetDicomPackage(const viewer::TyxDicomPackageBasis* p) override {
        // Logged just for the package this window holds; being told about a different one leaves
        // no trace.
        if (p == package) log->push_back("forget");
    }
};

// Follows the localizer through its calls in order: closed before a View, shown after it, told of
// a new scout, cleared, and made to forget a package before that is freed. The log is emptied
// between steps, so each comparison covers one action.
TEST(TeqViewerManager, TheLocalizerIsMadeWithItsWindowAndFollowsTheView) {
    // Declared before the viewer, so timers started by the viewer run on this clock and end before
    // it does.
    platform::ManualClock clock;
    StartedViewer started;
    // Both window makers are set before Start, because Initialization is what calls them.
    sources::UserInterfaceComponent::CurrentMaker() = [] { return std::make_unique<FakeUserInterfaceComponent>(); };
    std::vector<std::string> log;
    FakeLocalizerWindow* window = nullptr;
    TeqViewerManager::SetLocalizerWindowMaker([&] {
        auto made = std::make_unique<FakeLocalizerWindow>(&log);
        // Ownership goes to the manager; this plain pointer is for looking at the window and is
        // valid while the manager lives.
        window = made.get();
        return made;
    });
    ASSERT_EQ(started.Start(), "");
    {
        TeqViewerManager& manager = *started.manager;
        ASSERT_NE(manager.GetLocalizer(), nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->memory, manager.GetMemoryManager());
        sources::TeqSourceDicomFileManager& browser = *manager.GetSourceManager();
        viewer::TeqShowDicomPackageManager& display = *manager.GetShowDicomPackageManager();

        // Slices with two scouts: the slot shows them and the localizer
        // gets the package.
        packagetest::Series series("CT");
        // Four slices and two scouts in one series; the scouts are told apart by their image type
        // and counted as localizers below.
        for (int i = 0; i < 4; ++i) series.Add().SliceLocation = float(i);
        for (int i = 0; i < 2; ++i) series.Add().ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
        browser.OnBeforeSendToView();
        EXPECT_EQ(log, std::vector<std::string>{"close"});
        browser.OnSendToView(series.patient, series.records, 1, false);
        // The cast is unchecked and relies on the View having been sent without MPR.
        auto* package = static_cast<viewer::TyxDicomPackageUsual*>(manager.GetDicomPackageManager()->GetDicomPackage(1));
        ASSERT_NE(package, nullptr);
        ASSERT_EQ(package->GetLocalizerCount(), 2);
        manager.GetDicomPackageManager()->OnDicomPackageLoaded(package);
        // The load alone does not show the localizer; the slot passes it on when its show interval
        // has run out.
        clock.Advance(viewer::TyxShowDicomPackage::kShowInterval);
        EXPECT_EQ(window->package, package);
        EXPECT_EQ(log.back(), "show");

        // Another scout chosen in the window: the memory manager loads it.
        const int32_t other = 1 - package->GetCurrentLocalizer();
        // With two scouts, 1 minus the current index is the other one: 0 gives 1 and 1 gives 0.
        // Its null buffer on the next line shows that just the current scout had been loaded.
        viewer::TyxPixelsBuffer* pixels = package->GetLocalizerObject(other)->GetShowPort()->GetPixelsBuffer();
        ASSERT_EQ(pixels->GetMainBuffer(), nullptr);
        package->SetCurrentLocalizer(other);
        // Comes after the change of scout: the refresh loads whichever one is current when it
        // runs.
        window->OnRefreshMemory();
        EXPECT_NE(pixels->GetMainBuffer(), nullptr) << "the chosen scout was not loaded";

        // A line dragged to a slice: the active slot goes there.
        window->OnSliceSelected(3);
        // Slice 3 is the last of the four, as the index starts at 0.
        EXPECT_EQ(package->GetNavigator()->GetCurrentIndex(), 3);

        // The Localizer action: the window's canvas cleared, the chosen
        // series' images become the slot package's scouts and, once loaded,
        // the localizer's.
        log.clear();
        browser.OnClearLocalizer();
        EXPECT_EQ(log, std::vector<std::string>{"clear"});
        packagetest::Series scout("CT");
        scout.Add().ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
        browser.OnSendToLocalizer(scout.patient, scout.records, 1);
        // The count falls from 2 to 1, so the new scout replaces the old ones; adding it would
        // give 3.
        ASSERT_EQ(package->GetLocalizerCount(), 1);
        // Nulled by hand, so that finding the package here again proves a new SetLocalizerPackage.
        window->package = nullptr;
        // Two waits, one after the other: 50 ms for the work the action started, then a full show
        // interval.
        clock.Advance(50);
        clock.Advance(viewer::TyxShowDicomPackage::kShowInterval);
        EXPECT_EQ(window->package, package);
        EXPECT_EQ(log.back(), "show");

        // The last slot closed: the localizer lets go of its package before
        // it is freed, and goes with the tool windows.
        log.clear();
        display.FOnCloseCanvas(1);
        // The order counts: "forget" after the package was freed would come too late.
        EXPECT_EQ(log, (std::vector<std::string>{"forget", "close"}));

        // A slot given another series lets go of the old package; so does
        // the localizer that holds it.
        packagetest::Series shown("CT");
        shown.Add();
        // One slice and one scout are enough for the localizer to get the package again.
        shown.Add().ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
        browser.OnSendToView(shown.patient, shown.records, 1, false);
        manager.GetDicomPackageManager()->OnDicomPackageLoaded(manager.GetDicomPackageManager()->GetDicomPackage(1));
        clock.Advance(viewer::TyxShowDicomPackage::kShowInterval);
        ASSERT_EQ(window->package, manager.GetDicomPackageManager()->GetDicomPackage(1));
        log.clear();
        packagetest::Series next("CT");
        next.Add();
        browser.OnSendToView(next.patient, next.records, 1, false);
        // There is no "close" here: the slot is being refilled, so the tool windows are not sent
        // away.
        EXPECT_EQ(log, std::vector<std::string>{"forget"});
    }
}

}  // namespace
