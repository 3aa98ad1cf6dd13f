#pragma once
// The two companions of the package display manager.
//
// TiwShowDPOnCanvasAnalyzer works out which of the four viewing slots the
// screen layout shows (a window of consecutive slots from the first shown
// one), and describes it in two texts of four characters:
//   shown mask  per slot: '0' when not shown or empty, else the digit of its
//               place in the window ('1'..'4');
//   state mask  per window place: '1' when the slot there is shown, busy and
//               its package's modality is in the package's list.
// The first shown slot is worked out again by the next Refresh after the
// layout's slot count or the active slot moved it out of date.
//
// TiwNotActiveSDPProcessing keeps the shown busy slots other than the active
// one, and sets things on every slot other than the active one.
#include <array>
#include <cstdint>
#include <string>

#include "platform/EventClosure.h"

namespace viewer {

class TyxDicomPackageBasis;
class TyxShowDicomPackage;

class TiwShowDPOnCanvasAnalyzer {
public:
    static constexpr int32_t kCount = 4;

    void SetShowDicomPackages(TyxShowDicomPackage* first, TyxShowDicomPackage* second, TyxShowDicomPackage* third,
                              TyxShowDicomPackage* fourth);
    // Answers the number of slots the layout shows.
    int32_t SetLocation(int32_t location);
    int32_t GetCountShown() const { return FCountShown(FLocation); }
    void SetActive(int32_t slot);
    int32_t GetLastShown() const { return GetCountShown() + FFirstShown - 1; }
    // The shown mask, then the state mask.
    void Refresh();
    // The slot to activate after the active one was emptied: the first busy
    // slot of the window, else the first busy slot; 0 when none is busy.
    int32_t GetNextActive() const;
    bool IsAllShownBusy() const;

    // Worked out anew when a layout change or an activation left it open,
    // so a View pressed right after one names a slot that is shown.
    int32_t GetFirstShown() const { return FFirstShown == -1 ? FCalculateFirstShown() : FFirstShown; }
    int32_t GetLocation() const { return FLocation; }
    int32_t GetActive() const { return FActive; }
    const std::string& GetShownMask() const { return FShown; }
    const std::string& GetStateMask() const { return FState; }

    // Slots shown by a layout: 0 one, 1 and 2 two, 3 to 5 three, any other four.
    static int32_t FCountShown(int32_t location);

private:
    std::string FBusyMask() const;
    int32_t FFirstBusy() const;
    int32_t FLastBusy() const;
    int32_t FCalculateFirstShown() const;
    std::string FShownMask();
    std::string FStateMask() const;

    int32_t FLocation = 0;
    int32_t FFirstShown = 1;
    std::array<TyxShowDicomPackage*, kCount> FSlots{};
    int32_t FActive = 1;
    std::string FState = "0000";
    std::string FShown = "0000";
};

class TiwNotActiveSDPProcessing {
public:
    void SetShowDicomPackages(TyxShowDicomPackage* first, TyxShowDicomPackage* second, TyxShowDicomPackage* third,
                              TyxShowDicomPackage* fourth);
    // Both rebuild the lists of the other shown busy slots.
    void SetActiveShowDicomPackage(TyxShowDicomPackage* active);
    void SetMask(const std::string& shownMask);

    // The other shown busy slots in slot order, then nulls.
    TyxDicomPackageBasis* GetDicomPackage1() const { return FPackages[0]; }
    TyxDicomPackageBasis* GetDicomPackage2() const { return FPackages[1]; }
    TyxDicomPackageBasis* GetDicomPackage3() const { return FPackages[2]; }
    TyxShowDicomPackage* GetShowDicomPackage1() const { return FShowPackages[0]; }
    TyxShowDicomPackage* GetShowDicomPackage2() const { return FShowPackages[1]; }
    TyxShowDicomPackage* GetShowDicomPackage3() const { return FShowPackages[2]; }

    // On every busy slot other than the active one.
    void SetActive(bool active);
    // On every slot other than the active one.
    void SetCanvasActive(bool active);
    // The closure of every slot other than the active one; an unset one clears it.
    void SetOnActivate(const platform::EventClosure<int32_t>& closure);
    void SetOnHidePreselect(const platform::EventClosure<>& closure);
    void SetOnImageChanged(const platform::EventClosure<>& closure);
    // The shown busy slots other than the active one: StartShow, Repaint,
    // and their frames unmarked.
    void RepaintShown();
    // The shown busy slots other than the active one redraw their cells as they are.
    void RedrawShown();

private:
    void FRefreshLists();
    template <class Action>
    void FForOthers(Action action);

    std::array<TyxDicomPackageBasis*, 4> FPackages{};
    std::array<TyxShowDicomPackage*, 4> FShowPackages{};
    TyxShowDicomPackage* FActive = nullptr;
    std::array<TyxShowDicomPackage*, 4> FSlots{};
    std::string FMask = "0000";
};

}  // namespace viewer
