#pragma once
// The one queue through which every byte range the viewing engine needs
// (an image frame, a modality lookup table) and every element listing the
// information window asks for reach the sources. One request is out at a
// time, guarded by a time-out: after the first two time-outs of a busy
// period the request is sent again, at the third the program ends (through
// the fatal handler). A result completes whatever job is current: results
// are matched by their arrival alone. A second request of a requester that
// is queued already is dropped.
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

// One job of the queue.
struct TeqLoadFromFileContainer {
    enum : int32_t { kFrame = 0, kTable = 1, kListing = 2 };

    std::string FileName;
    uint64_t Ticket = 0;         // frame: the pixel buffer's request
    uint16_t* Table = nullptr;   // lookup table: its memory
    uint32_t Offset = 0xFFFFFFFF;
    uint32_t Length = 0xFFFFFFFF;
    void* Requester = nullptr;   // show port, image object or information interface; null once forgotten
    int32_t Kind = kFrame;
    // A copy of the series' route, so that a request can go out again after
    // the series itself is gone.
    std::unique_ptr<NUV_dicom::TurBufferObject> Route;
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
    // A job of the kind with a copy of the series' route.
    static std::unique_ptr<TeqLoadFromFileContainer> FNewJob(const std::string& fileName, int32_t kind,
                                                             void* requester,
                                                             NUV_dicom::TeqSeriesContainerNode* series);
    void FAddJob(std::unique_ptr<TeqLoadFromFileContainer> job);
    bool FIsQueued(const void* requester) const;
    void FStartJob();
    // The current job leaves; the next one starts, or the queue is idle.
    void FNextJob();
    void FDeliver(TeqLoadFromFileContainer& job, const NUV_dicom::TurBufferObject& buffer);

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
