/*
 * Sends encoded requests to servers and lets a received frame through to the decoder only if it
 * answers one of them. Each Send method encodes a body and passes it to FSend, which notes tag,
 * server and expected kind in FOutstanding before sending. On the way back FOnPDU peeks at the
 * tag, FTake looks for the matching note, and the decoder's events are passed on to the owner.
 * Init and SetServers have to precede StartServer, and stopping or starting the server discards
 * the clients made so far.
 */
#include "sources/TurGate.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/LittleEndian.h"
#include "platform_qt/Application.h"
#include "protocol/uNUVProtocol.h"

namespace sources {

namespace {


// The longest wait for the connection that finds the own address.
constexpr uint32_t kConnectTimeoutMs = 3000;

// Gives 0 for a text that does not parse. FSend calls it only after GetClient has accepted the
// same text.
uint32_t NumericAddress(const std::string& text) {
    uint32_t address = 0;
    return platform::ParseAddress(text, address) ? address : 0;
}

// The request tag: the first four bytes of a route, little-endian.
bool TagOf(const TurBufferObject* route, uint32_t& tag) {
    // Reports a short route separately from the value, since 0 is a possible tag.
    if (!route || route->Size() < 4) return false;
    tag = platform::LoadLittleEndian<uint32_t>(route->Buffer());
    return true;
}

}  // namespace

TurGate::TurGate(uint32_t socketTimeoutMs, uint32_t replyWindowMs)
    : FSocketTimeout(socketTimeoutMs),
      FReplyWindow(replyWindowMs),
      FServer(std::make_unique<TurPDUServer>(socketTimeoutMs)) {
    FServer->OnPDU.Set<&TurGate::FOnPDU>(this);
    FDecoder.OnPatientList.Set<&TurGate::FOn212>(this);
    FDecoder.OnFile.Set<&TurGate::FOn214>(this);
    FDecoder.OnFilePart.Set<&TurGate::FOn216>(this);
    FDecoder.OnFileInfo.Set<&TurGate::FOn218>(this);
    FDecoder.OnMessage.Set<&TurGate::FOn222>(this);
}

TurGate::~TurGate() {
    // The server is stopped here, before the members go: FDecoder is declared after FServer and so
    // is destroyed first, and a frame arriving in between would reach a decoder that no longer
    // exists.
    FClients.clear();
    StopServer();
}

std::string TurGate::GetOwnIP(uint16_t port, const std::string& serverAddress) {
    // Connect in TojNUVClient compares against this very text, so change both together.
    if (!FSocketLibrary.Startup(2, 2).empty()) return "FWindowSocketLibrary not Initialized !!!";
    // The connection is tried on a thread of its own with a short time-out,
    // so that a server that does not answer never holds the user-interface
    // thread, which handles its events meanwhile.
    const uint32_t timeout = std::min(FSocketTimeout, kConnectTimeoutMs);
    // The thread uses these locals by reference, so the function must not return before the join.
    // The flag is atomic because both threads touch it; the text needs no lock, as it is read only
    // after the join.
    std::atomic<bool> done{false};
    std::string own;
    std::thread lookUp([&] {
        int socket = platform::CreateSocket();
        uint32_t local = 0;
        if (socket != platform::kNoSocket) {
            // Set before connecting, so that it can limit the connection attempt. With the default
            // of 30000 ms the smaller value, 3000 ms, applies.
            platform::SetSendTimeout(socket, timeout);
            if (platform::ConnectSocket(socket, port, serverAddress) == 0 && platform::LocalAddress(socket, local))
                own = platform::AddressText(local);
            platform::ShutdownSocket(socket);
            platform::CloseSocket(socket);
        }
        // Must stay the last step and be reached on every path, or the loop below would never end.
        done = true;
    });
    while (!done) {
        // Event handlers can run inside this call, so the caller's state has to be fit for use
        // before GetOwnIP is called.
        platform::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    lookUp.join();
    if (own.empty())
        std::fprintf(stderr, "Remote sources: server %s cannot be reached on port %u\n", serverAddress.c_str(),
                     static_cast<unsigned>(port));
    return own;
}

// On a failed start-up the old port and address are kept.
std::string TurGate::Init(uint16_t port, const std::string& ownAddress) {
    std::string error = FSocketLibrary.Startup(2, 2);
    if (error.empty()) {
        FListeningPort = port;
        FOwnAddress = ownAddress;
    }
    return error;
}

// Replaces the earlier set instead of adding to it. Duplicates fall together because numbers are
// stored.
void TurGate::SetServers(const Names& addresses) {
    FServers.clear();
    for (const std::string& text : addresses) {
        uint32_t address = 0;
        if (platform::ParseAddress(text, address)) FServers.insert(address);
    }
    FServer->SetAllowedPeers(FServers);
}

bool TurGate::StartServer() {
    // A running server is left as it is, so a new port or address from Init takes effect only
    // after StopServer.
    if (!FStopped) return true;
    FClients.clear();
    FServer->Init(FListeningPort, FOwnAddress);
    const bool started = FServer->Start();
    // Cleared only on success, so after a failed start the call can be repeated.
    if (started) FStopped = 0;
    return started;
}

void TurGate::StopServer() {
    // Makes a second call harmless, such as the one from the destructor after the owner has
    // already stopped the gate.
    if (FStopped) return;
    FClients.clear();
    FServer->Stop();
    FStopped = 1;
}

// The pointer belongs to FClients and is valid until StartServer or StopServer clears the map, so
// callers should not keep it.
TurPDUClient* TurGate::GetClient(const std::string& address, uint16_t port) {
    uint32_t numeric = 0;
    if (!platform::ParseAddress(address, numeric)) return nullptr;
    // Keyed by number and port, so different spellings of an address share one client, while two
    // ports on one server get two. The address is parsed before this line so that a bad text
    // leaves no empty entry behind.
    auto& client = FClients[{numeric, port}];
    if (!client) {
        client = std::make_unique<TurPDUClient>(FSocketTimeout);
        client->Init(port, platform::AddressText(numeric));
        client->OnSendFailure.Set<&TurGate::FOnSendFailure>(this);
    }
    return client.get();
}

void TurGate::FSend(const std::string& address, uint16_t port, uint8_t type, const std::string& codeError,
                    FrameBody& body, const TurBufferObject& tagRoute, Expect expect) {
    // An encoding error ends here with a line on standard error: nothing is noted or sent, and
    // OnSendFailure is not raised. A bad address, below, does raise it.
    if (!codeError.empty()) {
        std::fprintf(stderr, "Remote sources: %s\n", codeError.c_str());
        return;
    }
    TurPDUClient* client = GetClient(address, port);
    if (!client) {
        std::fprintf(stderr, "Remote sources: %s not sent: \"%s\" is no server address\n",
                     messageName(type).c_str(), address.c_str());
        FOnSendFailure(address, port);
        return;
    }
    uint32_t tag = 0;
    // Noted before the send, so that the reply finds its entry however soon it comes. A route
    // under four bytes is sent without a note, and its replies would be dropped. With the default
    // window of 120000 ms, a request made at second 10 is awaited until second 130.
    if (TagOf(&tagRoute, tag)) {
        FDropExpired();
        FOutstanding.push_back(
            {tag, NumericAddress(address), expect, std::chrono::steady_clock::now() + FReplyWindow});
    }
    client->Send(type, std::move(body));
}

void TurGate::SendQueryPatientList(const std::string& address, uint16_t port, const TurBufferObject& route,
                                   const NUV_dicom::TeqFiltersContainer& filters, const std::string& userName,
                                   const std::string& password) {
    FrameBody body;
    const std::string error = FCoder.Encode211(route, filters, userName, password, body);
    // A query has only one route, so it also supplies the tag; the other requests pass the return
    // route for that and keep the series' route apart.
    FSend(address, port, kQuery, error, body, route, Expect::Query);
}

void TurGate::SendReadFile(const std::string& address, uint16_t port, const TurBufferObject& route,
                           const TurBufferObject& returnRoute, const std::string& fileName) {
    FrameBody body;
    const std::string error = FCoder.Encode213(route, returnRoute, fileName, body);
    FSend(address, port, kReadFile, error, body, returnRoute, Expect::File);
}

void TurGate::SendReadFilePart(const std::string& address, uint16_t port, const TurBufferObject& route,
                               const TurBufferObject& returnRoute, const std::string& fileName, uint32_t offset,
                               uint32_t length, uint8_t option1, uint8_t option2) {
    FrameBody body;
    const std::string error =
        FCoder.Encode215(route, returnRoute, fileName, offset, length, option1, option2, body);
    FSend(address, port, kReadFilePart, error, body, returnRoute, Expect::FilePart);
}

void TurGate::SendReadFileInfo(const std::string& address, uint16_t port, const TurBufferObject& route,
                               const TurBufferObject& returnRoute, const std::string& fileName) {
    FrameBody body;
    const std::string error = FCoder.Encode217(route, returnRoute, fileName, body);
    FSend(address, port, kReadFileInfo, error, body, returnRoute, Expect::FileInfo);
}

void TurGate::SendToBurn(const std::string& address, uint16_t port, const TurBufferObject& route,
                         const TurBufferObject& returnRoute, const Names& fileNames) {
    FrameBody body;
    const std::string error = FCoder.Encode221(route, returnRoute, fileNames, body);
    // Burning, like editing and deleting, brings back no data, so the reply awaited is a message.
    FSend(address, port, kBurnSeries, error, body, returnRoute, Expect::Message);
}

void TurGate::SendEditSeries(const std::string& address, uint16_t port, const TurBufferObject& route,
                             const TurBufferObject& returnRoute, const Names& fileNames,
                             const NUV_dicom::TeqEditContainer& edit, const NUV_dicom::TeqFiltersContainer& filters) {
    FrameBody body;
    const std::string error = FCoder.Encode231(route, returnRoute, fileNames, edit, filters, body);
    FSend(address, port, kEditSeries, error, body, returnRoute, Expect::Message);
}

void TurGate::SendDeleteSeries(const std::string& address, uint16_t port, const TurBufferObject& route,
                               const TurBufferObject& returnRoute, const Names& fileNames,
                               const NUV_dicom::TeqFiltersContainer& filters) {
    FrameBody body;
    const std::string error = FCoder.Encode233(route, returnRoute, fileNames, filters, body);
    FSend(address, port, kDeleteSeries, error, body, returnRoute, Expect::Message);
}

void TurGate::FOnPDU(uint8_t type, uint32_t, FrameBody& body, uint32_t peer) {
    // FTake reads the sender from this member, so it must be set before that call; it is put back
    // to 0 on each way out.
    FCurrentPeer = peer;
    Expect expect = Expect::Query;
    uint32_t tag = 0;
    bool awaited = false;
    switch (type) {
    case kPatientList: expect = Expect::Query; break;
    case kFile: expect = Expect::File; break;
    case kFilePart: expect = Expect::FilePart; break;
    case kFileInfo: expect = Expect::FileInfo; break;
    case kMessage: expect = Expect::Message; break;
    default:
        std::fprintf(stderr, "Remote sources: %s from %s is no reply; dropped undecoded\n", messageName(type).c_str(),
                     platform::AddressText(peer).c_str());
        // Swapping with an empty body frees the caller's buffer at once, though it was never
        // decoded.
        FrameBody().swap(body);
        FCurrentPeer = 0;
        return;
    }
    if (!Decoder::PeekReplyTag(body, tag))
        std::fprintf(stderr, "Remote sources: reply %s from %s holds no request tag; dropped\n",
                     messageName(type).c_str(), platform::AddressText(peer).c_str());
    else
        awaited = FTake(type, tag, expect);
    // By now FTake has finished with FOutstanding, so a handler called from Dispatch may send a
    // new request, which adds to that vector.
    if (awaited) {
        const std::string error = FDecoder.Dispatch(type, std::move(body));
        if (!error.empty())
            std::fprintf(stderr, "Remote sources: reply from %s refused: %s\n", platform::AddressText(peer).c_str(),
                         error.c_str());
    }
    // Needed after the move as well, since a moved-from body is not sure to be empty.
    FrameBody().swap(body);
    FCurrentPeer = 0;
}

void TurGate::FOnSendFailure(const std::string& address, uint16_t port) { OnSendFailure(address, port); }

void TurGate::FDropExpired() {
    const auto now = std::chrono::steady_clock::now();
    // An entry whose time is exactly now counts as expired. The rest keep their order, so FTake
    // still meets the oldest first.
    FOutstanding.erase(std::remove_if(FOutstanding.begin(), FOutstanding.end(),
                                      [&](const Outstanding& o) { return o.until <= now; }),
                       FOutstanding.end());
}

// Tag and sender must both match, so a server can't answer a request made to another one. If
// several entries fit, the oldest is used up.
bool TurGate::FTake(uint8_t type, uint32_t tag, Expect expect) {
    FDropExpired();
    for (auto it = FOutstanding.begin(); it != FOutstanding.end(); ++it) {
        if (it->tag != tag || it->server != FCurrentPeer) continue;
        // A query's entry stays until it expires, which lets one server send its list in several
        // 212s.
        if (expect == Expect::Query) {
            if (it->expect == Expect::Query) return true;
        } else if (it->expect == expect || (expect == Expect::Message && it->expect != Expect::Query)) {
            // The iterator is invalid after the erase, so the function has to return at once.
            FOutstanding.erase(it);
            return true;
        }
    }
    std::fprintf(stderr, "Remote sources: reply %s from %s answers no outstanding request; dropped undecoded\n",
                 messageName(type).c_str(), platform::AddressText(FCurrentPeer).c_str());
    return false;
}

void TurGate::FOn212(Decoder::Buffer& route, Decoder::Buffer& data, Decoder::PatientList& list) {
    OnPatientList(route, data, list);
}

void TurGate::FOn214(Decoder::Buffer& route, Decoder::Buffer& file) { OnFileLoaded(route, file); }

void TurGate::FOn216(Decoder::Buffer& route, Decoder::Buffer& part, uint8_t status) {
    OnFilePartLoaded(route, part, status);
}

void TurGate::FOn218(Decoder::Buffer& route, Decoder::Listing& listing) { OnFileInfoLoaded(route, listing); }

void TurGate::FOn222(Decoder::Buffer& route, std::string& text) { OnMessage(route, text); }

uint16_t TiwFreePort::Find(const std::string& address) {
    if (!FSocketLibrary.Startup(2, 2).empty()) return 0;
    // Tries even ports only, from 1026 up to 4998, and takes the first that can be bound. If 1026
    // and 1028 are in use, the result is 1030.
    for (uint16_t port = 1026; port < 5000; port += 2) {
        int socket = platform::CreateSocket();
        // Without a socket no port can be tested, so the search ends instead of trying the rest.
        if (socket == platform::kNoSocket) return 0;
        const bool free = platform::BindAndListen(socket, port, address) == 0;
        // Closed before returning, so that the server can bind the port itself.
        platform::CloseSocket(socket);
        if (free) return port;
    }
    return 0;
}

}  // namespace sources
