/*
 * Keeps up to four shown packages in step by turning a move of one into image targets for the
 * others. SetLinkedPackages records a base index and a slice step per slot, and the public move
 * methods all pass through FMove. That moves the calling slot's own navigator and then sends the
 * other slots to positions worked out from the recorded bases. The bases are not updated by a
 * move, so the link has to be set again to start from new positions. CanLink is a separate check
 * that SetLinkedPackages does not make itself.
 */
#include "viewer/slots/uLinkManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "viewer/packages/uDicomPackage.h"
#include "viewer/packages/uNavigatorManager.h"
#include "viewer/slots/uShowDicomPackage.h"

namespace viewer {

namespace {

// Null for a missing slot and for a slot without a package, so callers need a single test.
TyxNavigatorManagerBasis* NavigatorOf(TyxShowDicomPackage* shown) {
    if (shown == nullptr || shown->GetDicomPackage() == nullptr) return nullptr;
    return shown->GetDicomPackage()->GetNavigator();
}

}  // namespace

// Expects a fresh entry: each early return leaves the defaults, Index -1 or Step 0, standing for
// what could not be read.
void TyxLinkManager::FFill(TyxLinkContainer& entry, TyxShowDicomPackage* shown) {
    entry.ShowPackage = shown;
    TyxNavigatorManagerBasis* navigator = NavigatorOf(shown);
    if (navigator == nullptr) return;
    TyxDicomPackageBasis* package = shown->GetDicomPackage();
    entry.Index = navigator->GetCurrentIndex();
    TyxAvailableDicomObjectBasis* first = package->GetAvailableDicomObject(0);
    if (first == nullptr || first->GetFileInfo() == nullptr) return;
    entry.Step = first->GetFileInfo()->SpacingBetweenSlices;
    if (entry.Step != 0.0f) return;
    // The slice location of image 1 only when the package has one.
    TyxAvailableDicomObjectBasis* second = package->GetAvailableDicomObject(1);
    if (second == nullptr || second->GetFileInfo() == nullptr) return;
    // The difference keeps its sign: locations 10 and 7 give -3. Two stacks sorted in opposite
    // directions therefore get a negative ratio in FMove and move in opposite index directions.
    entry.Step = second->GetFileInfo()->SliceLocation - first->GetFileInfo()->SliceLocation;
}

void TyxLinkManager::SetLinkedPackages(TyxShowDicomPackage* first, TyxShowDicomPackage* second,
                                       TyxShowDicomPackage* third, TyxShowDicomPackage* fourth) {
    TyxShowDicomPackage* const shown[4] = {first, second, third, fourth};
    bool anyZero = false;
    for (size_t i = 0; i < 4; ++i) {
        FEntries[i] = std::make_unique<TyxLinkContainer>();
        FFill(*FEntries[i], shown[i]);
        if (FEntries[i]->Step == 0.0f) anyZero = true;
    }
    // Step is a divisor in FMove, so no zero may remain. All four are replaced together, because a
    // ratio between a real distance and a substitute 1.0 would mean nothing.
    if (anyZero)
        for (auto& entry : FEntries) entry->Step = 1.0f;
}

bool TyxLinkManager::CanLink(TyxShowDicomPackage* first, TyxShowDicomPackage* second, TyxShowDicomPackage* third,
                             TyxShowDicomPackage* fourth, int32_t allowed) {
    if (allowed == 0) return false;
    int32_t held = 0;
    for (TyxShowDicomPackage* shown : {first, second, third, fourth}) {
        // Empty slots neither count nor prevent a link; a package that fails one of the tests
        // below rejects the whole set.
        if (shown == nullptr || shown->GetDicomPackage() == nullptr) continue;
        TyxDicomPackageBasis* package = shown->GetDicomPackage();
        if (package->IsMPR()) return false;
        const std::string modality = package->GetModality();
        if (modality != "CT" && modality != "MR") return false;
        if (package->GetAvailableDicomObjectCount() < 2) return false;
        ++held;
    }
    return held >= 2;
}

void TyxLinkManager::FMove(TyxShowDicomPackage* from, Move move, int32_t value) {
    TyxNavigatorManagerBasis* navigator = NavigatorOf(from);
    if (navigator == nullptr) return;
    // The mover's entry leads; a slot outside the link moves alone.
    TyxLinkContainer* leader = nullptr;
    for (size_t i = 0; i < 4 && leader == nullptr; ++i) {
        if (FEntries[i] == nullptr || FEntries[i]->ShowPackage != from) continue;
        // Swapping the owning pointers puts the mover at 0, so the loops below can treat 1 to 3 as
        // the others. Each entry keeps its own base and step, so changing the leader between moves
        // is harmless to the link.
        std::swap(FEntries[0], FEntries[i]);
        leader = FEntries[0].get();
    }
    // Read before the navigator moves, since the relative targets start from the old position.
    const int32_t current = navigator->GetCurrentIndex();
    const int32_t page = navigator->GetRows() * navigator->GetColumns();
    const int32_t count = navigator->GetCount();
    int32_t target = 0;
    switch (move) {
        case Move::Step: target = current + value; break;
        case Move::NextPage: target = current + page; break;
        case Move::PreviousPage: target = current - page; break;
        case Move::First: target = 0; break;
        case Move::Last: target = count - 1; break;
        case Move::GoTo: target = value; break;
    }
    // The others' targets, from the leader's clamped target.
    int32_t targets[4] = {0, 0, 0, 0};
    if (leader != nullptr) {
        // Without this, a leader stopped at its last image would still push the others further.
        // The inner max keeps the range valid when count is 0.
        const int32_t clamped = std::clamp(target, 0, std::max(count - 1, 0));
        for (size_t i = 1; i < 4; ++i) {
            const TyxLinkContainer& e = *FEntries[i];
            // Counting from the bases keeps rounding from building up over many moves. With leader
            // base 10 and step 5, other base 20 and step 2.5, a leader target of 12 gives 20 + 2 *
            // 5 / 2.5 = 24.
            const double t = double(e.Index) + double(clamped - leader->Index) * double(leader->Step) / double(e.Step);
            // The range is limited before the cast, as converting a double that doesn't fit an
            // int32_t is undefined. The cast drops the fraction, so 20.6 becomes 20. A result that
            // is not finite falls back to the base index.
            targets[i] = std::isfinite(t) ? int32_t(std::clamp(t, -2147483647.0, 2147483647.0)) : e.Index;
        }
    }
    switch (move) {
        case Move::Step: navigator->Step(value); break;
        case Move::NextPage: navigator->NextPage(); break;
        case Move::PreviousPage: navigator->PreviousPage(); break;
        case Move::First: navigator->GoFirst(); break;
        case Move::Last: navigator->GoLast(); break;
        case Move::GoTo: navigator->GoToImage(target); break;
    }
    if (leader == nullptr) return;
    for (size_t i = 1; i < 4; ++i) {
        TyxNavigatorManagerBasis* other = NavigatorOf(FEntries[i]->ShowPackage);
        // The same package may stand in two entries; the comparison keeps the mover from being
        // moved a second time.
        if (other != nullptr && FEntries[i]->ShowPackage != from) other->GoToImage(targets[i]);
    }
}

void TyxLinkManager::Step(TyxShowDicomPackage* from, int32_t delta) { FMove(from, Move::Step, delta); }
void TyxLinkManager::NextPage(TyxShowDicomPackage* from) { FMove(from, Move::NextPage, 0); }
void TyxLinkManager::PreviousPage(TyxShowDicomPackage* from) { FMove(from, Move::PreviousPage, 0); }
void TyxLinkManager::GoFirst(TyxShowDicomPackage* from) { FMove(from, Move::First, 0); }
void TyxLinkManager::GoLast(TyxShowDicomPackage* from) { FMove(from, Move::Last, 0); }
void TyxLinkManager::GoToImage(TyxShowDicomPackage* from, int32_t index) { FMove(from, Move::GoTo, index); }

}  // namespace viewer
