/*
 * Serves a `SeriesStore` over TCP from one `poll` loop. Requests arrive on accepted connections,
 * are gathered until a frame is complete and are then answered from the store. Except for a probe,
 * which is answered on its own connection, each answer travels on a new connection to the address
 * named in the request's return route. Both kinds of connection live in `FConnections`, keyed by
 * descriptor, and `reply` tells them apart. `Listen` must succeed before `Run`, as it makes the
 * listening socket and finds the port that query answers name.
 */
#include "tools/testserver/TestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <vector>

#include "dicom/factories/uFileObject.h"

namespace testserver {

namespace {

// The type byte of a frame. Each answer is its request's number plus one: 213 is answered by 214.
enum : uint8_t {
    kProbe = 201,
    kProbeAnswer = 202,
    kQuery = 211,
    kPatientList = 212,
    kReadFile = 213,
    kFile = 214,
    kReadPart = 215,
    kPart = 216,
    kReadInfo = 217,
    kInfo = 218,
};

// The status byte of a part that was read.
constexpr uint8_t kPartRead = 0;

// Takes dotted IPv4 only; host names are not looked up. The port is given in host order and
// converted here.
bool AddressOf(const std::string& text, uint16_t port, sockaddr_in& where) {
    where = sockaddr_in{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    return inet_pton(AF_INET, text.c_str(), &where.sin_addr) == 1;
}

// Up to `length` bytes of a file from `offset`; short at its end.
Bytes ReadPart(const std::string& path, uint64_t offset, uint32_t length) {
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    // Memory for the whole `length` is taken before reading, so the caller limits it first. With
    // 1000 bytes in the file, offset 900 and length 300, the first read gives 100, the next 0, and
    // the result is cut to 100.
    bytes.resize(length);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

// A path that cannot be opened, the empty one included, gives no bytes. `FAnswer` relies on this
// to answer for a missing file with an empty one.
Bytes ReadWhole(const std::string& path) {
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

// The elements of a file's meta information and data set: tag, value
// length and value text each.
Bytes Listing(const std::string& path) {
    BodyBuilder entries;
    NUV_dicom::TurDicomFileObject file;
    // A file whose header does not load gives an empty listing, so the requester still gets an
    // answer.
    if (!file.LoadHeader(path).empty()) return entries.bytes();
    for (const auto* set : {&file.MetaGroup, &file.DataSet})
        for (const NUV_dicom::iDDE* element : set->FElements)
            entries.dword(element->GetTag()).dword(element->GetVL()).text(element->GetText());
    return entries.bytes();
}

}  // namespace

TestServer::~TestServer() {
    for (auto& [fd, connection] : FConnections) ::close(fd);
    if (FListener >= 0) ::close(FListener);
}

bool TestServer::Listen(uint16_t port, std::string& error) {
    sockaddr_in where{};
    if (!AddressOf(FAddress, port, where)) {
        error = "no IPv4 address: " + FAddress;
        return false;
    }
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(FListener, 64) != 0) {
        error = "cannot listen on " + FAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t size = sizeof where;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&where), &size);
    // Asked back from the system, because with port 0 it picks a free one. `FAnswer` writes this
    // number into the data route of a patient list.
    FPort = ntohs(where.sin_port);
    return true;
}

void TestServer::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        // Rebuilt each round, as connections come and go. The listener holds slot 0, so the
        // connections start at 1.
        std::vector<pollfd> fds{{FListener, POLLIN, 0}};
        // A connection is watched for one direction at a time. A requester with an unsent probe
        // answer is not read from until that answer is out.
        for (auto& [fd, connection] : FConnections)
            fds.push_back({fd, static_cast<short>(connection.reply || !connection.out.empty() ? POLLOUT : POLLIN), 0});
        // The 100 ms limit lets the loop notice `stop` and stalled connections even when no socket
        // has anything to report.
        if (::poll(fds.data(), fds.size(), 100) > 0) {
            if (fds[0].revents & POLLIN) FAccept();
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLOUT | POLLHUP | POLLERR))) continue;
                auto found = FConnections.find(fds[i].fd);
                if (found == FConnections.end()) continue;
                Connection& connection = found->second;
                // A reply goes to `FSend` whatever was reported, so that a failed connect, which
                // may show up only as an error or hang-up, is picked up there. Either call returns
                // false when the connection is to be closed.
                const bool open = (fds[i].revents & POLLOUT) || connection.reply ? FSend(found->first, connection)
                                                                                 : FReceive(found->first, connection);
                if (!open) {
                    ::close(found->first);
                    FConnections.erase(found);
                }
            }
        }
        // A peer that sends or takes nothing for a while loses its connection.
        const auto now = Clock::now();
        // `erase` returns the next element, so the loop steps forward itself only when it keeps
        // one. The clock it compares with is reset by bytes moving in either direction.
        for (auto it = FConnections.begin(); it != FConnections.end();) {
            const Connection& connection = it->second;
            if (now - connection.progress > std::chrono::seconds(kStallSeconds)) {
                FRefuse("a connection " + std::string(connection.reply ? "to " : "from ") + connection.peer +
                        " closed: nothing " + (connection.out.empty() ? "sent" : "taken") + " for " +
                        std::to_string(kStallSeconds) + " s");
                ::close(it->first);
                it = FConnections.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TestServer::FAccept() {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // The flags apply to the new socket. One connection is accepted per round; others wait in the
    // queue, and `poll` reports the listener again.
    const int fd = ::accept4(FListener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    size_t requesters = 0;
    // Replies are left out of this count, so answers still on their way do not use up the places
    // for requesters.
    for (const auto& [other, connection] : FConnections) requesters += connection.reply ? 0 : 1;
    if (requesters >= kMostConnections) {
        FRefuse("a connection from " + std::string(text) + ": " + std::to_string(kMostConnections) + " are open");
        ::close(fd);
        return;
    }
    Connection& connection = FConnections[fd];
    connection.peer = text;
    connection.progress = Clock::now();
}

bool TestServer::FReceive(int fd, Connection& connection) {
    uint8_t chunk[65536];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Nothing to read just now is no reason to close. A result of 0 further down is the peer's end
    // of sending, and closes the connection.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    connection.progress = Clock::now();
    Bytes& pending = connection.pending;
    pending.insert(pending.end(), chunk, chunk + n);
    // One `recv` may bring several frames or only part of one, so this takes out each complete
    // frame and leaves the remainder in `pending` for the next call.
    while (pending.size() >= kHeaderSize) {
        if (!hasFrameTag(pending.data())) {
            FRefuse("a frame from " + connection.peer + " without the tag");
            return false;
        }
        const uint8_t type = pending[4];
        if (type == kProbe) {
            // A probe counts as a bare header: its length field is not looked at and just the 12
            // bytes are removed. The answer tells the peer the address it was seen under, and is
            // only queued here; `FSend` sends it.
            pending.erase(pending.begin(), pending.begin() + kHeaderSize);
            const Bytes answer = frame(kProbeAnswer, BodyBuilder().text(connection.peer).bytes());
            connection.out.insert(connection.out.end(), answer.begin(), answer.end());
            connection.progress = Clock::now();
            continue;
        }
        const uint32_t length = bodyLength(pending.data());
        // Checked before waiting for the body, so a frame over the limit is refused on its header
        // instead of being collected in memory.
        if (length > kMostRequest) {
            FRefuse("a frame of " + std::to_string(length) + " bytes from " + connection.peer);
            return false;
        }
        // With a length of 50 and 42 bytes pending, 30 of them are body, so the frame stays until
        // 20 more arrive.
        if (pending.size() - kHeaderSize < length) break;
        const Bytes body(pending.begin() + kHeaderSize, pending.begin() + static_cast<long>(kHeaderSize + length));
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(kHeaderSize + length));
        // The answer does not touch this connection, and a refused request does not close it: the
        // next frame is read as usual.
        FAnswer(connection.peer, type, body);
    }
    return true;
}

bool TestServer::FSend(int fd, Connection& connection) {
    // The connect was started without waiting. Once the socket is reported, `SO_ERROR` tells
    // whether it succeeded, and this must be known before the first `send`.
    if (connection.connecting) {
        int failure = 0;
        socklen_t size = sizeof failure;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) {
            FRefuse("a reply not delivered to " + connection.peer + ": " + std::strerror(failure));
            return false;
        }
        connection.connecting = false;
    }
    while (connection.sent < connection.out.size()) {
        const ssize_t n = ::send(fd, connection.out.data() + connection.sent, connection.out.size() - connection.sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // The socket's buffer is full. `sent` keeps the place, and the next round goes on from
        // there.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) {
            FRefuse("a reply not delivered to " + connection.peer);
            return false;
        }
        connection.sent += static_cast<size_t>(n);
        connection.progress = Clock::now();
    }
    // Emptying `out` turns a requester's connection back to reading, since `Run` picks the
    // direction by it.
    connection.out.clear();
    connection.sent = 0;
    return !connection.reply;  // a reply's connection ends with it
}

size_t TestServer::FReplyBytes() const {
    size_t bytes = 0;
    // Only what is still unsent counts, so the room for new replies grows as the waiting ones
    // drain.
    for (const auto& [fd, connection] : FConnections) bytes += connection.out.size() - connection.sent;
    return bytes;
}

void TestServer::FAnswer(const std::string& peer, uint8_t type, const Bytes& body) {
    LenientBodyReader in(body);
    if (type == kQuery) {
        const Bytes route = in.block();
        NUV_dicom::TeqFiltersContainer filters("");
        // The filter's fields come in the order of their index, so this loop and the reads after
        // it must follow the order on the wire.
        for (int i = 0; i < NUV_dicom::TeqFiltersContainer::kCountFields; ++i) *filters.GetField(i) = in.text();
        in.text();  // the user name
        in.text();  // the password: not checked, and never shown
        if (!in.good()) return FRefuse("a query shorter than its fields");
        size_t count = 0;
        const Bytes records = FStore.Records(filters, count);
        // The data route: this server's hop; its last four bytes name the
        // server to ask for the series' files.
        const Bytes data = BodyBuilder().word(FPort).raw(addressBytes(FAddress)).bytes();
        return FReply(peer, route, kPatientList, BodyBuilder().block(data).raw(records).bytes());
    }
    if (type != kReadFile && type != kReadPart && type != kReadInfo)
        return FRefuse("a request of type " + std::to_string(type));
    in.block();  // the series route: this server's port
    const Bytes returnRoute = in.block();
    const std::string name = in.text();
    uint32_t offset = 0, length = 0;
    if (type == kReadPart) {
        offset = in.dword();
        length = in.dword();
        in.byte();
        in.byte();
    }
    // One check after all the reads is enough, as the reader stays bad after the first field that
    // runs past the end.
    if (!in.good()) return FRefuse("a request of type " + std::to_string(type) + " shorter than its fields");
    // This must come before `Resolve`, which would map the name to the index of the whole file set
    // instead of the part for this series.
    if (type == kReadFile && FStore.IsSeriesIndex(name)) {
        Bytes index;
        std::string error;
        if (!FStore.SeriesIndex(name, index, error)) return FRefuse(error);
        return FReply(peer, returnRoute, kFile, BodyBuilder().dword(static_cast<uint32_t>(index.size())).bytes(),
                      index);
    }
    const std::string path = FStore.Resolve(name);
    if (path.empty() && !FStore.IsMissing(name)) return FRefuse("a file outside " + FStore.Root() + ": " + name);
    // A missing file reads as an empty one. A file's bytes go out as they
    // were read, between their length and the status.
    if (type == kReadFile) {
        const Bytes data = ReadWhole(path);
        return FReply(peer, returnRoute, kFile, BodyBuilder().dword(static_cast<uint32_t>(data.size())).bytes(), data);
    }
    if (type == kReadPart) {
        // A longer request is shortened, not refused. The count in front of the data tells the
        // requester how much it really got.
        if (length > kMostPart) length = kMostPart;
        const Bytes data = ReadPart(path, offset, length);
        return FReply(peer, returnRoute, kPart, BodyBuilder().dword(static_cast<uint32_t>(data.size())).bytes(), data,
                      {kPartRead});
    }
    FReply(peer, returnRoute, kInfo, Listing(path));
}

// Queues a reply on a connection of its own; `FSend` delivers it and the connection then closes.
// The body is the return route with its length, then `fields`, `data` and `tail`. When something
// stands in the way, the reply is dropped with a message and the requester is told nothing.
void TestServer::FReply(const std::string& peer, const Bytes& returnRoute, uint8_t type, const Bytes& fields,
                        const Bytes& data, const Bytes& tail) {
    std::string address;
    uint16_t port = 0;
    sockaddr_in own{}, where{};
    if (!hopOf(returnRoute, address, port) || !AddressOf(address, port, where))
        return FRefuse("a return route without a requester");
    // Only the requester, or an address the server trusts, gets a reply: a
    // route may not turn the server on a third party.
    if (address != peer && FTrusted.count(address) == 0)
        return FRefuse("a reply to " + address + " asked for by " + peer);
    size_t replies = 0;
    for (const auto& [fd, connection] : FConnections) replies += connection.reply ? 1 : 0;
    // The exact number of bytes queued below. With a route of 14, fields of 4, data of 1000 and a
    // tail of 1 it is 12 + 4 + 14 + 4 + 1000 + 1 = 1035, of which the header states 1023 as the
    // body length.
    const size_t size = kHeaderSize + 4 + returnRoute.size() + fields.size() + data.size() + tail.size();
    if (replies >= kMostReplies || FReplyBytes() + size > kMostReplyBytes)
        return FRefuse("reply " + std::to_string(type) + " to " + address + " dropped: too many replies waiting");
    // Binding to the listening address makes the reply come from the address the requester knows;
    // port 0 leaves the port to the system.
    AddressOf(FAddress, 0, own);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return FRefuse(std::string("no socket: ") + std::strerror(errno));
    // On a non-blocking socket `EINPROGRESS` is the normal result: the connect goes on in the
    // background and `FSend` learns how it ended.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
        (::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 && errno != EINPROGRESS)) {
        FRefuse("reply " + std::to_string(type) + " not delivered to " + address + ":" + std::to_string(port));
        ::close(fd);
        return;
    }
    Connection& connection = FConnections[fd];
    connection.peer = address + ":" + std::to_string(port);
    connection.reply = true;
    connection.connecting = true;
    // Starts the stall clock at once, so a connect that never completes is dropped by `Run` like
    // any other idle connection.
    connection.progress = Clock::now();
    Bytes& out = connection.out;
    out.reserve(size);
    const Bytes head = BodyBuilder().block(returnRoute).raw(fields).bytes();
    const Bytes header = frameHeader(type, static_cast<uint32_t>(head.size() + data.size() + tail.size()));
    for (const Bytes* piece : {&header, &head, &data, &tail}) out.insert(out.end(), piece->begin(), piece->end());
}

void TestServer::FRefuse(const std::string& what) { std::fprintf(stderr, "pylaxon-test-server: %s\n", what.c_str()); }

}  // namespace testserver
