/*
 * Keeps a window of consecutive slots around the active one, describes it as text masks, and
 * applies settings to the slots that are not active. Layout and activation changes only set the
 * first shown slot to -1; Refresh then chooses it again, builds the shown mask and derives the
 * state mask from that. The second class reads a mask of the same form, where '0' leaves a slot
 * out. Slots are numbered from 1 while arrays and masks are indexed from 0, which explains the i -
 * 1 throughout.
 */
#include "viewer/slots/uShowDPOnCanvasAnalyzer.h"

#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uShowDicomPackage.h"

namespace viewer {

namespace {

// A null slot counts as empty, so after a true answer both the slot and its package can be
// dereferenced.
bool IsBusy(TyxShowDicomPackage* slot) { return slot != nullptr && slot->GetDicomPackage() != nullptr; }

}  // namespace

// The analyzer.

void TiwShowDPOnCanvasAnalyzer::SetShowDicomPackages(TyxShowDicomPackage* first, TyxShowDicomPackage* second,
                                                     TyxShowDicomPackage* third, TyxShowDicomPackage* fourth) {
    FSlots = {first, second, third, fourth};
}

int32_t TiwShowDPOnCanvasAnalyzer::FCountShown(int32_t location) {
    if (location == 0) return 1;
    if (location == 1 || location == 2) return 2;
    if (location >= 3 && location <= 5) return 3;
    return 4;
}

int32_t TiwShowDPOnCanvasAnalyzer::SetLocation(int32_t location) {
    // Counts are compared, not layouts: going from 1 to 2 shows two slots both times and keeps the
    // window, while 1 to 3 needs a new one.
    if (FCountShown(FLocation) != FCountShown(location)) FFirstShown = -1;
    FLocation = location;
    return GetCountShown();
}

void TiwShowDPOnCanvasAnalyzer::SetActive(int32_t slot) {
    FActive = slot;
    if (slot < FFirstShown) FFirstShown = -1;
    // With first 2 and two slots shown the last is 3, so activating 4 drops the window and
    // activating 3 keeps it.
    if (GetLastShown() < FActive) FFirstShown = -1;
}

// Asks the slots on every call, so it can be newer than FShown, which changes only in Refresh.
std::string TiwShowDPOnCanvasAnalyzer::FBusyMask() const {
    std::string mask = "0000";
    for (int32_t i = 0; i < kCount; ++i)
        if (IsBusy(FSlots[size_t(i)])) mask[size_t(i)] = '1';
    return mask;
}

int32_t TiwShowDPOnCanvasAnalyzer::FFirstBusy() const {
    const std::string mask = FBusyMask();
    for (int32_t i = 1; i <= kCount; ++i)
        if (mask[size_t(i - 1)] == '1') return i;
    return 0;
}

int32_t TiwShowDPOnCanvasAnalyzer::FLastBusy() const {
    const std::string mask = FBusyMask();
    for (int32_t i = kCount; i >= 1; --i)
        if (mask[size_t(i - 1)] == '1') return i;
    return 0;
}

int32_t TiwShowDPOnCanvasAnalyzer::FCalculateFirstShown() const {
    const int32_t shown = GetCountShown();
    int32_t first = FActive;
    // Keeps the window within the four slots: two shown with 4 active would end at 5, so first
    // becomes 3.
    if (shown + first - 1 > kCount) first = kCount - shown + 1;
    // Avoids empty slots at the end: if 3 is the last busy one, that window moves back to first 2.
    // With none busy the result falls below 1 and is raised to 1.
    if (shown + first - 1 > FLastBusy()) first = FLastBusy() - shown + 1;
    return first < 1 ? 1 : first;
}

std::string TiwShowDPOnCanvasAnalyzer::FShownMask() {
    if (FFirstShown == -1) FFirstShown = FCalculateFirstShown();
    std::string mask = FBusyMask();
    for (int32_t i = 1; i < FFirstShown && i <= kCount; ++i) mask[size_t(i - 1)] = '0';
    int32_t place = 1;
    // The place advances over empty slots too: busy "0101" with first 2 and three shown gives
    // "0103".
    for (int32_t i = FFirstShown; i <= GetLastShown() && i <= kCount; ++i, ++place)
        if (mask[size_t(i - 1)] == '1') mask[size_t(i - 1)] = char('0' + place);
    for (int32_t i = GetLastShown() + 1; i <= kCount; ++i) mask[size_t(i - 1)] = '0';
    return mask;
}

// Must run after FShownMask, which stores FShown only through Refresh and leaves FFirstShown
// between 1 and 4; at -1 the shift below would index outside the texts.
std::string TiwShowDPOnCanvasAnalyzer::FStateMask() const {
    std::string inList = "0000";
    for (int32_t i = 0; i < kCount; ++i) {
        TyxShowDicomPackage* slot = FSlots[size_t(i)];
        if (FShown[size_t(i)] != '0' && IsBusy(slot) && slot->GetDicomPackage()->IsModalityInList())
            inList[size_t(i)] = '1';
    }
    std::string result = "0000";
    // Shifts from slot order to window order: with first 2, inList "0010" becomes "0100".
    for (int32_t k = 1; k <= kCount + 1 - FFirstShown; ++k) result[size_t(k - 1)] = inList[size_t(FFirstShown + k - 2)];
    return result;
}

void TiwShowDPOnCanvasAnalyzer::Refresh() {
    FShown = FShownMask();
    FState = FStateMask();
}

int32_t TiwShowDPOnCanvasAnalyzer::GetNextActive() const {
    const std::string mask = FBusyMask();
    for (int32_t i = FFirstShown; i >= 1 && i <= GetLastShown() && i <= kCount; ++i)
        if (mask[size_t(i - 1)] != '0') return i;
    return FFirstBusy();
}

// While the window is open (-1) the loop does not run, and the answer is false.
bool TiwShowDPOnCanvasAnalyzer::IsAllShownBusy() const {
    const std::string mask = FBusyMask();
    int32_t busy = 0;
    for (int32_t i = FFirstShown; i >= 1 && i <= GetLastShown() && i <= kCount; ++i)
        if (mask[size_t(i - 1)] != '0') ++busy;
    return busy == GetCountShown();
}

// The processor of the other slots.

void TiwNotActiveSDPProcessing::SetShowDicomPackages(TyxShowDicomPackage* first, TyxShowDicomPackage* second,
                                                     TyxShowDicomPackage* third, TyxShowDicomPackage* fourth) {
    FSlots = {first, second, third, fourth};
}

void TiwNotActiveSDPProcessing::SetActiveShowDicomPackage(TyxShowDicomPackage* active) {
    FActive = active;
    FRefreshLists();
}

void TiwNotActiveSDPProcessing::SetMask(const std::string& shownMask) {
    FMask = shownMask;
    // Pads a short mask with '0' so that FMask can be indexed for all four slots.
    FMask.resize(4, '0');
    FRefreshLists();
}

// The lists are a snapshot: a package given to a slot later appears in them only after the next
// SetMask or SetActiveShowDicomPackage.
void TiwNotActiveSDPProcessing::FRefreshLists() {
    FPackages.fill(nullptr);
    FShowPackages.fill(nullptr);
    size_t n = 0;
    for (size_t i = 0; i < FSlots.size(); ++i) {
        TyxShowDicomPackage* slot = FSlots[i];
        if (!IsBusy(slot) || slot == FActive || FMask[i] == '0') continue;
        FPackages[n] = slot->GetDicomPackage();
        FShowPackages[n] = slot;
        ++n;
    }
}

// Ignores FMask, so hidden slots are reached as well; with no active slot set, every slot that is
// not null is.
template <class Action>
void TiwNotActiveSDPProcessing::FForOthers(Action action) {
    for (TyxShowDicomPackage* slot : FSlots)
        if (slot != nullptr && slot != FActive) action(slot);
}

void TiwNotActiveSDPProcessing::SetActive(bool active) {
    FForOthers([active](TyxShowDicomPackage* slot) {
        if (IsBusy(slot)) slot->SetActive(active);
    });
}

void TiwNotActiveSDPProcessing::SetCanvasActive(bool active) {
    FForOthers([active](TyxShowDicomPackage* slot) { slot->SetCanvasActive(active); });
}

void TiwNotActiveSDPProcessing::SetOnActivate(const platform::EventClosure<int32_t>& closure) {
    FForOthers([&closure](TyxShowDicomPackage* slot) { slot->OnActivate = closure; });
}

void TiwNotActiveSDPProcessing::SetOnHidePreselect(const platform::EventClosure<>& closure) {
    FForOthers([&closure](TyxShowDicomPackage* slot) { slot->OnHidePreselect = closure; });
}

void TiwNotActiveSDPProcessing::SetOnImageChanged(const platform::EventClosure<>& closure) {
    FForOthers([&closure](TyxShowDicomPackage* slot) { slot->OnImageChanged = closure; });
}

void TiwNotActiveSDPProcessing::RedrawShown() {
    for (size_t i = 0; i < FSlots.size(); ++i) {
        TyxShowDicomPackage* slot = FSlots[i];
        if (FMask[i] == '0' || slot == nullptr || slot == FActive || !IsBusy(slot)) continue;
        slot->Repaint();
    }
}

// StartShow also makes each slot's package current in its memory manager, if it has one, so the
// order of slots decides which package is current afterwards.
void TiwNotActiveSDPProcessing::RepaintShown() {
    for (size_t i = 0; i < FSlots.size(); ++i) {
        TyxShowDicomPackage* slot = FSlots[i];
        if (FMask[i] == '0' || slot == nullptr || slot == FActive || !IsBusy(slot)) continue;
        slot->StartShow();
        slot->Repaint();
        slot->SetCanvasActive(false);
    }
}

}  // namespace viewer
