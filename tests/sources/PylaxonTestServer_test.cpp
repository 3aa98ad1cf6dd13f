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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>

#include "catalogue/uDICOMFileWriteRead.h"
#include "catalogue/uPatientList.h"
#include "sources/TojNUVClient.h"
#include "tests/sources/FileSetFixture.h"
#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"
#include "tools/testserver/ServerBytes.h"

// Runs the server program as a child process on a temporary folder and checks it from outside,
// through TojNUVClient in two tests and over plain sockets in the other two. ServerProcess starts
// it on a port the kernel picks and reads that port from its first output line, so each test
// checks port() before connecting. Client answers arrive through handlers that fill a Received,
// and the tests wait with processUntil until a counter there has risen. The socket tests build
// their own frames and look at whether the server answers, stays silent or closes the connection.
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
    // A port() of 0 is the only sign of failure, whether NUV_TEST_SERVER isn't set, the pipe or
    // the spawn fails, or the first line isn't the expected one. A caller must test the port
    // before using it.
    ServerProcess(const std::string& folder, const std::string& address, const std::string& errors) {
        const char* program = std::getenv("NUV_TEST_SERVER");
        int out[2];
        if (program == nullptr || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child writes its standard output into the pipe and drops the read end. Its error
        // file is emptied at the start and can be read by a test while the server still runs.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Port 0 lets the kernel choose a free port, so tests running side by side don't collide.
        // The number chosen comes back in the output line.
        std::vector<std::string> args = {program, "--address", address, "--port", "0", folder};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay alive and unchanged until
        // posix_spawn has returned.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // A failed posix_spawn leaves the pid unspecified, so it is put back to -1 and the
        // destructor has nobody to signal.
        if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "listening on A:P"
        std::string line;
        pollfd wait{out[0], POLLIN, 0};
        char c = 0;
        // Reads one byte at a time to stop right at the newline, waiting up to 10 seconds for
        // each. A server that exits early ends the loop too: the parent has closed its own write
        // end, so read returns 0.
        while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0 &&
               ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        const size_t colon = line.rfind(':');
        if (line.rfind("listening on " + address + ":", 0) == 0 && colon != std::string::npos)
            port_ = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
    }
    ~ServerProcess() {
        // kill with -1 or 0 would reach a whole range of processes, this one's group among them,
        // so nothing is sent without a child.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // Waiting reaps the child and holds the destructor until the server has ended, so it no
        // longer runs when the test's folder goes.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

// Collects what the client's handlers deliver. The counters tell that an answer came, even an
// empty one. series and routes grow with each list, while file, part and listing hold only the
// latest answer.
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
                    // The bytes are copied out of the node's buffer, so the routes can still be
                    // used once the list is gone.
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
            // Rows are read through a current index, so SetIndex has to come before GetTag and
            // GetValue.
            rows->SetIndex(i);
            listing.push_back(rows->GetTag() + " " + rows->GetValue());
        }
    }
};

// Requests go out one at a time, each followed by a wait on its counter, because the handlers
// ignore their first argument and couldn't tell two answers of one kind apart. The refused reads
// near the end are sent together, as no answer may come from them.
TEST(PylaxonTestServer, ServesItsFileSetsPatientsAndFilesInsideItsFolderOnly) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    TempDir dir;
    const std::string served = (dir / "served").string();
    const std::string set = served + "/set/";
    // A failed check inside WriteFileSet ends only that function; the wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(filesettest::WriteFileSet(set));
    testsupport::writeText(set + "StatInfo.dat", "");
    testsupport::writeText(dir / "outside.dcm", "not served");

    // The order of declaration matters: the client goes first, then the server is stopped, and dir
    // goes last.
    ServerProcess server(served, "127.0.0.2", (dir / "errors.txt").string());
    ASSERT_NE(server.port(), 0) << testsupport::readText(dir / "errors.txt");
    TojNUVClient client(1000, 2000);
    // Success is an empty string, so a failed connection shows its message in the test output.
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
    // With all fields cleared no filter is at work, so the four series of both patients come back.
    for (int i = 0; i < filters.GetCountFields(); ++i) filters.GetField(i)->clear();
    client.QueryPatientList(1, filters);
    ASSERT_TRUE(processUntil([&] { return got.lists == 1; }));
    // Each series in a folder of its own, named by its records in the file set's index.
    const std::string real = std::filesystem::canonical(set).string() + "/";
    // Sorted, so that the comparison doesn't depend on the order in which the server lists the
    // series.
    std::sort(got.series.begin(), got.series.end());
    // A folder name joins the position of the series' first record and its number of records:
    // three from 0, so the next series begins at 3, then 5, then 6.
    EXPECT_EQ(got.series, (std::vector<std::string>{
                              "DOE^JOHN 1.2.826.0.1.3680043.9.1.1.1 3 " + real + ".series/0-3/",
                              "DOE^JOHN 1.2.826.0.1.3680043.9.1.2.1 2 " + real + ".series/3-2/",
                              "DOE^JOHN 1.2.826.0.1.3680043.9.1.2.2 1 " + real + ".series/5-1/",
                              "ROE^JANE 1.2.826.0.1.3680043.9.2.1.1 2 " + real + ".series/6-2/"}));
    const uint32_t id = client.GetClientId();
    for (const auto& route : got.routes) {
        ASSERT_EQ(route.size(), 10u);
        EXPECT_EQ(std::vector<uint8_t>(route.begin() + 2, route.end()),
                  (std::vector<uint8_t>{0x7F, 0, 0, 2, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                        static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)}));
    }
    // List appends, so the first answer has to go before the second is compared. The routes are
    // kept, and route() below goes on using the first of them.
    got.series.clear();
    *filters.GetField(NUV_dicom::TeqFiltersContainer::PatientName) = "ROE*";
    client.QueryPatientList(2, filters);
    ASSERT_TRUE(processUntil([&] { return got.lists == 2; }));
    EXPECT_EQ(got.series, std::vector<std::string>{"ROE^JANE 1.2.826.0.1.3680043.9.2.1.1 2 " + real + ".series/6-2/"});

    // The series route as the client manager passes it on: without the client id.
    auto route = [&] {
        // Takes the first six of the ten bytes, which keeps the address and leaves off the four
        // bytes of the id. Each request gets a fresh buffer, because the pointer is handed over
        // with it.
        auto buffer = std::make_unique<TurBufferObject>();
        buffer->Append(6, got.routes.front().data());
        return buffer;
    };
    const std::string image = real + "PT000000/ST000000/SE000000/IM000000";
    const std::vector<uint8_t> bytes = testsupport::readBytes(image);
    // Asks for 1000000 bytes from offset 100 of a shorter file. The answer must stop at the file's
    // end without padding: a file of 5000 bytes would give 4900.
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
    // This path climbs from served/set to the folder above served, where outside.dcm does exist.
    // The next one leads into a folder that doesn't.
    client.ReadFile(7, set + "../../outside.dcm", route());
    client.ReadFile(10, set + "../../missing/outside.dcm", route());
    // This request is allowed and goes out after the three refused ones, so its answer gives the
    // wait below something to end on.
    client.ReadFilePart(8, image, route(), 0, 10, 49, 50);
    std::string errors;
    // Each refusal is expected to name its path once, so three refused reads make three mentions.
    // A fourth mention would keep this false until the wait times out.
    const auto refused = [&] {
        errors = testsupport::readText(dir / "errors.txt");
        size_t count = 0;
        for (size_t at = errors.find("outside.dcm"); at != std::string::npos; at = errors.find("outside.dcm", at + 1))
            ++count;
        return count == 3;
    };
    ASSERT_TRUE(processUntil([&] { return got.parts == 2 && refused(); })) << errors;
    // An answer that must not come can't be waited for, so another 100 ms of events gives it time
    // to show before the count is checked.
    networktest::processFor(100);
    EXPECT_EQ(got.files, 2);
    EXPECT_EQ(errors.find("kelo"), std::string::npos) << "the password is never told";
}

// The demonstration set served: every series in a folder of its own, whose
// index holds that series' records only, and whose files are the set's.
TEST(PylaxonTestServer, EachSeriesIsServedInAFolderOfItsOwnWithItsOwnIndex) {
    TempDir dir;
    const std::filesystem::path demo = dir / "served" / "demo";
    ASSERT_EQ(browsertest::MakeDemo(demo), "");
    ServerProcess server((dir / "served").string(), "127.0.0.2", (dir / "errors.txt").string());
    ASSERT_NE(server.port(), 0) << testsupport::readText(dir / "errors.txt");
    TojNUVClient client(1000, 2000);
    ASSERT_EQ(client.Connect(server.port(), "127.0.0.1", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "", ""),
              "");
    Received got;
    client.OnPatientList.Set<&Received::List>(&got);
    client.OnFileLoaded.Set<&Received::File>(&got);
    NUV_dicom::TeqFiltersContainer filters("");
    for (int i = 0; i < filters.GetCountFields(); ++i) filters.GetField(i)->clear();
    client.QueryPatientList(1, filters);
    ASSERT_TRUE(processUntil([&] { return got.lists == 1; }));
    ASSERT_EQ(got.series.size(), 3u);
    auto route = [&] {
        auto buffer = std::make_unique<TurBufferObject>();
        buffer->Append(6, got.routes.front().data());
        return buffer;
    };
    // Scout (1), axial (40), sagittal (20): each index holds its series' files, in order.
    const std::string real = std::filesystem::canonical(demo).string() + "/";
    const std::vector<std::pair<std::string, int>> expected = {{"SE000001", 1}, {"SE000002", 40}, {"SE000003", 20}};
    std::vector<std::pair<std::string, int>> served;
    for (const std::string& line : got.series) {
        // The location is the last value in a line, so it is what follows the last space. That
        // holds only while the path itself has no space.
        const std::string folder = line.substr(line.rfind(' ') + 1);
        ASSERT_EQ(folder.rfind(real + ".series/", 0), 0u) << line;
        client.ReadFile(2, folder + "StatInfo.dat", route());
        // Taken before events are handled, so it doesn't count the index just asked for. The index
        // then brings the counter to files + 1, and the image further down to files + 2.
        const int files = got.files;
        ASSERT_TRUE(processUntil([&] { return got.files == files + 1; })) << line;
        const auto records = NUV_dicom::TeqDICOMFileWriteRead().ReadAll(got.file.data(), got.file.size());
        ASSERT_FALSE(records.empty()) << line;
        // File names have the form SE000002\IM000001, so the first 8 characters are the series'
        // folder in the set.
        const std::string seriesFolder = records.front()->FileName.substr(0, 8);
        for (size_t i = 0; i < records.size(); ++i) {
            char name[32];
            // Names count from 1 without gaps and in index order: the axial series must run from
            // IM000001 to IM000040, all under the folder of its first record.
            std::snprintf(name, sizeof name, "%s\\IM%06zu", seriesFolder.c_str(), i + 1);
            EXPECT_EQ(records[i]->FileName, name) << line;
        }
        served.emplace_back(seriesFolder, static_cast<int>(records.size()));
        // The count in the patient list must agree with the index: the axial series' line has to
        // hold 40 right before its folder.
        EXPECT_NE(line.find(" " + std::to_string(records.size()) + " " + folder), std::string::npos) << line;
        // A file of the series through its folder is the set's file.
        std::string last = records.back()->FileName;
        // The index separates names with backslashes, while the request and the path on disk are
        // written with slashes.
        std::replace(last.begin(), last.end(), '\\', '/');
        client.ReadFile(3, folder + last, route());
        ASSERT_TRUE(processUntil([&] { return got.files == files + 2; })) << line;
        EXPECT_EQ(got.file, testsupport::readBytes(demo / last)) << line;
    }
    std::sort(served.begin(), served.end());
    EXPECT_EQ(served, expected);
}

// Raw sockets, as a hostile or careless peer uses them.
int Listener(const std::string& address, uint16_t& port) {
    // The port is left at 0 for bind, so the kernel chooses one, and getsockname then tells which.
    // The caller gets it in host byte order. A failed bind or listen gives -1 and leaves port as
    // it was.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    socklen_t size = sizeof where;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), size) != 0 || ::listen(fd, 64) != 0) return -1;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
    port = ntohs(where.sin_port);
    return fd;
}

int Connected(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.2", &where.sin_addr);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 ? fd : -1;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
// whole test program. A failed check leaves only Send: the test is marked as failed, but its next
// lines still run.
void Send(int fd, const testserver::Bytes& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// A 213 for `name` whose answer is to go to address:port.
testserver::Bytes ReadFileFrame(const std::string& name, const std::string& address, uint16_t port) {
    // The port goes in low byte first, unlike in sockaddr_in: 40000 is 0x9C40 and becomes 40 9C.
    // The address bytes follow it.
    testserver::Bytes hop = {1, 0, 0, 0, static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8)};
    const testserver::Bytes where = testserver::addressBytes(address);
    hop.insert(hop.end(), where.begin(), where.end());
    return testserver::frame(213, testserver::BodyBuilder().block({0, 4, 127, 0, 0, 2}).block(hop).text(name).bytes());
}

// Whether the peer closes the connection within `seconds` (bytes it sends are read and dropped).
bool ClosedByPeer(int fd, int seconds) {
    // One deadline covers the whole call, so a peer that keeps sending can't stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        // With 0 seconds this looks only at what is already there and doesn't wait, which lets a
        // caller go through many sockets quickly.
        if (::poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return false;
        char bytes[4096];
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        // 0 is an orderly end and a negative result an error such as a reset; both count as
        // closed.
        if (n <= 0) return true;
    }
}

// Replies go to the requester only, and a peer that never reads its reply
// holds up nobody: replies are written without waiting.
TEST(PylaxonTestServer, RepliesGoToTheRequesterOnlyAndNoPeerHoldsUpTheOthers) {
    TempDir dir;
    const std::filesystem::path served = dir / "served";
    std::filesystem::create_directories(served);
    // 32 MiB is far more than socket buffers commonly hold, so a reply that nobody reads can't be
    // written out in full.
    std::vector<uint8_t> big(32u << 20);
    std::mt19937 random(5);
    for (auto& byte : big) byte = static_cast<uint8_t>(random());
    testsupport::writeBytes(served / "big.bin", big);
    testsupport::writeText(served / "small.txt", "small");
    ServerProcess server(served.string(), "127.0.0.2", (dir / "errors.txt").string());
    ASSERT_NE(server.port(), 0) << testsupport::readText(dir / "errors.txt");

    uint16_t stuckPort = 0, thirdPort = 0, ownPort = 0;
    // The kernel completes connections to a listening socket by itself, so the server can connect
    // here and write until the buffers are full, then gets no further.
    const int stuck = Listener("127.0.0.1", stuckPort);  // never accepts, never reads
    const int third = Listener("127.0.0.3", thirdPort);
    const int own = Listener("127.0.0.1", ownPort);
    ASSERT_TRUE(stuck >= 0 && third >= 0 && own >= 0);
    const int requester = Connected(server.port());
    ASSERT_GE(requester, 0);
    // All eight requests share one connection, with the six that get stuck at the front. The last
    // one is answered only if waiting replies don't hold up those behind them.
    for (int i = 0; i < 6; ++i) Send(requester, ReadFileFrame("big.bin", "127.0.0.1", stuckPort));
    Send(requester, ReadFileFrame("small.txt", "127.0.0.3", thirdPort));  // a third party
    Send(requester, ReadFileFrame("small.txt", "127.0.0.1", ownPort));

    // Another peer's probe is answered while six replies wait on the stuck listener.
    const int prober = Connected(server.port());
    ASSERT_GE(prober, 0);
    // The poll allows 20 seconds but the limit below is 10, so a late answer fails on the time
    // with its own message, and a missing one fails on the poll.
    const auto asked = std::chrono::steady_clock::now();
    Send(prober, testserver::frameHeader(201, 0));
    testserver::Bytes answer(64);
    pollfd wait{prober, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 20000), 1);
    ASSERT_GT(::recv(prober, answer.data(), answer.size(), 0), 12);
    EXPECT_EQ(answer[4], 202);
    // Well before the stuck replies could have been given up one after the other.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10))
        << "the probe waited on the stuck listener";

    // The requester's own listener gets its file; the third party gets nothing.
    wait = {own, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 20000), 1);
    const int delivered = ::accept4(own, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(delivered, 0);
    // What arrives is drained until the server closes the connection; one left open for 20 seconds
    // fails.
    EXPECT_TRUE(ClosedByPeer(delivered, 20));
    wait = {third, POLLIN, 0};
    // The third party's request went out ahead of the one just answered. A connection made to its
    // listener would be pending now and make the poll return 1.
    EXPECT_EQ(::poll(&wait, 1, 200), 0) << "a reply went to a third party";
    EXPECT_NE(testsupport::readText(dir / "errors.txt").find("127.0.0.3"), std::string::npos);
    for (const int fd : {stuck, third, own, requester, prober, delivered}) ::close(fd);
}

// Connections beyond the bound are closed at once, and so is one that
// announces a request body beyond the bound, before its bytes come.
TEST(PylaxonTestServer, ConnectionsAndRequestBytesAreBounded) {
    TempDir dir;
    std::filesystem::create_directories(dir / "served");
    ServerProcess server((dir / "served").string(), "127.0.0.2", (dir / "errors.txt").string());
    ASSERT_NE(server.port(), 0) << testsupport::readText(dir / "errors.txt");
    std::vector<int> idle;
    // 70 connections less the 6 expected to be closed leaves 64 held open at once.
    for (int i = 0; i < 70; ++i) idle.push_back(Connected(server.port()));
    std::vector<bool> ended(idle.size(), false);
    int closed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (closed < 6 && std::chrono::steady_clock::now() < deadline) {
        // A closed socket stays readable, so ended keeps it from being counted again in the next
        // pass. A pass goes through all sockets even after the sixth, so a seventh closed by then
        // makes the check fail.
        for (size_t i = 0; i < idle.size(); ++i)
            if (!ended[i] && ClosedByPeer(idle[i], 0)) ended[i] = true, ++closed;
        networktest::processFor(50);
    }
    EXPECT_EQ(closed, 6) << "70 connections at once";
    // The idle connections go first: with 64 still held, the next one would be closed for the
    // number of connections and not for its size.
    for (const int fd : idle) ::close(fd);

    const int large = Connected(server.port());
    ASSERT_GE(large, 0);
    // Only the header is sent, announcing 1048576 bytes, so the server has just the announced size
    // to act on.
    Send(large, testserver::frameHeader(213, 1u << 20));
    EXPECT_TRUE(ClosedByPeer(large, 10)) << "a request of 1 MiB announced";
    ::close(large);
}

}  // namespace
