/*
 * Builds viewing packages from selected series, owns them by slot and takes them apart in a fixed
 * order. CreateDicomPackage checks and sorts MPR records, wires the package's events to this
 * manager, stores it and only then hands it the records. The packages' requests for bytes come
 * back through the private handlers and go on to the owner's closures. Both replacement and
 * deletion end in FFreeDicomPackage, which detaches a package from the memory manager and the load
 * queue before destroying it.
 */
#include "sources/TeqDicomPackageManager.h"

#include <algorithm>

#include "viewer/packages/uMemoryManager.h"

namespace sources {

using viewer::TyxAvailableDicomObjectBasis;
using viewer::TyxImageList;

TeqDicomPackageManager::TeqDicomPackageManager(viewer::TyxMainMemoryManager* memory,
                                               viewer::TyxAvailableDicomObjectMaker* maker)
    : FMPRChecker(std::make_unique<viewer::TyxEnableMPR>()), FMemory(memory), FMaker(maker) {}

// OnDicomPackageReplaced is cleared first, so the owner hears of no replacements during teardown.
// OnForgetRequesters still fires for each package, so whatever it is bound to must still exist
// here.
TeqDicomPackageManager::~TeqDicomPackageManager() {
    FMPRChecker.reset();
    OnDicomPackageReplaced.Clear();
    for (auto& package : FPackages) FFreeDicomPackage(std::move(package));
    while (!FUnslotted.empty()) {
        // The package leaves the list before it is freed, so code called during the freeing does
        // not find it there.
        std::unique_ptr<TyxDicomPackageBasis> package = std::move(FUnslotted.back());
        FUnslotted.pop_back();
        FFreeDicomPackage(std::move(package));
    }
}

std::string TeqDicomPackageManager::CreateDicomPackage(std::unique_ptr<NUV_dicom::TeqPatientContainerNode> patient,
                                                       TyxRecordList records, int slot, bool mpr,
                                                       viewer::TyxMagnifierView* magnifierImage) {
    if (mpr) {
        // The check gets borrowed pointers in the order the records arrived; sorting follows only
        // when it passes. On a failure the return destroys the patient copy and the records, and
        // the slot keeps its old package.
        std::vector<const NUV_dicom::TeqDICOMFileInfo*> list;
        for (const auto& record : records) list.push_back(record.get());
        const std::string text = FMPRChecker->CheckSeries(list);
        if (!text.empty()) return text;
        FSortImages(records);
    }
    viewer::TyxScreenBuffer* screen = FMemory != nullptr ? FMemory->GetScreenBuffer() : nullptr;
    std::unique_ptr<TyxDicomPackageBasis> package;
    if (mpr) package = std::make_unique<viewer::TyxDicomPackageMPR>(screen, magnifierImage, FMaker);
    else package = std::make_unique<viewer::TyxDicomPackageUsual>(screen, magnifierImage, FMaker);
    package->OnLoadFilePart.Set<&TeqDicomPackageManager::FOnLoadFilePart>(this);
    package->OnLoadFilePartWithProgress.Set<&TeqDicomPackageManager::FOnLoadFilePartWithProgress>(this);
    package->OnDicomPackageLoaded.Set<&TeqDicomPackageManager::FOnDicomPackageLoaded>(this);

    TyxDicomPackageBasis* made = package.get();
    if (slot >= 1 && slot <= kSlotCount) {
        std::unique_ptr<TyxDicomPackageBasis>& held = FPackages[size_t(slot - 1)];
        // The owner lets go of the old package while it still exists: the
        // slot that shows it would otherwise reach freed memory until the
        // new package has loaded.
        if (held != nullptr) OnDicomPackageReplaced(static_cast<const void*>(held.get()));
        // Moving into the parameter empties the slot at once, so GetDicomPackage returns null for
        // it while the old package is being freed.
        FFreeDicomPackage(std::move(held));
        held = std::move(package);
    } else {
        FUnslotted.push_back(std::move(package));
    }
    // Comes last, when the events are bound and the package is stored: a request raised during
    // this call reaches the handlers, and SlotOf already knows the slot. The raw pointer is needed
    // because ownership has moved on.
    made->SetDicomFileInfoList(std::move(patient), std::move(records));
    return "";
}

void TeqDicomPackageManager::LoadLocalizer(std::unique_ptr<NUV_dicom::TeqPatientContainerNode> patient,
                                          TyxRecordList records, int slot) {
    // The cast gives null for an empty slot as well as for a package of another kind, so one test
    // covers both.
    auto* package = dynamic_cast<viewer::TyxDicomPackageUsual*>(GetDicomPackage(slot));
    if (package == nullptr) return;
    if (FMemory != nullptr) FMemory->RemoveDicomPackage(package);
    // The old scouts are collected before the new images are loaded, while the package still lists
    // them. Requests for its ordinary images stay queued.
    OnForgetRequesters(RequestersOf(package, true));
    package->LoadLocalizerImages(std::move(patient), std::move(records));
}

void TeqDicomPackageManager::DeleteDicomPackage(TyxDicomPackageBasis* package) {
    if (package == nullptr) return;
    // Ownership is moved out of the slot or the list before the freeing starts. A pointer this
    // manager does not hold leaves this null, and nothing is freed.
    std::unique_ptr<TyxDicomPackageBasis> owned;
    for (auto& held : FPackages)
        if (held.get() == package) owned = std::move(held);
    for (auto it = FUnslotted.begin(); it != FUnslotted.end(); ++it)
        if (it->get() == package) {
            owned = std::move(*it);
            FUnslotted.erase(it);
            break;
        }
    FFreeDicomPackage(std::move(owned));
}

TyxDicomPackageBasis* TeqDicomPackageManager::GetDicomPackage(int slot) const {
    return slot >= 1 && slot <= kSlotCount ? FPackages[size_t(slot - 1)].get() : nullptr;
}

int TeqDicomPackageManager::SlotOf(const TyxDicomPackageBasis* package) const {
    // The null test matters because empty slots hold null too: without it a null package would be
    // reported as being in the first empty slot.
    for (size_t i = 0; package != nullptr && i < FPackages.size(); ++i)
        if (FPackages[i].get() == package) return int(i) + 1;
    return 0;
}

// The order counts: the memory manager lets go first, then the requesters are gathered and
// reported while the images and ports can still be read, and the package is destroyed last.
void TeqDicomPackageManager::FFreeDicomPackage(std::unique_ptr<TyxDicomPackageBasis> package) {
    if (package == nullptr) return;
    if (FMemory != nullptr) FMemory->RemoveDicomPackage(package.get());
    OnForgetRequesters(RequestersOf(package.get()));
    package.reset();
}

// For z values 5, 20, 10 the first pass gives 20, 10, 5 and the second swaps nothing and ends the
// loop. std::sort would be no drop-in replacement: it may reorder equal records, and a z that is
// not a number breaks the ordering it requires.
void TeqDicomPackageManager::FSortImages(TyxRecordList& records) {
    // Passes over the neighbours until one swaps nothing: equal z, and z
    // that is no number, never swap.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Written as i + 1 < size() because size() - 1 would wrap to a huge value for an empty
        // list.
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            if (records[i]->ImagePosition[2] < records[i + 1]->ImagePosition[2]) {
                std::swap(records[i], records[i + 1]);
                swapped = true;
            }
        }
    }
}

// The pointers serve as identities to compare, and an image reachable through two lists may appear
// twice. With scoutsOnly a package that is not an ordinary one yields an empty list.
std::vector<const void*> TeqDicomPackageManager::RequestersOf(TyxDicomPackageBasis* package, bool scoutsOnly) {
    std::vector<const void*> requesters;
    const auto add = [&](TyxAvailableDicomObjectBasis* image) {
        if (image == nullptr) return;
        requesters.push_back(image);
        // Both are needed: frame requests are queued under the show port, lookup-table requests
        // under the image object.
        if (image->GetShowPort() != nullptr) requesters.push_back(image->GetShowPort());
    };
    if (package == nullptr) return requesters;
    if (auto* usual = dynamic_cast<viewer::TyxDicomPackageUsual*>(package)) {
        for (const auto& image : usual->GetLocalizerList()) add(image.get());
        if (scoutsOnly) return requesters;
    }
    if (scoutsOnly) return requesters;
    for (int32_t i = 0; i < package->GetImageCount(); ++i) add(package->GetImage(i));
    for (int32_t i = 0; i < package->GetAvailableDicomObjectCount(); ++i) add(package->GetAvailableDicomObject(i));
    return requesters;
}

// Packages are bound to this handler rather than to the owner's closure, so the closure is read at
// each request and may be bound or changed after a package was made.
void TeqDicomPackageManager::FOnLoadFilePart(const std::string& path, int32_t offset, int32_t length,
                                             viewer::TukShowPortBasis* port, uint64_t ticket,
                                             NUV_dicom::TeqSeriesContainerNode* series) {
    OnLoadFilePart(path, offset, length, port, ticket, series);
}

void TeqDicomPackageManager::FOnLoadFilePartWithProgress(const std::string& path, int32_t offset, int32_t length,
                                                         TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                                         NUV_dicom::TeqSeriesContainerNode* series) {
    OnLoadFilePartWithProgress(path, offset, length, image, table, series);
}

void TeqDicomPackageManager::FOnDicomPackageLoaded(TyxDicomPackageBasis* package) { OnDicomPackageLoaded(package); }

}  // namespace sources
