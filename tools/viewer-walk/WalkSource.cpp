/*
 * Delays, repeats, reorders or drops the answers to part reads on their way from the gate to the
 * client's event. ReadFilePart draws a fate as the read is issued and queues it; FOnPart takes
 * fates from the front as answers arrive, matching them by order and not by tag. The gate
 * therefore has to answer part reads in the order they were asked. Delivery through FForward, at
 * once or from a timer, also releases an answer parked in FHeld.
 */
#include "tools/viewer-walk/WalkSource.h"

#include <utility>

namespace walk {

WalkSource::WalkSource(uint32_t seed, int32_t timeOut, const std::string& fates)
    : FRandom(seed), FTimeOut(timeOut), FAllowed(fates) {}

std::string WalkSource::Open(const std::string& path) {
    const std::string error = TojLocalClient::Open(path);
    GetGate().OnFilePartLoaded.Set<&WalkSource::FOnPart>(this);
    return error;
}

void WalkSource::ReadFilePart(uint32_t tag, const std::string& fileName, sources::BufferPtr route, uint32_t offset,
                              uint32_t length, uint8_t option1, uint8_t option2) {
    // Most answers come in time; the rest are spread over the other fates.
    Request request{Fate::InTime, 0};
    const int dice = int(FRandom() % 100);
    // With a time-out of 500, a late answer is put off by 501 to 1000 and a second copy by 0 to
    // 999.
    if (dice < 6) request = {Fate::Late, FTimeOut + 1 + int32_t(FRandom() % uint32_t(FTimeOut))};
    else if (dice < 12) request = {Fate::Twice, int32_t(FRandom() % uint32_t(FTimeOut * 2))};
    else if (dice < 16) request = {Fate::OutOfOrder, 0};
    else if (dice < 20) request = {Fate::Never, 0};
    if (request.fate == Fate::Late || request.fate == Fate::OutOfOrder || request.fate == Fate::Never) {
        if (FTimeOuts == 2) request = {Fate::InTime, 0};
        else ++FTimeOuts;
    }
    static const char kLetters[] = "ILTON";
    // The budget was charged above, so a late, out-of-order or missing answer that is not allowed
    // gives its charge back; a second copy never cost one.
    if (FAllowed.find(kLetters[int(request.fate)]) == std::string::npos) {
        if (request.fate != Fate::Twice) --FTimeOuts;
        request = {Fate::InTime, 0};
    }
    FLog += kLetters[int(request.fate)];
    // Queued before the read is passed on, so that an answer arriving within that call already
    // finds its fate.
    FRequests.push_back(request);
    TojLocalClient::ReadFilePart(tag, fileName, std::move(route), offset, length, option1, option2);
}

sources::BufferPtr WalkSource::FCopy(const NUV_dicom::TurBufferObject* buffer) {
    if (buffer == nullptr) return nullptr;
    auto copy = std::make_unique<NUV_dicom::TurBufferObject>();
    if (buffer->Size() > 0) copy->Append(buffer->Size(), buffer->Buffer());
    return copy;
}

void WalkSource::FForward(uint32_t tag, sources::BufferPtr buffer, uint8_t status) {
    OnFilePartLoaded(tag, buffer, status);
    // An answer held for after the next one follows it.
    if (FHeld) {
        // FHeld is emptied before the event, so a handler that leads back into FForward cannot
        // deliver the same answer twice.
        std::unique_ptr<Held> held = std::move(FHeld);
        OnFilePartLoaded(held->tag, held->buffer, held->status);
    }
}

void WalkSource::FForwardLater(int32_t delay, uint32_t tag, sources::BufferPtr buffer, uint8_t status) {
    // Shared, so that an answer still held when the walk ends is freed with the call.
    auto held = std::make_shared<sources::BufferPtr>(std::move(buffer));
    FLater.Post(delay, [this, tag, held, status] { FForward(tag, std::move(*held), status); });
}

void WalkSource::FOnPart(uint32_t tag, sources::BufferPtr& buffer, uint8_t status) {
    sources::BufferPtr answer = std::move(buffer);
    const Request request = FRequests.empty() ? Request{Fate::InTime, 0} : FRequests.front();
    if (!FRequests.empty()) FRequests.pop_front();
    switch (request.fate) {
        case Fate::InTime:
            FForward(tag, std::move(answer), status);
            break;
        case Fate::Late:
            FForwardLater(request.delay, tag, std::move(answer), status);
            break;
        case Fate::Twice: {
            // Copied first, because FForward takes the original away; a null answer stays null in
            // the copy.
            sources::BufferPtr copy = FCopy(answer.get());
            FForward(tag, std::move(answer), status);
            FForwardLater(request.delay, tag, std::move(copy), status);
            break;
        }
        case Fate::OutOfOrder:
            if (FHeld) {
                // Two held at once: the older one goes first.
                std::unique_ptr<Held> older = std::move(FHeld);
                OnFilePartLoaded(older->tag, older->buffer, older->status);
            }
            FHeld = std::make_unique<Held>(Held{tag, std::move(answer), status});
            break;
        case Fate::Never:
            // The buffer was moved into the local answer, so it is freed on return and no event is
            // raised.
            break;
    }
}

}  // namespace walk
