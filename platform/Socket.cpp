/*
 * Wraps the POSIX calls for IPv4 stream sockets behind plain handles and integer results. A server
 * goes through CreateSocket, BindAndListen and AcceptSocket, a client through CreateSocket,
 * optionally BindSocket, then ConnectSocket; both then move whole blocks with SendAll and
 * ReceiveAll. Addresses stay in network order throughout, and ports in host order until
 * MakeAddress builds the system's structure. Failures come from errno, either returned at once or
 * left for LastSocketError, which has to be asked before another call replaces the value.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

TurWindowSocketLibrary::TurWindowSocketLibrary() {
    Clear();
    FErrorTexts[0] = "The underlying network subsystem is not ready for network communication.";
    FErrorTexts[1] =
        "The version of Windows Sockets support requested is not provided by this particular Windows Sockets "
        "implementation.";
    FErrorTexts[2] = "A blocking Windows Sockets 1.1 operation is in progress.";
    FErrorTexts[3] = "Limit on the number of tasks supported by the Windows Sockets implementation has been reached.";
    FErrorTexts[4] = "Unknown error.";
}

TurWindowSocketLibrary::~TurWindowSocketLibrary() { Clear(); }

// Resets the versions, the texts and the started flag but leaves FErrorTexts alone, so
// GetErrorText works before Startup too.
void TurWindowSocketLibrary::Clear() {
    FMajorVersion = 0;
    FMinorVersion = 0;
    FDescription.clear();
    FSystemStatus.clear();
    FStarted = 0;
}

const std::string& TurWindowSocketLibrary::GetErrorText(int code) const {
    switch (code) {
        case 10091: return FErrorTexts[0];
        case 10092: return FErrorTexts[1];
        case 10036: return FErrorTexts[2];
        case 10067: return FErrorTexts[3];
        default: return FErrorTexts[4];
    }
}

std::string TurWindowSocketLibrary::Startup(uint16_t major, uint16_t minor) {
    Clear();
    // POSIX sockets are ready without a start-up and grant what is asked.
    FMajorVersion = major;
    FMinorVersion = minor;
    FStarted = 1;
    return {};
}

namespace {

// The cast keeps bytes from 0x80 up from counting as negative, and so as blanks, where char is
// signed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; }

// Only the port is converted here; the address already comes in network order from ParseAddress,
// and swapping it again would reverse its bytes.
sockaddr_in MakeAddress(uint32_t networkOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = networkOrder;
    return address;
}

int ResultOf(int callResult) { return callResult == 0 ? 0 : errno; }

int SetTimeout(int socket, int option, uint32_t ms) {
    // 2500 ms becomes 2 s and 500000 µs; the remainder keeps tv_usec below one million, as the
    // system requires. 0 ms gives a zero value, which means no time-out.
    timeval value{};
    value.tv_sec = static_cast<time_t>(ms / 1000);
    value.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return ResultOf(setsockopt(socket, SOL_SOCKET, option, &value, sizeof value));
}

int SetIntOption(int socket, int level, int option, int value) {
    return ResultOf(setsockopt(socket, level, option, &value, sizeof value));
}

bool IsTimeout(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// A buffer size is only ever raised: a fixed size below the system's own
// default would hold a loopback connection under one segment (a 512 KB
// read then takes seconds) and stop the kernel from sizing it itself.
int RaiseBuffer(int socket, int option, uint32_t bytes) {
    int current = 0;
    socklen_t size = sizeof current;
    if (getsockopt(socket, SOL_SOCKET, option, &current, &size) != 0) return errno;
    // Capped because the option takes a signed int; a larger request would turn negative.
    const int wanted = static_cast<int>(std::min<uint32_t>(bytes, 0x7FFFFFFF));
    return current >= wanted ? 0 : SetIntOption(socket, SOL_SOCKET, option, wanted);
}

}  // namespace

bool ParseAddress(const std::string& text, uint32_t& networkOrder) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsTrimmed);
    // For a text of blanks only, first ends at end() and last at begin(), so the test below
    // catches it as it does an empty text.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsTrimmed).base();
    if (first >= last) return false;
    const std::string trimmed(first, last);
    in_addr address{};
    if (inet_pton(AF_INET, trimmed.c_str(), &address) != 1) return false;
    networkOrder = address.s_addr;
    return true;
}

std::string AddressText(uint32_t networkOrder) {
    in_addr address{};
    address.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

int CreateSocket() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return socket < 0 ? kNoSocket : socket;
}

int ShutdownSocket(int socket) { return ::shutdown(socket, SHUT_RDWR); }

int DuplicateSocket(int socket) {
    const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    return copy < 0 ? kNoSocket : copy;
}

// The handle is reset even when close fails, because Linux frees the number anyway and a second
// close could hit a handle opened since by another thread.
int CloseSocket(int& socket) {
    const int result = ::close(socket);
    socket = kNoSocket;
    return result;
}

int BindAndListen(int socket, uint16_t port, const std::string& address) {
    uint32_t host = 0;
    if (!ParseAddress(address, host)) return EINVAL;
    // Has to come before bind to take effect: a restarted server can then take its port again
    // while old connections linger in TIME_WAIT.
    SetIntOption(socket, SOL_SOCKET, SO_REUSEADDR, 1);
    const sockaddr_in where = MakeAddress(host, port);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) return errno;
    return ResultOf(::listen(socket, SOMAXCONN));
}

int BindSocket(int socket, uint16_t port, const std::string& address) {
    uint32_t host = 0;
    if (!ParseAddress(address, host)) return EINVAL;
    const sockaddr_in where = MakeAddress(host, port);
    return ResultOf(::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where));
}

int ConnectSocket(int socket, uint16_t port, const std::string& address) {
    uint32_t host = 0;
    if (!ParseAddress(address, host)) return EINVAL;
    const sockaddr_in where = MakeAddress(host, port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) return 0;
    // The send time-out passed while connecting.
    if (errno == EINPROGRESS) return ETIMEDOUT;
    if (errno != EINTR) return errno;
    // An interrupted connect goes on in the background: wait for its end,
    // bounded by the send time-out as the connect itself is.
    timeval limit{};
    socklen_t limitSize = sizeof limit;
    getsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, &limitSize);
    // A zero send time-out means no limit, which poll expresses as -1; otherwise 2 s and 500000 µs
    // give 2500 ms.
    const int ms = (limit.tv_sec == 0 && limit.tv_usec == 0)
                       ? -1
                       : static_cast<int>(limit.tv_sec * 1000 + limit.tv_usec / 1000);
    pollfd waiting{socket, POLLOUT, 0};
    if (::poll(&waiting, 1, ms) != 1) return ETIMEDOUT;
    // Writability only says that the attempt has ended; SO_ERROR holds how, with 0 for connected.
    int error = 0;
    socklen_t errorSize = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &errorSize) != 0) return errno;
    return error;
}

int AcceptSocket(int socket, uint32_t* peer) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    // Only an interrupted call is repeated, with at most 100 tries in all; other errors leave at
    // once with errno still set for the caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int accepted = ::accept4(socket, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
        if (accepted >= 0) {
            if (peer) *peer = from.sin_addr.s_addr;
            return accepted;
        }
        if (errno != EINTR) break;
    }
    return kNoSocket;
}

bool PeerAddress(int socket, uint32_t& networkOrder) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&from), &size) != 0 || from.sin_family != AF_INET)
        return false;
    networkOrder = from.sin_addr.s_addr;
    return true;
}

bool IsPeerClosed(int socket) {
    // A zero wait makes poll a snapshot. POLLRDHUP already shows when the peer has shut down only
    // its sending side, even with unread bytes still queued; POLLHUP, POLLERR and POLLNVAL are
    // reported without being asked for.
    pollfd state{socket, POLLRDHUP, 0};
    if (::poll(&state, 1, 0) < 0) return true;
    return (state.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool LocalAddress(int socket, uint32_t& networkOrder) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
        return false;
    networkOrder = local.sin_addr.s_addr;
    return true;
}

uint16_t LocalPort(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

int SetReceiveTimeout(int socket, uint32_t ms) { return SetTimeout(socket, SO_RCVTIMEO, ms); }
int SetSendTimeout(int socket, uint32_t ms) { return SetTimeout(socket, SO_SNDTIMEO, ms); }
int SetReceiveBuffer(int socket, uint32_t bytes) { return RaiseBuffer(socket, SO_RCVBUF, bytes); }
int SetSendBuffer(int socket, uint32_t bytes) { return RaiseBuffer(socket, SO_SNDBUF, bytes); }

int LastSocketError() { return errno; }

int SendAll(int socket, uint64_t length, const uint8_t* bytes) {
    // The 12-byte header leaves at once instead of waiting for the body.
    SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
    uint64_t sent = 0;
    while (sent < length) {
        // A 20000-byte block goes out as 8192, 8192 and 3616 bytes if each call takes its whole
        // piece; a shorter result just moves the next start.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(length - sent, kSocketChunk));
        const ssize_t result = ::send(socket, bytes + sent, piece, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR) continue;
            // Covers the send time-out as well. Part of the block may already be out, so the
            // caller cannot simply send it again on this connection.
            return -1;
        }
        if (result == 0) break;
        sent += static_cast<uint64_t>(result);
    }
    return sent == length ? 0 : -1;
}

int ReceiveAll(int socket, uint64_t length, uint8_t* bytes) {
    uint64_t received = 0;
    while (received < length) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(length - received, kSocketChunk));
        const ssize_t result = ::recv(socket, bytes + received, piece, 0);
        if (result < 0) {
            if (errno == EINTR) continue;
            // A time-out before the first byte leaves the stream at a block boundary, so the
            // caller may wait again; after some bytes it no longer does, hence -1.
            return received == 0 && IsTimeout(errno) ? 1 : -1;
        }
        if (result == 0) break;
        received += static_cast<uint64_t>(result);
    }
    return received == length ? 0 : -1;
}

}  // namespace platform
