// The real remote client, its gate and its listener on loopback against a
// configured server that turns hostile: replies nobody asked for, bodies
// announced and never sent, a flood, idle connections in numbers, a server
// that never accepts. Throughout, a timer of the user-interface thread keeps
// firing and memory stays within the receive limit.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/socket.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/Socket.h"
#include "sources/TojNUVClient.h"
#include "protocol/ReceiveBudget.h"
#include "tests/sources/FakeRemoteServer.h"
#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/QtTestApplication.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NUV_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NUV_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef NUV_SANITIZER_ALLOCATOR
// The sanitizers' allocator interface (their header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace sources;
using namespace testsupport;
using namespace networktest;
using fakeserver::BodyBuilder;
using fakeserver::FakeRemoteServer;
using fakeserver::Script;
using NUV_dicom::TurBufferObject;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kMiB = 1024 * 1024;
// The longest the user-interface thread may be held: a moment, with room
// for a loaded machine and the sanitizers.
constexpr double kMomentMs = 500;

// Bytes the program holds on its heap (freed blocks a sanitizer keeps aside
// not counted).
uint64_t heapBytes() {
#ifdef NUV_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A timer of the user-interface thread firing every 10 ms; the longest gap
// between two of its ticks (or since the last one) tells how long the thread
// was held.
class Ticks {
public:
    Ticks() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(10);
        last_ = std::chrono::steady_clock::now();
    }
    void Reset() {
        processFor(30);
        longest_ = 0;
        last_ = std::chrono::steady_clock::now();
    }
    double LongestGapMs() {
        Tick();
        return longest_;
    }

private:
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    double longest_ = 0;
};

struct Events {
    std::vector<std::string> log;
    void PatientList(uint32_t tag, PatientListPtr&) { log.push_back("list " + std::to_string(tag)); }
    void File(uint32_t tag, BufferPtr& buffer) {
        log.push_back("file " + std::to_string(tag) + " " + std::to_string(buffer ? buffer->Size() : 0));
    }
    void Part(uint32_t tag, BufferPtr&, uint8_t) { log.push_back("part " + std::to_string(tag)); }
    void Info(uint32_t tag, ListingPtr&) { log.push_back("info " + std::to_string(tag)); }
    void Message(uint32_t tag, std::string&) { log.push_back("message " + std::to_string(tag)); }
};

// A client of the installation's two servers (the fake's 127.0.0.2 and
// 127.0.0.3), with a socket time-out of one second.
struct Station {
    FakeRemoteServer server;
    TojNUVClient client{1000, 60000};
    Events events;
    std::string own;

    Station(const std::string& ownAddress, Script script) : server(script), own(ownAddress) {
        client.SetConfiguredServers({"127.0.0.2", "127.0.0.3"});
        EXPECT_EQ(client.Connect(server.port(), own, std::make_unique<FileNames>(FileNames{"127.0.0.2", "127.0.0.3"}), "", ""), "");
        client.OnPatientList.Set<&Events::PatientList>(&events);
        client.OnFileLoaded.Set<&Events::File>(&events);
        client.OnFilePartLoaded.Set<&Events::Part>(&events);
        client.OnFileInfoLoaded.Set<&Events::Info>(&events);
        client.OnMessage.Set<&Events::Message>(&events);
    }
    uint16_t Listening() { return client.GetGate().ListeningPort(); }
    // A connection to the client's listening port from a server address.
    Fd From(const std::string& server) { return connectTo(own, Listening(), server); }
    // The return route of a request with this tag.
    Bytes ReturnRoute(uint32_t tag) {
        const uint16_t port = Listening();
        uint32_t address = 0;
        platform::ParseAddress(own, address);
        return {static_cast<uint8_t>(tag),        static_cast<uint8_t>(tag >> 8),
                static_cast<uint8_t>(tag >> 16),  static_cast<uint8_t>(tag >> 24),
                static_cast<uint8_t>(port),       static_cast<uint8_t>(port >> 8),
                static_cast<uint8_t>(address),    static_cast<uint8_t>(address >> 8),
                static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24)};
    }
    // A series route naming a server, as the client manager passes it on.
    BufferPtr SeriesRoute(const std::string& address) {
        uint32_t numeric = 0;
        platform::ParseAddress(address, numeric);
        const uint16_t port = server.port();
        const Bytes hop = {static_cast<uint8_t>(port),         static_cast<uint8_t>(port >> 8),
                           static_cast<uint8_t>(numeric),      static_cast<uint8_t>(numeric >> 8),
                           static_cast<uint8_t>(numeric >> 16), static_cast<uint8_t>(numeric >> 24)};
        auto route = std::make_unique<TurBufferObject>();
        route->Append(static_cast<uint32_t>(hop.size()), hop.data());
        return route;
    }
    Bytes File(uint32_t tag, const Bytes& bytes) {
        BodyBuilder body;
        body.block(ReturnRoute(tag)).block(bytes);
        return frameBytes(214, body.bytes());
    }
};

// The 212 of a server listing `count` series of one study.
Bytes PatientList(const Bytes& returnRoute, int count) {
    BodyBuilder records;
    for (int i = 0; i < count; ++i) {
        records.text("P1").text("DOE^JOHN").text("01/01/1970").text("M").text("");
        records.text("1").text("1.2.3").text("02/01/2024").text("101500").text("CT").text("Chest").text("A1");
        records.text("").text("");
        records.word(3).text(std::to_string(i)).text("1.2.3.4." + std::to_string(i)).text("02/01/2024");
        records.text("101600").text("CT").text("Axial").text("Clinic").text("").text("SE" + std::to_string(i));
        records.byte(0);
    }
    BodyBuilder body;
    body.block(returnRoute).block({0, 4, 127, 0, 0, 2});
    body.dword(static_cast<uint32_t>(records.bytes().size() + 4)).raw(records.bytes());
    return frameBytes(212, body.bytes());
}

// A 221 naming `count` files of one byte each.
Bytes BurnRequest(int count) {
    Bytes body = {0, 0, 0, 0, 0, 0, 0, 0};  // two empty routes
    const uint32_t n = static_cast<uint32_t>(count);
    body.insert(body.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                             static_cast<uint8_t>(n >> 24)});
    body.resize(body.size() + 2 * static_cast<size_t>(count), 1);
    for (size_t at = 13; at < body.size(); at += 2) body[at] = 'x';
    return frameBytes(221, body);
}

// The longest the user-interface thread was held while `done` came true.
template <class Done>
double heldMs(Ticks& ticks, Done done, int ms = 20000) {
    ticks.Reset();
    EXPECT_TRUE(processUntil(done, ms));
    return ticks.LongestGapMs();
}

TEST(TojNUVClientHostile, RepliesNobodyAskedForAreDroppedUndecoded) {
    Station s("127.0.0.91", Script::Silent);
    Ticks ticks;
    s.client.ReadFile(41, "A.DCM", s.SeriesRoute("127.0.0.2"));
    ASSERT_TRUE(s.server.waitForRequests(1));
    // A patient list of 5,000 series and a burn request of 16 million
    // names, then the reply that was asked for, on one connection.
    const Bytes bytes = PatientList(s.ReturnRoute(99), 5000) + BurnRequest(16 << 20) + s.File(41, {'O', 'K'});
    Fd hostile = s.From("127.0.0.2");
    std::thread writer([&] { writeAll(hostile.get(), bytes); });
    const double held = heldMs(ticks, [&] { return !s.events.log.empty(); }, 60000);
    writer.join();
    EXPECT_EQ(s.events.log, (std::vector<std::string>{"file 41 2"}));
    EXPECT_LT(held, kMomentMs);
}

TEST(TojNUVClientHostile, AnnouncedBodiesTakeNoMemoryBeforeTheirBytes) {
    Station s("127.0.0.92", Script::Silent);
    Ticks ticks;
    const uint64_t before = heapBytes();
    // Eight frames announcing 256 MiB each, a few bytes sent, then held.
    std::vector<Fd> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(s.From("127.0.0.2"));
        Bytes header = frameBytes(214, {});
        const uint32_t length = 256u << 20;
        header[8] = static_cast<uint8_t>(length >> 24);
        header[9] = static_cast<uint8_t>(length >> 16);
        header[10] = static_cast<uint8_t>(length >> 8);
        header[11] = static_cast<uint8_t>(length);
        header.insert(header.end(), 100, 7);
        ASSERT_TRUE(writeAll(held.back().get(), header));
    }
    processFor(300);
    EXPECT_LT(heapBytes() - std::min(before, heapBytes()), 32 * kMiB);
    EXPECT_LE(ReceiveBudget::Shared().InFlight(), 8 * 2 * ReceiveBudget::kFrameCharge);
    // The asked-for reply still comes through.
    s.client.ReadFile(42, "A.DCM", s.SeriesRoute("127.0.0.2"));
    ASSERT_TRUE(s.server.waitForRequests(1));
    Fd reply = s.From("127.0.0.2");
    ASSERT_TRUE(writeAll(reply.get(), s.File(42, {1, 2, 3})));
    EXPECT_LT(heldMs(ticks, [&] { return !s.events.log.empty(); }), kMomentMs);
    EXPECT_EQ(s.events.log, (std::vector<std::string>{"file 42 3"}));
}

TEST(TojNUVClientHostile, AFloodIsHeldBackWhileTheUserInterfaceIsBusy) {
    ReceiveBudget& budget = ReceiveBudget::Shared();
    const uint64_t limit = budget.Total();
    budget.SetTotal(64 * kMiB);
    {
        Station s("127.0.0.93", Script::Silent);
        Ticks ticks;
        const uint64_t before = heapBytes();
        // 214s of 4 MiB that nobody asked for, as fast as the client takes them.
        Fd flood = s.From("127.0.0.2");
        const timeval wait{0, 100000};
        setsockopt(flood.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> sent{0};
        std::thread writer([&] {
            const Bytes frame = s.File(77, Bytes(4 * kMiB, 5));
            size_t at = 0;
            while (!stop) {
                const ssize_t n = ::send(flood.get(), frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
                if (n <= 0) continue;
                at = (at + static_cast<size_t>(n)) % frame.size();
                sent += static_cast<uint64_t>(n);
            }
        });
        // The user-interface thread is busy for a second and a half.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const uint64_t busyHeap = heapBytes() - std::min(before, heapBytes());
        EXPECT_LT(busyHeap, 64 * kMiB + 16 * kMiB) << sent.load() / kMiB << " MiB were sent";
        // Then it handles what waits, and keeps its timer going meanwhile.
        ticks.Reset();
        processFor(1000);
        EXPECT_LT(ticks.LongestGapMs(), kMomentMs);
        stop = true;
        writer.join();
        EXPECT_LE(budget.Peak(), 64 * kMiB);
        EXPECT_TRUE(s.events.log.empty());
    }
    budget.SetTotal(limit);
}

TEST(TojNUVClientHostile, IdleConnectionsCloseAndOneServerCannotTakeEverySlot) {
    Station s("127.0.0.94", Script::Normal);
    Ticks ticks;
    std::vector<Fd> idle;
    for (int i = 0; i < 80; ++i) {
        idle.push_back(s.From("127.0.0.2"));
        ASSERT_TRUE(idle.back().valid());
    }
    processFor(200);
    // The other server's reply finds a slot.
    s.client.ReadFile(43, "A.DCM", s.SeriesRoute("127.0.0.3"));
    EXPECT_LT(heldMs(ticks, [&] { return !s.events.log.empty(); }), kMomentMs);
    EXPECT_EQ(s.events.log, (std::vector<std::string>{"file 43 4"}));
    // Every idle connection is closed after the one-second socket time-out.
    int closed = 0;
    for (Fd& connection : idle) closed += peerClosed(connection.get(), 5000);
    EXPECT_EQ(closed, 80);
}

TEST(TojNUVClientHostile, AServerThatNeverAcceptsIsReportedUnreachableAtOnce) {
    // A listener whose accept queue is full: further connections hang.
    Fd full(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in where = loopbackAddress("127.0.0.2", 0);
    ASSERT_EQ(::bind(full.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(::listen(full.get(), 0), 0);
    const uint16_t port = portOf(full.get());
    std::vector<Fd> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const sockaddr_in to = loopbackAddress("127.0.0.2", port);
        ::connect(waiting.back().get(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    processFor(100);

    Ticks ticks;
    ticks.Reset();
    TojNUVClient client(30000, 60000);
    std::string error;
    const double seconds = secondsOf([&] {
        error = client.Connect(port, "127.0.0.95", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "", "");
    });
    EXPECT_EQ(error, "OwnIP is NULL");
    EXPECT_LT(seconds, 10.0) << "a short time-out, not the socket's 30 s";
    EXPECT_LT(ticks.LongestGapMs(), kMomentMs);
}

}  // namespace
