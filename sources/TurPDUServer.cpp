/*
 * One accepting thread filters new connections and gives each accepted one an entry in
 * FConnections and a receiving thread. A receiving thread charges the budget before it stores a
 * frame, then posts the frame together with its charge to the user-interface thread. Threads that
 * end only mark their entry; the accepting thread joins them at the next connection, or Stop does.
 * FStopping is never reset, and Stop relies on a fixed order: flag, listening socket, accepting
 * thread, connection sockets, receiving threads.
 */
#include "sources/TurPDUServer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/Socket.h"
#include "protocol/uNUVProtocol.h"

namespace sources {

namespace {

constexpr uint32_t kReceiveBuffer = 12288;
// The pause before accepting again when the process is out of descriptors
// or a connection was aborted before it was taken.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

// Errors that concern one connection or a temporary shortage, after which the accepting loop goes
// on; any other error ends it.
bool IsPassingAcceptError(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM || error == ECONNABORTED ||
           error == EPROTO || error == EINTR;
}

}  // namespace

TurPDUServer::TurPDUServer(uint32_t receiveTimeoutMs, ReceiveBudget& budget)
    : FReceiveTimeout(receiveTimeoutMs), FBudget(budget), FListeningSocket(platform::kNoSocket) {}

TurPDUServer::~TurPDUServer() {
    OnPDU.Clear();
    Stop();
    if (FListeningSocket != platform::kNoSocket) platform::CloseSocket(FListeningSocket);
}

std::string TurPDUServer::Init(uint16_t port, const std::string& address) {
    FPort = port;
    FAddress = address;
    return {};
}

void TurPDUServer::SetAllowedPeers(std::set<uint32_t> peers) {
    std::lock_guard lock(FMutex);
    FAllowedPeers = std::move(peers);
}

bool TurPDUServer::IsAllowed(uint32_t peer) {
    std::lock_guard lock(FMutex);
    return FAllowedPeers.count(peer) != 0;
}

int TurPDUServer::ConnectionsOf(uint32_t peer) {
    std::lock_guard lock(FMutex);
    int count = 0;
    // The comparison adds 1 or 0. An entry whose thread has ended but has not been joined yet does
    // not count against its peer.
    for (const Connection& connection : FConnections) count += connection.peer == peer && !connection.ended;
    return count;
}

bool TurPDUServer::Start() {
    if (!FStopped) return true;
    // Refuses a start after Stop, because the accepting and receiving loops would see the flag
    // still set and end at once.
    if (FStopping) return false;
    FListeningSocket = platform::CreateSocket();
    if (FListeningSocket == platform::kNoSocket) return false;
    if (platform::BindAndListen(FListeningSocket, FPort, FAddress) != 0) {
        platform::CloseSocket(FListeningSocket);
        return false;
    }
    FListeningPort = platform::LocalPort(FListeningSocket);
    FAcceptingThread = std::thread([this] { Accepting(); });
    FStopped = 0;
    return true;
}

void TurPDUServer::Stop() {
    if (FStopped) return;
    FStopped = 1;
    // Set before the shutdown, so that the accepting thread finds the flag when its accept fails
    // and leaves instead of pausing and trying again.
    FStopping = true;
    // A blocked accept wakes when its socket is shut down.
    platform::ShutdownSocket(FListeningSocket);
    // Once this thread is joined nothing adds or removes entries, so the walk below reaches every
    // connection and the list can be read without the lock.
    if (FAcceptingThread.joinable()) FAcceptingThread.join();
    platform::CloseSocket(FListeningSocket);
    {
        std::lock_guard lock(FMutex);
        for (Connection& connection : FConnections)
            if (connection.socket != platform::kNoSocket) platform::ShutdownSocket(connection.socket);
    }
    // The lock is free here because each receiving thread takes it in CloseConnection before it
    // ends.
    for (Connection& connection : FConnections)
        if (connection.thread.joinable()) connection.thread.join();
    FConnections.clear();
}

void TurPDUServer::Accepting() {
    while (!FStopping) {
        uint32_t peer = 0;
        int socket = platform::AcceptSocket(FListeningSocket, &peer);
        if (socket == platform::kNoSocket) {
            const int error = platform::LastSocketError();
            if (FStopping || !IsPassingAcceptError(error)) break;
            // Limits a lasting shortage to about 20 tries a second instead of a busy loop.
            std::this_thread::sleep_for(kAcceptPause);
            continue;
        }
        ReapConnections();
        const char* refusal = nullptr;
        // The checks run in this order and the first that fails gives the reason. With 63
        // receiving threads a connection from an allowed peer can still be taken, with 64 it is
        // refused; one peer is refused its 33rd.
        if (!IsAllowed(peer)) {
            refusal = "not a configured server";
        } else if (FReceivingThreadCount.load() >= kMaxConnections) {
            refusal = "too many connections";
        } else if (ConnectionsOf(peer) >= kMaxConnectionsPerPeer) {
            refusal = "too many connections from this server";
        } else if (platform::SetReceiveTimeout(socket, FReceiveTimeout) != 0 ||
                   platform::SetReceiveBuffer(socket, kReceiveBuffer) != 0) {
            refusal = "socket options failed";
        }
        if (refusal) {
            std::fprintf(stderr, "Remote sources: connection from %s refused: %s\n",
                         platform::AddressText(peer).c_str(), refusal);
            platform::ShutdownSocket(socket);
            platform::CloseSocket(socket);
            continue;
        }
        // The entry is filled and its thread started under one lock, so another holder of the lock
        // does not see a half-made connection.
        std::lock_guard lock(FMutex);
        if (FStopping) {
            platform::CloseSocket(socket);
            break;
        }
        Connection& connection = FConnections.emplace_back();
        connection.socket = socket;
        connection.peer = peer;
        // Counted before the thread starts, so that its own decrement cannot come first and the
        // next accept already sees it.
        ++FReceivingThreadCount;
        connection.thread = std::thread([this, &connection] { Receiving(connection); });
    }
}

void TurPDUServer::ReapConnections() {
    // Ended entries are moved to a local list so that the joins happen outside the lock. Splicing
    // moves the node itself, so the thread's reference to its connection stays valid.
    std::list<Connection> ended;
    {
        std::lock_guard lock(FMutex);
        for (auto it = FConnections.begin(); it != FConnections.end();) {
            auto next = std::next(it);
            if (it->ended) ended.splice(ended.end(), FConnections, it);
            it = next;
        }
    }
    for (Connection& connection : ended) connection.thread.join();
}

void TurPDUServer::CloseConnection(Connection& connection) {
    std::lock_guard lock(FMutex);
    if (connection.socket == platform::kNoSocket) return;
    platform::ShutdownSocket(connection.socket);
    platform::CloseSocket(connection.socket);
}

void TurPDUServer::Receiving(Connection& connection) {
    // Frames are read through a handle of this thread's own, which the frame
    // functions close on a failure; the connection's handle stays taken for
    // Stop to shut the socket down through until it is closed under the lock.
    int socket = platform::DuplicateSocket(connection.socket);
    const std::string peer = platform::AddressText(connection.peer);
    // Shared with the charges of posted frames, which may still be waiting when this thread has
    // ended.
    const auto share = std::make_shared<ReceiveBudget::Share>();
    const std::chrono::milliseconds wait(FReceiveTimeout);
    while (socket != platform::kNoSocket && !FStopping) {
        uint8_t type = 0;
        uint32_t length = 0;
        const int header = ReadHeader(socket, type, length);
        if (header == 1) {
            std::fprintf(stderr, "Remote sources: connection from %s closed: silent for %u ms\n", peer.c_str(),
                         FReceiveTimeout);
            break;
        }
        if (header != 0) break;
        if (type == kProbe) {
            AnswerProbe(socket);
            continue;
        }
        // Held from here until the frame has been handled on the user-interface thread.
        uint64_t charged = 0;
        bool refused = false;
        // Used for the fixed frame charge and handed to ReceiveBody for the bytes of the body. The
        // charged total grows only when room was found, so a failure gives back exactly what was
        // taken: if the first charge is refused, that is 0.
        const auto take = [&](uint64_t bytes) {
            refused = !FBudget.Take(*share, bytes, wait, FStopping);
            if (refused) return false;
            charged += bytes;
            return true;
        };
        FrameBody body;
        if (!take(ReceiveBudget::kFrameCharge) || ReceiveBody(socket, length, body, take) != 0) {
            FBudget.Give(*share, charged);
            // A stop also makes waits and reads fail, so nothing is logged for it.
            if (FStopping) break;
            if (length > kMaxReceivedBody)
                std::fprintf(stderr, "Remote sources: %s from %s announced %u bytes; refused\n",
                             messageName(type).c_str(), peer.c_str(), length);
            else if (refused)
                std::fprintf(stderr, "Remote sources: connection from %s closed: no room for %s of %u bytes\n",
                             peer.c_str(), messageName(type).c_str(), length);
            break;
        }
        // From here the charge travels with the posted call, and this thread no longer gives the
        // bytes back itself.
        auto charge = std::make_shared<ReceiveBudget::Charge>(FBudget, share, charged);
        FCalls.Post([this, type, length, peer = connection.peer, body = std::move(body),
                     charge = std::move(charge)]() mutable {
            if (OnPDU) OnPDU(type, length, body, peer);
        });
    }
    if (socket != platform::kNoSocket) platform::CloseSocket(socket);
    CloseConnection(connection);
    --FReceivingThreadCount;
    // Must stay the last access to the connection: once the flag is set, ReapConnections may take
    // the entry, join this thread and destroy it.
    connection.ended = true;
}

void TurPDUServer::AnswerProbe(int& socket) {
    uint32_t peer = 0;
    // When the peer's address cannot be read, the answer still goes out, carrying an empty text.
    const std::string address = platform::PeerAddress(socket, peer) ? platform::AddressText(peer) : "";
    FrameBody body(TurField<std::string>::Size(address));
    TurField<std::string>::Write(body.data(), address);
    // Bounds the answer, so that a prober that does not read cannot hold this thread in a send for
    // longer than the receive time-out.
    platform::SetSendTimeout(socket, FReceiveTimeout);
    if (SendHeader(socket, kProbeAnswer, static_cast<uint32_t>(body.size())) == 0) SendBody(socket, body);
}

}  // namespace sources
