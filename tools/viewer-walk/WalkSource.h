#pragma once
// The walk's source: the folder client of the demonstration set, whose
// frame and lookup-table answers come back as the seed decides: in time,
// late (after the load queue's time-out), twice, after the next answer, or
// never. Whole-file reads and listings (the preparation's) are answered in
// time. At most two answers of a busy period of the queue are late, never
// come or wait for a next one, so that a sound queue never reaches its
// third time-out.
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "platform/Timer.h"
#include "sources/TojClientBasis.h"

namespace walk {

class WalkSource : public sources::TojLocalClient {
public:
    enum class Fate { InTime, Late, Twice, OutOfOrder, Never };

    // timeOut: the load queue's read time-out in ms; the seed drives the
    // fates, of those whose letters `fates` holds ("ILTON": in time, late,
    // twice, out of order, never; in time always).
    WalkSource(uint32_t seed, int32_t timeOut, const std::string& fates);

    // Opens the folder and puts itself between the gate and the client's events.
    std::string Open(const std::string& path);

    void ReadFilePart(uint32_t tag, const std::string& fileName, sources::BufferPtr route, uint32_t offset,
                      uint32_t length, uint8_t option1, uint8_t option2) override;

    // The load queue is idle: a new busy period starts with its own budget
    // of time-outs.
    void QueueIdle() { FTimeOuts = 0; }
    // Answers still held back (late, second copies, out of order).
    size_t HeldCount() const { return FLater.PendingCount() + (FHeld ? 1 : 0); }
    // The fate of each read so far, for the report: one letter each.
    const std::string& GetFates() const { return FLog; }

private:
    struct Request {
        Fate fate;
        int32_t delay;
    };
    void FOnPart(uint32_t tag, sources::BufferPtr& buffer, uint8_t status);
    void FForward(uint32_t tag, sources::BufferPtr buffer, uint8_t status);
    void FForwardLater(int32_t delay, uint32_t tag, sources::BufferPtr buffer, uint8_t status);
    static sources::BufferPtr FCopy(const NUV_dicom::TurBufferObject* buffer);

    std::mt19937 FRandom;
    int32_t FTimeOut;
    std::string FAllowed;
    std::deque<Request> FRequests;  // in the order the gate answers them
    int32_t FTimeOuts = 0;  // answers of this busy period that come after the time-out
    struct Held {
        uint32_t tag;
        sources::BufferPtr buffer;
        uint8_t status;
    };
    std::unique_ptr<Held> FHeld;  // waits for the next answer
    std::string FLog;
    platform::DeferredCalls FLater;
};

}  // namespace walk
