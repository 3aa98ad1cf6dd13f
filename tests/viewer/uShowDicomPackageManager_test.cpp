/*
 * Drives the display manager through its host events and checks which slot ends up active, what
 * gets published and how the frame memory is divided. Fakes for the host, the cursor, the loading
 * cover and the localizer window write into one log, so a test can clear it, fire an event and
 * read what followed. Packages mostly go in through Show, which also lets the show timer run;
 * toolbar, canvas and layout actions are fired through the host's closures. The manager has to be
 * destroyed before the packages it was shown, since its slots point at them.
 */
#include "viewer/slots/uShowDicomPackageManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/viewer/SlotFakes.h"
#include "viewer/packages/uMemoryManager.h"

using namespace slottest;

namespace {

class RecordingCover : public TyxLoadingCover, public Recorder {
public:
    explicit RecordingCover(Log* log) : Recorder(log, "Loading") {}
    void Hide() override { Push("Hide"); }
    void SetCaption(const std::string& caption) override { Push("SetCaption", caption); }
};

// The events of the display manager, into the log.
struct ManagerEvents : Recorder {
    explicit ManagerEvents(Log* log) : Recorder(log, "Manager") {}
    void StateChanged(int32_t location, const std::string& mask) { Push("OnCanvasStateChanged", location, mask); }
    // Records the pointer without freeing the package: PackageMaker still owns it, and TearDown
    // takes it out of the memory manager later.
    void Delete(TyxDicomPackageBasis* package) {
        Push("OnDeleteDicomPackage");
        Deleted.push_back(package);
    }
    void Closed() { Push("OnCanvasClosed"); }
    std::vector<TyxDicomPackageBasis*> Deleted;
};

class DisplayManager : public ToolTest {
protected:
    HostUserInterface host{&log};
    FakeCursor cursor{&log};
    RecordingCover cover{&log};
    // A fixed reading of 400 MiB for both values keeps the tests independent of the memory of the
    // machine they run on.
    TyxMainMemoryManager memory{[] { return TyxMemoryStatus{int64_t{400} << 20, int64_t{400} << 20}; }};
    FakeLocalizerWindow* localizerWindow = nullptr;
    std::unique_ptr<TurOldLocolizerObject> localizer;
    PackageMaker packages{&screen, &maker};
    std::unique_ptr<TeqShowDicomPackageManager> manager;
    ManagerEvents events{&log};

    void SetUp() override {
        memory.Initialization(0);
        auto window = std::make_unique<FakeLocalizerWindow>(&log);
        localizerWindow = window.get();
        localizer = std::make_unique<TurOldLocolizerObject>(std::move(window));
        manager = std::make_unique<TeqShowDicomPackageManager>(
            TeqShowDicomPackageManager::Services{&host, &memory, localizer.get(), &cover, &cursor});
        manager->Initialization();
        manager->OnCanvasStateChanged.Set<&ManagerEvents::StateChanged>(&events);
        manager->OnDeleteDicomPackage.Set<&ManagerEvents::Delete>(&events);
        manager->OnCanvasClosed.Set<&ManagerEvents::Closed>(&events);
    }
    void TearDown() override {
        // The manager goes before its packages leave the memory manager, so no slot can ask for
        // frames of a package that is no longer looked after.
        manager.reset();
        for (auto& package : packages.Packages) memory.RemoveDicomPackage(package.get());
    }
    // Shows a package and lets the show timer fire.
    TyxDicomPackageUsual* Show(int32_t slot, const std::string& modality = "CT", int32_t scouts = 0) {
        // Three images plus the scouts, so the last index of a package without scouts is 2.
        TyxDicomPackageUsual* package = packages.Make(modality, 3, scouts);
        manager->ShowDicomPackage(package, slot);
        clock.Advance(TyxShowDicomPackage::kShowInterval);
        return package;
    }
    // The frame memory the package holds.
    static int64_t held(TyxDicomPackageBasis* package) {
        // Sums what the buffers hold at this moment, so expectations built on it follow frames
        // that were freed or loaded since. An image without a buffer adds nothing.
        int64_t bytes = 0;
        for (int32_t i = 0; i < package->GetImageCount(); ++i)
            if (TyxPixelsBuffer* buffer = package->GetImage(i)->GetShowPort()->GetPixelsBuffer())
                bytes += int64_t(buffer->GetHeldMemorySize());
        return bytes;
    }
    // What the main manager has charged against its budget; compared with held() it reveals frames
    // counted twice or never given back.
    int64_t Counted() const { return memory.GetBudget() - memory.GetAvailable(); }
    int64_t Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
    bool Has(const std::string& entry) const { return Count(entry) > 0; }
};

TEST_F(DisplayManager, ShowingInAnotherSlotActivatesItAndPublishesOnce) {
    Show(1);
    log.clear();
    // The layout starts at location 0 with one cell, so slot 2 takes over that cell: it becomes
    // the first shown slot, and the mask reads "1000" because it goes by cell and not by slot
    // number.
    TyxDicomPackageUsual* second = Show(2);
    EXPECT_EQ(manager->GetActive(), manager->GetSlot(2));
    EXPECT_EQ(manager->GetSlot(2)->GetDicomPackage(), second);
    EXPECT_TRUE(Has("Host.SetUsualCanvas(2)"));
    EXPECT_TRUE(Has("Canvas.SetMatrix(1,1,1)"));
    EXPECT_EQ(Count("Manager.OnCanvasStateChanged(0,\"1000\")"), 1);
    // The count above pins the published arguments; this one rules out a second event with another
    // mask.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& e) { return e.rfind("Manager.OnCanvasStateChanged", 0) == 0; }),
              1);
    EXPECT_TRUE(Has("Loading.Hide()"));
    for (int32_t n : {1, 3, 4}) EXPECT_TRUE(manager->GetSlot(n)->OnActivate.IsSet()) << n;
    EXPECT_EQ(manager->GetCanvasMask(), "1000");
    EXPECT_EQ(manager->GetFirstShownCanvas(), 2);
}

TEST_F(DisplayManager, LocalizerMenuFollowsTheScouts) {
    Show(1, "CT", 0);
    EXPECT_FALSE(Has("General.SetLocalizerEnabled(true)"));
    log.clear();
    Show(2, "CT", 2);
    EXPECT_TRUE(Has("General.SetLocalizerEnabled(true)"));
    EXPECT_TRUE(Has("Localizer.Close()"));
    // A press makes the other slot active: Localizer follows its scouts.
    for (const auto& [slot, enabled] : {std::pair{1, "false"}, std::pair{2, "true"}}) {
        log.clear();
        host.Host.Manager(slot)->OnActivate();
        ASSERT_EQ(manager->GetActive(), manager->GetSlot(slot));
        EXPECT_TRUE(Has(std::string("General.SetLocalizerEnabled(") + enabled + ")")) << slot;
    }
}

TEST_F(DisplayManager, MPRPackageGetsAnMPRFrameWithThreeCells) {
    // This package is owned by the test body and dies before TearDown runs, so the manager is
    // reset and the package taken out of the memory manager at the end of the body.
    auto package = std::make_unique<TyxDicomPackageMPR>(&screen, nullptr, &maker);
    packagetest::Series series("CT");
    for (int32_t i = 0; i < 12; ++i) series.Add(1, 8, 6, 2).ImagePosition[2] = float(i) * 2.5f;
    packagetest::Load(*package, series);
    manager->ShowDicomPackage(package.get(), 3);
    // The frame is chosen from the kind of package within the call, with no clock step. Its three
    // cells sit in a 2 by 2 matrix.
    EXPECT_TRUE(Has("Host.SetMPRCanvas(3)"));
    EXPECT_TRUE(Has("Canvas.SetMatrix(2,2,3)"));
    EXPECT_FALSE(Has("General.SetLocalizerEnabled(true)"));
    EXPECT_EQ(host.Host.Manager(3)->GetKind(), SlotFrame::kMPR);
    manager.reset();
    memory.RemoveDicomPackage(package.get());
}

TEST_F(DisplayManager, APressInAnotherBusySlotActivatesItWithoutPublishing) {
    Show(1);
    auto mpr = std::make_unique<TyxDicomPackageMPR>(&screen, nullptr, &maker);
    packagetest::Series series("CT");
    for (int32_t i = 0; i < 12; ++i) series.Add(1, 8, 6, 2).ImagePosition[2] = float(i) * 2.5f;
    packagetest::Load(*mpr, series);
    manager->ShowDicomPackage(mpr.get(), 2);
    log.clear();
    host.Host.Manager(1)->OnActivate();  // a press in slot 1's canvas
    EXPECT_EQ(manager->GetActive(), manager->GetSlot(1));
    EXPECT_TRUE(Has("Loading.SetCaption(\"View\")"));
    EXPECT_FALSE(std::any_of(log.begin(), log.end(),
                             [](const std::string& e) { return e.rfind("Manager.OnCanvasStateChanged", 0) == 0; }));
    log.clear();
    host.Host.Manager(2)->OnActivate();
    EXPECT_EQ(manager->GetActive(), manager->GetSlot(2));
    EXPECT_TRUE(Has("Loading.SetCaption(\"MPR\")"));
    // An empty slot's frame takes nothing.
    manager->FOnActivateSlot(4);
    EXPECT_EQ(manager->GetActive(), manager->GetSlot(2));
    manager.reset();
    memory.RemoveDicomPackage(mpr.get());
}

TEST_F(DisplayManager, ClosingTheLastBusySlotWhileItsCineRuns) {
    TyxDicomPackageUsual* package = Show(1);
    host.Cinemator.OnResume();
    ASSERT_TRUE(manager->GetSlot(1)->GetCinematorInterface().IsRunning());
    clock.Advance(200);
    log.clear();
    // For a slot that holds a package this event closes it.
    host.Host.OnActivateCanvas(1);
    EXPECT_EQ(manager->GetActive(), nullptr);
    EXPECT_EQ(manager->GetSlot(1)->GetDicomPackage(), nullptr);
    EXPECT_EQ(events.Deleted, std::vector<TyxDicomPackageBasis*>{package});
    const auto deleted = std::find(log.begin(), log.end(), "Manager.OnDeleteDicomPackage()");
    const auto closed = std::find(log.begin(), log.end(), "Manager.OnCanvasClosed()");
    // If the delete entry were missing, its iterator would be end() and this comparison would
    // fail. A missing closed entry would pass here, so the next line checks for it separately.
    EXPECT_LT(deleted, closed);
    EXPECT_NE(closed, log.end());
    EXPECT_FALSE(std::any_of(log.begin(), log.end(),
                             [](const std::string& e) { return e.rfind("Manager.OnCanvasStateChanged", 0) == 0; }));
    EXPECT_FALSE(manager->GetSlot(1)->GetCinematorInterface().IsRunning());
    log.clear();
    // A cine or show timer left behind by the close would write into the log within this second.
    clock.Advance(1000);
    EXPECT_TRUE(log.empty());
}

TEST_F(DisplayManager, ClosingTheLastBusySlotWithoutTheClosedEventLeavesNoActiveSlot) {
    // With no listener for the closed event the manager itself must still drop the active slot.
    manager->OnCanvasClosed.Clear();
    Show(1);
    host.Host.OnActivateCanvas(1);
    EXPECT_EQ(manager->GetActive(), nullptr);
    manager->SetActiveEnabled(false);  // nothing while no slot is active
    EXPECT_FALSE(Has("Cursor.SetCursor(14)"));
}

TEST_F(DisplayManager, ClosingTheActiveSlotActivatesAnotherShownBusySlot) {
    // Location 1 shows two cells, so slot 1 is still on screen and can take over when slot 2
    // closes. The new mask "1000" has slot 1 in the first cell and nothing in the second.
    host.General.OnChangeLocation(1);
    Show(1);
    Show(2);
    log.clear();
    host.Host.OnActivateCanvas(2);
    EXPECT_EQ(manager->GetActive(), manager->GetSlot(1));
    EXPECT_TRUE(Has("Manager.OnCanvasStateChanged(1,\"1000\")"));
    EXPECT_FALSE(Has("Manager.OnCanvasClosed()"));
}

// A slot closed by its Close button while another one is active: the
// active slot keeps its tools, so its navigator still steps it and the tool
// bar's commands still reach it.
TEST_F(DisplayManager, ClosingAnotherSlotLeavesTheActiveSlotsToolsBound) {
    host.General.OnChangeLocation(1);
    // Slot 2 is filled first so that slot 1, shown last, is the active one when slot 2 closes.
    Show(2);
    TyxDicomPackageUsual* first = Show(1);
    host.Host.OnActivateCanvas(2);
    ASSERT_EQ(manager->GetActive(), manager->GetSlot(1));
    EXPECT_EQ(manager->GetSlot(2)->GetDicomPackage(), nullptr);
    EXPECT_TRUE(host.General.OnShowLocalizer.IsSet());
    EXPECT_TRUE(host.General.OnReset.IsSet());
    ASSERT_TRUE(host.Navigator.OnLast.IsSet());
    host.Navigator.OnLast();
    EXPECT_EQ(first->GetNavigator()->GetCurrentIndex(), 2);
}

TEST_F(DisplayManager, LinkSharesTheBudgetAndALayoutChangeEndsIt) {
    host.General.OnChangeLocation(1);
    TyxDicomPackageUsual* first = Show(1);
    TyxDicomPackageUsual* second = Show(2);
    const int64_t full = memory.GetBudget();
    // The main manager counts the frames of the packages it looks after.
    ASSERT_GT(held(first) + held(second), 0);
    EXPECT_EQ(memory.GetAvailable(), full - held(first) - held(second));
    EXPECT_TRUE(Has("General.SetLinkEnabled(true)"));
    host.General.OnLink(true);
    // Slot 1 is the only other busy slot shown, so one slave is created and the second place stays
    // null. The active slot 2 stays with the main manager.
    ASSERT_NE(manager->GetSlaveMemoryManager(0), nullptr);
    EXPECT_EQ(manager->GetSlaveMemoryManager(1), nullptr);
    EXPECT_EQ(memory.GetBudget(), full / 2);
    EXPECT_EQ(manager->GetSlaveMemoryManager(0)->GetBudget(), full / 2);
    EXPECT_TRUE(manager->GetSlot(1)->GetNavigatorInterface().IsLinked());
    EXPECT_EQ(log.back(), "General.SetLink(true)");
    EXPECT_EQ(memory.GetAvailable(), full / 2 - held(second)) << "the first slot's frames are the slave's";
    EXPECT_EQ(manager->GetSlaveMemoryManager(0)->GetAvailable(), full / 2 - held(first));

    log.clear();
    host.General.OnChangeLocation(2);
    // Ending the link has to restore both the halved budget and the count of slot 1's frames,
    // which the slave had taken over.
    EXPECT_FALSE(manager->IsLinked());
    EXPECT_EQ(memory.GetBudget(), full);
    EXPECT_EQ(memory.GetAvailable(), full - held(first) - held(second))
        << "the main manager gets back what the slave freed";
    EXPECT_FALSE(manager->GetSlot(1)->GetNavigatorInterface().IsLinked());
    EXPECT_TRUE(Has("General.SetLink(false)"));
    EXPECT_TRUE(Has("Host.SetLocation(2)"));
}

// A package replaced in a slot that is not the active one is freed before
// its successor has loaded: the link pressed meanwhile must leave it out.
TEST_F(DisplayManager, AForgottenPackageLeavesTheOtherSlotsListsBeforeItIsFreed) {
    host.General.OnChangeLocation(3);
    Show(1);
    TyxDicomPackageUsual* second = Show(2);
    Show(3);
    ASSERT_EQ(manager->GetNotActiveProcessor().GetDicomPackage2(), second);
    log.clear();
    // The order matters: the manager forgets the pointer, the memory manager drops the package,
    // and only then is it freed.
    manager->ForgetDicomPackage(second);
    for (auto& package : packages.Packages)
        if (package.get() == second) {
            memory.RemoveDicomPackage(package.get());
            package.reset();
        }
    EXPECT_EQ(manager->GetNotActiveProcessor().GetDicomPackage2(), nullptr);
    EXPECT_EQ(manager->GetNotActiveProcessor().GetShowDicomPackage2(), nullptr);
    // Slot 1 is still there to link with slot 3, so the button stays enabled and the link makes a
    // single slave.
    EXPECT_TRUE(Has("General.SetLinkEnabled(true)"));
    host.General.OnLink(true);
    EXPECT_NE(manager->GetSlaveMemoryManager(0), nullptr);
    EXPECT_EQ(manager->GetSlaveMemoryManager(1), nullptr);
    host.General.OnLink(false);
    EXPECT_FALSE(manager->IsLinked());
}

// A package that has loaded while the link is on is shown with the Link
// button off: the link ends there, and its slave frees only the frames of
// the package it was given, not those of the slot that is active by then.
TEST_F(DisplayManager, APackageShownWhileLinkedEndsTheLinkAndTheCountsHold) {
    host.General.OnChangeLocation(6);
    TyxDicomPackageUsual* first = Show(1);
    TyxDicomPackageUsual* second = Show(2);
    host.General.OnLink(true);
    ASSERT_TRUE(manager->IsLinked());
    TyxDicomPackageUsual* third = Show(3);
    EXPECT_FALSE(manager->IsLinked());
    EXPECT_EQ(Counted(), held(first) + held(second) + held(third));
    // The link has already ended here, so releasing the button must not move the count again.
    host.General.OnLink(false);
    EXPECT_EQ(Counted(), held(first) + held(second) + held(third));
    // Guards the sums above: with no frames held for slot 2 they could match without showing that
    // its share is still counted.
    ASSERT_GT(held(second), 0);
}

// A slot served by a slave whose package has left the other slots' lists
// (the layout no longer shows it) gets the main manager back when the link
// ends, so showing it again reaches no freed slave.
TEST_F(DisplayManager, EverySlotASlaveServedGetsTheMainManagerBack) {
    host.General.OnChangeLocation(1);
    TyxDicomPackageUsual* first = Show(1);
    TyxDicomPackageUsual* second = Show(2);
    host.General.OnLink(true);
    ASSERT_NE(manager->GetSlaveMemoryManager(0), nullptr);
    // In the two-cell layout slot 3 moves the window to slots 2 and 3, so slot 1, which the slave
    // served, is hidden.
    TyxDicomPackageUsual* third = Show(3);
    host.General.OnLink(false);
    host.General.OnChangeLocation(6);  // every slot shown and started again
    host.Host.Manager(1)->OnActivate();
    ASSERT_EQ(manager->GetActive(), manager->GetSlot(1));
    host.Navigator.OnLast();
    EXPECT_EQ(first->GetNavigator()->GetCurrentIndex(), 2);
    // Slot 1's step to its last image has to reach the main manager, which then has first as its
    // current package.
    EXPECT_EQ(memory.GetCurrentPackage(), first);
    EXPECT_EQ(Counted(), held(first) + held(second) + held(third));
}

TEST_F(DisplayManager, ActiveEnabledSavesAndRestoresTheScreenCursor) {
    Show(1);
    log.clear();
    manager->SetActiveEnabled(true);
    EXPECT_EQ(log.back(), "Cursor.SetCursor(0)") << "nothing saved: the default cursor";
    // The fake now reports 5 as the screen cursor; disabling saves it before setting 14, and
    // enabling puts it back.
    cursor.Current = 5;
    manager->SetActiveEnabled(false);
    EXPECT_TRUE(Has("Cursor.SetCursor(14)"));
    manager->SetActiveEnabled(true);
    EXPECT_EQ(log.back(), "Cursor.SetCursor(5)");
}

TEST_F(DisplayManager, TheLocalizerInvertFlipsTheScoutsInversion) {
    TyxDicomProcessingUsual geometry(4, 4, false);
    // The window hands over a geometry and the handler flips its flag; two calls prove a toggle
    // and not a fixed value.
    localizerWindow->OnInvert(&geometry);
    EXPECT_TRUE(geometry.GetInvert());
    localizerWindow->OnInvert(&geometry);
    EXPECT_FALSE(geometry.GetInvert());
}

}  // namespace
