#pragma once
// A remote server for the tests of the remote client, on a thread of its
// own and with the test server's byte helpers (not the production coder). It
// listens on 127.0.0.2 and 127.0.0.3 on one port and answers each request
// on a new connection to the requester's hop, bound to its own address, as
// a server of the installation does. The empty connection a client opens to
// learn its own address is tolerated.
//
// Scripts: normal replies, or a hostile one.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/testserver/ServerBytes.h"

namespace fakeserver {

using Bytes = testserver::Bytes;

enum class Script {
    Normal,
    Silent,             // reads requests and never answers
    CloseMidFrame,      // sends half a reply, then closes
    WrongFrameTag,      // a reply whose header does not start "NUV\0"
    WrongRequestTag,    // a reply for a tag that was never asked
    OversizedLength,    // a header announcing 256 MiB + 1
    ReplyFromStranger,  // the reply comes from 127.0.0.9
    StrangerDataRoute,  // a 212 whose data route names 127.0.0.9
    OtherServerDataRoute,  // a 212 whose data route names the fake's other address
};

struct Request {
    std::string server;  // the address it arrived on
    uint8_t type = 0;
    Bytes body;
};

// The protocol's bytes, by the test server's own helpers.
using testserver::BodyBuilder;
using testserver::frame;

class FakeRemoteServer {
public:
    explicit FakeRemoteServer(Script script = Script::Normal);
    ~FakeRemoteServer();
    FakeRemoteServer(const FakeRemoteServer&) = delete;
    FakeRemoteServer& operator=(const FakeRemoteServer&) = delete;

    uint16_t port() const { return port_; }
    bool listening() const { return port_ != 0; }
    void setScript(Script script) { script_ = script; }
    // Replies in their own time: the first read-part request is answered
    // only after `firstPartDelayMs` (the server reads nothing meanwhile),
    // every reply is sent `copies` times, and with `partsNamedByFile` a
    // part's every byte is the last character of the file name asked for
    // (else bytes 0, 1, 2 ...).
    struct Timing {
        int firstPartDelayMs = 0;
        int copies = 1;
        bool partsNamedByFile = false;
    };
    void setTiming(const Timing& timing) {
        std::lock_guard lock(mutex_);
        timing_ = timing;
    }
    std::vector<Request> requests();
    // Waits (bounded) until `n` requests have arrived.
    bool waitForRequests(size_t n, int ms = 5000);
    // Connections that closed without a byte (own-address look-ups).
    int emptyConnections() const { return emptyConnections_.load(); }
    // Connections that brought at least one byte.
    int requestConnections() const { return requestConnections_.load(); }
    // Closes every open connection (bounded wait until the server thread has).
    void closeConnections();

    // The two patient-list records every normal 212 carries.
    static const char* kPatientIds[2];

private:
    struct Connection;
    void run();
    void answer(const std::string& server, uint8_t type, const Bytes& body);
    void reply(const std::string& from, const std::string& address, uint16_t port, const Bytes& bytes, bool cut);

    std::atomic<Script> script_;
    int listeners_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> emptyConnections_{0};
    std::atomic<int> requestConnections_{0};
    std::atomic<bool> closeAll_{false};
    std::mutex mutex_;
    std::vector<Request> requests_;
    Timing timing_;
    int partsAnswered_ = 0;
    std::thread thread_;
};

}  // namespace fakeserver
