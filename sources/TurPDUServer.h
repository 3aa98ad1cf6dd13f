#pragma once
// Listens on one port for frames of the message protocol. An accepting
// thread takes the connections of the allowed peers (any other peer is
// closed at once, unread); each connection gets a receiving thread that
// reads frames and hands every complete one to the user-interface thread
// through OnPDU. A probe (201) is answered on its own connection with the
// prober's address (202).
//
// What a peer can make the program hold is bounded: a body grows as its
// bytes arrive, and bodies being read and frames waiting for the
// user-interface thread are charged to a ReceiveBudget; a connection whose
// frame finds no room stops being read until there is, and is closed when
// none comes within the receive time-out. A connection silent for the
// receive time-out is closed, and each peer may hold only part of the
// connections.
//
// No network thread touches anything but its own socket: Stop and the
// destructor wake the accepting and receiving threads by shutting their
// sockets down and wait for them, so they return within a bounded time.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/EventClosure.h"
#include "platform_qt/UiThreadCalls.h"
#include "protocol/ReceiveBudget.h"
#include "protocol/uNUVSocket.h"

namespace sources {

class TurPDUServer {
public:
    // At most this many connections are open at a time, and at most
    // kMaxConnectionsPerPeer of one peer; more are closed at accept.
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxConnectionsPerPeer = 32;

    // The receive time-out is the silence after which a connection is
    // closed, and the longest wait for room in the budget (30 s; tests pass
    // less). The budget outlives the server.
    explicit TurPDUServer(uint32_t receiveTimeoutMs = 30000, ReceiveBudget& budget = ReceiveBudget::Shared());
    ~TurPDUServer();
    TurPDUServer(const TurPDUServer&) = delete;
    TurPDUServer& operator=(const TurPDUServer&) = delete;

    // Keeps the port and address; always an empty text.
    std::string Init(uint16_t port, const std::string& address);
    // The peers (addresses in network order) whose connections are read;
    // with none, no connection is. Takes effect for later connections.
    void SetAllowedPeers(std::set<uint32_t> peers);
    // True when listening: at once when already so; false when the socket
    // cannot be created, bound or put to listening, and after a Stop (a
    // server listens once in its life).
    bool Start();
    // Stops listening, ends every connection and waits for the threads.
    void Stop();

    bool IsStopped() const { return FStopped != 0; }
    // The port listened on (the one chosen by the system for port 0).
    uint16_t ListeningPort() const { return FListeningPort; }
    int32_t ReceivingThreadCount() const { return FReceivingThreadCount.load(); }

    // On the user-interface thread: type, length and body of a received
    // frame and the peer's address (network order); the receiver takes
    // (moves) the body.
    platform::EventClosure<uint8_t, uint32_t, FrameBody&, uint32_t> OnPDU;

private:
    struct Connection {
        int socket;
        uint32_t peer;
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    void Accepting();
    void Receiving(Connection& connection);
    void AnswerProbe(int& socket);
    void CloseConnection(Connection& connection);
    // Joins and removes the connections whose threads have ended.
    void ReapConnections();
    bool IsAllowed(uint32_t peer);
    // Connections of the peer that are still read.
    int ConnectionsOf(uint32_t peer);

    const uint32_t FReceiveTimeout;
    ReceiveBudget& FBudget;
    int FListeningSocket;
    std::atomic<int32_t> FReceivingThreadCount{0};
    std::atomic<bool> FStopping{false};
    uint16_t FPort = 0;
    uint16_t FListeningPort = 0;
    uint8_t FStopped = 1;
    std::string FAddress;

    std::mutex FMutex;  // the connections, their sockets, the allowed peers
    std::list<Connection> FConnections;
    std::set<uint32_t> FAllowedPeers;
    std::thread FAcceptingThread;
    platform::UiThreadCalls FCalls;
};

}  // namespace sources
