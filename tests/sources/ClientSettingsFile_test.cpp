/*
 * Checks how an ini file in the working directory becomes typed settings, which fallback stands in
 * for a missing or unusable value, and what a save leaves untouched. The tests build a temporary
 * directory, enter it and write the ini text before they read, because a reader constructed
 * without a path takes its file name from the current directory. The save test also passes
 * explicit paths, to reach a file that does not exist yet and one that cannot be created.
 */
#include "sources/ClientSettingsFile.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

using sources::ClientSettingsFile;
using testsupport::CurrentDirScope;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

TEST(ClientSettingsFile, AMissingFileGivesEveryReaderItsDefaults) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    ClientSettingsFile file;
    EXPECT_EQ(file.Ini().FileName(), std::filesystem::current_path() / "VIVAVUvudur.ini");
    EXPECT_FALSE(file.Exists());
    ClientSettingsFile::MainServer main = file.ReadMainServer();
    EXPECT_EQ(main.port, 1024);
    EXPECT_EQ(main.ownIPAddress, "0.0.0.0");
    EXPECT_EQ(main.ipAddress, "");
    EXPECT_EQ(main.countServers, 0);
    EXPECT_TRUE(file.ReadServers().empty());
    // The fallback is the caller's argument, so two different values prove that no fixed default
    // is returned.
    EXPECT_EQ(file.ReadBuffersTimeOut(0), 0);
    EXPECT_EQ(file.ReadBuffersTimeOut(60000), 60000);
}

TEST(ClientSettingsFile, TheReceiveLimitIsReadInMebibytesWithinBounds) {
    constexpr uint64_t kMiB = 1024 * 1024;
    // The two ends are treated differently: 15 is below the minimum of 16 and falls back to 512
    // MiB, while 2000000000 is cut to the maximum of 65536 MiB.
    const struct {
        const char* line;
        uint64_t bytes;
    } cases[] = {
        {"", 512 * kMiB},
        {"ReceiveLimitMB=1024\r\n", 1024 * kMiB},
        {"ReceiveLimitMB=16\r\n", 16 * kMiB},
        {"ReceiveLimitMB=15\r\n", 512 * kMiB},
        {"ReceiveLimitMB=-3\r\n", 512 * kMiB},
        {"ReceiveLimitMB=lots\r\n", 512 * kMiB},
        {"ReceiveLimitMB=2000000000\r\n", 64 * 1024 * kMiB},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CurrentDirScope here(dir.path());
        writeText(dir / "VIVAVUvudur.ini", std::string("[Vivavuvudur]\r\n") + c.line);
        EXPECT_EQ(ClientSettingsFile().ReadReceiveLimit(), c.bytes) << c.line;
    }
}

TEST(ClientSettingsFile, ReadsTheServerSectionsCountedFromOne) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    // PylaxonServer0 is a decoy: with a count of 2, only sections 1 and 2 may be read.
    writeText(dir / "VIVAVUvudur.ini",
              "[Vivavuvudur]\r\nIPAddress=10.1.1.1\r\nPort=70000\r\nCountPylaxonServer=2\r\n"
              "BuffersTimeOutResponce=15000\r\n"
              "[PylaxonServer0]\r\nIPAddress=10.0.0.0\r\n"
              "[PylaxonServer1]\r\nIPAddress=10.0.0.1\r\nDateFrom=01/02/2003\r\nMessage=first\r\n"
              "[PylaxonServer2]\r\nIPAddress=10.0.0.2\r\n"
              "[LocalDB]\r\nLocalDBPath=/srv/db/table.ini\r\n[CopyFilesToLocalDB]\r\nRequestFolder=/srv/req\r\n");
    ClientSettingsFile file;
    ClientSettingsFile::MainServer main = file.ReadMainServer();
    EXPECT_EQ(main.ipAddress, "10.1.1.1");
    EXPECT_EQ(main.port, 1024) << "a port outside 0..65535 reads as the default";
    std::vector<ClientSettingsFile::Server> servers = file.ReadServers();
    // Must be an ASSERT, since the lines below index both elements.
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].ipAddress, "10.0.0.1");
    EXPECT_EQ(servers[0].dateFrom, "01/02/2003");
    EXPECT_EQ(servers[0].message, "first");
    EXPECT_EQ(servers[1].ipAddress, "10.0.0.2");
    EXPECT_EQ(file.ReadBuffersTimeOut(0), 15000);
    ClientSettingsFile::LocalDatabase db = file.ReadLocalDatabase();
    EXPECT_EQ(db.localDBPath, "/srv/db/table.ini");
    EXPECT_EQ(db.requestFolder, "/srv/req");
}

TEST(ClientSettingsFile, AFileNamedInAnotherCaseIsTheSameFile) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    // Only the letter case differs from the name the reader uses, so a plain open on a
    // case-sensitive file system would miss it.
    writeText(dir / "Vivavuvudur.ini", "[Vivavuvudur]\r\nHost=main\r\n");
    ClientSettingsFile file;
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.ReadMainServer().host, "main");
}

TEST(ClientSettingsFile, SavingTheConnectionKeepsEveryOtherKey) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    writeText(dir / "VIVAVUvudur.ini",
              "[Vivavuvudur]\r\nInterval=3\r\nIPAddress=old\r\nCountPylaxonServer=1\r\n"
              "[PylaxonServer1]\r\nIPAddress=10.0.0.1\r\n");
    ClientSettingsFile file;
    EXPECT_EQ(file.WriteConnection("10.9.9.9", "host", 2000, "doctor"), "");
    // The whole text is compared to pin positions: IPAddress is replaced in place, the absent
    // Host, Port and User go to the end of their own section, and the IPAddress of PylaxonServer1
    // stays.
    EXPECT_EQ(readText(dir / "VIVAVUvudur.ini"),
              "[Vivavuvudur]\r\nInterval=3\r\nIPAddress=10.9.9.9\r\nCountPylaxonServer=1\r\n"
              "Host=host\r\nPort=2000\r\nUser=doctor\r\n"
              "[PylaxonServer1]\r\nIPAddress=10.0.0.1\r\n");

    // A missing file is made first.
    TempDir other;
    ClientSettingsFile fresh(other / "VIVAVUvudur.ini");
    EXPECT_EQ(fresh.WriteConnection("1.2.3.4", "", 1024, ""), "");
    EXPECT_EQ(fresh.ReadMainServer().ipAddress, "1.2.3.4");

    // The parent directory does not exist, so the file cannot be made and the returned text must
    // be non-empty.
    ClientSettingsFile nowhere(other / "missing" / "VIVAVUvudur.ini");
    EXPECT_NE(nowhere.WriteConnection("1.2.3.4", "", 1024, ""), "");
}

}  // namespace
