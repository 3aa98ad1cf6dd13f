#pragma once
// The one queue through which every byte range the viewing engine needs
// (an image frame, a modality lookup table) and every element listing the
// information window asks for reach the sources. One request is out at a
// time, guarded by a time-out: after the first two time-outs of a busy
// period the request is sent again, at the third the program ends (through
// the fatal handler). Every request goes out with a tag of its own, and a
// result completes the current job only when it carries the tag of one of
// the job's requests: a late answer to a job that is done or gone, or an
// answer that comes twice, is dropped and never fills another image. A
// second request of a requester that is queued already is dropped.
//
// Frame bytes go to the requester's pixel buffer with the ticket of its
// request, lookup-table bytes into the image's table; either only when the
// reply is exactly as long as asked, else the job completes and the
// requester is told that nothing came (the frame shows black, the table
// stays empty), so that nothing waits for ever. Requesters that go away are
// forgotten first: their waiting jobs leave, and a late result for the
// current one is released.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "catalogue/uTimeOutTimer.h"
#include "platform/EventClosure.h"
#include "sources/TojBasisLocalGate.h"

namespace viewer {
class TukShowPortBasis;
class TyxAvailableDicomObjectBasis;
class TukInfoInterface;
}  // namespace viewer

namespace sources {

class TeqSourceDicomFileManager;

// What a job reads for whom: the bytes of a frame for a show port (with the
// ticket of the pixel buffer's request), the bytes of a modality lookup
// table for an image object (with the table's memory), or the element
// listing of a file for an information window.
struct TeqFramePart {
    viewer::TukShowPortBasis* Port = nullptr;
    uint64_t Ticket = 0;
};
struct TeqTablePart {
    viewer::TyxAvailableDicomObjectBasis* Image = nullptr;
    uint16_t* Table = nullptr;
};
struct TeqFileListing {
    viewer::TukInfoInterface* Info = nullptr;
};
using TeqLoadTarget = std::variant<TeqFramePart, TeqTablePart, TeqFileListing>;

// One job of the queue.
struct TeqLoadFromFileContainer {
    std::string FileName;
    uint32_t Offset = 0xFFFFFFFF;  // a listing reads the whole file
    uint32_t Length = 0xFFFFFFFF;
    TeqLoadTarget Target;
    // The requester went away: the job reaches nobody.
    bool Forgotten = false;
    // The tags of the requests sent for this job (one per sending): only a
    // reply carrying one of them completes it.
    std::vector<uint32_t> Tags;
    // A copy of the series' route, so that a request can go out again after
    // the series itself is gone.
    std::unique_ptr<NUV_dicom::TurBufferObject> Route;

    // The object the result goes to: the job's identity in the queue.
    const void* Requester() const;
    bool Answers(uint32_t tag) const;
};

class TeqQueueLoadFromFile {
public:
    static constexpr const char* kUnreachable = "Server is unreachable.\nApplication will be terminated.";
    static constexpr const char* kUnreachableCaption = "Error";
    static constexpr int32_t kResendBudget = 2;
    static constexpr uint8_t kOption1 = 49;
    static constexpr uint8_t kOption2 = 50;

    // Takes the source manager's three file results (not owned; outlives it).
    explicit TeqQueueLoadFromFile(TeqSourceDicomFileManager& sources);
    ~TeqQueueLoadFromFile();
    TeqQueueLoadFromFile(const TeqQueueLoadFromFile&) = delete;
    TeqQueueLoadFromFile& operator=(const TeqQueueLoadFromFile&) = delete;

    // No effect: the time-out timer reads its interval itself.
    void SetTimeOut(int32_t) {}

    void LoadFilePart(const std::string& fileName, int32_t offset, int32_t length, viewer::TukShowPortBasis* port,
                      uint64_t ticket, NUV_dicom::TeqSeriesContainerNode* series);
    // Shows the loading form first.
    void LoadFilePartWithProgress(const std::string& fileName, int32_t offset, int32_t length,
                                  viewer::TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                  NUV_dicom::TeqSeriesContainerNode* series);
    void LoadFileInfo(const std::string& fileName, viewer::TukInfoInterface* info,
                      NUV_dicom::TeqSeriesContainerNode* series);
    // The requesters are going away: their jobs never reach them.
    void ForgetRequesters(const std::vector<const void*>& requesters);

    // The jobs, the current one included.
    size_t GetCount() const { return FJobs.size(); }
    bool IsBusy() const { return !FJobs.empty(); }
    int32_t GetTimeOut() const { return FTimer.Interval(); }

    // (idle): false when work starts on an idle queue, true when it empties.
    platform::EventClosure<bool> OnBusyChanged;

private:
    // A job for the target with a copy of the series' route.
    static std::unique_ptr<TeqLoadFromFileContainer> FNewJob(const std::string& fileName, uint32_t offset,
                                                             uint32_t length, TeqLoadTarget target,
                                                             NUV_dicom::TeqSeriesContainerNode* series);
    void FAddJob(std::unique_ptr<TeqLoadFromFileContainer> job);
    bool FIsQueued(const void* requester) const;
    void FStartJob();
    // The current job leaves; the next one starts, or the queue is idle.
    void FNextJob();
    static void FDeliver(const TeqFramePart& frame, const TeqLoadFromFileContainer& job,
                         const NUV_dicom::TurBufferObject& buffer);
    static void FDeliver(const TeqTablePart& table, const TeqLoadFromFileContainer& job,
                         const NUV_dicom::TurBufferObject& buffer);
    // The current job, when the reply's tag is one of its requests'; else
    // the reply is dropped with a line on standard error.
    TeqLoadFromFileContainer* FAnsweredJob(uint32_t tag, const char* what);

    void FOnFileLoaded(uint32_t tag, BufferPtr& buffer);
    void FOnFilePartLoaded(uint32_t tag, BufferPtr& buffer, uint8_t status);
    void FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing);
    void FOnTimeOut();

    int32_t FBudget = kResendBudget;
    NUV_dicom::TeqTimeOutTimer FTimer;
    TeqSourceDicomFileManager& FSources;
    // The current job first; grows as needed.
    std::deque<std::unique_ptr<TeqLoadFromFileContainer>> FJobs;
};

}  // namespace sources
