// The network gate's own rules: one client per destination, the server
// started once, the own address and the free port.
#include "sources/TurGate.h"

#include <gtest/gtest.h>

#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/QtTestApplication.h"

namespace {

using namespace sources;
using namespace testsupport;

// The address is matched by its value and not by its text, so surrounding spaces lead to the same
// client. A different port or address gives a client of its own, and text that is no address gives
// null, which callers must check.
TEST(TurGate, OneClientPerAddressAndPort) {
    TurGate gate(100, 1000);
    TurPDUClient* first = gate.GetClient("127.0.0.2", 3000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gate.GetClient(" 127.0.0.2 ", 3000), first);
    EXPECT_NE(gate.GetClient("127.0.0.2", 3001), first);
    EXPECT_NE(gate.GetClient("127.0.0.3", 3000), first);
    EXPECT_EQ(gate.GetClient("server", 3000), nullptr) << "no client for an invalid address";
    EXPECT_EQ(gate.GetClient("", 3000), nullptr);
}

TEST(TurGate, TheServerStartsOnceAndStopsAtOnce) {
    TurGate gate(30000, 1000);
    EXPECT_EQ(gate.Init(0, "127.0.0.81"), "");
    EXPECT_TRUE(gate.StartServer());
    // A second start reports success and leaves the running server as it is.
    EXPECT_TRUE(gate.StartServer()) << "already running";
    EXPECT_FALSE(gate.IsStopped());
    gate.StopServer();
    EXPECT_TRUE(gate.IsStopped());
}

TEST(TurGate, OwnAddressOfAConnectionToTheServer) {
    TurGate gate(1000, 1000);
    Fd server = listenOn("127.0.0.2");
    EXPECT_EQ(gate.GetOwnIP(portOf(server.get()), "127.0.0.2"), "127.0.0.1");
    // The port is noted while the listener is open, because the next look-up needs the same port
    // with nobody behind it.
    const uint16_t port = portOf(server.get());
    server.reset();
    EXPECT_EQ(gate.GetOwnIP(port, "127.0.0.2"), "") << "nothing listens";
    EXPECT_EQ(gate.GetOwnIP(port, "no address"), "");
}

TEST(TiwFreePort, TheFirstEvenPortFromOneThousandTwentySix) {
    Fd held1026 = listenOn("127.0.0.82", 1026);
    Fd held1028 = listenOn("127.0.0.82", 1028);
    ASSERT_TRUE(held1026.valid() && held1028.valid());
    EXPECT_EQ(TiwFreePort().Find("127.0.0.82"), 1030);
    EXPECT_EQ(TiwFreePort().Find("127.0.0.83"), 1026);
    EXPECT_EQ(TiwFreePort().Find("not an address"), 0);
}

}  // namespace
