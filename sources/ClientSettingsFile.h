#pragma once
// "VIVAVUvudur.ini", the workstation's settings: the remote servers, the
// local database, the read time-out of file loading and the monitor layout.
// Every reader opens it in the process's current folder and applies its own
// defaults; only the connection settings dialog writes it. The section and
// key names of the whole system are here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/IniFile.h"

namespace sources {

class ClientSettingsFile {
public:
    static constexpr const char* kFileName = "VIVAVUvudur.ini";

    // Sections.
    static constexpr const char* kMain = "Vivavuvudur";
    static constexpr const char* kServerPrefix = "PylaxonServer";  // followed by 1..CountPylaxonServer
    static constexpr const char* kLocalDB = "LocalDB";
    static constexpr const char* kCopyFiles = "CopyFilesToLocalDB";
    static constexpr const char* kMonitors = "Monitors";
    static constexpr const char* kDisplay = "Display";

    // Keys of [Vivavuvudur].
    static constexpr const char* kIPAddress = "IPAddress";
    static constexpr const char* kHost = "Host";
    static constexpr const char* kPort = "Port";
    static constexpr const char* kUser = "User";
    static constexpr const char* kOwnIPAddress = "OwnIPAddress";
    static constexpr const char* kInterval = "Interval";
    static constexpr const char* kDate = "Date";
    static constexpr const char* kBuffersTimeOut = "BuffersTimeOutResponce";
    static constexpr const char* kCountServers = "CountPylaxonServer";
    static constexpr const char* kCountMonitors = "CountMonitors";
    // Our own key: the memory in MiB that frames received from the servers
    // may hold at once (ReceiveBudget).
    static constexpr const char* kReceiveLimit = "ReceiveLimitMB";
    // Keys of the server sections.
    static constexpr const char* kDateFrom = "DateFrom";
    static constexpr const char* kDateTo = "DateTo";
    static constexpr const char* kMessage = "Message";
    // Keys of [LocalDB] and [CopyFilesToLocalDB].
    static constexpr const char* kLocalDBPath = "LocalDBPath";
    static constexpr const char* kLoaderPath = "LoaderPath";
    static constexpr const char* kSeriesPath = "SeriesPath";
    static constexpr const char* kRequestFolder = "RequestFolder";
    // Keys of [Monitors] ("NumberMonitor" followed by 0..CountMonitors-1) and [Display].
    static constexpr const char* kNumberMonitor = "NumberMonitor";
    static constexpr const char* kLeft = "Left";
    static constexpr const char* kWidth = "Width";
    static constexpr const char* kTop = "Top";
    static constexpr const char* kHeight = "Height";

    static constexpr int32_t kDefaultPort = 1024;
    // Bounds the server list of a broken file; no installation has that many.
    static constexpr int32_t kMostServers = 1000;

    // The file in the current folder. Windows compares file names without
    // regard to case, and the dialog spells the name "Vivavuvudur.ini": an
    // existing file whose name differs only in case is the same file here too.
    static std::filesystem::path Locate();

    ClientSettingsFile();  // the file that Locate() finds
    explicit ClientSettingsFile(std::filesystem::path path);

    bool Exists() const;
    const platform::IniFile& Ini() const { return ini_; }

    // [Vivavuvudur] as the connection settings and the source manager read it.
    // Dates stay texts in the short date format "dd/mm/yyyy"; their reader
    // turns an unreadable one into its default.
    struct MainServer {
        std::string ipAddress;
        std::string host;
        int32_t port = kDefaultPort;  // a value outside 0..65535 reads as the default
        std::string user;
        std::string ownIPAddress = "0.0.0.0";
        int32_t interval = 0;
        std::string date;
        int32_t countServers = 0;
    };
    MainServer ReadMainServer() const;

    struct Server {
        std::string ipAddress;
        std::string dateFrom;
        std::string dateTo;
        std::string message;
    };
    // [PylaxonServer1] .. [PylaxonServer<CountPylaxonServer>]; a missing
    // section gives an entry of defaults.
    std::vector<Server> ReadServers() const;

    struct LocalDatabase {
        std::string localDBPath;
        std::string loaderPath;
        std::string seriesPath;
        std::string requestFolder;  // of [CopyFilesToLocalDB]
    };
    LocalDatabase ReadLocalDatabase() const;

    // "ReceiveLimitMB" in bytes: the default ReceiveBudget::kDefaultTotal
    // when missing or below 16 MiB, at most 64 GiB.
    uint64_t ReadReceiveLimit() const;

    // "BuffersTimeOutResponce" in ms; each reader has its own default.
    int32_t ReadBuffersTimeOut(int32_t defaultMs) const;

    // The connection settings dialog's save: makes sure the file exists, then
    // writes "IPAddress", "Host", "Port" and "User" into [Vivavuvudur], each
    // in place or added; every other line stays as it was. Returns an error
    // text, empty on success. Each key is one whole-file replacement, so a
    // failure leaves the file as the last good write made it.
    std::string WriteConnection(const std::string& ipAddress, const std::string& host, int32_t port,
                                const std::string& user);

private:
    platform::IniFile ini_;
};

}  // namespace sources
