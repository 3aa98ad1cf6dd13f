/*
 * Maps the settings file to plain structs and back, through one IniFile whose path is fixed at
 * construction. The read methods ask that object for each key and supply the default themselves,
 * so a missing key is no error. Some numbers are also brought into range here, while others, such
 * as the interval and the time-out, are returned as read. WriteConnection is the one method that
 * changes the file.
 */
#include "sources/ClientSettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/RootedName.h"
#include "protocol/ReceiveBudget.h"

namespace sources {

std::filesystem::path ClientSettingsFile::Locate() {
    // With an error code the call does not throw; if the current folder cannot be determined, the
    // path is empty.
    std::error_code error;
    return platform::resolveUnderRoot(std::filesystem::current_path(error), kFileName).path;
}

ClientSettingsFile::ClientSettingsFile() : ClientSettingsFile(Locate()) {}

ClientSettingsFile::ClientSettingsFile(std::filesystem::path path) : ini_(std::move(path)) {}

bool ClientSettingsFile::Exists() const {
    std::error_code error;
    return std::filesystem::exists(ini_.FileName(), error);
}

ClientSettingsFile::MainServer ClientSettingsFile::ReadMainServer() const {
    MainServer main;
    main.ipAddress = ini_.ReadString(kMain, kIPAddress, "");
    main.host = ini_.ReadString(kMain, kHost, "");
    main.port = ini_.ReadInteger(kMain, kPort, kDefaultPort);
    // A port of 70000 or -1 becomes 1024, while 0 is kept.
    if (main.port < 0 || main.port > 65535) main.port = kDefaultPort;
    main.user = ini_.ReadString(kMain, kUser, "");
    main.ownIPAddress = ini_.ReadString(kMain, kOwnIPAddress, "0.0.0.0");
    main.interval = ini_.ReadInteger(kMain, kInterval, 0);
    main.date = ini_.ReadString(kMain, kDate, "");
    main.countServers = ini_.ReadInteger(kMain, kCountServers, 0);
    return main;
}

std::vector<ClientSettingsFile::Server> ClientSettingsFile::ReadServers() const {
    // This count is clamped, unlike the one in MainServer: 5000 gives 1000 entries here, and -5
    // gives none.
    int32_t count = std::clamp(ini_.ReadInteger(kMain, kCountServers, 0), 0, kMostServers);
    std::vector<Server> servers;
    for (int32_t i = 1; i <= count; ++i) {
        std::string section = kServerPrefix + std::to_string(i);
        servers.push_back({ini_.ReadString(section, kIPAddress, ""), ini_.ReadString(section, kDateFrom, ""),
                           ini_.ReadString(section, kDateTo, ""), ini_.ReadString(section, kMessage, "")});
    }
    return servers;
}

ClientSettingsFile::LocalDatabase ClientSettingsFile::ReadLocalDatabase() const {
    return {ini_.ReadString(kLocalDB, kLocalDBPath, ""), ini_.ReadString(kLocalDB, kLoaderPath, ""),
            ini_.ReadString(kLocalDB, kSeriesPath, ""), ini_.ReadString(kCopyFiles, kRequestFolder, "")};
}

uint64_t ClientSettingsFile::ReadReceiveLimit() const {
    constexpr uint64_t kMiB = ReceiveBudget::kMiB;
    const int32_t megabytes = ini_.ReadInteger(kMain, kReceiveLimit, 0);
    // Testing the signed value first catches negative numbers before the cast to unsigned below.
    // So 15 gives the default, 16 gives 16 MiB, and 100000 is cut to 65536 MiB; that product needs
    // 64 bits.
    if (megabytes < 16) return ReceiveBudget::kDefaultTotal;
    return std::min<uint64_t>(static_cast<uint64_t>(megabytes), 64 * 1024) * kMiB;
}

int32_t ClientSettingsFile::ReadBuffersTimeOut(int32_t defaultMs) const {
    return ini_.ReadInteger(kMain, kBuffersTimeOut, defaultMs);
}

std::string ClientSettingsFile::WriteConnection(const std::string& ipAddress, const std::string& host, int32_t port,
                                                const std::string& user) {
    // Opened for appending and closed at once, so that the file exists.
    int fd = ::open(ini_.FileName().c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    // A file that cannot be opened for writing is reported here, before any key is changed.
    if (fd < 0) return "Can not open " + ini_.FileName().string() + ": " + std::strerror(errno);
    ::close(fd);
    try {
        platform::IniFile& ini = ini_;
        // The four keys are separate writes: if the one for the port fails, the new address and
        // host are already in the file and the user is still the old one.
        ini.WriteString(kMain, kIPAddress, ipAddress);
        ini.WriteString(kMain, kHost, host);
        ini.WriteInteger(kMain, kPort, port);
        ini.WriteString(kMain, kUser, user);
    } catch (const platform::IniFileError& e) {
        return e.what();
    }
    return "";
}

}  // namespace sources
