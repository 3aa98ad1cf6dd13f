#include "sources/TeqQueueLoadFromFile.h"

#include <algorithm>
#include <cstring>

#include "sources/FatalExit.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TojClientManager.h"
#include "viewer/uAvailableDicomObject.h"
#include "viewer/uLUTProcessing.h"
#include "viewer/uToolsInterface.h"
#include "widgets/TfmLoadingMPR.h"

namespace sources {

TeqQueueLoadFromFile::TeqQueueLoadFromFile(TeqSourceDicomFileManager& sources) : FSources(sources) {
    FSources.OnFileLoaded.Set<&TeqQueueLoadFromFile::FOnFileLoaded>(this);
    FSources.OnFilePartLoaded.Set<&TeqQueueLoadFromFile::FOnFilePartLoaded>(this);
    FSources.OnFileInfoLoaded.Set<&TeqQueueLoadFromFile::FOnFileInfoLoaded>(this);
    FTimer.OnTimeOut.Set<&TeqQueueLoadFromFile::FOnTimeOut>(this);
}

TeqQueueLoadFromFile::~TeqQueueLoadFromFile() {
    FTimer.Stop();
    if (FSources.OnFileLoaded == decltype(FSources.OnFileLoaded)::Of<&TeqQueueLoadFromFile::FOnFileLoaded>(this))
        FSources.OnFileLoaded.Clear();
    if (FSources.OnFilePartLoaded ==
        decltype(FSources.OnFilePartLoaded)::Of<&TeqQueueLoadFromFile::FOnFilePartLoaded>(this))
        FSources.OnFilePartLoaded.Clear();
    if (FSources.OnFileInfoLoaded ==
        decltype(FSources.OnFileInfoLoaded)::Of<&TeqQueueLoadFromFile::FOnFileInfoLoaded>(this))
        FSources.OnFileInfoLoaded.Clear();
}

std::unique_ptr<TeqLoadFromFileContainer> TeqQueueLoadFromFile::FNewJob(const std::string& fileName, int32_t kind,
                                                                        void* requester,
                                                                        NUV_dicom::TeqSeriesContainerNode* series) {
    auto job = std::make_unique<TeqLoadFromFileContainer>();
    job->FileName = fileName;
    job->Kind = kind;
    job->Requester = requester;
    job->Route = TojClientManager::CopyRoute(series);
    return job;
}

void TeqQueueLoadFromFile::LoadFilePart(const std::string& fileName, int32_t offset, int32_t length,
                                        viewer::TukShowPortBasis* port, uint64_t ticket,
                                        NUV_dicom::TeqSeriesContainerNode* series) {
    auto job = FNewJob(fileName, TeqLoadFromFileContainer::kFrame, port, series);
    job->Ticket = ticket;
    job->Offset = uint32_t(offset);
    job->Length = uint32_t(length);
    FAddJob(std::move(job));
}

void TeqQueueLoadFromFile::LoadFilePartWithProgress(const std::string& fileName, int32_t offset, int32_t length,
                                                    viewer::TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                                    NUV_dicom::TeqSeriesContainerNode* series) {
    if (widgets::TfmLoadingMPR* form = FSources.GetLoadingForm()) form->show();
    auto job = FNewJob(fileName, TeqLoadFromFileContainer::kTable, image, series);
    job->Table = table;
    job->Offset = uint32_t(offset);
    job->Length = uint32_t(length);
    FAddJob(std::move(job));
}

void TeqQueueLoadFromFile::LoadFileInfo(const std::string& fileName, viewer::TukInfoInterface* info,
                                        NUV_dicom::TeqSeriesContainerNode* series) {
    FAddJob(FNewJob(fileName, TeqLoadFromFileContainer::kListing, info, series));
}

void TeqQueueLoadFromFile::ForgetRequesters(const std::vector<const void*>& requesters) {
    if (requesters.empty() || FJobs.empty()) return;
    const auto gone = [&](const std::unique_ptr<TeqLoadFromFileContainer>& job) {
        return std::find(requesters.begin(), requesters.end(), job->Requester) != requesters.end();
    };
    // The current job stays until its result (or time-out) comes, without a receiver.
    if (gone(FJobs.front())) FJobs.front()->Requester = nullptr;
    FJobs.erase(std::remove_if(FJobs.begin() + 1, FJobs.end(), gone), FJobs.end());
}

void TeqQueueLoadFromFile::FAddJob(std::unique_ptr<TeqLoadFromFileContainer> job) {
    if (FIsQueued(job->Requester)) return;
    FJobs.push_back(std::move(job));
    if (FJobs.size() != 1) return;
    OnBusyChanged(false);
    FBudget = kResendBudget;
    FStartJob();
}

bool TeqQueueLoadFromFile::FIsQueued(const void* requester) const {
    return std::any_of(FJobs.begin(), FJobs.end(), [&](const auto& job) { return job->Requester == requester; });
}

void TeqQueueLoadFromFile::FStartJob() {
    if (FJobs.empty()) return;
    FTimer.Restart();
    const TeqLoadFromFileContainer& job = *FJobs.front();
    if (job.Kind == TeqLoadFromFileContainer::kListing) FSources.ReadFileInfo(job.FileName, *job.Route);
    else FSources.ReadFilePart(job.FileName, *job.Route, job.Offset, job.Length, kOption1, kOption2);
}

void TeqQueueLoadFromFile::FNextJob() {
    if (FJobs.empty()) return;
    FJobs.pop_front();
    if (FJobs.empty()) {
        FTimer.Stop();
        OnBusyChanged(true);
        return;
    }
    FStartJob();
}

void TeqQueueLoadFromFile::FDeliver(TeqLoadFromFileContainer& job, const NUV_dicom::TurBufferObject& buffer) {
    const bool whole = buffer.Size() > 0 && buffer.Size() == job.Length;
    if (job.Kind == TeqLoadFromFileContainer::kFrame) {
        auto* port = static_cast<viewer::TukShowPortBasis*>(job.Requester);
        viewer::TyxPixelsBuffer* pixels = port->GetPixelsBuffer();
        if (pixels == nullptr) return;
        // The buffer itself checks the ticket and what fits its memory; the
        // port's Update renders the frame.
        if (whole) pixels->TakeFrame(job.Ticket, buffer.Buffer(), buffer.Size());
        else pixels->TakeFrame(job.Ticket, nullptr, 0);
        port->Update();
    } else if (job.Kind == TeqLoadFromFileContainer::kTable) {
        auto* image = static_cast<viewer::TyxAvailableDicomObjectBasis*>(job.Requester);
        viewer::TyxLUTProcessing* table = image->GetLUTProcessing();
        if (table == nullptr) return;
        if (whole && table->GetTable() == job.Table && job.Length == uint32_t(table->GetLUTSize()))
            std::memcpy(table->GetTable(), buffer.Buffer(), buffer.Size());
        image->UpdateLUTProcessing();
    }
}

void TeqQueueLoadFromFile::FOnFileLoaded(uint32_t, BufferPtr& buffer) { buffer.reset(); }

void TeqQueueLoadFromFile::FOnFilePartLoaded(uint32_t, BufferPtr& buffer, uint8_t) {
    BufferPtr reply = std::move(buffer);
    if (FJobs.empty()) return;
    if (widgets::TfmLoadingMPR* form = FSources.GetLoadingForm()) form->Increase();
    TeqLoadFromFileContainer& job = *FJobs.front();
    if (job.Requester != nullptr && job.Kind != TeqLoadFromFileContainer::kListing && reply != nullptr)
        FDeliver(job, *reply);
    reply.reset();
    FNextJob();
}

void TeqQueueLoadFromFile::FOnFileInfoLoaded(uint32_t, ListingPtr& listing) {
    ListingPtr reply = std::move(listing);
    if (FJobs.empty()) return;
    TeqLoadFromFileContainer& job = *FJobs.front();
    if (job.Requester != nullptr && job.Kind == TeqLoadFromFileContainer::kListing && reply != nullptr)
        static_cast<viewer::TukInfoInterface*>(job.Requester)->ShowDicomFileInfo(reply.get());
    reply.reset();
    FNextJob();
}

void TeqQueueLoadFromFile::FOnTimeOut() {
    if (FJobs.empty()) return;
    if (FBudget-- != 0) {
        FStartJob();
        return;
    }
    FatalExit(kUnreachable, kUnreachableCaption);
}

}  // namespace sources
