#pragma once
// The walk's source: the gate of the demonstration set's folder client,
// whose answers to frame and lookup-table reads come as the seed decides:
// in time, late (after the load queue's time-out), twice, after the next
// read's answer (out of order), or never. Listings and whole files (the
// preparation's reads) are answered in time. At most two answers of a busy
// period of the queue come after its time-out (late, out of order or
// never), so that a sound queue never reaches its third time-out.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "sources/TojBasisLocalGate.h"

namespace walk {

class WalkGate : public sources::TojLocalGate {
public:
    enum class Fate { InTime, Late, Twice, OutOfOrder, Never };

    // timeOut: the load queue's read time-out in ms; fates: the letters of
    // the fates the seed may choose from ("ILTON": in time, late, twice, out
    // of order, never; in time is always one).
    WalkGate(uint32_t seed, int32_t timeOut, std::string fates);

    void ReadFilePart(uint32_t tag, const std::string& fileName, uint32_t offset, uint32_t length) override;
    void ReadFile(uint32_t tag, const std::string& fileName) override;

    // The load queue is idle: its next busy period has a new budget of time-outs.
    void QueueIdle() { FTimeOuts = 0; }
    // The fate of each read so far, one letter each (whole files in lower case).
    const std::string& GetFates() const { return FLog; }
    // Whole files never answered so far.
    int32_t GetFilesDropped() const { return FFilesDropped; }

private:
    Fate FChoose();

    std::mt19937 FRandom;
    std::mt19937 FFileRandom;  // of its own, so that the frames' fates do not depend on the files'
    int32_t FTimeOut;
    std::string FAllowed;
    int32_t FTimeOuts = 0;  // answers of this busy period that come after the time-out
    std::string FLog;
    int32_t FFilesDropped = 0;
    // The answer held for after the next read's.
    struct Held {
        uint32_t tag;
        sources::BufferPtr buffer;
    };
    std::unique_ptr<Held> FHeld;
};

}  // namespace walk
