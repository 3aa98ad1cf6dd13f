#pragma once
// The link of shown packages: stepping through one linked slot steps the
// others to the matching slice. Each entry remembers its package's current
// image when the link was made and the distance between its slices; the
// other packages move by the leader's move scaled by the ratio of the steps.
// When any entry has no step (an empty slot among them), every step is 1.0
// and the linked packages move by the same number of images.
#include <array>
#include <cstdint>
#include <memory>

namespace viewer {

class TyxShowDicomPackage;

struct TyxLinkContainer {
    TyxShowDicomPackage* ShowPackage = nullptr;  // not owned
    int32_t Index = -1;
    float Step = 0.0f;
};

class TyxLinkManager {
public:
    // The active slot first; any may be null or empty.
    void SetLinkedPackages(TyxShowDicomPackage* first, TyxShowDicomPackage* second, TyxShowDicomPackage* third,
                           TyxShowDicomPackage* fourth);
    // Allowed is not 0 (the layout index) and, among the slots that hold a
    // package: at least two, none MPR, each "CT" or "MR" with 2 images or more.
    static bool CanLink(TyxShowDicomPackage* first, TyxShowDicomPackage* second, TyxShowDicomPackage* third,
                        TyxShowDicomPackage* fourth, int32_t allowed);

    void Step(TyxShowDicomPackage* from, int32_t delta);
    void NextPage(TyxShowDicomPackage* from);
    void PreviousPage(TyxShowDicomPackage* from);
    void GoFirst(TyxShowDicomPackage* from);
    void GoLast(TyxShowDicomPackage* from);
    void GoToImage(TyxShowDicomPackage* from, int32_t index);

    // Null until the first link.
    const TyxLinkContainer* GetEntry(int32_t i) const { return FEntries[size_t(i)].get(); }

private:
    enum class Move { Step, NextPage, PreviousPage, First, Last, GoTo };
    static void FFill(TyxLinkContainer& entry, TyxShowDicomPackage* package);
    void FMove(TyxShowDicomPackage* from, Move move, int32_t value);

    std::array<std::unique_ptr<TyxLinkContainer>, 4> FEntries;
};

}  // namespace viewer
