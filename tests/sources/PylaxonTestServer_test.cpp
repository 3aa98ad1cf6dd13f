// The test server as the program meets it: the remote client lists the
// patients of its file set, reads parts, whole files and element listings
// of files inside its folder, and gets nothing for a file outside it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "catalogue/uPatientList.h"
#include "sources/TojNUVClient.h"
#include "tests/sources/FileSetFixture.h"
#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using namespace sources;
using networktest::processUntil;
using NUV_dicom::TurBufferObject;
using testsupport::TempDir;

// The server program on a folder, stopped when this goes; its standard
// error goes to a file.
class ServerProcess {
public:
    ServerProcess(const std::string& folder, const std::string& address, const std::string& errors) {
        const char* program = std::getenv("NUV_TEST_SERVER");
        int out[2];
        if (program == nullptr || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {program, "--address", address, "--port", "0", folder};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "listening on A:P"
        std::string line;
        pollfd wait{out[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0 &&
               ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        const size_t colon = line.rfind(':');
        if (line.rfind("listening on " + address + ":", 0) == 0 && colon != std::string::npos)
            port_ = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

struct Received {
    std::vector<std::string> series;  // patient name, series UID, count and location, a line each
    std::vector<std::vector<uint8_t>> routes;
    std::vector<uint8_t> file, part;
    std::vector<std::string> listing;
    int lists = 0, files = 0, parts = 0, infos = 0;

    void List(uint32_t, PatientListPtr& list) {
        ++lists;
        for (auto& patient : list->Patients)
            for (auto& study : patient->Studies)
                for (auto& node : study->Series) {
                    series.push_back(patient->GetField(NUV_dicom::TeqPatientContainer::PatientName) + " " +
                                     node->GetField(NUV_dicom::TeqSeriesContainer::SeriesInstanceUID) + " " +
                                     std::to_string(node->GetCountFiles()) + " " + node->Folder);
                    const TurBufferObject* route = node->GetBufferObject();
                    routes.emplace_back(route->Buffer(), route->Buffer() + route->Size());
                }
    }
    void File(uint32_t, BufferPtr& buffer) {
        ++files;
        file.assign(buffer->Buffer(), buffer->Buffer() + buffer->Size());
    }
    void Part(uint32_t, BufferPtr& buffer, uint8_t) {
        ++parts;
        part.assign(buffer->Buffer(), buffer->Buffer() + buffer->Size());
    }
    void Info(uint32_t, ListingPtr& rows) {
        ++infos;
        listing.clear();
        for (int32_t i = 0; i < rows->GetCount(); ++i) {
            rows->SetIndex(i);
            listing.push_back(rows->GetTag() + " " + rows->GetValue());
        }
    }
};

TEST(PylaxonTestServer, ServesItsFileSetsPatientsAndFilesInsideItsFolderOnly) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    TempDir dir;
    const std::string served = (dir / "served").string();
    const std::string set = served + "/set/";
    ASSERT_NO_FATAL_FAILURE(filesettest::WriteFileSet(set));
    testsupport::writeText(set + "StatInfo.dat", "");
    testsupport::writeText(dir / "outside.dcm", "not served");

    ServerProcess server(served, "127.0.0.2", (dir / "errors.txt").string());
    ASSERT_NE(server.port(), 0) << testsupport::readText(dir / "errors.txt");
    TojNUVClient client(1000, 2000);
    ASSERT_EQ(client.Connect(server.port(), "127.0.0.1", std::make_unique<FileNames>(FileNames{"127.0.0.2"}),
                             "doctor", "kelo"),
              "");
    Received got;
    client.OnPatientList.Set<&Received::List>(&got);
    client.OnFileLoaded.Set<&Received::File>(&got);
    client.OnFilePartLoaded.Set<&Received::Part>(&got);
    client.OnFileInfoLoaded.Set<&Received::Info>(&got);

    // Every series, or those of one patient, each located at its file set.
    NUV_dicom::TeqFiltersContainer filters("");
    for (int i = 0; i < filters.GetCountFields(); ++i) filters.GetField(i)->clear();
    client.QueryPatientList(1, filters);
    ASSERT_TRUE(processUntil([&] { return got.lists == 1; }));
    const std::string real = std::filesystem::canonical(set).string() + "/";
    std::sort(got.series.begin(), got.series.end());
    EXPECT_EQ(got.series, (std::vector<std::string>{
                              "DOE^JOHN 1.2.826.0.1.3680043.9.1.1.1 3 " + real, "DOE^JOHN 1.2.826.0.1.3680043.9.1.2.1 2 " + real,
                              "DOE^JOHN 1.2.826.0.1.3680043.9.1.2.2 1 " + real,
                              "ROE^JANE 1.2.826.0.1.3680043.9.2.1.1 2 " + real}));
    const uint32_t id = client.GetClientId();
    for (const auto& route : got.routes) {
        ASSERT_EQ(route.size(), 10u);
        EXPECT_EQ(std::vector<uint8_t>(route.begin() + 2, route.end()),
                  (std::vector<uint8_t>{0x7F, 0, 0, 2, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                        static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)}));
    }
    got.series.clear();
    *filters.GetField(NUV_dicom::TeqFiltersContainer::PatientName) = "ROE*";
    client.QueryPatientList(2, filters);
    ASSERT_TRUE(processUntil([&] { return got.lists == 2; }));
    EXPECT_EQ(got.series, std::vector<std::string>{"ROE^JANE 1.2.826.0.1.3680043.9.2.1.1 2 " + real});

    // The series route as the client manager passes it on: without the client id.
    auto route = [&] {
        auto buffer = std::make_unique<TurBufferObject>();
        buffer->Append(6, got.routes.front().data());
        return buffer;
    };
    const std::string image = real + "PT000000/ST000000/SE000000/IM000000";
    const std::vector<uint8_t> bytes = testsupport::readBytes(image);
    client.ReadFilePart(3, image, route(), 100, 1000000, 49, 50);
    ASSERT_TRUE(processUntil([&] { return got.parts == 1; }));
    EXPECT_EQ(got.part, std::vector<uint8_t>(bytes.begin() + 100, bytes.end())) << "short past the end";
    client.ReadFile(4, "set/PT000000/ST000000/SE000000/IM000000", route());
    ASSERT_TRUE(processUntil([&] { return got.files == 1; }));
    EXPECT_EQ(got.file, bytes) << "a name relative to the served folder";
    client.ReadFileInfo(5, image, route());
    ASSERT_TRUE(processUntil([&] { return got.infos == 1; }));
    EXPECT_NE(std::find(got.listing.begin(), got.listing.end(), "(0010,0020) P1"), got.listing.end());

    // A missing file inside the folder reads as empty (a series without lung CAD results).
    client.ReadFile(9, set + "Okmera.dat", route());
    ASSERT_TRUE(processUntil([&] { return got.files == 2; }));
    EXPECT_TRUE(got.file.empty());

    // Outside the folder, directly or through "..", present or not: no answer, and the refusal told.
    client.ReadFile(6, (dir / "outside.dcm").string(), route());
    client.ReadFile(7, set + "../../outside.dcm", route());
    client.ReadFile(10, set + "../../missing/outside.dcm", route());
    client.ReadFilePart(8, image, route(), 0, 10, 49, 50);
    std::string errors;
    const auto refused = [&] {
        errors = testsupport::readText(dir / "errors.txt");
        size_t count = 0;
        for (size_t at = errors.find("outside.dcm"); at != std::string::npos; at = errors.find("outside.dcm", at + 1))
            ++count;
        return count == 3;
    };
    ASSERT_TRUE(processUntil([&] { return got.parts == 2 && refused(); })) << errors;
    networktest::processFor(100);
    EXPECT_EQ(got.files, 2);
    EXPECT_EQ(errors.find("kelo"), std::string::npos) << "the password is never told";
}

}  // namespace
