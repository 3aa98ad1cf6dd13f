// The listening side: frames from allowed peers reach OnPDU on the
// user-interface thread; probes are answered; everything else is closed.
#include "sources/TurPDUServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "platform/Socket.h"
#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/QtTestApplication.h"

namespace {

using namespace sources;
using namespace testsupport;
using namespace networktest;

struct Frame {
    uint8_t type;
    uint32_t length;
    FrameBody body;
    std::string peer;
    bool onUiThread;
};

// The parse result is ignored, so this is only for literals known to be valid addresses.
uint32_t address(const char* text) {
    uint32_t value = 0;
    platform::ParseAddress(text, value);
    return value;
}

// A server that is set up but not started, so a test can still change the allowed peers before
// Start. It is given port 0, so the actual port has to be asked from the server afterwards.
struct Listening {
    TurPDUServer server;
    std::vector<Frame> frames;
    explicit Listening(uint32_t timeoutMs = 100) : server(timeoutMs) {
        server.Init(0, "127.0.0.1");
        server.SetAllowedPeers({address("127.0.0.2"), address("127.0.0.3")});
        server.OnPDU.Set<&Listening::Received>(this);
    }
    void Received(uint8_t type, uint32_t length, FrameBody& body, uint32_t peer) {
        // The body is moved out of the server's reference, not copied. The length is stored
        // separately, so a test can compare it with the body that arrived.
        frames.push_back({type, length, std::move(body), platform::AddressText(peer),
                          QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    // The server must have been started, because the listening port is read at the time of the
    // call. The argument is the address the connection comes from, which decides whether the peer
    // is allowed.
    Fd connect(const char* from = "127.0.0.2") { return connectTo("127.0.0.1", server.ListeningPort(), from); }
};

TEST(TurPDUServer, FramesOfAnAllowedPeerReachTheUiThread) {
    Listening l;
    ASSERT_TRUE(l.server.Start());
    EXPECT_TRUE(l.server.Start()) << "already listening";
    Fd peer = l.connect();
    // Both frames go out in one write, so the receiver has to separate them by their lengths. The
    // second has an empty body and must still be delivered.
    ASSERT_TRUE(writeAll(peer.get(), frameBytes(212, {1, 2, 3}) + frameBytes(222, {})));
    ASSERT_TRUE(processUntil([&] { return l.frames.size() == 2; }));
    EXPECT_EQ(l.frames[0].type, 212);
    EXPECT_EQ(l.frames[0].length, 3u);
    EXPECT_EQ(l.frames[0].body, (FrameBody{1, 2, 3}));
    EXPECT_TRUE(l.frames[0].onUiThread);
    EXPECT_EQ(l.frames[0].peer, "127.0.0.2");
    EXPECT_EQ(l.frames[1].type, 222);
    // Two frames on one connection still mean one receiving thread, and it stays while the peer
    // keeps the connection open.
    EXPECT_EQ(l.server.ReceivingThreadCount(), 1);
}

TEST(TurPDUServer, AProbeIsAnsweredWithTheProbersAddressOnItsConnection) {
    Listening l;
    ASSERT_TRUE(l.server.Start());
    Fd peer = l.connect("127.0.0.3");
    ASSERT_TRUE(writeAll(peer.get(), frameBytes(201, {})));
    const std::vector<uint8_t> expected = frameBytes(202, {9, '1', '2', '7', '.', '0', '.', '0', '.', '3'});
    EXPECT_EQ(readExactly(peer.get(), expected.size()), expected);
    // The connection stays for further frames.
    ASSERT_TRUE(writeAll(peer.get(), frameBytes(216, {7})));
    // Only the 216 is counted: the probe is answered by the server and never reaches OnPDU.
    ASSERT_TRUE(processUntil([&] { return l.frames.size() == 1; }));
    EXPECT_EQ(l.frames[0].type, 216);
}

TEST(TurPDUServer, RefusedConnectionsAndFramesFireNothing) {
    Listening l;
    ASSERT_TRUE(l.server.Start());
    struct Case {
        const char* what;
        const char* from;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> wrongTag = frameBytes(212, {1});
    wrongTag[3] = 1;
    std::vector<uint8_t> oversized = frameBytes(214, {});
    // Bytes 8 to 11 are the body length, high byte first. With 0x10 in the first and 1 in the last
    // the length is 0x10000001, or 268435457, one more than the limit.
    oversized[8] = 0x10;  // 256 MiB
    oversized[11] = 1;    // and one byte
    std::vector<uint8_t> cut = frameBytes(214, {1, 2, 3, 4, 5, 6});
    // The header still announces six body bytes, but only four are left.
    cut.resize(cut.size() - 2);
    const Case cases[] = {
        {"a peer that is not a configured server", "127.0.0.9", frameBytes(212, {1})},
        {"a wrong tag", "127.0.0.2", wrongTag},
        {"a body over 256 MiB", "127.0.0.2", oversized},
        {"a close mid-frame", "127.0.0.2", cut},
    };
    for (const Case& c : cases) {
        Fd peer = l.connect(c.from);
        ASSERT_TRUE(peer.valid()) << c.what;
        // The result is not checked, because the server may close a refused connection before all
        // bytes are written.
        writeAll(peer.get(), c.bytes);
        // Without this the server would go on waiting for the two missing bytes. Only the sending
        // half is shut, so the test can still see the server close its side.
        if (c.bytes == cut) ::shutdown(peer.get(), SHUT_WR);
        EXPECT_TRUE(peerClosed(peer.get())) << c.what;
        processFor(20);
        EXPECT_TRUE(l.frames.empty()) << c.what;
    }
    EXPECT_TRUE(processUntil([&] { return l.server.ReceivingThreadCount() == 0; }));
}

TEST(TurPDUServer, ConnectionsBeyondThePeersShareOrTheLimitAreClosedAtAccept) {
    Listening l(30000);
    l.server.SetAllowedPeers({address("127.0.0.2"), address("127.0.0.3"), address("127.0.0.4")});
    ASSERT_TRUE(l.server.Start());
    const int share = TurPDUServer::kMaxConnectionsPerPeer;
    std::vector<Fd> peers;
    for (int i = 0; i < share; ++i) peers.push_back(l.connect("127.0.0.2"));
    // All of these must be counted before one more is tried, otherwise the refusal would not show
    // which connection was the one too many.
    ASSERT_TRUE(processUntil([&] { return l.server.ReceivingThreadCount() == share; }));
    Fd beyondShare = l.connect("127.0.0.2");
    EXPECT_TRUE(peerClosed(beyondShare.get())) << "one peer holds no more than its share";
    // The rest comes from a second peer, which must stay within its own share as well. The test
    // therefore needs a limit of at most twice the share per peer.
    for (int i = share; i < TurPDUServer::kMaxConnections; ++i) peers.push_back(l.connect("127.0.0.3"));
    ASSERT_TRUE(processUntil([&] { return l.server.ReceivingThreadCount() == TurPDUServer::kMaxConnections; }));
    // This peer holds no connection yet, so only the total limit can be the reason for closing it.
    Fd beyondLimit = l.connect("127.0.0.4");
    EXPECT_TRUE(peerClosed(beyondLimit.get())) << "no more than the limit in all";
    peers.erase(peers.begin());
    ASSERT_TRUE(processUntil([&] { return l.server.ReceivingThreadCount() == TurPDUServer::kMaxConnections - 1; }));
    Fd again = l.connect("127.0.0.4");
    ASSERT_TRUE(writeAll(again.get(), frameBytes(222, {})));
    EXPECT_TRUE(processUntil([&] { return l.frames.size() == 1; }));
}

TEST(TurPDUServer, StopEndsIdleAndBusyConnectionsAtOnce) {
    // A 30 s receive time-out: only the shutdown of the connections ends them.
    Listening l(30000);
    ASSERT_TRUE(l.server.Start());
    std::vector<Fd> peers;
    for (int i = 0; i < 3; ++i) peers.push_back(l.connect());
    Fd midFrame = l.connect("127.0.0.3");
    std::vector<uint8_t> partial = frameBytes(214, std::vector<uint8_t>(1000, 1));
    // The whole frame has 1012 bytes, so the receiver gets the header and 488 of the 1000 body
    // bytes and keeps waiting for more.
    partial.resize(500);
    ASSERT_TRUE(writeAll(midFrame.get(), partial));
    // Three idle connections and the one in mid-frame must all have their threads before Stop is
    // timed.
    ASSERT_TRUE(processUntil([&] { return l.server.ReceivingThreadCount() == 4; }));
    EXPECT_LT(secondsOf([&] { l.server.Stop(); }), 1.0);
    EXPECT_EQ(l.server.ReceivingThreadCount(), 0);
    EXPECT_TRUE(l.server.IsStopped());
    EXPECT_TRUE(peerClosed(midFrame.get()));
    EXPECT_FALSE(l.server.Start()) << "a server listens once in its life";
    processFor(20);
    EXPECT_TRUE(l.frames.empty());
}

// The inner block destroys the server while a frame for it may still be queued. Running the event
// loop afterwards checks that the queued frame is not delivered to the destroyed object.
TEST(TurPDUServer, AFrameArrivingAsTheServerGoesIsFreedUnseen) {
    {
        Listening l;
        ASSERT_TRUE(l.server.Start());
        Fd peer = l.connect();
        ASSERT_TRUE(writeAll(peer.get(), frameBytes(212, std::vector<uint8_t>(100000, 3))));
        // The frame is read and posted, but the event loop never runs for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    processFor(20);  // the leak check at exit sees whether the body was freed
}

TEST(TurPDUServer, StartFailsOnAnAddressItCannotBind) {
    TurPDUServer server(100);
    // The text is no valid address. The result of Init is not looked at, since the test is about
    // Start failing and the server still counting as stopped.
    server.Init(0, "10.255.255.1x");
    EXPECT_FALSE(server.Start());
    EXPECT_TRUE(server.IsStopped());
}

}  // namespace
