/*
 * Feeds read requests to the sources one at a time and hands each result to the object that asked.
 * A request becomes a job in FAddJob, which merges or drops repeats; the front job is the one
 * being read, and FStartJob sends it under a new tag. The reply handlers match the tag, deliver,
 * and call FNextJob to remove the job and start the next. The timer runs while jobs exist and
 * sends the front job again or ends the program. A source may answer inside the sending call, so
 * state is set before each send.
 */
#include "sources/TeqQueueLoadFromFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "sources/FatalExit.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TojClientManager.h"
#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/pixels/uLUTProcessing.h"
#include "viewer/slots/uToolsInterface.h"
#include "widgets/TfmLoadingMPR.h"

namespace sources {

// Binding replaces whatever handlers the source manager's three events had before.
TeqQueueLoadFromFile::TeqQueueLoadFromFile(TeqSourceDicomFileManager& sources) : FSources(sources) {
    FSources.OnFileLoaded.Set<&TeqQueueLoadFromFile::FOnFileLoaded>(this);
    FSources.OnFilePartLoaded.Set<&TeqQueueLoadFromFile::FOnFilePartLoaded>(this);
    FSources.OnFileInfoLoaded.Set<&TeqQueueLoadFromFile::FOnFileInfoLoaded>(this);
    FTimer.OnTimeOut.Set<&TeqQueueLoadFromFile::FOnTimeOut>(this);
}

// The timer stops first so that no time-out reaches a half-destroyed queue. Each event is cleared
// only if it still points to this object, so the handlers of another queue bound in the meantime
// stay in place.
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

// Returned as a bare address for comparison only; it may outlive its object when the current job
// has been forgotten.
const void* TeqLoadFromFileContainer::Requester() const {
    return std::visit(
        [](const auto& target) -> const void* {
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, TeqFramePart>) return target.Port;
            else if constexpr (std::is_same_v<T, TeqTablePart>) return target.Image;
            else return target.Info;
        },
        Target);
}

bool TeqLoadFromFileContainer::Answers(uint32_t tag) const {
    return std::find(Tags.begin(), Tags.end(), tag) != Tags.end();
}

std::unique_ptr<TeqLoadFromFileContainer> TeqQueueLoadFromFile::FNewJob(const std::string& fileName, uint32_t offset,
                                                                        uint32_t length, TeqLoadTarget target,
                                                                        NUV_dicom::TeqSeriesContainerNode* series) {
    auto job = std::make_unique<TeqLoadFromFileContainer>();
    job->FileName = fileName;
    job->Offset = offset;
    job->Length = length;
    job->Target = target;
    // The route is copied while the series is known to exist; the job keeps no pointer to the
    // series itself.
    job->Route = TojClientManager::CopyRoute(series);
    return job;
}

void TeqQueueLoadFromFile::LoadFilePart(const std::string& fileName, int32_t offset, int32_t length,
                                        viewer::TukShowPortBasis* port, uint64_t ticket,
                                        NUV_dicom::TeqSeriesContainerNode* series) {
    FAddJob(FNewJob(fileName, uint32_t(offset), uint32_t(length), TeqFramePart{port, {ticket}}, series));
}

void TeqQueueLoadFromFile::LoadFilePartWithProgress(const std::string& fileName, int32_t offset, int32_t length,
                                                    viewer::TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                                    NUV_dicom::TeqSeriesContainerNode* series) {
    if (widgets::TfmLoadingMPR* form = FSources.GetLoadingForm()) form->show();
    FAddJob(FNewJob(fileName, uint32_t(offset), uint32_t(length), TeqTablePart{image, table}, series));
}

void TeqQueueLoadFromFile::LoadFileInfo(const std::string& fileName, viewer::TukInfoInterface* info,
                                        NUV_dicom::TeqSeriesContainerNode* series) {
    // The offset and length are placeholders here, since FStartJob does not pass them on for a
    // listing.
    FAddJob(FNewJob(fileName, 0xFFFFFFFF, 0xFFFFFFFF, TeqFileListing{info}, series));
}

void TeqQueueLoadFromFile::ForgetRequesters(const std::vector<const void*>& requesters) {
    if (requesters.empty() || FJobs.empty()) return;
    const auto gone = [&](const std::unique_ptr<TeqLoadFromFileContainer>& job) {
        return std::find(requesters.begin(), requesters.end(), job->Requester()) != requesters.end();
    };
    // The current job stays until its result (or time-out) comes, without a receiver.
    if (gone(FJobs.front())) FJobs.front()->Forgotten = true;
    FJobs.erase(std::remove_if(FJobs.begin() + 1, FJobs.end(), gone), FJobs.end());
}

void TeqQueueLoadFromFile::FAddJob(std::unique_ptr<TeqLoadFromFileContainer> job) {
    // Frame requests may merge with or replace a waiting one, because a port can ask for another
    // frame before the first is read. For tables and listings the first request stands and a
    // repeat from the same requester is dropped.
    if (std::holds_alternative<TeqFramePart>(job->Target)) {
        if (FMergeFrameJob(job)) return;
    } else if (FIsQueued(job->Requester())) {
        return;
    }
    FJobs.push_back(std::move(job));
    // With more than one job a read is already out, and this one waits until FNextJob reaches it.
    if (FJobs.size() != 1) return;
    // Busy is reported before the start, because a source that answers at once would otherwise
    // cause the idle report to come first. The resend budget is refilled only here, so all jobs of
    // one busy period share it.
    OnBusyChanged(false);
    FBudget = kResendBudget;
    FStartJob();
}

// Returns true when the request needs no new place in the queue. Suppose a port's waiting job
// reads offset 1000 for ticket 5: a request for the same range with ticket 6 joins it, and one
// read serves both. A request for offset 3000 takes over its place instead, and offset 1000 is not
// read for that job.
bool TeqQueueLoadFromFile::FMergeFrameJob(std::unique_ptr<TeqLoadFromFileContainer>& job) {
    auto& asked = std::get<TeqFramePart>(job->Target);
    for (size_t i = 0; i < FJobs.size(); ++i) {
        TeqLoadFromFileContainer& queued = *FJobs[i];
        auto* part = std::get_if<TeqFramePart>(&queued.Target);
        // A forgotten job delivers to nobody, so a request that joined it would get no result.
        if (queued.Forgotten || part == nullptr || part->Port != asked.Port) continue;
        if (queued.FileName == job->FileName && queued.Offset == job->Offset && queued.Length == job->Length) {
            part->Tickets.insert(part->Tickets.end(), asked.Tickets.begin(), asked.Tickets.end());
            return true;
        }
        // The frame out is not the one asked for now: the new request goes behind it.
        if (i == 0) continue;
        FJobs[i] = std::move(job);
        return true;
    }
    return false;
}

bool TeqQueueLoadFromFile::FIsQueued(const void* requester) const {
    // Forgotten jobs do not count, so a new requester that happens to get the address of a deleted
    // one is still queued.
    return std::any_of(FJobs.begin(), FJobs.end(),
                       [&](const auto& job) { return !job->Forgotten && job->Requester() == requester; });
}

void TeqQueueLoadFromFile::FStartJob() {
    if (FJobs.empty()) return;
    // Restarted before the send: if the answer comes at once and empties the queue, FNextJob stops
    // the timer, and a later restart would leave it running with no job. For the same reason the
    // job must not be touched after the send, as it may be gone by then.
    FTimer.Restart();
    TeqLoadFromFileContainer& job = *FJobs.front();
    // The tag is the job's before the request goes: a source may answer at once.
    const uint32_t tag = TojClientBasis::NewReadTag();
    // Tags add up over resends. If a job goes out with tag 7, times out and goes out again with
    // tag 8, a slow reply to 7 still completes it; the later reply to 8 finds another job in
    // front, or none, and is dropped.
    job.Tags.push_back(tag);
    if (std::holds_alternative<TeqFileListing>(job.Target)) FSources.ReadFileInfo(tag, job.FileName, *job.Route);
    else FSources.ReadFilePart(tag, job.FileName, *job.Route, job.Offset, job.Length, kOption1, kOption2);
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

void TeqQueueLoadFromFile::FDeliver(const TeqFramePart& frame, const TeqLoadFromFileContainer& job,
                                    const NUV_dicom::TurBufferObject& buffer) {
    viewer::TyxPixelsBuffer* pixels = frame.Port->GetPixelsBuffer();
    if (pixels == nullptr) return;
    // The buffer itself checks the ticket and what fits its memory; the
    // port's Update renders the frame.
    // The buffer takes the bytes with the ticket it awaits, the newest first.
    const bool whole = buffer.Size() > 0 && buffer.Size() == job.Length;
    for (auto ticket = frame.Tickets.rbegin(); ticket != frame.Tickets.rend(); ++ticket)
        if (whole ? pixels->TakeFrame(*ticket, buffer.Buffer(), buffer.Size()) : pixels->TakeFrame(*ticket, nullptr, 0))
            break;
    frame.Port->Update();
}

void TeqQueueLoadFromFile::FDeliver(const TeqTablePart& part, const TeqLoadFromFileContainer& job,
                                    const NUV_dicom::TurBufferObject& buffer) {
    viewer::TyxLUTProcessing* table = part.Image->GetLUTProcessing();
    if (table == nullptr) return;
    // The table may have been replaced since the request, so its address must still match, and its
    // size must equal the requested length so that the copy stays within it. The update below runs
    // either way, so the image learns that the read is over.
    if (buffer.Size() > 0 && buffer.Size() == job.Length && table->GetTable() == part.Table &&
        job.Length == uint32_t(table->GetLUTSize()))
        std::memcpy(table->GetTable(), buffer.Buffer(), buffer.Size());
    part.Image->UpdateLUTProcessing();
}

// The returned pointer is borrowed from the queue and is valid only until FNextJob removes the
// job.
TeqLoadFromFileContainer* TeqQueueLoadFromFile::FAnsweredJob(uint32_t tag, const char* what) {
    if (!FJobs.empty() && FJobs.front()->Answers(tag)) return FJobs.front().get();
    std::fprintf(stderr, "File-load queue: %s of request %u answers no current job; dropped\n", what, tag);
    return nullptr;
}

// This queue asks only for file parts and listings, so a whole file is simply released.
void TeqQueueLoadFromFile::FOnFileLoaded(uint32_t, BufferPtr& buffer) { buffer.reset(); }

void TeqQueueLoadFromFile::FOnFilePartLoaded(uint32_t tag, BufferPtr& buffer, uint8_t) {
    // Taking ownership first means that the bytes are released on every path, including a dropped
    // reply.
    BufferPtr reply = std::move(buffer);
    TeqLoadFromFileContainer* job = FAnsweredJob(tag, "a file part");
    if (job == nullptr) return;
    // Counted for each part that completes a job, even an empty or forgotten one, so the progress
    // does not depend on successful delivery.
    if (widgets::TfmLoadingMPR* form = FSources.GetLoadingForm()) form->Increase();
    if (!job->Forgotten && reply != nullptr) {
        if (const auto* frame = std::get_if<TeqFramePart>(&job->Target)) FDeliver(*frame, *job, *reply);
        else if (const auto* table = std::get_if<TeqTablePart>(&job->Target)) FDeliver(*table, *job, *reply);
    }
    // The bytes are released before the next job starts, since its answer may arrive inside that
    // call and would otherwise be held in memory together with these.
    reply.reset();
    FNextJob();
}

void TeqQueueLoadFromFile::FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing) {
    ListingPtr reply = std::move(listing);
    TeqLoadFromFileContainer* job = FAnsweredJob(tag, "an element listing");
    if (job == nullptr) return;
    const auto* info = std::get_if<TeqFileListing>(&job->Target);
    // The window gets a pointer that is valid only during the call, because the listing is freed
    // right after it.
    if (!job->Forgotten && info != nullptr && reply != nullptr) info->Info->ShowDicomFileInfo(reply.get());
    reply.reset();
    FNextJob();
}

void TeqQueueLoadFromFile::FOnTimeOut() {
    if (FJobs.empty()) return;
    // The budget is tested before it is lowered: starting from 2, time-outs find 2, 1 and 0, so
    // two resend and the third ends the program. A job that completes in between does not refill
    // it.
    if (FBudget-- != 0) {
        FStartJob();
        return;
    }
    FatalExit(kUnreachable, kUnreachableCaption);
}

}  // namespace sources
