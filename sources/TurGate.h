#pragma once
// The network side of one remote client: it listens on a port of its own
// for replies, sends each request through one TurPDUClient per destination,
// and turns every received frame into an event, on the user-interface
// thread. TiwFreePort finds the port to listen on.
//
// Replies are taken only from the configured servers (other peers are closed
// at accept), and only while a request with that tag to that server is
// outstanding: a 214, 216, 218 or 222 uses up one request, and 212s are
// taken until the query's window has passed. Type and tag are checked on the
// raw body, so only a reply that answers a request is ever decoded; requests
// (211, 213, 215, 217, 221, 231, 233, 235), which this side never handles,
// and everything else are dropped undecoded, with a line on standard error
// that holds no body bytes.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "platform/Socket.h"
#include "sources/TurPDUClient.h"
#include "sources/TurPDUServer.h"
#include "protocol/uNUVProtocolCoder.h"
#include "protocol/uNUVProtocolDecoder.h"

namespace sources {

class TurGate {
public:
    using Decoder = TurNUVProtocolDecoder;
    using Names = std::vector<std::string>;

    // The time-out of the sockets (30 s; tests pass less) and how long the
    // replies to one request are awaited.
    explicit TurGate(uint32_t socketTimeoutMs = 30000, uint32_t replyWindowMs = 120000);
    ~TurGate();
    TurGate(const TurGate&) = delete;
    TurGate& operator=(const TurGate&) = delete;

    // The local address of a connection to the server, as dotted text; empty
    // when the server cannot be reached within a few seconds. The
    // user-interface thread handles its events while it waits.
    std::string GetOwnIP(uint16_t port, const std::string& serverAddress);
    // Keeps the listening port and the own address; the socket start-up's text.
    std::string Init(uint16_t port, const std::string& ownAddress);
    // The servers whose connections and replies are taken (invalid texts are left out).
    void SetServers(const Names& addresses);
    bool StartServer();
    void StopServer();
    // The client of a destination, made on first use; null for an address
    // that is not a valid IPv4 text.
    TurPDUClient* GetClient(const std::string& address, uint16_t port);

    void SendQueryPatientList(const std::string& address, uint16_t port, const TurBufferObject& route,
                              const NUV_dicom::TeqFiltersContainer& filters, const std::string& userName,
                              const std::string& password);
    void SendReadFile(const std::string& address, uint16_t port, const TurBufferObject& route,
                      const TurBufferObject& returnRoute, const std::string& fileName);
    void SendReadFilePart(const std::string& address, uint16_t port, const TurBufferObject& route,
                          const TurBufferObject& returnRoute, const std::string& fileName, uint32_t offset,
                          uint32_t length, uint8_t option1, uint8_t option2);
    void SendReadFileInfo(const std::string& address, uint16_t port, const TurBufferObject& route,
                          const TurBufferObject& returnRoute, const std::string& fileName);
    void SendToBurn(const std::string& address, uint16_t port, const TurBufferObject& route,
                    const TurBufferObject& returnRoute, const Names& fileNames);
    void SendEditSeries(const std::string& address, uint16_t port, const TurBufferObject& route,
                        const TurBufferObject& returnRoute, const Names& fileNames,
                        const NUV_dicom::TeqEditContainer& edit, const NUV_dicom::TeqFiltersContainer& filters);
    void SendDeleteSeries(const std::string& address, uint16_t port, const TurBufferObject& route,
                          const TurBufferObject& returnRoute, const Names& fileNames,
                          const NUV_dicom::TeqFiltersContainer& filters);

    uint16_t ListeningPort() const { return FListeningPort; }
    const std::string& OwnAddress() const { return FOwnAddress; }
    bool IsStopped() const { return FStopped != 0; }

    platform::EventClosure<const std::string&, uint16_t> OnSendFailure;
    // The replies this system takes (the decoder's arguments).
    platform::EventClosure<Decoder::Buffer&, Decoder::Buffer&, Decoder::PatientList&> OnPatientList;
    platform::EventClosure<Decoder::Buffer&, Decoder::Buffer&> OnFileLoaded;
    platform::EventClosure<Decoder::Buffer&, Decoder::Buffer&, uint8_t> OnFilePartLoaded;
    platform::EventClosure<Decoder::Buffer&, Decoder::Listing&> OnFileInfoLoaded;
    platform::EventClosure<Decoder::Buffer&, std::string&> OnMessage;

private:
    enum class Expect { Query, File, FilePart, FileInfo, Message };
    struct Outstanding {
        uint32_t tag;
        uint32_t server;
        Expect expect;
        std::chrono::steady_clock::time_point until;
    };

    void FOnPDU(uint8_t type, uint32_t length, FrameBody& body, uint32_t peer);
    void FOnSendFailure(const std::string& address, uint16_t port);
    void FSend(const std::string& address, uint16_t port, uint8_t type, const std::string& codeError,
               FrameBody& body, const TurBufferObject& tagRoute, Expect expect);
    // True when the reply of this type to `tag` from the current peer is
    // awaited; a single reply uses its request up.
    bool FTake(uint8_t type, uint32_t tag, Expect expect);
    void FDropExpired();

    void FOn212(Decoder::Buffer& route, Decoder::Buffer& data, Decoder::PatientList& list);
    void FOn214(Decoder::Buffer& route, Decoder::Buffer& file);
    void FOn216(Decoder::Buffer& route, Decoder::Buffer& part, uint8_t status);
    void FOn218(Decoder::Buffer& route, Decoder::Listing& listing);
    void FOn222(Decoder::Buffer& route, std::string& text);

    const uint32_t FSocketTimeout;
    const std::chrono::milliseconds FReplyWindow;
    uint16_t FListeningPort = 0;
    std::string FOwnAddress;
    uint8_t FStopped = 1;
    platform::TurWindowSocketLibrary FSocketLibrary;
    std::map<std::pair<uint32_t, uint16_t>, std::unique_ptr<TurPDUClient>> FClients;
    std::set<uint32_t> FServers;
    std::vector<Outstanding> FOutstanding;
    uint32_t FCurrentPeer = 0;
    std::unique_ptr<TurPDUServer> FServer;
    TurNUVProtocolCoder FCoder;
    TurNUVProtocolDecoder FDecoder;
};

class TiwFreePort {
public:
    // The first of 1026, 1028, 1030 ... below 5000 that can be listened on
    // at the address; 0 when none can.
    uint16_t Find(const std::string& address);

private:
    platform::TurWindowSocketLibrary FSocketLibrary;
};

}  // namespace sources
