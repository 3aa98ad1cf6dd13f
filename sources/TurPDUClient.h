#pragma once
// Sends frames of the message protocol to one destination (address and
// port). A kept connection carries one frame at a time from a short-lived
// main sending thread; a frame that comes while that thread is busy goes on
// a connection of its own from an extra sending thread. A frame that cannot
// be sent fires OnSendFailure once, on the user-interface thread.
//
// Send, Init, the destructor and the events run on the user-interface
// thread. The destructor shuts every connection of the client down, so a
// thread blocked on a peer that does not read ends at once, and waits for
// the threads; their pending results are dropped.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "platform/EventClosure.h"
#include "platform_qt/UiThreadCalls.h"
#include "protocol/uNUVSocket.h"

namespace sources {

class TurPDUClient {
public:
    // The send time-out bounds each send and each connect (30 s; tests pass less).
    explicit TurPDUClient(uint32_t sendTimeoutMs = 30000);
    ~TurPDUClient();
    TurPDUClient(const TurPDUClient&) = delete;
    TurPDUClient& operator=(const TurPDUClient&) = delete;

    // Keeps the destination; "Client[ address][port] has already
    // initialized." when called before.
    std::string Init(uint16_t port, const std::string& address);
    // Starts one sending thread for the frame; the body passes to it.
    void Send(uint8_t type, FrameBody body);

    uint32_t ActiveCount() const { return FActiveCount.load(); }
    const std::string& Address() const { return FAddress; }
    uint16_t Port() const { return FPort; }

    // (address, port) of a frame that could not be sent.
    platform::EventClosure<const std::string&, uint16_t> OnSendFailure;

private:
    struct Sender {
        std::thread thread;
        int socket;  // the extra thread's own connection, -1 for the main thread
    };

    void MainSending(uint8_t type, FrameBody body, Sender& sender);
    void ExtraSending(uint8_t type, FrameBody body, Sender& sender);
    // A connected socket, registered under the lock so that the destructor
    // can shut it down; false (nothing open) on any failure.
    bool Open(int& socket);
    // Closes a socket the destructor may shut down.
    void Close(int& socket);
    // Send header and body on the socket, through a handle of the calling
    // thread's own; false, the socket closed, on failure.
    bool SendFrame(int& socket, uint8_t type, FrameBody& body);
    bool SendHeaderOn(int& socket, uint8_t type, uint32_t length);
    // Sends the body and releases it.
    bool SendBodyOn(int& socket, FrameBody& body);
    void Ended(Sender* sender, bool main, int result);

    const uint32_t FSendTimeout;
    int FMainSocket = -1;
    uint16_t FPort = 0;
    std::string FAddress;
    std::atomic<uint32_t> FBusyCount{0};
    std::atomic<uint32_t> FActiveCount{0};
    uint8_t FInitialised = 0;

    std::mutex FMutex;  // the sockets the destructor shuts down, the stopping flag
    bool FStopping = false;
    std::list<Sender> FSenders;
    platform::UiThreadCalls FCalls;
};

}  // namespace sources
