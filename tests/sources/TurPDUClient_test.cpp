// The sending side against a plain listener: the kept connection, extra
// connections while it is busy, replacing a closed one, and failures.
#include "sources/TurPDUClient.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/QtTestApplication.h"

namespace {

using namespace sources;
using namespace testsupport;
using namespace networktest;

struct Failure {
    std::string address;
    uint16_t port;
};

// A client wired to a listener that accepts nothing by itself, so each test decides when to accept
// and read. The listener must be declared before the failures and the constructor body, which
// reads its port for Init.
struct Sending {
    Fd listener = listenOn("127.0.0.2");
    TurPDUClient client;
    std::vector<Failure> failures;
    explicit Sending(uint32_t timeoutMs = 1000) : client(timeoutMs) {
        EXPECT_EQ(client.Init(portOf(listener.get()), "127.0.0.2"), "");
        client.OnSendFailure.Set<&Sending::Failed>(this);
    }
    void Failed(const std::string& address, uint16_t port) { failures.push_back({address, port}); }
    // Waits while running the event loop, and returns false if a sender is still active when the
    // wait ends.
    bool idle() { return processUntil([&] { return client.ActiveCount() == 0; }); }
};

// The refused call must change nothing: the error names the first destination and the port stays
// 3000.
TEST(TurPDUClient, ASecondInitIsRefused) {
    TurPDUClient client(100);
    EXPECT_EQ(client.Init(3000, "10.0.0.5"), "");
    EXPECT_EQ(client.Init(4000, "10.0.0.6"), "Client[ 10.0.0.5][3000] has already initialized.");
    EXPECT_EQ(client.Port(), 3000);
}

TEST(TurPDUClient, AFrameWhileTheKeptConnectionIsBusyGoesOnAConnectionOfItsOwn) {
    Sending s;
    s.client.Send(213, {1, 2});
    // Sent straight after the first frame, while that sender still counts as active, so it needs a
    // second connection.
    s.client.Send(215, {3});
    Fd first = acceptFrom(s.listener.get());
    Fd second = acceptFrom(s.listener.get());
    ASSERT_TRUE(first.valid() && second.valid());
    ASSERT_TRUE(s.idle());
    EXPECT_TRUE(s.failures.empty());
    // Which connection is accepted first is not fixed: tell them by their
    // frames (the extra one closes after its 13 bytes).
    std::vector<uint8_t> a = readExactly(first.get(), 14);
    // A frame has a 12-byte header, so the bodies of two bytes and one byte give 14 and 13 bytes.
    // Asking for 14 on both yields a short result on the connection that closes.
    std::vector<uint8_t> b = readExactly(second.get(), 14);
    if (a.size() < b.size()) {
        std::swap(a, b);
        // The sockets are swapped along with the bytes, so that first is the kept connection in
        // the checks below.
        std::swap(first, second);
    }
    EXPECT_EQ(a, frameBytes(213, {1, 2}));
    EXPECT_EQ(b, frameBytes(215, {3}));
    EXPECT_TRUE(peerClosed(second.get())) << "the extra connection is closed after its frame";

    // The next frame goes on the kept connection again.
    s.client.Send(217, {4});
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(readExactly(first.get(), 13), frameBytes(217, {4}));
    EXPECT_FALSE(readable(s.listener.get(), 0)) << "no new connection";
}

TEST(TurPDUClient, AKeptConnectionThePeerClosedIsReplacedWithoutAFailure) {
    Sending s;
    s.client.Send(213, {1});
    Fd kept = acceptFrom(s.listener.get());
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(readExactly(kept.get(), 13), frameBytes(213, {1}));
    kept.reset();
    // Lets the close reach the client, so that the next frame finds the kept connection already
    // gone.
    processFor(20);
    s.client.Send(213, {2});
    Fd replacement = acceptFrom(s.listener.get());
    ASSERT_TRUE(replacement.valid());
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(readExactly(replacement.get(), 13), frameBytes(213, {2}));
    EXPECT_TRUE(s.failures.empty());
}

TEST(TurPDUClient, NoListenerGivesOneFailure) {
    Sending s;
    const uint16_t port = portOf(s.listener.get());
    s.listener.reset();
    s.client.Send(211, {1, 2, 3});
    ASSERT_TRUE(s.idle());
    // The sender has ended; a second report of the same failure would arrive in this time.
    processFor(20);
    ASSERT_EQ(s.failures.size(), 1u);
    EXPECT_EQ(s.failures[0].address, "127.0.0.2");
    EXPECT_EQ(s.failures[0].port, port);
}

TEST(TurPDUClient, TheDestructorEndsASenderBlockedOnAPeerThatDoesNotRead) {
    Fd listener = listenOn("127.0.0.2");
    // A 30 s send time-out: only the shutdown of the connections ends the sends.
    auto client = std::make_unique<TurPDUClient>(30000);
    client->Init(portOf(listener.get()), "127.0.0.2");
    client->Send(214, FrameBody(64u << 20, 5));
    // The first 64 MiB frame occupies the kept connection, so this one goes on an extra
    // connection. The destructor then has both kinds to end.
    client->Send(214, FrameBody(64u << 20, 6));
    Fd kept = acceptFrom(listener.get());
    Fd extra = acceptFrom(listener.get());
    ASSERT_TRUE(kept.valid() && extra.valid());
    processFor(100);
    EXPECT_EQ(client->ActiveCount(), 2u) << "both senders are blocked";
    // Well below the 30 s time-out, so the destructor cannot simply have waited for the sends to
    // give up.
    EXPECT_LT(secondsOf([&] { client.reset(); }), 1.0);
}

}  // namespace
