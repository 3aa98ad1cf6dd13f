// Frame headers and bodies over a loopback connection.
#include "protocol/uNUVSocket.h"

#include <gtest/gtest.h>

#include "platform/Socket.h"
#include "tests/support/Loopback.h"

namespace {

using namespace sources;
using namespace testsupport;
using platform::kNoSocket;

// A connected loopback pair. ours is a plain handle because the functions under test set it to
// kNoSocket when they close it; theirs is the peer's end, used to write and observe.
struct Pair {
    Fd listener = listenOn("127.0.0.1");
    int ours = kNoSocket;
    Fd theirs;
    Pair() {
        ours = platform::CreateSocket();
        // Without a receive time-out the tests with a silent peer would block for ever.
        platform::SetReceiveTimeout(ours, 100);
        // The connection completes in the listener's queue, so accepting afterwards on the same
        // thread works. If connecting fails, theirs stays unset.
        if (platform::ConnectSocket(ours, portOf(listener.get()), "127.0.0.1") == 0)
            theirs = acceptFrom(listener.get());
    }
    ~Pair() {
        // After an error the handle is already closed and its number may be in use again, so it
        // must not be closed twice.
        if (ours != kNoSocket) platform::CloseSocket(ours);
    }
};

TEST(NUVSocket, ReadsAHeaderAndRefusesAWrongTag) {
    {
        Pair pair;
        ASSERT_TRUE(writeAll(pair.theirs.get(), {'N', 'U', 'V', 0, 214, 0, 0, 0, 0x01, 0x02, 0x03, 0x04}));
        uint8_t type = 0;
        uint32_t length = 0;
        EXPECT_EQ(ReadHeader(pair.ours, type, length), 0);
        EXPECT_EQ(type, 214);
        EXPECT_EQ(length, 0x01020304u);
        // No byte of a header has been taken, so the stream is still at a frame boundary and the
        // caller can try again.
        EXPECT_EQ(ReadHeader(pair.ours, type, length), 1) << "silence before any byte";
        EXPECT_NE(pair.ours, kNoSocket) << "a time-out keeps the connection";
    }
    {
        Pair pair;
        ASSERT_TRUE(writeAll(pair.theirs.get(), {'N', 'U', 'V', 1, 214, 0, 0, 0, 0, 0, 0, 0}));
        uint8_t type = 0;
        uint32_t length = 0;
        EXPECT_EQ(ReadHeader(pair.ours, type, length), -1);
        EXPECT_EQ(pair.ours, kNoSocket);
        EXPECT_TRUE(peerClosed(pair.theirs.get()));
    }
    {
        Pair pair;
        ASSERT_TRUE(writeAll(pair.theirs.get(), {'N', 'U', 'V', 0, 214}));
        uint8_t type = 0;
        uint32_t length = 0;
        // Unlike silence before the first byte, a header cut after 5 of 12 bytes would leave later
        // reads starting mid-header, so the connection is closed.
        EXPECT_EQ(ReadHeader(pair.ours, type, length), -1) << "5 bytes, then silence";
        EXPECT_EQ(pair.ours, kNoSocket);
    }
}

TEST(NUVSocket, SendsAFrameAsHeaderAndBody) {
    Pair pair;
    ASSERT_TRUE(pair.theirs.valid());
    FrameBody body = {9, 8, 7};
    // The size must be taken before SendBody, which empties body.
    EXPECT_EQ(SendHeader(pair.ours, 216, static_cast<uint32_t>(body.size())), 0);
    EXPECT_EQ(SendBody(pair.ours, body), 0);
    EXPECT_TRUE(body.empty()) << "the body is released once sent";
    const std::vector<uint8_t> expected = {'N', 'U', 'V', 0, 216, 0, 0, 0, 0, 0, 0, 3, 9, 8, 7};
    EXPECT_EQ(readExactly(pair.theirs.get(), expected.size()), expected);
}

TEST(NUVSocket, ReceivesABodyUpToTheCap) {
    {
        Pair pair;
        ASSERT_TRUE(writeAll(pair.theirs.get(), {1, 2, 3, 4}));
        FrameBody body;
        EXPECT_EQ(ReceiveBody(pair.ours, 4, body), 0);
        EXPECT_EQ(body, (FrameBody{1, 2, 3, 4}));
    }
    {
        Pair pair;
        ASSERT_TRUE(writeAll(pair.theirs.get(), {1, 2}));
        // The old content shows that a failed receive empties the body too.
        FrameBody body = {5};
        EXPECT_EQ(ReceiveBody(pair.ours, 4, body), -1) << "the peer stalls mid-body";
        EXPECT_TRUE(body.empty());
        EXPECT_EQ(pair.ours, kNoSocket);
    }
    {
        // Over the cap: refused before a byte is read or allocated.
        Pair pair;
        FrameBody body;
        EXPECT_EQ(ReceiveBody(pair.ours, kMaxReceivedBody + 1, body), -1);
        EXPECT_EQ(body.capacity(), 0u);
        EXPECT_EQ(pair.ours, kNoSocket);
        EXPECT_TRUE(peerClosed(pair.theirs.get()));
    }
}

}  // namespace
