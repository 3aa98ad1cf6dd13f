/*
 * Answers file reads from disk, with delays and omissions drawn from seeded generators.
 * ReadFilePart reads the data first, then lets FChoose pick a fate and delivers, parks or drops
 * the answer. An answer parked in FHeld leaves only when ReadFilePart is called again. Whole files
 * take a simpler path: passed on to the base class, or dropped.
 */
#include "tools/viewer-walk/WalkGate.h"

#include <utility>

namespace walk {

WalkGate::WalkGate(uint32_t seed, int32_t timeOut, std::string fates)
    : FRandom(seed), FFileRandom(seed + 1), FTimeOut(timeOut), FAllowed(std::move(fates)) {}

WalkGate::Fate WalkGate::FChoose() {
    // Most answers come in time; the rest are spread over the other fates.
    const uint32_t dice = FRandom() % 100;
    Fate fate = dice < 6 ? Fate::Late : dice < 12 ? Fate::Twice : dice < 16 ? Fate::OutOfOrder
                : dice < 20 ? Fate::Never : Fate::InTime;
    static const char kLetters[] = "ILTON";
    if (FAllowed.find(kLetters[int(fate)]) == std::string::npos) fate = Fate::InTime;
    // Tested after the letters, so a fate that is not allowed costs no time-out. With two already
    // spent, a dice of 13 (out of order) is played and logged as in time.
    if (fate == Fate::Late || fate == Fate::OutOfOrder || fate == Fate::Never) {
        if (FTimeOuts == 2) fate = Fate::InTime;
        else ++FTimeOuts;
    }
    FLog += kLetters[int(fate)];
    return fate;
}

void WalkGate::ReadFilePart(uint32_t tag, const std::string& fileName, uint32_t offset, uint32_t length) {
    sources::BufferPtr answer = ReadFilePartFromDisk(fileName, length, offset);
    // Taken out before the fate is chosen: an out-of-order fate refills FHeld, and that new answer
    // must wait for the next call.
    std::unique_ptr<Held> held = std::move(FHeld);
    switch (FChoose()) {
        case Fate::InTime:
            FDeliverFilePart(tag, std::move(answer));
            break;
        case Fate::Late:
            // With a time-out of 500 the delay is 501 to 1000; a time-out of zero would divide by
            // zero here.
            FDeliverFilePart(tag, std::move(answer), FTimeOut + 1 + int(FRandom() % uint32_t(FTimeOut)));
            break;
        case Fate::Twice: {
            auto copy = std::make_unique<NUV_dicom::TurBufferObject>();
            if (answer != nullptr && answer->Size() > 0) copy->Append(answer->Size(), answer->Buffer());
            FDeliverFilePart(tag, std::move(answer));
            FDeliverFilePart(tag, std::move(copy), sources::kLocalResultDelay + 1 + int(FRandom() % uint32_t(2 * FTimeOut)));
            break;
        }
        case Fate::OutOfOrder:
            FHeld = std::make_unique<Held>(Held{tag, std::move(answer)});
            break;
        case Fate::Never:
            break;
    }
    // An answer held back comes right after this read's.
    if (held) FDeliverFilePart(held->tag, std::move(held->buffer), sources::kLocalResultDelay + 1);
}

void WalkGate::ReadFile(uint32_t tag, const std::string& fileName) {
    // One whole file in thirty is left unanswered: the preparation must end by itself.
    if (FAllowed.find('N') != std::string::npos && FFileRandom() % 30 == 0) {
        ++FFilesDropped;
        FLog += 'n';
        return;
    }
    FLog += 'i';
    TojLocalGate::ReadFile(tag, fileName);
}

}  // namespace walk
