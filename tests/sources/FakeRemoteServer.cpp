/*
 * Takes framed requests from two loopback listeners in one poll loop, logs them, and sends each
 * reply over a new connection to the hop named in the request's return route. The constructor
 * settles the listeners and the port before it starts the thread, so the loop reads them without a
 * lock. Bytes pass from run(), which cuts them into frames, to answer(), which builds the reply
 * and applies the script, to reply(), which sends it. All three run on the server thread, so a
 * slow reply or a configured delay also stops reading. The mutex guards the request log and the
 * timing.
 */
#include "tests/sources/FakeRemoteServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "tests/support/Loopback.h"

namespace fakeserver {

namespace {

// The order matches listeners_, so a listener's index also gives the address a request arrived on.
const char* kAddresses[2] = {"127.0.0.2", "127.0.0.3"};

// release() gives up ownership of the descriptor, so this class has to close it by hand.
int listenAt(const std::string& address, uint16_t port) { return testsupport::listenOn(address, port).release(); }

using testserver::addressBytes;
using testserver::LenientBodyReader;
using testserver::hopOf;
using testserver::le32;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The two records differ only in patient ID, study UID and series UID; the study UID is built from
// the patient ID, as in "1.2.3.P1", so the patients never share a study.
Bytes record(const char* patientId, const char* seriesUid) {
    BodyBuilder r;
    r.text(patientId).text("DOE^JOHN").text("19700101").text("M").text("");
    r.text("1").text(std::string("1.2.3.") + patientId).text("20240102").text("101500").text("CT").text("Chest");
    r.text("A1").text("").text("");
    r.word(3).text("1").text(seriesUid).text("20240102").text("101600").text("CT").text("Axial").text("Clinic");
    r.text("").text("").byte(0);
    return r.bytes();
}

}  // namespace

const char* FakeRemoteServer::kPatientIds[2] = {"P1", "P2"};

FakeRemoteServer::FakeRemoteServer(Script script) : script_(script) {
    // One port on both addresses: a few tries for a port free on both.
    for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
        // Port 0 lets the system choose a port, which the second address must then also have free;
        // if it does not, the first listener is closed and another port is tried.
        listeners_[0] = listenAt(kAddresses[0], 0);
        if (listeners_[0] < 0) break;
        sockaddr_in local{};
        socklen_t size = sizeof local;
        getsockname(listeners_[0], reinterpret_cast<sockaddr*>(&local), &size);
        const uint16_t port = ntohs(local.sin_port);
        listeners_[1] = listenAt(kAddresses[1], port);
        if (listeners_[1] >= 0) {
            port_ = port;
        } else {
            ::close(listeners_[0]);
            listeners_[0] = -1;
        }
    }
    // Without a shared port no thread starts and listening() stays false, which is why the
    // destructor tests joinable().
    if (port_ != 0) thread_ = std::thread([this] { run(); });
}

FakeRemoteServer::~FakeRemoteServer() {
    // The loop sees this within one poll time-out of 20 ms unless it is busy answering. The join
    // comes before the closes so that the loop never polls a closed listener.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : listeners_)
        if (fd >= 0) ::close(fd);
}

std::vector<Request> FakeRemoteServer::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Counts every request since construction, not since this call. A request is logged before it is
// answered, so true does not mean that its reply has gone out.
bool FakeRemoteServer::waitForRequests(size_t n, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (requests().size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void FakeRemoteServer::closeConnections() {
    closeAll_ = true;
    for (int i = 0; i < 500 && closeAll_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct FakeRemoteServer::Connection {
    int fd;
    std::string server;
    Bytes pending;
    bool any = false;
};

void FakeRemoteServer::run() {
    std::map<int, Connection> connections;
    while (!stop_) {
        if (closeAll_) {
            for (auto& [fd, c] : connections) ::close(fd);
            connections.clear();
            // Cleared only after the closes, because closeConnections() waits on this flag, for
            // about a second at most.
            closeAll_ = false;
        }
        // Listeners go first, so indexes 0 and 1 mean accept and later ones mean receive. It also
        // means that accepts happen before any close in the same pass, so a new descriptor cannot
        // take a number still listed here.
        std::vector<pollfd> fds;
        for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
        for (auto& [fd, c] : connections) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (i < 2) {
                const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) connections[fd] = {fd, kAddresses[i], {}, false};
                continue;
            }
            Connection& c = connections[fds[i].fd];
            uint8_t chunk[65536];
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                if (!c.any) ++emptyConnections_;
                ::close(c.fd);
                // This destroys the object `c` refers to, so it must not be used afterwards.
                connections.erase(fds[i].fd);
                continue;
            }
            if (!c.any) ++requestConnections_;
            c.any = true;
            c.pending.insert(c.pending.end(), chunk, chunk + n);
            // One receive may bring part of a frame or several. With 30 bytes pending and a body
            // length of 10, 22 bytes are consumed and 8 wait for more.
            while (c.pending.size() >= 12) {
                const uint32_t length = testserver::bodyLength(c.pending.data());
                if (c.pending.size() < 12 + static_cast<size_t>(length)) break;
                const uint8_t type = c.pending[4];
                Bytes body(c.pending.begin() + 12, c.pending.begin() + 12 + length);
                c.pending.erase(c.pending.begin(), c.pending.begin() + 12 + length);
                {
                    // The lock must end before answer(), which takes the same non-recursive mutex
                    // to copy the timing.
                    std::lock_guard lock(mutex_);
                    requests_.push_back({c.server, type, body});
                }
                answer(c.server, type, body);
            }
        }
    }
    for (auto& [fd, c] : connections) ::close(fd);
}

void FakeRemoteServer::answer(const std::string& server, uint8_t type, const Bytes& body) {
    const Script script = script_;
    if (script == Script::Silent) return;
    LenientBodyReader reader(body);
    Bytes returnRoute;
    // A 211 body starts with the return route; the other types carry a series route before it.
    // Afterwards the reader stands just past the return route, where the 215 case reads the file
    // name.
    if (type == 211) {
        returnRoute = reader.block();
    } else {
        reader.block();  // the series route
        returnRoute = reader.block();
    }
    std::string address;
    uint16_t port = 0;
    if (!hopOf(returnRoute, address, port)) return;
    Timing timing;
    {
        std::lock_guard lock(mutex_);
        timing = timing_;
    }
    // Done after the hop is read, so the reply still reaches the requester but under another tag:
    // 41 (0x29) becomes 115 (0x73).
    if (script == Script::WrongRequestTag) returnRoute[0] ^= 0x5A;

    BodyBuilder out;
    uint8_t replyType = 0;
    switch (type) {
        case 211: {
            replyType = 212;
            BodyBuilder data;
            std::string holder = server;
            if (script == Script::StrangerDataRoute) holder = "127.0.0.9";
            if (script == Script::OtherServerDataRoute) holder = server == kAddresses[0] ? kAddresses[1] : kAddresses[0];
            data.word(port_).raw(addressBytes(holder));
            const Bytes records = record(kPatientIds[0], "1.2.3.10") + record(kPatientIds[1], "1.2.3.20");
            out.block(returnRoute).block(data.bytes()).dword(static_cast<uint32_t>(records.size() + 4)).raw(records);
            break;
        }
        case 213: {
            replyType = 214;
            Bytes file = {'F', 'I', 'L', 'E'};
            out.block(returnRoute).block(file);
            break;
        }
        case 215: {
            replyType = 216;
            // The part asked for: offset and length are the last 10 bytes but the option bytes.
            const uint32_t length = body.size() >= 6 ? le32(&body[body.size() - 6]) : 0;
            const std::string name = reader.text();
            // A length of 65536 or more is answered with an empty part.
            Bytes part(length < 65536 ? length : 0);
            for (size_t i = 0; i < part.size(); ++i)
                part[i] = timing.partsNamedByFile && !name.empty() ? static_cast<uint8_t>(name.back())
                                                                   : static_cast<uint8_t>(i);
            if (partsAnswered_++ == 0 && timing.firstPartDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(timing.firstPartDelayMs));
            out.block(returnRoute).block(part).byte(7);
            break;
        }
        case 217:
            replyType = 218;
            out.block(returnRoute).dword(0x00100010).dword(8).text("DOE^JOHN");
            break;
        case 221:
            replyType = 222;
            out.block(returnRoute).text("Burned");
            break;
        default:
            // Other types, such as 231, stay in the log but get no reply.
            return;
    }
    Bytes bytes = frame(replyType, out.bytes());
    if (script == Script::WrongFrameTag) bytes[3] = 1;
    if (script == Script::OversizedLength) {
        // Only the header is sent. Its length bytes run from the highest down, so 10 00 00 01
        // announces 268435457 bytes that never follow.
        bytes.resize(12);
        bytes[8] = 0x10;
        bytes[9] = bytes[10] = 0;
        bytes[11] = 1;
    }
    // Each copy travels on its own connection, and a count of 0 or less still sends one.
    for (int copy = 0; copy < std::max(1, timing.copies); ++copy)
        reply(script == Script::ReplyFromStranger ? "127.0.0.9" : server, address, port, bytes,
              script == Script::CloseMidFrame);
}

void FakeRemoteServer::reply(const std::string& from, const std::string& address, uint16_t port, const Bytes& bytes,
                             bool cut) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = testsupport::loopbackAddress(from, 0);
    const sockaddr_in where = testsupport::loopbackAddress(address, port);
    timeval limit{1, 0};
    // Limits how long a client that stops reading can hold up the server thread in one send.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // Binding first fixes the source address the client sees; port 0 leaves the source port to the
    // system.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) {
        const size_t n = cut ? bytes.size() / 2 : bytes.size();
        size_t sent = 0;
        while (sent < n) {
            // A send may accept only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // closed peer into an error return instead of a SIGPIPE that would end the test
            // program.
            const ssize_t k = ::send(fd, bytes.data() + sent, n - sent, MSG_NOSIGNAL);
            if (k <= 0) break;
            sent += static_cast<size_t>(k);
        }
    }
    ::close(fd);
}

}  // namespace fakeserver
