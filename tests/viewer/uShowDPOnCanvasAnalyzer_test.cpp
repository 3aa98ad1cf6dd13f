/*
 * Checks how four slots map onto the cells of a screen layout, and how the slots other than the
 * active one are listed. The analyzer is given its slots once, then a location and an active slot;
 * Refresh turns these and the slots' current packages into two masks. In the shown mask the
 * position is the slot and the digit its cell, in the state mask the position is the cell. The
 * companion class reads a mask of the first kind together with the active slot.
 */
#include "viewer/slots/uShowDPOnCanvasAnalyzer.h"

#include <gtest/gtest.h>

#include "tests/viewer/SlotFakes.h"

using namespace slottest;

namespace {

class Analyzer : public ToolTest {
protected:
    TyxShowDicomPackage slots[4] = {TyxShowDicomPackage(1), TyxShowDicomPackage(2), TyxShowDicomPackage(3),
                                    TyxShowDicomPackage(4)};
    PackageMaker packages{&screen, &maker};
    TiwShowDPOnCanvasAnalyzer analyzer;
    TiwNotActiveSDPProcessing others;

    void SetUp() override {
        analyzer.SetShowDicomPackages(&slots[0], &slots[1], &slots[2], &slots[3]);
        others.SetShowDicomPackages(&slots[0], &slots[1], &slots[2], &slots[3]);
    }
    // busy: "1010" puts a CT package into slots 1 and 3; 'o' an "OT" one.
    void Fill(const std::string& busy) {
        // Needs at least four characters; one other than 0, 1 or o leaves its slot as it was.
        for (size_t i = 0; i < 4; ++i) {
            if (busy[i] == '0') slots[i].SetDicomPackage(nullptr);
            if (busy[i] == '1') slots[i].SetDicomPackage(packages.Make("CT"));
            if (busy[i] == 'o') slots[i].SetDicomPackage(packages.Make("OT"));
        }
    }
};

TEST_F(Analyzer, MasksOverLayoutsBusySetsAndActiveSlots) {
    struct Case {
        int32_t location;
        const char* busy;
        int32_t active;
        int32_t first;
        const char* shown;
        const char* state;
        int32_t next;
        bool allBusy;
    };
    // Traced for the third row: location 1 gives two cells, the window covers slots 2 and 3, and
    // slot 2 is empty. Slot 3 sits in cell 2, hence "0020" and "0100", and as the first busy slot
    // shown it is also the next active one. In the "1o11" row the OT package counts as shown and
    // busy, yet its cell reads 0 in the state mask.
    const Case cases[] = {
        {0, "1111", 3, 3, "0010", "1000", 3, true},
        {7, "1111", 1, 1, "1234", "1111", 1, true},
        {1, "1010", 3, 2, "0020", "0100", 3, false},
        {2, "1111", 4, 3, "0012", "1100", 3, true},
        {0, "0000", 1, 1, "0000", "0000", 0, false},
        {8, "0000", 2, 1, "0000", "0000", 0, false},
        {4, "1o11", 2, 2, "0123", "0110", 2, true},
        {-1, "1100", 2, 1, "1200", "1100", 1, false},
        {5, "0001", 4, 2, "0003", "0010", 4, false},
    };
    for (const Case& c : cases) {
        TiwShowDPOnCanvasAnalyzer fresh;
        fresh.SetShowDicomPackages(&slots[0], &slots[1], &slots[2], &slots[3]);
        Fill(c.busy);
        fresh.SetLocation(c.location);
        fresh.SetActive(c.active);
        fresh.Refresh();
        const std::string name = std::to_string(c.location) + " " + c.busy + " " + std::to_string(c.active);
        EXPECT_EQ(fresh.GetFirstShown(), c.first) << name;
        EXPECT_EQ(fresh.GetShownMask(), c.shown) << name;
        EXPECT_EQ(fresh.GetStateMask(), c.state) << name;
        EXPECT_EQ(fresh.GetNextActive(), c.next) << name;
        EXPECT_EQ(fresh.IsAllShownBusy(), c.allBusy) << name;
    }
}

TEST_F(Analyzer, FirstShownIsKeptWhileTheSlotCountStays) {
    Fill("1111");
    EXPECT_EQ(analyzer.SetLocation(1), 2);
    analyzer.SetActive(4);
    analyzer.Refresh();
    EXPECT_EQ(analyzer.GetFirstShown(), 3);
    analyzer.SetActive(3);  // inside the window: kept
    EXPECT_EQ(analyzer.SetLocation(2), 2);
    analyzer.Refresh();
    EXPECT_EQ(analyzer.GetFirstShown(), 3);
    // Three cells starting at slot 3 would run past slot 4, so the first shown slot moves back to
    // 2 at once, without Refresh.
    EXPECT_EQ(analyzer.SetLocation(3), 3);
    EXPECT_EQ(analyzer.GetFirstShown(), 2) << "a View pressed before the next refresh names a shown slot";
    analyzer.Refresh();
    EXPECT_EQ(analyzer.GetFirstShown(), 2);
}

TEST_F(Analyzer, OtherSlotsListTheShownBusyOnesAfterTheActive) {
    Fill("1110");
    others.SetActiveShowDicomPackage(&slots[1]);
    others.SetMask("1230");
    EXPECT_EQ(others.GetDicomPackage1(), slots[0].GetDicomPackage());
    EXPECT_EQ(others.GetDicomPackage2(), slots[2].GetDicomPackage());
    EXPECT_EQ(others.GetDicomPackage3(), nullptr);
    EXPECT_EQ(others.GetShowDicomPackage2(), &slots[2]);
    others.SetMask("0120");  // slot 1 not shown
    EXPECT_EQ(others.GetShowDicomPackage1(), &slots[2]);
    EXPECT_EQ(others.GetShowDicomPackage2(), nullptr);

    Counter activations;
    struct Listener {
        Counter* counter;
        void On(int32_t) { ++counter->count; }
    } listener{&activations};
    others.SetOnActivate(platform::EventClosure<int32_t>::Of<&Listener::On>(&listener));
    for (auto& slot : slots) slot.OnActivate(slot.GetSlotNumber());
    EXPECT_EQ(activations.count, 3);  // every slot but the active one, empty or not
    others.SetOnActivate({});
    for (auto& slot : slots) slot.OnActivate(slot.GetSlotNumber());
    EXPECT_EQ(activations.count, 3);
}

}  // namespace
