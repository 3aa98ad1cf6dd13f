/*
 * Sends and receives a frame as two separate calls, header and body; the caller carries the length
 * from ReadHeader over to ReceiveBody. Apart from a time-out on the header, failures end in Fail,
 * because after a partial transfer the next frame boundary is lost.
 */
#include "protocol/uNUVSocket.h"

#include <algorithm>
#include <new>

#include "platform/Socket.h"
#include "protocol/uNUVProtocol.h"

namespace sources {

namespace {

// The first size a growing body takes.
constexpr uint32_t kFirstBodyStep = 64 * 1024;

int Fail(int& socket) {
    platform::ShutdownSocket(socket);
    platform::CloseSocket(socket);
    return -1;
}

}  // namespace

int ReadHeader(int& socket, uint8_t& type, uint32_t& length) {
    Header header{};
    const int result = platform::ReceiveAll(socket, header.size(), header.data());
    // The connection stays open and type and length are not set, so the caller can wait again.
    if (result == 1) return 1;
    if (result != 0 || !readFrameHeader(header.data(), type, length)) return Fail(socket);
    return 0;
}

int SendHeader(int& socket, uint8_t type, uint32_t length) {
    const Header header = buildFrameHeader(type, length);
    return platform::SendAll(socket, header.size(), header.data()) == 0 ? 0 : Fail(socket);
}

int ReceiveBody(int& socket, uint32_t length, FrameBody& body, const GrowBody& grow) {
    FrameBody().swap(body);
    if (length > kMaxReceivedBody) return Fail(socket);
    uint32_t received = 0;
    // A length of 200000 is received in steps to 65536, 131072 and 200000 bytes; a length of 0
    // skips the loop and succeeds. The limit above keeps the doubling within 32 bits.
    while (received < length) {
        // The body doubles from a first step, never beyond what was announced.
        const uint32_t size =
            std::min<uint32_t>(length, std::max<uint32_t>(kFirstBodyStep, static_cast<uint32_t>(body.size()) * 2));
        if (grow && !grow(size - body.size())) break;
        try {
            body.reserve(size);  // exactly: a resize alone may double the capacity
            body.resize(size);
        } catch (const std::bad_alloc&) {
            break;
        }
        if (platform::ReceiveAll(socket, size - received, body.data() + received) != 0) break;
        received = size;
    }
    // Every break leaves received short of length, as it advances only after a whole step has
    // arrived.
    if (received == length) return 0;
    FrameBody().swap(body);
    return Fail(socket);
}

int SendBody(int& socket, FrameBody& body) {
    const int result = platform::SendAll(socket, body.size(), body.data());
    FrameBody().swap(body);
    return result == 0 ? 0 : Fail(socket);
}

}  // namespace sources
