#pragma once
// TCP sockets for the message protocol, over POSIX: creating, binding,
// connecting and closing IPv4 stream sockets, their options, and sending and
// receiving a whole block in chunks of at most 8192 bytes.
//
// Every function works on a handle held by the caller; "no socket" is -1, and
// the functions that end a connection set the caller's handle to -1. Results
// are 0, an errno value, or for the block functions 0, 1 (time-out before any
// byte) and -1. Sends never raise SIGPIPE and calls interrupted by a signal
// are repeated. The receive and send time-outs also bound a connect.
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kNoSocket = -1;

// Start and end of the use of sockets. On this system sockets need no
// start-up, so Startup always succeeds; the error texts stay for callers that
// show them.
class TurWindowSocketLibrary {
public:
    TurWindowSocketLibrary();
    ~TurWindowSocketLibrary();
    TurWindowSocketLibrary(const TurWindowSocketLibrary&) = delete;
    TurWindowSocketLibrary& operator=(const TurWindowSocketLibrary&) = delete;

    void Clear();
    const std::string& GetErrorText(int code) const;
    // An empty text: the library is started with the requested version.
    std::string Startup(uint16_t major, uint16_t minor);

    bool IsStarted() const { return FStarted != 0; }
    uint16_t MajorVersion() const { return FMajorVersion; }
    uint16_t MinorVersion() const { return FMinorVersion; }
    const std::string& Description() const { return FDescription; }
    const std::string& SystemStatus() const { return FSystemStatus; }

private:
    uint16_t FMajorVersion = 0;
    uint16_t FMinorVersion = 0;
    std::string FDescription;
    std::string FSystemStatus;
    uint8_t FStarted = 0;
    std::string FErrorTexts[5];
};

// The four numbers of a dotted IPv4 address text, trimmed of blanks and
// control characters at both ends, in network order; false for anything
// that is not such an address (an empty text included).
bool ParseAddress(const std::string& text, uint32_t& networkOrder);
// The dotted text of an address in network order.
std::string AddressText(uint32_t networkOrder);

int CreateSocket();
int ShutdownSocket(int socket);
// A second handle of the same socket, or -1. A thread that reads through its
// own handle may close it while another thread still shuts the socket down
// through the first one, whose number stays taken until it is closed.
int DuplicateSocket(int socket);
// Closes the socket and sets the handle to -1.
int CloseSocket(int& socket);
// 0, or the error (EINVAL for an address that does not parse).
int BindAndListen(int socket, uint16_t port, const std::string& address);
// Binds a socket that will connect to a local address, so that the peer sees
// the connection come from it (port 0: any free port).
int BindSocket(int socket, uint16_t port, const std::string& address);
int ConnectSocket(int socket, uint16_t port, const std::string& address);
// The new handle, or -1; `peer` receives the peer's address in network order.
int AcceptSocket(int socket, uint32_t* peer = nullptr);
// The address of the connection's peer in network order, or false.
bool PeerAddress(int socket, uint32_t& networkOrder);
// True when a connected socket has seen its peer close (or fail), without
// waiting. A kept connection that only sends checks this before reusing it,
// since a send into a closed connection may still be taken by the kernel.
bool IsPeerClosed(int socket);
// The local address of a bound or connected socket in network order, or false.
bool LocalAddress(int socket, uint32_t& networkOrder);
// The local port a socket is bound to, or 0.
uint16_t LocalPort(int socket);
int SetReceiveTimeout(int socket, uint32_t ms);
int SetSendTimeout(int socket, uint32_t ms);
// The buffer sizes are raised to `bytes` where the system's are smaller,
// never lowered.
int SetReceiveBuffer(int socket, uint32_t bytes);
int SetSendBuffer(int socket, uint32_t bytes);
// The last error of a call on this thread.
int LastSocketError();

// The largest piece one send or receive call moves.
inline constexpr uint32_t kSocketChunk = 8192;

// 0 when all bytes went out, else -1.
int SendAll(int socket, uint64_t length, const uint8_t* bytes);
// 0 when all bytes arrived; 1 when the receive time-out passed before the
// first byte; -1 otherwise (an error, the peer closed, or a time-out after
// some bytes).
int ReceiveAll(int socket, uint64_t length, uint8_t* bytes);

}  // namespace platform
