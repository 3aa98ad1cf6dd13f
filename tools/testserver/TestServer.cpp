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
#include <initializer_list>
#include <vector>

#include "dicom/factories/uFileObject.h"

namespace testserver {

namespace {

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

bool SendAll(int fd, const Bytes& bytes, bool more = false) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The pieces as one stream; all but the last are marked as having more to
// follow, so that the small ones leave together with the data.
bool SendPieces(int fd, std::initializer_list<const Bytes*> pieces) {
    size_t left = 0;
    for (const Bytes* piece : pieces) left += piece->empty() ? 0 : 1;
    for (const Bytes* piece : pieces)
        if (!piece->empty() && !SendAll(fd, *piece, --left > 0)) return false;
    return true;
}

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
    FPort = ntohs(where.sin_port);
    return true;
}

void TestServer::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        std::vector<pollfd> fds{{FListener, POLLIN, 0}};
        for (auto& [fd, connection] : FConnections) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const int fd = ::accept4(FListener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
            if (fd >= 0) {
                char text[INET_ADDRSTRLEN] = "";
                inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
                FConnections[fd] = {text, {}};
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            auto found = FConnections.find(fds[i].fd);
            if (found == FConnections.end()) continue;
            if (!FReceive(found->first, found->second)) {
                ::close(found->first);
                FConnections.erase(found);
            }
        }
    }
}

bool TestServer::FReceive(int fd, Connection& connection) {
    uint8_t chunk[65536];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    Bytes& pending = connection.pending;
    pending.insert(pending.end(), chunk, chunk + n);
    while (pending.size() >= kHeaderSize) {
        if (!hasFrameTag(pending.data())) {
            FRefuse("a frame from " + connection.peer + " without the tag");
            return false;
        }
        const uint8_t type = pending[4];
        if (type == kProbe) {
            pending.erase(pending.begin(), pending.begin() + kHeaderSize);
            if (!SendAll(fd, frame(kProbeAnswer, BodyBuilder().text(connection.peer).bytes()))) return false;
            continue;
        }
        const uint32_t length = bodyLength(pending.data());
        if (length > kMostBody) {
            FRefuse("a frame of " + std::to_string(length) + " bytes from " + connection.peer);
            return false;
        }
        if (pending.size() - kHeaderSize < length) break;
        const Bytes body(pending.begin() + kHeaderSize, pending.begin() + static_cast<long>(kHeaderSize + length));
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(kHeaderSize + length));
        FAnswer(type, body);
    }
    return true;
}

void TestServer::FAnswer(uint8_t type, const Bytes& body) {
    BodyReader in(body);
    if (type == kQuery) {
        const Bytes route = in.block();
        NUV_dicom::TeqFiltersContainer filters("");
        for (int i = 0; i < NUV_dicom::TeqFiltersContainer::kCountFields; ++i) *filters.GetField(i) = in.text();
        in.text();  // the user name
        in.text();  // the password: not checked, and never shown
        if (!in.good()) return FRefuse("a query shorter than its fields");
        size_t count = 0;
        const Bytes records = FStore.Records(filters, count);
        // The data route: this server's hop; its last four bytes name the
        // server to ask for the series' files.
        const Bytes data = BodyBuilder().word(FPort).raw(addressBytes(FAddress)).bytes();
        return FReply(route, kPatientList, BodyBuilder().block(data).raw(records).bytes());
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
    if (!in.good()) return FRefuse("a request of type " + std::to_string(type) + " shorter than its fields");
    const std::string path = FStore.Resolve(name);
    if (path.empty() && !FStore.IsMissing(name)) return FRefuse("a file outside " + FStore.Root() + ": " + name);
    // A missing file reads as an empty one. A file's bytes go out as they
    // were read, between their length and the status.
    if (type == kReadFile) {
        const Bytes data = ReadWhole(path);
        return FReply(returnRoute, kFile, BodyBuilder().dword(static_cast<uint32_t>(data.size())).bytes(), data);
    }
    if (type == kReadPart) {
        if (length > kMostBody) length = kMostBody;
        const Bytes data = ReadPart(path, offset, length);
        return FReply(returnRoute, kPart, BodyBuilder().dword(static_cast<uint32_t>(data.size())).bytes(), data,
                      {kPartRead});
    }
    FReply(returnRoute, kInfo, Listing(path));
}

void TestServer::FReply(const Bytes& returnRoute, uint8_t type, const Bytes& fields, const Bytes& data,
                        const Bytes& tail) {
    std::string address;
    uint16_t port = 0;
    sockaddr_in own{}, where{};
    if (!hopOf(returnRoute, address, port) || !AddressOf(address, port, where))
        return FRefuse("a return route without a requester");
    AddressOf(FAddress, 0, own);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return FRefuse(std::string("no socket: ") + std::strerror(errno));
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const Bytes head = BodyBuilder().block(returnRoute).raw(fields).bytes();
    const Bytes header = frameHeader(type, static_cast<uint32_t>(head.size() + data.size() + tail.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        !SendPieces(fd, {&header, &head, &data, &tail}))
        FRefuse("reply " + std::to_string(type) + " not delivered to " + address + ":" + std::to_string(port));
    ::close(fd);
}

void TestServer::FRefuse(const std::string& what) { std::fprintf(stderr, "pylaxon-test-server: %s\n", what.c_str()); }

}  // namespace testserver
