#pragma once
// A remote server for trying the program and timing it: it listens on one
// address and port and answers the program's requests from a SeriesStore.
// 201 gets 202 on its own connection; 211 gets one 212 whose data route
// ends in the server's address; 213, 215 and 217 get 214, 216 and 218 for
// files inside the store's folder (a missing one there reads as empty).
// Every reply goes on a new connection to
// the requester's hop, bound to the server's own address. Other requests,
// files elsewhere and malformed frames get no reply; each refusal is told
// on standard error without body bytes.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "tools/testserver/SeriesStore.h"
#include "tools/testserver/ServerBytes.h"

namespace testserver {

class TestServer {
public:
    // The largest body read; a longer frame ends its connection.
    static constexpr uint32_t kMostBody = 256u << 20;

    TestServer(std::string address, SeriesStore& store) : FAddress(std::move(address)), FStore(store) {}
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on the address and port (0: a free one); false with an error text.
    bool Listen(uint16_t port, std::string& error);
    uint16_t Port() const { return FPort; }
    // Serves until `stop` is set (checked every 100 ms).
    void Run(const std::atomic<bool>& stop);

private:
    struct Connection {
        std::string peer;
        Bytes pending;
    };
    // False when the connection is to be closed.
    bool FReceive(int fd, Connection& connection);
    void FAnswer(uint8_t type, const Bytes& body);
    // One frame on a new connection: the return route, the fields, then
    // `data` and `tail` as they are.
    void FReply(const Bytes& returnRoute, uint8_t type, const Bytes& fields, const Bytes& data = {},
                const Bytes& tail = {});
    static void FRefuse(const std::string& what);

    std::string FAddress;
    SeriesStore& FStore;
    int FListener = -1;
    uint16_t FPort = 0;
    std::map<int, Connection> FConnections;
};

}  // namespace testserver
