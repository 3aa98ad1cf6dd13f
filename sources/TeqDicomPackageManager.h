#pragma once
// The maker and owner of the DICOM packages of the four viewing slots. It
// makes an ordinary or an MPR package from a prepared series (an MPR one
// only when the series passes the MPR check, its images then ordered by
// position, highest first), keeps one package per slot and frees the one a
// new package replaces, and relays the packages' requests for file bytes
// and their completion to its owner. Every package that leaves is first
// taken out of the memory manager, and its owner is told before it goes
// (OnFreeDicomPackage), so that no request of it stays anywhere.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/mpr/uEnableMPR.h"

namespace viewer {
class TyxMainMemoryManager;
class TyxMagnifierView;
}  // namespace viewer

namespace sources {

using viewer::TyxDicomPackageBasis;
using viewer::TyxRecordList;

class TeqDicomPackageManager {
public:
    static constexpr int kSlotCount = 4;

    // memory: where packages take their screen buffer and leave from; maker:
    // makes the packages' image objects. Neither is owned; both outlive it.
    TeqDicomPackageManager(viewer::TyxMainMemoryManager* memory, viewer::TyxAvailableDicomObjectMaker* maker);
    ~TeqDicomPackageManager();
    TeqDicomPackageManager(const TeqDicomPackageManager&) = delete;
    TeqDicomPackageManager& operator=(const TeqDicomPackageManager&) = delete;

    // Nothing to prepare: "".
    std::string Initialization() { return ""; }

    // Makes the package of a slot (1 to 4; another number leaves the package
    // in no slot) from the copy of the selected patient and the series'
    // records, both taken over. An MPR package needs the MPR check to pass:
    // else its message is returned and nothing changes. The package that
    // held the slot is told by OnDicomPackageReplaced, then freed. "" when
    // the package was made.
    std::string CreateDicomPackage(std::unique_ptr<NUV_dicom::TeqPatientContainerNode> patient, TyxRecordList records,
                                   int slot, bool mpr, viewer::TyxMagnifierView* magnifierImage);
    // The ordinary package of a slot takes the records as its scout images
    // (out of the memory manager first), and with them the patient copy
    // whose series they name. Nothing for an empty slot or an MPR package.
    void LoadLocalizer(std::unique_ptr<NUV_dicom::TeqPatientContainerNode> patient, TyxRecordList records, int slot);
    // Frees the package and empties every slot that held it.
    void DeleteDicomPackage(TyxDicomPackageBasis* package);

    // The package of slot 1 to 4; null for an empty slot or another number.
    TyxDicomPackageBasis* GetDicomPackage(int slot) const;
    // The slot (1 to 4) a package was made for and still holds; 0 for a
    // package in no slot.
    int SlotOf(const TyxDicomPackageBasis* package) const;

    // Orders MPR records by the z of their image position, highest first;
    // records of equal z (or no number) keep their order.
    static void FSortImages(TyxRecordList& records);
    // What asks the load queue for bytes on behalf of a package: its show
    // ports and its image objects (scouts only with scoutsOnly).
    static std::vector<const void*> RequestersOf(TyxDicomPackageBasis* package, bool scoutsOnly = false);

    platform::EventClosure<const std::string&, int32_t, int32_t, viewer::TukShowPortBasis*, uint64_t,
                           NUV_dicom::TeqSeriesContainerNode*>
        OnLoadFilePart;
    platform::EventClosure<const std::string&, int32_t, int32_t, viewer::TyxAvailableDicomObjectBasis*, uint16_t*,
                           NUV_dicom::TeqSeriesContainerNode*>
        OnLoadFilePartWithProgress;
    platform::EventClosure<TyxDicomPackageBasis*> OnDicomPackageLoaded;
    // The identity of a package that was replaced and is about to be freed:
    // to compare only; whoever shows it lets go of it now.
    platform::EventClosure<const void*> OnDicomPackageReplaced;
    // Requesters whose requests must be forgotten: a package (or its scouts)
    // is about to go.
    platform::EventClosure<const std::vector<const void*>&> OnForgetRequesters;

private:
    void FFreeDicomPackage(std::unique_ptr<TyxDicomPackageBasis> package);
    void FOnLoadFilePart(const std::string& path, int32_t offset, int32_t length, viewer::TukShowPortBasis* port,
                         uint64_t ticket, NUV_dicom::TeqSeriesContainerNode* series);
    void FOnLoadFilePartWithProgress(const std::string& path, int32_t offset, int32_t length,
                                     viewer::TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                     NUV_dicom::TeqSeriesContainerNode* series);
    void FOnDicomPackageLoaded(TyxDicomPackageBasis* package);

    std::array<std::unique_ptr<TyxDicomPackageBasis>, kSlotCount> FPackages;
    // Packages made for no slot: kept until they are deleted or this manager goes.
    std::vector<std::unique_ptr<TyxDicomPackageBasis>> FUnslotted;
    std::unique_ptr<viewer::TyxEnableMPR> FMPRChecker;
    viewer::TyxMainMemoryManager* FMemory;
    viewer::TyxAvailableDicomObjectMaker* FMaker;
};

}  // namespace sources
