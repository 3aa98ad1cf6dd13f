#pragma once
// Frames of the message protocol over a socket of platform/Socket.h: the
// 12-byte header and the body. A function that fails shuts the connection
// down and closes it, so a caller tells a closed connection by its handle
// being -1.
#include <cstdint>
#include <functional>
#include <vector>

namespace sources {

using FrameBody = std::vector<uint8_t>;

// The largest body this side receives: a longer announcement is refused
// before anything is allocated for it.
inline constexpr uint32_t kMaxReceivedBody = 256u * 1024 * 1024;

// 0 read; 1 time-out before any byte; -1 error or wrong tag (closed).
int ReadHeader(int& socket, uint8_t& type, uint32_t& length);
// 0 sent; -1 (closed).
int SendHeader(int& socket, uint8_t type, uint32_t length);
// Receives `length` bytes into `body`, which grows as the bytes arrive (an
// announced length alone takes no memory): before each growth `grow` is
// asked for the bytes it adds and may refuse. 0; -1 (closed, body
// released), also for a length over kMaxReceivedBody, a refused growth or
// memory that cannot be had.
using GrowBody = std::function<bool(uint64_t bytes)>;
int ReceiveBody(int& socket, uint32_t length, FrameBody& body, const GrowBody& grow = {});
// Sends the body and releases it. 0; -1 (closed).
int SendBody(int& socket, FrameBody& body);

}  // namespace sources
