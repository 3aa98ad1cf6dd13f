/*
 * Turns a patient's records into image objects, passes their read requests on as the package's own
 * events, and polls until the lookup tables are in, then fires OnDicomPackageLoaded. The ordinary
 * package shows its images and keeps scouts apart; the MPR package shows three planes and keeps
 * the source slices behind them. FShownList decides what is displayed, while the memory hooks
 * decide which lists the memory manager works on. Images borrow their records from FRecords, so
 * image lists are emptied before the records whenever a new series is set.
 */
#include "viewer/packages/uDicomPackage.h"

#include <algorithm>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uMultiFrame.h"

namespace viewer {

namespace {

std::string ModalityOf(TyxAvailableDicomObjectBasis* image) {
    const TeqDICOMFileInfo* record = image != nullptr ? image->GetFileInfo() : nullptr;
    const TeqSeriesContainerNode* series = record != nullptr ? record->Owner : nullptr;
    return series != nullptr ? series->GetField(NUV_dicom::TeqSeriesContainer::Modality) : std::string();
}

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Images of one kind: modality, photometric kind, samples, compression and
// planar configuration alike.
bool Alike(const TeqDICOMFileInfo& a, const TeqDICOMFileInfo& b) {
    // Image size is not compared, so a 512 by 512 and a 256 by 256 image can be alike.
    return a.ModalityIndex == b.ModalityIndex && a.Photometric == b.Photometric &&
           a.SamplesPerPixel == b.SamplesPerPixel && a.Compression == b.Compression &&
           a.PlanarConfiguration == b.PlanarConfiguration;
}

}  // namespace

TyxDicomPackageBasis::TyxDicomPackageBasis(TyxScreenBuffer* screen, TyxAvailableDicomObjectMaker* maker)
    : FScreen(screen), FMaker(maker) {
    FTimer.SetInterval(kPollInterval);
    FTimer.SetEnabled(false);
    FTimer.OnTimer.Set<&TyxDicomPackageBasis::FOnTimer>(this);
}

TyxDicomPackageBasis::~TyxDicomPackageBasis() = default;

std::string TyxDicomPackageBasis::GetModality() { return ModalityOf(GetAvailableDicomObject(0)); }

int32_t TyxDicomPackageBasis::GetCineInterval() {
    TyxAvailableDicomObjectBasis* first = GetAvailableDicomObject(0);
    const TeqDICOMFileInfo* record = first != nullptr ? first->GetFileInfo() : nullptr;
    // A negative interval, such as the -1 an MPR plane carries, stands for none and gives the
    // default. Zero is returned as it is.
    if (record == nullptr || record->CineInterval < 0) return kDefaultCineInterval;
    return record->CineInterval;
}

TyxAvailableDicomObjectBasis* TyxDicomPackageBasis::GetAvailableDicomObject(int32_t index) {
    if (FShownList == nullptr || index < 0 || size_t(index) >= FShownList->size()) return nullptr;
    return (*FShownList)[size_t(index)].get();
}

TyxAvailableDicomObjectBasis* TyxDicomPackageBasis::GetCurrentAvailableDicomObject() {
    return FNavigator != nullptr ? GetAvailableDicomObject(FNavigator->GetCurrentIndex()) : nullptr;
}

int32_t TyxDicomPackageBasis::GetAvailableDicomObjectCount() {
    return FShownList != nullptr ? int32_t(FShownList->size()) : 0;
}

// Reads the memory hooks' main list, not the shown one. In an MPR package this gives a source
// slice, where GetAvailableDicomObject gives a plane.
TyxAvailableDicomObjectBasis* TyxDicomPackageBasis::GetImage(int32_t index) {
    if (FMemoryHooks == nullptr) return nullptr;
    const TyxImageList& list = FMemoryHooks->GetImages();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

int32_t TyxDicomPackageBasis::GetImageCount() {
    return FMemoryHooks != nullptr ? int32_t(FMemoryHooks->GetImages().size()) : 0;
}

// Moves the records into FRecords and returns plain pointers to them. The pointers stay good when
// FRecords grows, because the owning pointers move and the records do not. Nulls are dropped here,
// so the loops over the result need no check.
std::vector<TojDICOMFileInfoWithPixelRepresentation*> TyxDicomPackageBasis::FKeepRecords(TyxRecordList records) {
    std::vector<TojDICOMFileInfoWithPixelRepresentation*> kept;
    for (auto& record : records) {
        if (record == nullptr) continue;
        // Taken before the move, which leaves the owning pointer null.
        kept.push_back(record.get());
        FRecords.push_back(std::move(record));
    }
    return kept;
}

// Replacing FPatient destroys the former patient, so callers first drop the images and records
// that refer to its series.
void TyxDicomPackageBasis::FTakePatient(std::unique_ptr<TeqPatientContainerNode> patient,
                                        const std::vector<TojDICOMFileInfoWithPixelRepresentation*>& records) {
    FPatient = std::move(patient);
    // The images that held measurements are gone with the old series.
    FMeasurement.ImagesChanged();
    // Switched off first, so that a former series does not leave it on; one record with results is
    // enough to switch it on.
    FImageProcessing.SetOkmeraEnabled(false);
    for (const auto* record : records)
        if (!record->OkmeraResults.empty()) FImageProcessing.SetOkmeraEnabled(true);
}

void TyxDicomPackageBasis::FBuildImages(const std::vector<TojDICOMFileInfoWithPixelRepresentation*>& records,
                                        TyxImageList& list, bool mprSources) {
    if (FMaker == nullptr) return;
    for (TojDICOMFileInfoWithPixelRepresentation* record : records) {
        // Makes one image per frame: a record with 3 frames gives 3 images, the first over the
        // record itself and the others over clones, so each image has a record of its own. A frame
        // count of 0 gives no image.
        for (int32_t frame = 0; frame < record->FrameCount; ++frame) {
            TojDICOMFileInfoWithPixelRepresentation* frameRecord = record;
            if (frame > 0) {
                // FRecords may grow here because the loop walks the separate pointer list.
                FRecords.push_back(record->Clone());
                frameRecord = FRecords.back().get();
            }
            std::unique_ptr<TyxAvailableDicomObjectBasis> image =
                mprSources ? FMaker->MakeMPRContainer(frameRecord, FScreen) : FMaker->MakeUsual(frameRecord, FScreen);
            if (image == nullptr) continue;
            if (TukShowPortBasis* port = image->GetShowPort()) {
                if (TyxMultiFrame* frames = port->GetMultiFrame()) frames->SetFrame(frame);
                port->OnLoadFrame.Set<&TyxDicomPackageBasis::FOnLoadFilePart>(this);
            }
            // Bound before RequestLUT, which fires the event at once; bound later, the package
            // would miss the request. The image joins the list after that, so a handler has to use
            // the image pointer it is passed and cannot look it up in the list yet.
            image->OnLoadLUT.Set<&TyxDicomPackageBasis::FOnLoadFilePartWithProgress>(this);
            image->RequestLUT();
            list.push_back(std::move(image));
        }
    }
}

void TyxDicomPackageBasis::FOnTimer() {
    if (!IsLoadingComplete()) return;
    // Stopped before the event, so that a handler which sets new records and starts a new poll
    // does not have it switched off on return.
    FTimer.SetEnabled(false);
    OnDicomPackageLoaded(this);
}

void TyxDicomPackageBasis::FOnLoadFilePart(const std::string& path, int32_t offset, int32_t length,
                                           TukShowPortBasis* port, uint64_t ticket, TeqSeriesContainerNode* series) {
    OnLoadFilePart(path, offset, length, port, ticket, series);
}

void TyxDicomPackageBasis::FOnLoadFilePartWithProgress(const std::string& path, int32_t offset, int32_t length,
                                                       TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                                       TeqSeriesContainerNode* series) {
    OnLoadFilePartWithProgress(path, offset, length, image, table, series);
}

// The ordinary package.

const std::vector<std::string>& TyxDicomPackageUsual::SynchronizeModalities() {
    // Wider than the list in LinkModalities: an ultrasound series can start synchronized although
    // IsModalityInList is false for it.
    static const std::vector<std::string> list{"CT", "MR", "US", "NM", "RF", "DF", "MA", "XA", "DS", "CF", "VF"};
    return list;
}

const std::vector<std::string>& TyxDicomPackageUsual::LinkModalities() {
    static const std::vector<std::string> list{"CT", "MR"};
    return list;
}

TyxDicomPackageUsual::TyxDicomPackageUsual(TyxScreenBuffer* screen, TyxMagnifierView* magnifierImage,
                                           TyxAvailableDicomObjectMaker* maker)
    : TyxDicomPackageBasis(screen, maker) {
    FMemoryHooks = std::make_unique<TukMemoryManagerInterfaceUsual>(this);
    FNavigator = std::make_unique<TyxNavigatorManagerUsual>();
    FMagnifier = std::make_unique<TyxMagnifierManagerUsual>(this, magnifierImage);
    // Points at the member itself. Later calls replace the contents of FImages but not the vector,
    // so the pointer stays valid.
    FShownList = &FImages;
}

// The images go before the base's destructor destroys the records they borrow.
TyxDicomPackageUsual::~TyxDicomPackageUsual() {
    // Last to first.
    while (!FLocalizers.empty()) FLocalizers.pop_back();
    while (!FImages.empty()) FImages.pop_back();
}

bool TyxDicomPackageUsual::IsLoadingComplete() {
    // Waits for the tables of images and scouts, not for their pixels. A package with no images is
    // complete at once.
    for (const TyxImageList* list : {&FImages, &FLocalizers})
        for (const auto& image : *list)
            if (!image->IsLUTLoaded()) return false;
    return true;
}

bool TyxDicomPackageUsual::IsModalityInList() { return Contains(LinkModalities(), GetModality()); }

void TyxDicomPackageUsual::SetDicomFileInfoList(std::unique_ptr<TeqPatientContainerNode> patient,
                                                TyxRecordList records) {
    // The magnifier is released while the old images still exist. Then images go before records,
    // and records before the patient that FTakePatient replaces.
    FMagnifier->MouseUp();
    FLocalizers.clear();
    FCurrentLocalizer = -1;
    FImages.clear();
    FRecords.clear();
    const std::vector<TojDICOMFileInfoWithPixelRepresentation*> kept = FKeepRecords(std::move(records));
    FTakePatient(std::move(patient), kept);
    FBuildImages(kept, FImages, false);

    // Scouts apart, the others in their order; a series of scouts only is shown as it is.
    TyxImageList images;
    for (auto& image : FImages) {
        const TeqDICOMFileInfo* record = image->GetFileInfo();
        // Matches the word anywhere in the image type, in capitals, as in
        // ORIGINAL\PRIMARY\LOCALIZER. An image without a record counts as an ordinary one.
        const bool scout = record != nullptr && record->ImageType.find("LOCALIZER") != std::string::npos;
        (scout ? FLocalizers : images).push_back(std::move(image));
    }
    // The moves above left null entries in FImages, so the list is replaced before anything reads
    // it.
    FImages = std::move(images);
    // After the swap the scout list is empty and FCurrentLocalizer is still -1, so the package has
    // no current scout.
    if (FImages.empty())
        std::swap(FImages, FLocalizers);
    else
        FPrepareLocalizers();

    FImageProcessing.SetSynchronize(false);
    FSynchronizeEnabled = !FImages.empty();
    // Each image is compared with the first; a single unlike image or missing record turns
    // synchronizing off for the series.
    for (const auto& image : FImages) {
        const TeqDICOMFileInfo* first = FImages.front()->GetFileInfo();
        const TeqDICOMFileInfo* record = image->GetFileInfo();
        if (first == nullptr || record == nullptr || !Alike(*first, *record)) FSynchronizeEnabled = 0;
    }
    FNavigator->SetCount(int32_t(FImages.size()));
    FNavigator->Reset();
    // Done once the scouts are out, so that it works on the final image list.
    FZoom.AttachImages();
    // Needs both alike images and a listed modality. A uniform CR series keeps FSynchronizeEnabled
    // set but does not start synchronized.
    if (FSynchronizeEnabled && Contains(SynchronizeModalities(), GetModality())) {
        FImageProcessing.SetSynchronize(true);
        FWindowLevel.SetSynchronize(true);
        FZoom.SetSynchronize(true);
    }
    FStartPoll();
}

void TyxDicomPackageUsual::LoadLocalizerImages(std::unique_ptr<TeqPatientContainerNode> patient,
                                               TyxRecordList records) {
    // Kept beside FPatient, which still serves the images on show. For the same reason FRecords is
    // not cleared here: those images borrow from it.
    if (patient != nullptr) FScoutPatients.push_back(std::move(patient));
    FMagnifier->MouseUp();
    FLocalizers.clear();
    FCurrentLocalizer = -1;
    FBuildImages(FKeepRecords(std::move(records)), FLocalizers, false);
    FPrepareLocalizers();
    FStartPoll();
}

void TyxDicomPackageUsual::FPrepareLocalizers() {
    FCurrentLocalizer = -1;
    if (FLocalizers.empty()) return;
    for (const auto& image : FLocalizers) {
        TukShowPortBasis* port = image->GetShowPort();
        if (port == nullptr) continue;
        if (TyxDicomProcessingBasis* geometry = port->GetDicomProcessing()) geometry->SetZoom(0.5f);
        port->SetZoomMode(TyxDicomProcessingBasis::kZoomFixed);
    }
    // Starts at the middle scout: index 2 of 5, 2 of 4, 0 of 1. With no scouts the index stays -1,
    // for which GetLocalizerObject returns null.
    FCurrentLocalizer = int32_t(FLocalizers.size()) / 2;
}

TyxAvailableDicomObjectBasis* TyxDicomPackageUsual::GetLocalizerObject(int32_t index) {
    return index >= 0 && size_t(index) < FLocalizers.size() ? FLocalizers[size_t(index)].get() : nullptr;
}

TyxAvailableDicomObjectBasis* TyxDicomPackageUsual::GetCurrentLocalizerObject() {
    return GetLocalizerObject(FCurrentLocalizer);
}

// The MPR package.

TyxDicomPackageMPR::TyxDicomPackageMPR(TyxScreenBuffer* screen, TyxMagnifierView* magnifierImage,
                                       TyxAvailableDicomObjectMaker* maker)
    : TyxDicomPackageBasis(screen, maker) {
    FMemoryHooks = std::make_unique<TukMemoryManagerInterfaceMPR>(this);
    FNavigator = std::make_unique<TyxNavigatorManagerMPR>();
    FMagnifier = std::make_unique<TyxMagnifierManagerMPR>(this, magnifierImage);
    // Display and navigation see the planes; the source slices are reached through the memory
    // hooks.
    FShownList = &FPlanes;
    FImageProcessing.SetRotate90Enabled(false);
}

TyxDicomPackageMPR::~TyxDicomPackageMPR() {
    // The manager refers to planes and sources, and the planes refer to the source list, so they
    // go in that order.
    FMPR.reset();
    while (!FPlanes.empty()) FPlanes.pop_back();
    while (!FSources.empty()) FSources.pop_back();
}

bool TyxDicomPackageMPR::IsLoadingComplete() {
    // The planes are left out because they have no lookup tables.
    for (const auto& image : FSources)
        if (!image->IsLUTLoaded()) return false;
    return true;
}

void TyxDicomPackageMPR::SetDicomFileInfoList(std::unique_ptr<TeqPatientContainerNode> patient,
                                              TyxRecordList records) {
    FMagnifier->MouseUp();
    // The manager and the three plain pointers refer to objects that are about to go, so they are
    // cleared before the lists.
    FMPR.reset();
    FAxial = FCoronal = FSagittal = nullptr;
    FPlanes.clear();
    FSources.clear();
    FRecords.clear();
    const std::vector<TojDICOMFileInfoWithPixelRepresentation*> kept = FKeepRecords(std::move(records));
    FTakePatient(std::move(patient), kept);
    FBuildImages(kept, FSources, true);
    // No comparison of images as in the ordinary package: the three planes are made from the same
    // slices.
    FSynchronizeEnabled = 1;
    FNavigator->SetCount(3);
    FNavigator->Reset();
    FImageProcessing.SetSynchronize(true);
    FWindowLevel.SetSynchronize(true);
    FZoom.SetSynchronize(true);

    std::unique_ptr<TyxAvailableDicomObjectMPR> axial, coronal, sagittal;
    if (FMaker != nullptr) {
        // The sources have to be built by now: a plane copies the first one's record and, if
        // coronal or sagittal, takes the number of slices as its rows. The planes keep the address
        // of FSources.
        axial = FMaker->MakeMPRPlane(TyxAvailableDicomObjectMPR::kAxial, FScreen, &FSources);
        coronal = FMaker->MakeMPRPlane(TyxAvailableDicomObjectMPR::kCoronal, FScreen, &FSources);
        sagittal = FMaker->MakeMPRPlane(TyxAvailableDicomObjectMPR::kSagittal, FScreen, &FSources);
    }
    // Taken before the loop below moves ownership into FPlanes and leaves the local pointers null.
    FAxial = axial.get();
    FCoronal = coronal.get();
    FSagittal = sagittal.get();
    FMPR = std::make_unique<TyxMPRManager>(FAxial, FCoronal, FSagittal, &FSources);
    // The shown order is axial, sagittal, coronal and differs from the kind values: index 1 is the
    // sagittal plane although kSagittal is 2. A plane that was not made is skipped, and those
    // after it move up.
    for (auto* plane : {&axial, &sagittal, &coronal})
        if (*plane != nullptr) FPlanes.push_back(std::move(*plane));
    // The planes report the zoom of their own fits as the images do.
    FZoom.AttachImages();
    FStartPoll();
}

// Memory hooks of the MPR package.

const TyxImageList& TukMemoryManagerInterfaceMPR::GetImages() { return FPackage->GetSourceList(); }
int32_t TukMemoryManagerInterfaceMPR::GetFirstIndex() {
    TyxMPRManager* mpr = FPackage->GetMPRManager();
    // The range in memory follows the slab, not the navigator. Without a manager or with an empty
    // slab both ends are -1.
    return mpr != nullptr && mpr->GetSlabLength() > 0 ? mpr->GetSlabStart() : -1;
}
int32_t TukMemoryManagerInterfaceMPR::GetLastIndex() {
    TyxMPRManager* mpr = FPackage->GetMPRManager();
    return mpr != nullptr && mpr->GetSlabLength() > 0 ? mpr->GetSlabEnd() : -1;
}
bool TukMemoryManagerInterfaceMPR::IsForward() {
    TyxMPRManager* mpr = FPackage->GetMPRManager();
    return mpr == nullptr || mpr->IsForward();
}
void TukMemoryManagerInterfaceMPR::SetCapacity(int32_t count) {
    // The count applies to source slices, so it becomes the slab length while the navigator keeps
    // its three planes: a count of 20 gives a slab of 20 slices and still a capacity of 3.
    FPackage->GetNavigator()->Capacity = 3;
    if (TyxMPRManager* mpr = FPackage->GetMPRManager()) mpr->SetSlabLength(count);
}
// The planes are the extra list here, with the navigator's visible range as theirs.
const TyxImageList& TukMemoryManagerInterfaceMPR::GetExtraImages() { return FPackage->GetPlaneList(); }
int32_t TukMemoryManagerInterfaceMPR::GetExtraFirstIndex() { return FPackage->GetNavigator()->GetFirstVisible(); }
int32_t TukMemoryManagerInterfaceMPR::GetExtraLastIndex() { return FPackage->GetNavigator()->GetLastVisible(); }
bool TukMemoryManagerInterfaceMPR::IsExtraForward() { return FPackage->GetNavigator()->IsForward(); }

// Memory hooks of the ordinary package.

const TyxImageList& TukMemoryManagerInterfaceUsual::GetImages() { return FPackage->GetImageList(); }
int32_t TukMemoryManagerInterfaceUsual::GetFirstIndex() { return FPackage->GetNavigator()->GetFirstVisible(); }
int32_t TukMemoryManagerInterfaceUsual::GetLastIndex() { return FPackage->GetNavigator()->GetLastVisible(); }
bool TukMemoryManagerInterfaceUsual::IsForward() { return FPackage->GetNavigator()->IsForward(); }
// Here the count goes straight to the navigator, whose visible range is also the range of images
// in memory.
void TukMemoryManagerInterfaceUsual::SetCapacity(int32_t count) { FPackage->GetNavigator()->Capacity = count; }
const TyxImageList& TukMemoryManagerInterfaceUsual::GetExtraImages() { return FPackage->GetLocalizerList(); }
// First and last are the same index, so the extra range is the current scout alone, or -1 for both
// when there is none.
int32_t TukMemoryManagerInterfaceUsual::GetExtraFirstIndex() { return FPackage->GetCurrentLocalizer(); }
int32_t TukMemoryManagerInterfaceUsual::GetExtraLastIndex() { return FPackage->GetCurrentLocalizer(); }

}  // namespace viewer
