/*
 * Receives and sends frames in two steps, a header and then its body, with the length from
 * ReadHeader passed on to ReceiveBody; a failure in either step closes the socket and returns -1.
 */
#include "sources/protocol/uNUVSocket.h"

#include <new>

#include "platform/Socket.h"
#include "sources/protocol/uNUVProtocol.h"

namespace sources {

namespace {

int Fail(int& socket) {
    platform::ShutdownSocket(socket);
    platform::CloseSocket(socket);
    return -1;
}

}  // namespace

int ReadHeader(int& socket, uint8_t& type, uint32_t& length) {
    Header header{};
    const int result = platform::ReceiveAll(socket, header.size(), header.data());
    // Passed on with the socket still open and type and length not set.
    if (result == 1) return 1;
    if (result != 0 || !readFrameHeader(header.data(), type, length)) return Fail(socket);
    return 0;
}

int SendHeader(int& socket, uint8_t type, uint32_t length) {
    const Header header = buildFrameHeader(type, length);
    return platform::SendAll(socket, header.size(), header.data()) == 0 ? 0 : Fail(socket);
}

int ReceiveBody(int& socket, uint32_t length, FrameBody& body) {
    FrameBody().swap(body);
    // Checked before the resize, so an oversized length allocates nothing.
    if (length > kMaxReceivedBody) return Fail(socket);
    try {
        body.resize(length);
    } catch (const std::bad_alloc&) {
        return Fail(socket);
    }
    if (platform::ReceiveAll(socket, length, body.data()) == 0) return 0;
    // Drops a partly received body: after -1 the caller finds it empty.
    FrameBody().swap(body);
    return Fail(socket);
}

int SendBody(int& socket, FrameBody& body) {
    const int result = platform::SendAll(socket, body.size(), body.data());
    // Emptied before the result is looked at, so a failed send consumes the body too.
    FrameBody().swap(body);
    return result == 0 ? 0 : Fail(socket);
}

}  // namespace sources
