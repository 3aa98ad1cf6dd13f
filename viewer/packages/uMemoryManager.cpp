#include "viewer/packages/uMemoryManager.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/packages/uMemoryManagerInterface.h"

namespace viewer {

namespace {

int64_t SizeOf(TyxAvailableDicomObjectBasis* image) {
    TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
    return port != nullptr ? int64_t(port->GetPixelsMemorySize()) : 0;
}

TyxPixelsBuffer* BufferOf(TyxAvailableDicomObjectBasis* image) {
    TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
    return port != nullptr ? port->GetPixelsBuffer() : nullptr;
}

// Holds frame memory of the size its frame needs now.
bool IsLoaded(TyxAvailableDicomObjectBasis* image) {
    TyxPixelsBuffer* buffer = BufferOf(image);
    return buffer != nullptr && buffer->HoldsFrameMemory();
}

// The bytes of frame memory the image holds, whatever their size.
int64_t HeldBy(TyxAvailableDicomObjectBasis* image) {
    TyxPixelsBuffer* buffer = BufferOf(image);
    return buffer != nullptr ? int64_t(buffer->GetHeldMemorySize()) : 0;
}

bool HoldsPixelsBuffer(TyxAvailableDicomObjectBasis* image) {
    TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
    return port != nullptr && port->GetPixelsBuffer() != nullptr;
}

// Sizes of a list's images, largest first.
std::vector<int64_t> SizesLargestFirst(const TyxImageList& list) {
    std::vector<int64_t> sizes;
    sizes.reserve(list.size());
    for (const auto& image : list) sizes.push_back(SizeOf(image.get()));
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    return sizes;
}

// Frees the images of one list outside a range until the available count
// exceeds the limit (every one of them without a limit). The images behind
// the direction of the last move go first: moving forward, those before the
// range from index 0 up, then those after it from the end down; moving
// backward the other way round.
class TyxFreeListAdo {
public:
    TyxFreeListAdo(int64_t& available, int64_t limit, bool limited)
        : FAvailable(available), FLimit(limit), FLimited(limited) {}

    bool Enough() const { return FLimited && FAvailable > FLimit; }

    void FreeOutside(const TyxImageList& list, int32_t first, int32_t last, bool forward) {
        const int32_t count = int32_t(list.size());
        const int32_t leadEnd = std::clamp(first, 0, count);         // leading part: 0 .. leadEnd - 1
        const int32_t trailEnd = std::clamp(last + 1, 0, count);     // trailing part: count - 1 .. trailEnd
        if (forward) {
            FLeading(list, leadEnd);
            FTrailing(list, trailEnd);
        } else {
            FTrailing(list, trailEnd);
            FLeading(list, leadEnd);
        }
    }

private:
    void FLeading(const TyxImageList& list, int32_t end) {
        for (int32_t i = 0; i < end && !Enough(); ++i) FFree(list[size_t(i)].get());
    }
    void FTrailing(const TyxImageList& list, int32_t end) {
        for (int32_t i = int32_t(list.size()) - 1; i >= end && !Enough(); --i) FFree(list[size_t(i)].get());
    }
    void FFree(TyxAvailableDicomObjectBasis* image) {
        TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
        if (port != nullptr) FAvailable += int64_t(port->FreePixels());
    }

    int64_t& FAvailable;
    int64_t FLimit;
    bool FLimited;
};

// Frees the images of one package: outside its ranges (second list first),
// or all of them (second list first, each list from its end).
class TyxFreeOneDicomPackage {
public:
    TyxFreeOneDicomPackage(int64_t& available, int64_t limit, bool limited) : FList(available, limit, limited) {}

    bool Enough() const { return FList.Enough(); }

    void FreeOutsideRanges(TukMemoryManagerInterface* hooks) {
        FList.FreeOutside(hooks->GetExtraImages(), hooks->GetExtraFirstIndex(), hooks->GetExtraLastIndex(),
                          hooks->IsExtraForward());
        FList.FreeOutside(hooks->GetImages(), hooks->GetFirstIndex(), hooks->GetLastIndex(), hooks->IsForward());
    }

    void FreeAll(TukMemoryManagerInterface* hooks) {
        FList.FreeOutside(hooks->GetExtraImages(), -1, -1, true);
        FList.FreeOutside(hooks->GetImages(), -1, -1, true);
    }

private:
    TyxFreeListAdo FList;
};

int64_t HeldBy(TyxDicomPackageBasis* package) {
    TukMemoryManagerInterface* hooks = package != nullptr ? package->GetMemoryManagerInterface() : nullptr;
    if (hooks == nullptr) return 0;
    int64_t held = 0;
    for (const TyxImageList* list : {&hooks->GetImages(), &hooks->GetExtraImages()})
        for (const auto& image : *list) held += HeldBy(image.get());
    return held;
}

bool HoldsAnyPixelsBuffer(TukMemoryManagerInterface* hooks) {
    for (const TyxImageList* list : {&hooks->GetImages(), &hooks->GetExtraImages()})
        for (const auto& image : *list)
            if (HoldsPixelsBuffer(image.get())) return true;
    return false;
}

}  // namespace

void TyxMemoryManager::SetCurrentPackage(TyxDicomPackageBasis* package) {
    FCurrent = package;
    if (package == nullptr) return;
    std::erase(FPackages, package);
    FPackages.push_back(package);
    RefreshCurrentPackage();
    RefreshMainRange();
}

void TyxMemoryManager::PrepareDicomPackage(TyxDicomPackageBasis* package) {
    TukMemoryManagerInterface* hooks = package != nullptr ? package->GetMemoryManagerInterface() : nullptr;
    if (hooks == nullptr) return;
    int64_t reserve = 0;
    const std::vector<int64_t> extra = SizesLargestFirst(hooks->GetExtraImages());
    const size_t reserved = size_t(std::max(0, hooks->GetExtraReserveCount()));
    for (size_t i = 0; i < extra.size() && i < reserved; ++i) reserve += extra[i];
    const int64_t limit = FPreparationBudget - reserve;
    int64_t sum = 0;
    int32_t count = 0;
    for (const int64_t size : SizesLargestFirst(hooks->GetImages())) {
        if (sum + size > limit) break;
        sum += size;
        ++count;
    }
    hooks->SetCapacity(std::max(count, 1));
    // Frames that grew with the capacity (MPR planes, as tall as the slab)
    // get memory of their new size at once: none is drawn into less.
    for (const TyxImageList* list : {&hooks->GetExtraImages(), &hooks->GetImages()})
        for (const auto& image : *list)
            if (HeldBy(image.get()) > 0 && !IsLoaded(image.get()))
                FAvailable -= int64_t(image->GetShowPort()->AllocatePixels());
}

void TyxMemoryManager::AdoptDicomPackage(TyxDicomPackageBasis* package) { FAvailable -= HeldBy(package); }

void TyxMemoryManager::RemoveDicomPackage(TyxDicomPackageBasis* package) {
    if (package == nullptr) return;
    if (FCurrent == package) FCurrent = nullptr;
    // A slave's package: what it holds was never this manager's.
    int64_t notCounted = 0;
    const bool excluded = package == FExcluded[0] || package == FExcluded[1] || package == FExcluded[2];
    if (TukMemoryManagerInterface* hooks = package->GetMemoryManagerInterface())
        TyxFreeOneDicomPackage(excluded ? notCounted : FAvailable, 0, false).FreeAll(hooks);
    std::erase(FPackages, package);
}

void TyxMemoryManager::RefreshMainRange() { FRefresh(FCurrent, true); }

void TyxMemoryManager::RefreshMainRangeOf(TyxDicomPackageBasis* package) { FRefresh(package, true); }

void TyxMemoryManager::RefreshCurrentPackage() { FRefresh(FCurrent, false); }

void TyxMemoryManager::FRefresh(TyxDicomPackageBasis* package, bool mainRange) {
    TukMemoryManagerInterface* hooks = package != nullptr ? package->GetMemoryManagerInterface() : nullptr;
    if (hooks == nullptr) return;
    const TyxImageList& list = mainRange ? hooks->GetImages() : hooks->GetExtraImages();
    const int32_t first = mainRange ? hooks->GetFirstIndex() : hooks->GetExtraFirstIndex();
    int32_t last = mainRange ? hooks->GetLastIndex() : hooks->GetExtraLastIndex();
    const bool inRange = first >= 0 && last >= 0;
    last = std::min(last, int32_t(list.size()) - 1);
    int64_t need = 0;
    if (inRange)
        for (int32_t i = first; i <= last; ++i)
            if (!IsLoaded(list[size_t(i)].get())) need += SizeOf(list[size_t(i)].get()) - HeldBy(list[size_t(i)].get());
    FFreeMemory(need, package);
    if (!inRange) return;
    // Loaded even when freeing left too little room.
    for (int32_t i = first; i <= last; ++i) {
        TyxAvailableDicomObjectBasis* image = list[size_t(i)].get();
        if (IsLoaded(image)) continue;
        TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
        if (port != nullptr) FAvailable -= int64_t(port->AllocatePixels());
    }
}

void TyxMemoryManager::FFreeMemory(int64_t need, TyxDicomPackageBasis* refreshed) {
    if (FAvailable > need) return;
    // Other packages, the one made current longest ago first.
    for (size_t i = 0; i < FPackages.size();) {
        TyxDicomPackageBasis* package = FPackages[i];
        if (package == FCurrent || package == refreshed || package == FExcluded[0] || package == FExcluded[1] ||
            package == FExcluded[2]) {
            ++i;
            continue;
        }
        TukMemoryManagerInterface* hooks = package->GetMemoryManagerInterface();
        TyxFreeOneDicomPackage(FAvailable, need, true).FreeAll(hooks);
        if (!HoldsAnyPixelsBuffer(hooks))
            FPackages.erase(FPackages.begin() + ptrdiff_t(i));
        else
            ++i;
        if (FAvailable > need) return;
    }
    // Then the refreshed package's images outside its ranges (the current
    // package stays whole while another one is refreshed).
    if (refreshed != nullptr)
        TyxFreeOneDicomPackage(FAvailable, need, true).FreeOutsideRanges(refreshed->GetMemoryManagerInterface());
}

TyxMemoryStatus ReadMemoryStatus() {
    TyxMemoryStatus status;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) status.Physical = int64_t(pages) * int64_t(pageSize);
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream words(line.substr(13));
        int64_t kilobytes = -1;
        if (words >> kilobytes && kilobytes >= 0) status.Available = kilobytes * 1024;
        break;
    }
    return status;
}

TyxMainMemoryManager::TyxMainMemoryManager(std::function<TyxMemoryStatus()> status) : FStatus(std::move(status)) {}

int64_t TyxMainMemoryManager::FGetAdditionalReserve() const {
    return FPhysical >= kLargeMemory ? kAdditionalReserve : 0;
}

std::string TyxMainMemoryManager::Initialization(int32_t) {
    const TyxMemoryStatus status = FStatus ? FStatus() : TyxMemoryStatus{};
    FPhysical = std::max<int64_t>(0, status.Physical);
    FReserve = kReserve + FGetAdditionalReserve();
    int64_t budget = FPhysical - FReserve;
    const int64_t cap = FCap >= 0 ? FCap : status.Available;
    if (cap >= 0) budget = std::min(budget, cap);
    FFullBudget = std::max<int64_t>(0, budget);
    FBudget = FAvailable = FPreparationBudget = FFullBudget;
    return "";
}

std::string TyxMainMemoryManager::SetSlavePackages(TyxDicomPackageBasis* first, TyxDicomPackageBasis* second,
                                                   TyxDicomPackageBasis* third) {
    // Available stays the budget less what this manager holds: the frames of
    // a package given to a slave are the slave's from now on (it adopts
    // them), those of a package given back are this manager's again.
    const TyxDicomPackageBasis* const given[3] = {first, second, third};
    const auto among = [](const TyxDicomPackageBasis* package, const TyxDicomPackageBasis* const (&list)[3]) {
        return package != nullptr && (package == list[0] || package == list[1] || package == list[2]);
    };
    for (TyxDicomPackageBasis* package : FExcluded)
        if (package != nullptr && !among(package, given)) FAvailable -= HeldBy(package);
    for (TyxDicomPackageBasis* package : {first, second, third})
        if (package != nullptr && !among(package, FExcluded)) FAvailable += HeldBy(package);
    FExcluded[0] = first;
    FExcluded[1] = second;
    FExcluded[2] = third;
    const int64_t shares = 1 + (first != nullptr) + (second != nullptr) + (third != nullptr);
    const int64_t budget = FFullBudget / shares;
    FAvailable += budget - FBudget;
    FBudget = budget;
    FPreparationBudget = FBudget;
    return "";
}

std::string TyxSlaveMemoryManager::Initialization(int64_t budget) {
    FBudget = FAvailable = FPreparationBudget = std::max<int64_t>(0, budget);
    return "";
}

}  // namespace viewer
