/*
 * Turns a client's requests into sends on a TurGate, and the gate's replies into the client's
 * events. Connect has to succeed first: it fills FServerList, without which queries return at once
 * and series requests find no server, and it starts the gate's server. A request carries a return
 * route that begins with its tag, and the reply handlers read the tag back from the route they
 * receive, so no table of tags is kept here.
 */
#include "sources/TojNUVClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/Socket.h"
#include "protocol/uIPAddressList.h"
#include "protocol/uNUVProtocol.h"

namespace sources {

using NUV_dicom::TurBufferObject;

namespace {

// A missing route or one under four bytes gives tag 0 instead of an error.
uint32_t TagOf(const TurGate::Decoder::Buffer& route) {
    return route && route->Size() >= 4 ? platform::LoadLittleEndian<uint32_t>(route->Buffer()) : 0;
}

// Peeks without dropping, unlike FPopRoute, because FOn212 still needs the complete route after
// the check.
std::string LastAddressOf(TurBufferObject& route) {
    TojIPAddressList list;
    list.SetBuffer(&route);
    return list.Peek();
}

}  // namespace

TojNUVClient::TojNUVClient(uint32_t socketTimeoutMs, uint32_t replyWindowMs)
    : FGate(std::make_unique<TurGate>(socketTimeoutMs, replyWindowMs)) {}

// FGate is the first member declared, so by default it would be destroyed last. Resetting it here
// ends it while the server lists that the reply handlers read still exist.
TojNUVClient::~TojNUVClient() {
    FGate->StopServer();
    FGate.reset();
}

std::string TojNUVClient::Connect(uint16_t port, const std::string& ownAddress, std::unique_ptr<FileNames> servers,
                                  const std::string& userName, const std::string& password) {
    FOwnAddress = ownAddress;
    FServerList = std::move(servers);
    FUserName = userName;
    FPassword = password;
    FServerPort = port;

    uint32_t numeric = 0;
    bool valid = FServerList && !FServerList->empty();
    // One address that does not parse refuses the whole list: if the second of three is bad, the
    // loop ends there and no look-up is made. Only the first server is contacted below; the others
    // are checked as text only.
    for (size_t i = 0; valid && i < FServerList->size(); ++i)
        valid = platform::ParseAddress((*FServerList)[i], numeric);
    const std::string found = valid ? FGate->GetOwnIP(port, FServerList->front()) : "";
    // GetOwnIP reports failure through its text, so this comparison must stay the same, letter for
    // letter, as the text returned there. Dropping FServerList on failure leaves the client
    // unconnected: FIsServer then refuses even the configured servers.
    if (found.empty() || found == "0.0.0.0" || found == "FWindowSocketLibrary not Initialized !!!") {
        FServerList.reset();
        return "OwnIP is NULL";
    }
    if (FOwnAddress.empty() || FOwnAddress == "0.0.0.0") FOwnAddress = found;
    if (!platform::ParseAddress(FOwnAddress, numeric)) {
        FServerList.reset();
        return "OwnIP is NULL";
    }
    // Writes the address back from its number, so that one uniform spelling is listened on and
    // pushed into return routes.
    FOwnAddress = platform::AddressText(numeric);

    // The port must be known before Init, and Init and SetServers must come before StartServer,
    // which hands the gate's stored port and address to the listening server.
    const uint16_t listening = TiwFreePort().Find(FOwnAddress);
    FGate->Init(listening, FOwnAddress);
    // Replies may come from either group, so the gate gets both; queries still go to FServerList
    // alone. An address in both groups does no harm, as the gate keeps a set of numbers.
    FileNames accepted = *FServerList;
    accepted.insert(accepted.end(), FConfiguredServers.begin(), FConfiguredServers.end());
    FGate->SetServers(accepted);
    FGate->StartServer();
    FGate->OnPatientList.Set<&TojNUVClient::FOn212>(this);
    FGate->OnFileLoaded.Set<&TojNUVClient::FOn214>(this);
    FGate->OnFilePartLoaded.Set<&TojNUVClient::FOn216>(this);
    FGate->OnFileInfoLoaded.Set<&TojNUVClient::FOn218>(this);
    FGate->OnMessage.Set<&TojNUVClient::FOn222>(this);
    return {};
}

// Appends this client's hop: two port bytes, low byte first, then the address. Port 1026 is 0x0402
// and is stored as 02 04. The port is read from the gate at each call, so it is meaningful only
// after Connect.
void TojNUVClient::FPushRoute(TurBufferObject& route) const {
    uint8_t port[2];
    platform::StoreLittleEndian<uint16_t>(port, FGate->ListeningPort());
    route.Append(sizeof port, port);
    TojIPAddressList list;
    list.SetBuffer(&route);
    list.Push(FOwnAddress);
}

std::string TojNUVClient::FPopRoute(TurBufferObject& route) {
    TojIPAddressList list;
    list.SetBuffer(&route);
    const std::string address = list.Peek();
    list.Drop();
    return address;
}

// The tag must come first, because both TurGate and the reply handlers read it from the first four
// bytes. Tag 7 is stored as 07 00 00 00 on a little-endian machine, followed by the hop.
std::unique_ptr<TurBufferObject> TojNUVClient::FReturnRoute(uint32_t tag) const {
    auto route = std::make_unique<TurBufferObject>();
    route->Append(sizeof tag, &tag);
    FPushRoute(*route);
    return route;
}

// Compares numbers, not texts, so two spellings of one address match. A text that does not parse
// matches nothing.
bool TojNUVClient::FIsServer(const std::string& address) const {
    uint32_t wanted = 0;
    if (!FServerList || !platform::ParseAddress(address, wanted)) return false;
    const auto same = [wanted](const std::string& text) {
        uint32_t numeric = 0;
        return platform::ParseAddress(text, numeric) && numeric == wanted;
    };
    return std::any_of(FServerList->begin(), FServerList->end(), same) ||
           std::any_of(FConfiguredServers.begin(), FConfiguredServers.end(), same);
}

// Shortens the caller's route even when the server is then refused, so a route can't be passed in
// twice for the same hop.
std::string TojNUVClient::FServerOf(TurBufferObject& route, uint8_t type) const {
    const std::string address = FPopRoute(route);
    if (FIsServer(address)) return address;
    std::fprintf(stderr, "Remote sources: %s not sent: the series' server \"%s\" is not configured\n",
                 messageName(type).c_str(), address.c_str());
    return {};
}

void TojNUVClient::QueryPatientList(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters) {
    if (!FServerList || FServerList->empty()) return;
    // One return route serves all servers. The gate notes one awaited query per server, so replies
    // with the same tag are told apart by their sender.
    const auto route = FReturnRoute(tag);
    for (const std::string& server : *FServerList)
        FGate->SendQueryPatientList(server, FServerPort, *route, filters, FUserName, FPassword);
}

void TojNUVClient::ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route) {
    if (!route) return;
    // FServerOf has to run before the send, since it cuts the server's address off the route; the
    // message then carries only what is left. An unknown server ends the request with a line on
    // standard error.
    const std::string server = FServerOf(*route, kReadFile);
    if (!server.empty()) FGate->SendReadFile(server, FServerPort, *route, *FReturnRoute(tag), fileName);
}

void TojNUVClient::ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset,
                                uint32_t length, uint8_t option1, uint8_t option2) {
    if (!route) return;
    const std::string server = FServerOf(*route, kReadFilePart);
    if (!server.empty())
        FGate->SendReadFilePart(server, FServerPort, *route, *FReturnRoute(tag), fileName, offset, length, option1,
                                option2);
}

void TojNUVClient::ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route) {
    if (!route) return;
    const std::string server = FServerOf(*route, kReadFileInfo);
    if (!server.empty()) FGate->SendReadFileInfo(server, FServerPort, *route, *FReturnRoute(tag), fileName);
}

void TojNUVClient::SendToBurn(uint32_t tag, FileNamesPtr files, TurBufferObject& route) {
    const std::string server = FServerOf(route, kBurnSeries);
    // The temporary return route lives until the end of this call, so the gate must be done with
    // it by then.
    if (!server.empty() && files) FGate->SendToBurn(server, FServerPort, route, *FReturnRoute(tag), *files);
}

void TojNUVClient::EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                              const NUV_dicom::TeqFiltersContainer& filters, TurBufferObject& route) {
    const std::string server = FServerOf(route, kEditSeries);
    if (!server.empty() && files)
        FGate->SendEditSeries(server, FServerPort, route, *FReturnRoute(tag), *files, edit, filters);
}

void TojNUVClient::DeleteSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqFiltersContainer& filters,
                                TurBufferObject& route) {
    const std::string server = FServerOf(route, kDeleteSeries);
    if (!server.empty() && files)
        FGate->SendDeleteSeries(server, FServerPort, route, *FReturnRoute(tag), *files, filters);
}

void TojNUVClient::FOn212(TurGate::Decoder::Buffer& route, TurGate::Decoder::Buffer& data,
                          TurGate::Decoder::PatientList& list) {
    const uint32_t tag = TagOf(route);
    route.reset();
    // The end of the data route is where FServerOf later looks for a series' server, so a list
    // that names an unknown one is refused as a whole and no event is raised.
    if (!data || !FIsServer(LastAddressOf(*data))) {
        std::fprintf(stderr, "Remote sources: message 212 refused: its data route does not end in a configured server\n");
        return;
    }
    // Appended only after the check above, which reads the end of the buffer and would otherwise
    // meet the client id there.
    data->Append(sizeof FClientId, &FClientId);  // native little endian
    if (list) FSetClientId(*list, *data);
    data.reset();
    // Raised even when the list is null, so handlers must allow for that.
    OnPatientList(tag, list);
}

void TojNUVClient::FOn214(TurGate::Decoder::Buffer& route, TurGate::Decoder::Buffer& file) {
    const uint32_t tag = TagOf(route);
    route.reset();
    OnFileLoaded(tag, file);
}

void TojNUVClient::FOn216(TurGate::Decoder::Buffer& route, TurGate::Decoder::Buffer& part, uint8_t status) {
    const uint32_t tag = TagOf(route);
    route.reset();
    OnFilePartLoaded(tag, part, status);
}

void TojNUVClient::FOn218(TurGate::Decoder::Buffer& route, TurGate::Decoder::Listing& listing) {
    const uint32_t tag = TagOf(route);
    route.reset();
    OnFileInfoLoaded(tag, listing);
}

void TojNUVClient::FOn222(TurGate::Decoder::Buffer& route, std::string& text) {
    const uint32_t tag = TagOf(route);
    route.reset();
    OnMessage(tag, text);
}

}  // namespace sources
