#pragma once
// A remote server for trying the program and timing it: it listens on one
// address and port and answers the program's requests from a SeriesStore.
// 201 gets 202 on its own connection; 211 gets one 212 whose data route
// ends in the server's address; 213, 215 and 217 get 214, 216 and 218 for
// files inside the store's folder (a missing one there reads as empty, and
// a series folder's index is made for its series). Every reply goes on a
// new connection to the requester's hop, bound to the server's own address,
// and only when that hop is the requester's own address or one the server
// was told to trust. Other requests, files elsewhere and malformed frames
// get no reply; each refusal is told on standard error without body bytes.
//
// One thread serves everything and never waits on a peer: connections are
// made and written without blocking, and a reply that makes no progress for
// kStallSeconds is given up. What it holds is bounded: kMostConnections
// requesters and kMostReplies replies at once, kMostRequest bytes of a
// request body, kMostReplyBytes bytes of replies not yet sent.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "tools/testserver/SeriesStore.h"
#include "tools/testserver/ServerBytes.h"

namespace testserver {

class TestServer {
public:
    // The largest request body read; a longer frame ends its connection.
    static constexpr uint32_t kMostRequest = 64u << 10;
    // The largest part read for a 215.
    static constexpr uint32_t kMostPart = 256u << 20;
    static constexpr size_t kMostConnections = 64;
    static constexpr size_t kMostReplies = 64;
    static constexpr size_t kMostReplyBytes = size_t(512) << 20;
    static constexpr int kStallSeconds = 30;

    // `trusted`: addresses a reply may go to besides the requester's own.
    TestServer(std::string address, SeriesStore& store, std::set<std::string> trusted = {})
        : FAddress(std::move(address)), FStore(store), FTrusted(std::move(trusted)) {}
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on the address and port (0: a free one); false with an error text.
    bool Listen(uint16_t port, std::string& error);
    uint16_t Port() const { return FPort; }
    // Serves until `stop` is set (checked every 100 ms).
    void Run(const std::atomic<bool>& stop);

private:
    using Clock = std::chrono::steady_clock;
    // A requester's connection, or a reply on its way (`reply`): bytes still
    // to send, and for a reply whether it is still connecting.
    struct Connection {
        std::string peer;
        Bytes pending;
        Bytes out;
        size_t sent = 0;
        bool reply = false;
        bool connecting = false;
        Clock::time_point progress;
    };
    void FAccept();
    // False when the connection is to be closed.
    bool FReceive(int fd, Connection& connection);
    bool FSend(int fd, Connection& connection);
    void FAnswer(const std::string& peer, uint8_t type, const Bytes& body);
    // One frame on a new connection: the return route, the fields, then
    // `data` and `tail` as they are.
    void FReply(const std::string& peer, const Bytes& returnRoute, uint8_t type, const Bytes& fields,
                const Bytes& data = {}, const Bytes& tail = {});
    size_t FReplyBytes() const;
    static void FRefuse(const std::string& what);

    std::string FAddress;
    SeriesStore& FStore;
    std::set<std::string> FTrusted;
    int FListener = -1;
    uint16_t FPort = 0;
    std::map<int, Connection> FConnections;
};

}  // namespace testserver
