#pragma once
// The memory manager keeps the decoded frames of every package within one
// budget of bytes. Whenever the current package or its visible range
// changes it frees frames that are not needed, those of other packages
// first (the package made current longest ago first), then those of the
// current package outside its ranges, behind its direction of travel
// first, and then decodes room for the frames its ranges need. It reaches
// packages only through their memory hooks, and images only through their
// show ports.
//
// Byte counts are signed 64-bit. The main manager takes its budget from the
// machine: physical memory less a reserve (30 MiB, and 60 MiB more from
// 68,000,000 bytes of physical memory on), and no more than a cap given to
// it or else the memory available when it starts; never below 0. While
// slots are linked, slave managers look after the other slots' packages and
// the budget is shared out equally.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/pixels/uScreenBuffer.h"

namespace viewer {

class TyxDicomPackageBasis;

class TyxMemoryManager {
public:
    TyxMemoryManager() = default;
    virtual ~TyxMemoryManager() = default;
    TyxMemoryManager(const TyxMemoryManager&) = delete;
    TyxMemoryManager& operator=(const TyxMemoryManager&) = delete;

    // The package becomes current (and the last to be freed for others);
    // its second range, then its main range, are brought into memory.
    void SetCurrentPackage(TyxDicomPackageBasis* package);
    // Tells the package how many images of its main list fit into the
    // budget after room for the largest of its second list: at least 1.
    void PrepareDicomPackage(TyxDicomPackageBasis* package);
    // Frees every image of the package and forgets it; called before a
    // package is deleted or reloaded. What a slave's package held is not
    // counted back by the main manager.
    void RemoveDicomPackage(TyxDicomPackageBasis* package);
    // The frames of the package already in memory are counted by this
    // manager from now on (a slave taking a package over from the main one).
    void AdoptDicomPackage(TyxDicomPackageBasis* package);
    // Brings the current package's main range into memory; nothing without
    // a current package.
    void RefreshMainRange();
    // The same for a package shown in a slot that is not the active one (an
    // MPR slab scrolled there): the current package is not freed for it.
    void RefreshMainRangeOf(TyxDicomPackageBasis* package);
    // Brings the current package's second range into memory; nothing
    // without a current package.
    void RefreshCurrentPackage();

    int64_t GetBudget() const { return FBudget; }
    // The budget less the decoded frames; below 0 when a range was loaded
    // beyond what could be freed.
    int64_t GetAvailable() const { return FAvailable; }
    TyxDicomPackageBasis* GetCurrentPackage() const { return FCurrent; }
    // The packages seen as current, the one made current longest ago first.
    const std::vector<TyxDicomPackageBasis*>& GetPackages() const { return FPackages; }

protected:
    // The budget a package is prepared against; the link shares it out.
    int64_t FPreparationBudget = 0;
    int64_t FBudget = 0;
    int64_t FAvailable = 0;
    // Packages that slave managers look after: never freed by this one.
    TyxDicomPackageBasis* FExcluded[3] = {nullptr, nullptr, nullptr};

private:
    void FRefresh(TyxDicomPackageBasis* package, bool mainRange);
    // Frees until available exceeds the need: other packages than the
    // current and the refreshed one, then the refreshed one outside its ranges.
    void FFreeMemory(int64_t need, TyxDicomPackageBasis* refreshed);

    std::vector<TyxDicomPackageBasis*> FPackages;
    TyxDicomPackageBasis* FCurrent = nullptr;
};

// What the machine says of its memory, in bytes.
struct TyxMemoryStatus {
    int64_t Physical = 0;
    // What may be taken without swapping (MemAvailable); -1 unknown.
    int64_t Available = -1;
};

// Physical memory from sysconf, available memory from /proc/meminfo.
TyxMemoryStatus ReadMemoryStatus();

class TyxMainMemoryManager : public TyxMemoryManager {
public:
    static constexpr int64_t kReserve = 31457280;            // 30 MiB
    static constexpr int64_t kAdditionalReserve = 62914560;  // 60 MiB
    static constexpr int64_t kLargeMemory = 68000000;

    // `status` is asked once, by Initialization.
    explicit TyxMainMemoryManager(std::function<TyxMemoryStatus()> status = ReadMemoryStatus);

    // A cap on the budget in bytes, taken by the next Initialization in
    // place of the memory available; a negative cap means none.
    void SetBudgetCap(int64_t cap) { FCap = cap; }
    // Computes reserve and budget; always "". The argument is not used.
    std::string Initialization(int32_t limit);
    // The packages (any may be null) are looked after by slave managers:
    // this manager never frees them, and the budget is divided by one more
    // than their number. Available stays the budget less the frames this
    // manager holds: those of the packages given to slaves leave its count,
    // those of packages given back (the slaves free them first) come back
    // into it. Always "".
    std::string SetSlavePackages(TyxDicomPackageBasis* first, TyxDicomPackageBasis* second,
                                 TyxDicomPackageBasis* third);
    // The one render area of every pixel buffer.
    TyxScreenBuffer* GetScreenBuffer() { return &FScreenBuffer; }

    int64_t GetPhysicalMemory() const { return FPhysical; }
    int64_t GetReserve() const { return FReserve; }
    // 60 MiB from 68,000,000 bytes of physical memory on, else 0.
    int64_t FGetAdditionalReserve() const;

private:
    std::function<TyxMemoryStatus()> FStatus;
    int64_t FCap = -1;
    int64_t FPhysical = 0;
    int64_t FReserve = 0;
    int64_t FFullBudget = 0;  // the budget before it is shared out
    TyxScreenBuffer FScreenBuffer;
};

class TyxSlaveMemoryManager : public TyxMemoryManager {
public:
    // Budget and available := budget (not below 0); always "".
    std::string Initialization(int64_t budget);
};

}  // namespace viewer
