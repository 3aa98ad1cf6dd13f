/*
 * Each frame sent gets an entry in FSenders and a thread of its own, which posts Ended to the
 * user-interface thread as its last act. Ended joins that thread, drops the entry and lowers the
 * counts, so FBusyCount stays at 1 until the main thread has been joined and FMainSocket has one
 * sending thread at a time. FMutex covers the creating and closing of sockets but not connecting
 * or sending, so the destructor can take it and shut down a socket that a thread is blocked on.
 */
#include "sources/TurPDUClient.h"

#include "platform/Socket.h"

namespace sources {

namespace {

constexpr uint32_t kSendBuffer = 12288;

}  // namespace

TurPDUClient::TurPDUClient(uint32_t sendTimeoutMs) : FSendTimeout(sendTimeoutMs) {}

TurPDUClient::~TurPDUClient() {
    OnSendFailure.Clear();
    {
        std::lock_guard lock(FMutex);
        // Set under the lock that Open takes: either Open sees the flag and creates nothing, or
        // its socket is already stored and is shut down here.
        FStopping = true;
        if (FMainSocket != platform::kNoSocket) platform::ShutdownSocket(FMainSocket);
        for (Sender& sender : FSenders)
            if (sender.socket != platform::kNoSocket) platform::ShutdownSocket(sender.socket);
    }
    // Joined without the lock, because a thread on its way out may still need FMutex in Close.
    for (Sender& sender : FSenders)
        if (sender.thread.joinable()) sender.thread.join();
    if (FMainSocket != platform::kNoSocket) platform::CloseSocket(FMainSocket);
}

std::string TurPDUClient::Init(uint16_t port, const std::string& address) {
    if (FInitialised)
        return "Client[ " + FAddress + "][" + std::to_string(FPort) + "] has already initialized.";
    FPort = port;
    FAddress = address;
    FBusyCount = 0;
    FActiveCount = 0;
    FInitialised = 1;
    return {};
}

void TurPDUClient::Send(uint8_t type, FrameBody body) {
    ++FActiveCount;
    std::lock_guard lock(FMutex);
    // A list keeps its entries at fixed addresses, so the reference held by the thread stays valid
    // while other entries come and go.
    Sender& sender = FSenders.emplace_back();
    sender.socket = platform::kNoSocket;
    // Three quick sends from idle give one main thread, two extra threads and an active count of
    // 3; the extra frames may arrive before the first.
    if (FBusyCount.load() != 0) {
        sender.thread = std::thread([this, type, &sender, body = std::move(body)]() mutable {
            ExtraSending(type, std::move(body), sender);
        });
    } else {
        ++FBusyCount;
        sender.thread = std::thread([this, type, &sender, body = std::move(body)]() mutable {
            MainSending(type, std::move(body), sender);
        });
    }
}

bool TurPDUClient::Open(int& socket) {
    {
        std::lock_guard lock(FMutex);
        if (FStopping) return false;
        socket = platform::CreateSocket();
        if (socket == platform::kNoSocket) return false;
    }
    if (platform::SetSendTimeout(socket, FSendTimeout) == 0 && platform::SetSendBuffer(socket, kSendBuffer) == 0 &&
        platform::ConnectSocket(socket, FPort, FAddress) == 0)
        return true;
    Close(socket);
    return false;
}

void TurPDUClient::Close(int& socket) {
    std::lock_guard lock(FMutex);
    if (socket == platform::kNoSocket) return;
    platform::ShutdownSocket(socket);
    platform::CloseSocket(socket);
}

bool TurPDUClient::SendFrame(int& socket, uint8_t type, FrameBody& body) {
    return SendHeaderOn(socket, type, static_cast<uint32_t>(body.size())) && SendBodyOn(socket, body);
}

bool TurPDUClient::SendHeaderOn(int& socket, uint8_t type, uint32_t length) {
    // The frame function works on a duplicate, so the shared handle stays in place for the
    // destructor to shut down during a blocked send.
    int own = platform::DuplicateSocket(socket);
    const bool sent = own != platform::kNoSocket && SendHeader(own, type, length) == 0;
    if (own != platform::kNoSocket) platform::CloseSocket(own);
    if (!sent) Close(socket);
    return sent;
}

bool TurPDUClient::SendBodyOn(int& socket, FrameBody& body) {
    int own = platform::DuplicateSocket(socket);
    const bool sent = own != platform::kNoSocket && SendBody(own, body) == 0;
    if (own != platform::kNoSocket) platform::CloseSocket(own);
    // Swapping with an empty body frees the storage at once, whether or not the send succeeded.
    FrameBody().swap(body);
    if (!sent) Close(socket);
    return sent;
}

void TurPDUClient::MainSending(uint8_t type, FrameBody body, Sender& sender) {
    // A kept connection that the peer has closed is replaced once by a new
    // one, before the frame or when its header fails.
    const uint32_t length = static_cast<uint32_t>(body.size());
    bool headerSent = false;
    if (FMainSocket != platform::kNoSocket) {
        if (platform::IsPeerClosed(FMainSocket))
            Close(FMainSocket);
        else
            headerSent = SendHeaderOn(FMainSocket, type, length);
    }
    // A failed body is not repeated on a new connection, since the peer may already have taken
    // part of it.
    if (!headerSent && Open(FMainSocket)) headerSent = SendHeaderOn(FMainSocket, type, length);
    const bool sent = headerSent && SendBodyOn(FMainSocket, body);
    FrameBody().swap(body);
    FCalls.Post([this, &sender, sent] { Ended(&sender, true, sent ? 0 : -1); });
}

void TurPDUClient::ExtraSending(uint8_t type, FrameBody body, Sender& sender) {
    bool sent = false;
    if (Open(sender.socket)) sent = SendFrame(sender.socket, type, body);
    FrameBody().swap(body);
    Close(sender.socket);
    FCalls.Post([this, &sender, sent] { Ended(&sender, false, sent ? 0 : -1); });
}

void TurPDUClient::Ended(Sender* sender, bool main, int result) {
    {
        std::lock_guard lock(FMutex);
        // Joining under the lock cannot deadlock: the thread posted this call as its last step and
        // takes FMutex no more.
        sender->thread.join();
        for (auto it = FSenders.begin(); it != FSenders.end(); ++it)
            if (&*it == sender) {
                FSenders.erase(it);
                break;
            }
    }
    if (main) --FBusyCount;
    --FActiveCount;
    // Raised after the lock is released, since a handler that calls Send takes FMutex again.
    if (result == -1 && OnSendFailure) OnSendFailure(FAddress, FPort);
}

}  // namespace sources
