#pragma once
// The remote kind of client: it speaks the message protocol to the servers
// of its list through a network gate. A query goes to every server of the
// list; a request about one series goes to the server whose address ends
// the series' route, and only when that server is configured (one of the
// list or of the configured servers: the server holding a series' files may
// be another than the one that listed it). Replies are taken from the
// configured servers only, and come back through the gate as the client's
// five events, on the user-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "sources/TojClientBasis.h"
#include "sources/TurGate.h"

namespace sources {

class TojNUVClient : public TojClientBasis {
public:
    // The gate's socket time-out and reply window (tests pass less).
    explicit TojNUVClient(uint32_t socketTimeoutMs = 30000, uint32_t replyWindowMs = 120000);
    ~TojNUVClient() override;

    // The other servers of the installation, whose replies and series are
    // taken too; before Connect.
    void SetConfiguredServers(const FileNames& addresses) { FConfiguredServers = addresses; }

    // "OwnIP is NULL" when the first server cannot be reached (the look-up
    // waits a short time, and the user-interface thread handles its events
    // meanwhile), a server
    // address or the own address is no IPv4 text; else an empty text.
    std::string Connect(uint16_t port, const std::string& ownAddress, std::unique_ptr<FileNames> servers,
                        const std::string& userName, const std::string& password);

    void QueryPatientList(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters) override;
    void ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route) override;
    void ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset, uint32_t length,
                      uint8_t option1, uint8_t option2) override;
    void ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route) override;
    void SendToBurn(uint32_t tag, FileNamesPtr files, NUV_dicom::TurBufferObject& route) override;
    void EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                    const NUV_dicom::TeqFiltersContainer& filters, NUV_dicom::TurBufferObject& route) override;
    void DeleteSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqFiltersContainer& filters,
                      NUV_dicom::TurBufferObject& route) override;

    TurGate& GetGate() { return *FGate; }
    const std::string& GetOwnAddress() const { return FOwnAddress; }

private:
    // The gate's listening port and the own address, after the route.
    void FPushRoute(NUV_dicom::TurBufferObject& route) const;
    // The last address of the route, cut off; "" for a shorter route.
    static std::string FPopRoute(NUV_dicom::TurBufferObject& route);
    // A return route: the tag, then this client's hop.
    std::unique_ptr<NUV_dicom::TurBufferObject> FReturnRoute(uint32_t tag) const;
    // The server to ask about a series (cut from the end of its route), or
    // "" when it is not one of the list.
    std::string FServerOf(NUV_dicom::TurBufferObject& route, uint8_t type) const;
    bool FIsServer(const std::string& address) const;

    void FOn212(TurGate::Decoder::Buffer& route, TurGate::Decoder::Buffer& data, TurGate::Decoder::PatientList& list);
    void FOn214(TurGate::Decoder::Buffer& route, TurGate::Decoder::Buffer& file);
    void FOn216(TurGate::Decoder::Buffer& route, TurGate::Decoder::Buffer& part, uint8_t status);
    void FOn218(TurGate::Decoder::Buffer& route, TurGate::Decoder::Listing& listing);
    void FOn222(TurGate::Decoder::Buffer& route, std::string& text);

    std::unique_ptr<TurGate> FGate;
    uint16_t FServerPort = 0;
    std::string FOwnAddress;
    std::unique_ptr<FileNames> FServerList;
    FileNames FConfiguredServers;
    std::string FUserName;
    std::string FPassword;
};

}  // namespace sources
