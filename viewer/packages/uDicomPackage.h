#pragma once
// A DICOM package: one series in memory, ready to be shown. It holds one
// image object per displayable frame, the state object of every viewing
// tool, and the memory hooks through which the memory manager decides which
// frames stay decoded. It draws nothing and reads no file: it relays the
// frame and lookup-table requests of its images to its owner, and reports
// on a 50 ms poll, once, when every image has its lookup table.
//
// Two kinds: the ordinary package (2-D images, scouts set apart) and the MPR
// package (source slices shown as three reconstructed planes).
//
// The package owns the patient node and every record it is given, and every
// frame copy it makes; the image objects keep pointers to them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"
#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/mpr/uMPRManager.h"
#include "viewer/packages/uMagnifierManager.h"
#include "viewer/packages/uMemoryManagerInterface.h"
#include "viewer/packages/uNavigatorManager.h"
#include "viewer/packages/uToolsManager.h"

namespace viewer {

class TyxScreenBuffer;

using NUV_dicom::TeqPatientContainerNode;

// The records of a series, handed to a package.
using TyxRecordList = std::vector<std::unique_ptr<TojDICOMFileInfoWithPixelRepresentation>>;

class TyxDicomPackageBasis {
public:
    static constexpr int32_t kPollInterval = 50;
    static constexpr int32_t kDefaultCineInterval = 40;

    // screen: the one render area (not owned); maker: makes the image
    // objects (not owned, outlives the package). The kinds take the view the
    // magnifier draws into as well (may be null).
    TyxDicomPackageBasis(TyxScreenBuffer* screen, TyxAvailableDicomObjectMaker* maker);
    virtual ~TyxDicomPackageBasis();
    TyxDicomPackageBasis(const TyxDicomPackageBasis&) = delete;
    TyxDicomPackageBasis& operator=(const TyxDicomPackageBasis&) = delete;

    // Every image has its lookup table (or needs none).
    virtual bool IsLoadingComplete() = 0;
    virtual bool IsModalityInList() { return false; }
    virtual bool IsMPR() const { return false; }
    // Takes the patient subtree of the series and its records, builds the
    // images, the navigator and synchronisation, and starts the poll.
    virtual void SetDicomFileInfoList(std::unique_ptr<TeqPatientContainerNode> patient, TyxRecordList records) = 0;

    TyxImageProcessingManager* GetImageProcessingManager() { return &FImageProcessing; }
    TyxWindowLevelManager* GetWindowLevelManager() { return &FWindowLevel; }
    TyxMeasurementManager* GetMeasurementManager() { return &FMeasurement; }
    TyxZoomManager* GetZoomManager() { return &FZoom; }
    TyxNavigatorManagerBasis* GetNavigator() { return FNavigator.get(); }
    TyxMagnifierManagerBasis* GetMagnifierManager() { return FMagnifier.get(); }
    TukMemoryManagerInterface* GetMemoryManagerInterface() { return FMemoryHooks.get(); }
    TeqPatientContainerNode* GetPatientNode() { return FPatient.get(); }

    // The Modality of the series of the first shown image; "" without images.
    std::string GetModality();
    bool IsSynchronizeEnabled() const { return FSynchronizeEnabled != 0; }
    // The cine interval of the first shown image; 40 when it gives none.
    int32_t GetCineInterval();

    // The shown list: the images (ordinary) or the planes (MPR). Null for an
    // index outside it.
    TyxAvailableDicomObjectBasis* GetAvailableDicomObject(int32_t index);
    // The shown image at the navigator's current index; null when there is none.
    TyxAvailableDicomObjectBasis* GetCurrentAvailableDicomObject();
    int32_t GetAvailableDicomObjectCount();
    // The main list: the images (ordinary) or the source slices (MPR).
    TyxAvailableDicomObjectBasis* GetImage(int32_t index);
    int32_t GetImageCount();

    // (path, offset, length, port, ticket, series node): a frame is to be read.
    platform::EventClosure<const std::string&, int32_t, int32_t, TukShowPortBasis*, uint64_t, TeqSeriesContainerNode*>
        OnLoadFilePart;
    // (path, offset, length, image, table memory, series node): a lookup table is to be read.
    platform::EventClosure<const std::string&, int32_t, int32_t, TyxAvailableDicomObjectBasis*, uint16_t*,
                           TeqSeriesContainerNode*>
        OnLoadFilePartWithProgress;
    // Every image has what it needs before it is shown.
    platform::EventClosure<TyxDicomPackageBasis*> OnDicomPackageLoaded;

protected:
    // Keeps the records for the life of the package; answers them in order.
    std::vector<TojDICOMFileInfoWithPixelRepresentation*> FKeepRecords(TyxRecordList records);
    // Takes the patient node; the lung CAD flag of the image processing
    // state is set when a record has lung CAD results.
    void FTakePatient(std::unique_ptr<TeqPatientContainerNode> patient,
                      const std::vector<TojDICOMFileInfoWithPixelRepresentation*>& records);
    // One object per frame of each record into the list: frame 0 over the
    // record itself, further frames over copies, which the package keeps.
    void FBuildImages(const std::vector<TojDICOMFileInfoWithPixelRepresentation*>& records, TyxImageList& list,
                      bool mprSources);
    void FStartPoll() { FTimer.SetEnabled(true); }

    TyxScreenBuffer* FScreen;
    TyxAvailableDicomObjectMaker* FMaker;
    std::unique_ptr<TeqPatientContainerNode> FPatient;
    TyxRecordList FRecords;  // every record and frame copy; the image lists of the kinds die first
    TyxZoomManager FZoom{this};
    TyxImageProcessingManager FImageProcessing{this};
    TyxMeasurementManager FMeasurement{this};
    TyxWindowLevelManager FWindowLevel{this};
    platform::Timer FTimer;
    std::unique_ptr<TukMemoryManagerInterface> FMemoryHooks;
    std::unique_ptr<TyxNavigatorManagerBasis> FNavigator;
    std::unique_ptr<TyxMagnifierManagerBasis> FMagnifier;
    TyxImageList* FShownList = nullptr;
    uint8_t FSynchronizeEnabled = 0;

private:
    void FOnTimer();
    void FOnLoadFilePart(const std::string& path, int32_t offset, int32_t length, TukShowPortBasis* port,
                         uint64_t ticket, TeqSeriesContainerNode* series);
    void FOnLoadFilePartWithProgress(const std::string& path, int32_t offset, int32_t length,
                                     TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                     TeqSeriesContainerNode* series);
};

class TyxDicomPackageUsual : public TyxDicomPackageBasis {
public:
    TyxDicomPackageUsual(TyxScreenBuffer* screen, TyxMagnifierView* magnifierImage,
                         TyxAvailableDicomObjectMaker* maker);
    ~TyxDicomPackageUsual() override;

    // Images and scouts alike.
    bool IsLoadingComplete() override;
    // The modality is "CT" or "MR".
    bool IsModalityInList() override;
    void SetDicomFileInfoList(std::unique_ptr<TeqPatientContainerNode> patient, TyxRecordList records) override;

    // Reloads the scouts from the records (no image-type test) and starts the
    // poll again. The patient copy they came with is kept as long as the
    // package: the records name their series in it (the folder of their files).
    void LoadLocalizerImages(std::unique_ptr<TeqPatientContainerNode> patient, TyxRecordList records);
    TyxAvailableDicomObjectBasis* GetLocalizerObject(int32_t index);
    // Null when no scout is selected.
    TyxAvailableDicomObjectBasis* GetCurrentLocalizerObject();
    int32_t GetLocalizerCount() const { return int32_t(FLocalizers.size()); }
    int32_t GetCurrentLocalizer() const { return FCurrentLocalizer; }
    // Stored unchecked (the localizer window sets it); an index outside the
    // list selects nothing.
    void SetCurrentLocalizer(int32_t index) { FCurrentLocalizer = index; }

    TyxImageList& GetImageList() { return FImages; }
    TyxImageList& GetLocalizerList() { return FLocalizers; }

    // Modalities whose alike images are synchronised at once.
    static const std::vector<std::string>& SynchronizeModalities();
    // Modalities whose packages can be linked.
    static const std::vector<std::string>& LinkModalities();

private:
    void FPrepareLocalizers();

    TyxImageList FImages;
    TyxImageList FLocalizers;
    int32_t FCurrentLocalizer = -1;
    // The patient copies of the scouts loaded later, for the records kept.
    std::vector<std::unique_ptr<TeqPatientContainerNode>> FScoutPatients;
};

}  // namespace viewer

namespace viewer {

class TyxDicomPackageMPR : public TyxDicomPackageBasis {
public:
    // Planes are never turned by a quarter.
    TyxDicomPackageMPR(TyxScreenBuffer* screen, TyxMagnifierView* magnifierImage, TyxAvailableDicomObjectMaker* maker);
    ~TyxDicomPackageMPR() override;

    // Every source slice has its lookup table.
    bool IsLoadingComplete() override;
    bool IsMPR() const override { return true; }
    // Builds the source slices, synchronises the tools, makes the axial,
    // coronal and sagittal planes and the MPR state. Called once.
    void SetDicomFileInfoList(std::unique_ptr<TeqPatientContainerNode> patient, TyxRecordList records) override;

    // Null until the records are given.
    TyxMPRManager* GetMPRManager() { return FMPR.get(); }
    TyxAvailableDicomObjectBasis* GetFirstSourceObject() { return FSources.empty() ? nullptr : FSources[0].get(); }
    TyxImageList& GetSourceList() { return FSources; }
    // Axial, sagittal, coronal.
    TyxImageList& GetPlaneList() { return FPlanes; }
    TyxAvailableDicomObjectMPR* GetAxialPlane() { return FAxial; }
    TyxAvailableDicomObjectMPR* GetCoronalPlane() { return FCoronal; }
    TyxAvailableDicomObjectMPR* GetSagittalPlane() { return FSagittal; }

private:
    TyxImageList FSources;
    TyxImageList FPlanes;  // owns the three planes
    TyxAvailableDicomObjectMPR* FAxial = nullptr;
    TyxAvailableDicomObjectMPR* FCoronal = nullptr;
    TyxAvailableDicomObjectMPR* FSagittal = nullptr;
    std::unique_ptr<TyxMPRManager> FMPR;  // before the planes and sources it points at are gone
};

}  // namespace viewer
