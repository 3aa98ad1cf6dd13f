// Sockets over loopback: addresses, connecting, and whole blocks in chunks
// against a peer written with plain POSIX calls.
#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/support/Loopback.h"

namespace {

using namespace platform;
using namespace testsupport;

// Each code is looked up on its own. 10060 has no text of its own here and falls through to the
// generic answer.
TEST(TurWindowSocketLibrary, ErrorTextsAndStartup) {
    TurWindowSocketLibrary library;
    EXPECT_EQ(library.GetErrorText(10092),
              "The version of Windows Sockets support requested is not provided by this particular Windows Sockets "
              "implementation.");
    EXPECT_EQ(library.GetErrorText(10091), "The underlying network subsystem is not ready for network communication.");
    EXPECT_EQ(library.GetErrorText(10060), "Unknown error.");
    EXPECT_EQ(library.Startup(2, 2), "");
    // Startup may be repeated: the second call answers like the first and leaves the library
    // started with version 2.2.
    EXPECT_EQ(library.Startup(2, 2), "") << "a second start-up";
    EXPECT_TRUE(library.IsStarted());
    EXPECT_EQ(library.MajorVersion(), 2);
    EXPECT_EQ(library.MinorVersion(), 2);
}

TEST(Socket, AddressTextsAreTrimmedAndValidated) {
    struct Case {
        const char* text;
        bool valid;
        const char* dotted;
    };
    // Only blanks and control characters around the address are forgiven. Exactly four decimal
    // parts must remain: the short form "127.0.0" and the hexadecimal part are refused, though
    // inet_aton would take both, and "localhost" is not resolved.
    const Case cases[] = {
        {"127.0.0.2", true, "127.0.0.2"},   {" \t127.0.0.3\r\n", true, "127.0.0.3"}, {"", false, ""},
        {"   ", false, ""},                 {"127.0.0", false, ""},                  {"256.0.0.1", false, ""},
        {"localhost", false, ""},           {"127.0.0.1x", false, ""},              {"0x7f.0.0.1", false, ""},
    };
    for (const Case& c : cases) {
        uint32_t address = 0;
        EXPECT_EQ(ParseAddress(c.text, address), c.valid) << '"' << c.text << '"';
        // The address is compared only after a success; nothing is promised here about its content
        // after a refusal.
        if (c.valid) {
            EXPECT_EQ(AddressText(address), c.dotted);
        }
    }
}

TEST(Socket, ConnectAndListenRefuseBadAddressesAndAbsentPeers) {
    int socket = CreateSocket();
    ASSERT_NE(socket, kNoSocket);
    EXPECT_EQ(BindAndListen(socket, 0, "not an address"), EINVAL);
    // EINVAL, not a connection error, shows that the text itself was rejected.
    EXPECT_EQ(ConnectSocket(socket, 1, "127.0.0"), EINVAL);
    CloseSocket(socket);
    // CloseSocket resets the caller's variable, so a closed descriptor number cannot be used again
    // by mistake.
    EXPECT_EQ(socket, kNoSocket);

    // A port that was just free: nobody listens there.
    Fd probe = listenOn("127.0.0.1");
    // The port has to be read while the probe still listens; the reset then gives it up.
    const uint16_t port = portOf(probe.get());
    probe.reset();
    socket = CreateSocket();
    // On Linux the send time-out also limits a blocking connect, so the test cannot hang for long.
    SetSendTimeout(socket, 1000);
    EXPECT_EQ(ConnectSocket(socket, port, "127.0.0.1"), ECONNREFUSED);
    CloseSocket(socket);
}

TEST(Socket, ListensAndAcceptsWithThePeersAddress) {
    int listener = CreateSocket();
    // Port 0 lets the kernel choose a free port, which LocalPort then reads back.
    ASSERT_EQ(BindAndListen(listener, 0, " 127.0.0.1 "), 0);
    const uint16_t port = LocalPort(listener);
    ASSERT_NE(port, 0);
    Fd peer = connectTo("127.0.0.1", port, "127.0.0.5");
    ASSERT_TRUE(peer.valid());
    uint32_t from = 0;
    int accepted = AcceptSocket(listener, &from);
    ASSERT_NE(accepted, kNoSocket);
    EXPECT_EQ(AddressText(from), "127.0.0.5");
    uint32_t again = 0;
    ASSERT_TRUE(PeerAddress(accepted, again));
    EXPECT_EQ(again, from);
    CloseSocket(accepted);
    CloseSocket(listener);
}

// A connected pair: `ours` made by the code under test, `theirs` plain.
struct Pair {
    // Declared first, so it already listens when the constructor body connects. The kernel
    // completes the connection from the listen queue, which lets one thread connect first and
    // accept afterwards.
    Fd listener = listenOn("127.0.0.1");
    int ours = kNoSocket;
    Fd theirs;
    // If the connection fails, `theirs` stays invalid, which is why most tests check it before
    // they go on.
    explicit Pair(uint32_t receiveTimeoutMs = 100) {
        ours = CreateSocket();
        SetReceiveTimeout(ours, receiveTimeoutMs);
        SetSendTimeout(ours, 1000);
        if (ConnectSocket(ours, portOf(listener.get()), "127.0.0.1") == 0) theirs = acceptFrom(listener.get());
    }
    // `ours` is a plain int, so it has to be closed by hand.
    ~Pair() {
        if (ours != kNoSocket) CloseSocket(ours);
    }
};

// ReceiveAll gives 0 for a whole block, 1 when no byte came before the time-out, and -1 when the
// block can no longer be completed. After 1 nothing has been consumed, so a caller may simply wait
// again.
TEST(Socket, ReceiveAllTellsATimeOutFromAStalledBlock) {
    {
        Pair pair;
        ASSERT_TRUE(pair.theirs.valid());
        uint8_t bytes[12];
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReceiveAll(pair.ours, sizeof bytes, bytes), 1) << "silence is a time-out";
        // 90 rather than the 100 ms set by Pair, so that timer rounding does not fail the test.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    }
    {
        Pair pair;
        ASSERT_TRUE(writeAll(pair.theirs.get(), {1, 2, 3, 4, 5}));
        uint8_t bytes[12];
        // Not 1: five of the twelve bytes are already taken from the stream, so another try would
        // start in the middle of a block.
        EXPECT_EQ(ReceiveAll(pair.ours, sizeof bytes, bytes), -1) << "5 bytes, then silence";
    }
    {
        Pair pair;
        ASSERT_TRUE(writeAll(pair.theirs.get(), {1, 2, 3}));
        pair.theirs.reset();
        uint8_t bytes[12];
        EXPECT_EQ(ReceiveAll(pair.ours, sizeof bytes, bytes), -1) << "the peer closed mid-block";
    }
    {
        Pair pair;
        // A length of zero succeeds without a buffer and without waiting; waiting on this silent
        // peer would have given 1.
        EXPECT_EQ(ReceiveAll(pair.ours, 0, nullptr), 0);
    }
}

TEST(Socket, BlocksLargerThanAChunkArriveWhole) {
    Pair pair;
    ASSERT_TRUE(pair.theirs.valid());
    std::vector<uint8_t> block(20000);
    // i * 7 alone repeats every 256 bytes; i / 256 shifts each repetition. Byte 0 is 0, byte 256
    // is 1793 cut to 1, byte 512 is 2, so chunks swapped or repeated at such distances are
    // noticed.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + i / 256);
    // One thread sends and then reads, so the whole block must fit into the kernel's buffers. A
    // much larger one would stall until the send time-out.
    EXPECT_EQ(SendAll(pair.ours, block.size(), block.data()), 0);
    EXPECT_EQ(readExactly(pair.theirs.get(), block.size()), block);

    ASSERT_TRUE(writeAll(pair.theirs.get(), block));
    std::vector<uint8_t> received(block.size());
    EXPECT_EQ(ReceiveAll(pair.ours, received.size(), received.data()), 0);
    EXPECT_EQ(received, block);
}

// The buffers are raised to a size above the system's, never lowered below it.
TEST(Socket, BufferSizesAreRaisedButNeverLowered) {
    // Pairs each setter with the option it must change, so both run through the same checks.
    struct Case {
        int option;
        int (*set)(int, uint32_t);
    };
    for (const Case& c : {Case{SO_RCVBUF, SetReceiveBuffer}, Case{SO_SNDBUF, SetSendBuffer}}) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        auto size = [&] {
            int value = 0;
            socklen_t length = sizeof value;
            ::getsockopt(fd, SOL_SOCKET, c.option, &value, &length);
            return value;
        };
        const int system = size();
        EXPECT_EQ(c.set(fd, 1024), 0);
        EXPECT_EQ(size(), system) << "option " << c.option;
        EXPECT_EQ(c.set(fd, uint32_t(system) + 1), 0);
        // Linux reports twice the size that was asked for, so only growth is checked, not an exact
        // value.
        EXPECT_GT(size(), system) << "option " << c.option;
        // A bad descriptor is reported even when the wanted size is too small to be applied.
        EXPECT_EQ(c.set(-1, 1024), EBADF);
        ::close(fd);
    }
}

// An unhandled SIGPIPE would end the whole test program, so getting as far as the last check is
// part of the test.
TEST(Socket, SendingToAClosedPeerFailsWithoutASignal) {
    Pair pair;
    ASSERT_TRUE(pair.theirs.valid());
    pair.theirs.reset();
    std::vector<uint8_t> block(1 << 20);
    // The first sends may still be taken by the kernel; a reset follows.
    int result = 0;
    for (int attempt = 0; attempt < 20 && result == 0; ++attempt) result = SendAll(pair.ours, block.size(), block.data());
    EXPECT_EQ(result, -1);
}

TEST(Socket, ShutdownWakesABlockedReceive) {
    // The 30-second time-out is far above the one-second limit below, so only the shutdown can
    // explain an early return.
    Pair pair(30000);
    ASSERT_TRUE(pair.theirs.valid());
    int result = 0;
    std::thread reader([&] {
        uint8_t bytes[12];
        result = ReceiveAll(pair.ours, sizeof bytes, bytes);
    });
    // Gives the reader time to block. Should it come later, the socket is already shut down and
    // the receive still ends at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    // Shutting down keeps the descriptor valid while the reader uses it; Pair closes it after the
    // join.
    ShutdownSocket(pair.ours);
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The join makes the reader's write to `result` visible here. The value is -1, not the 1 of a
    // time-out.
    EXPECT_EQ(result, -1);
}

}  // namespace
