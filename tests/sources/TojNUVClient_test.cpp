// The remote client and its network gate against the fake server.
#include "sources/TojNUVClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <memory>

#include "catalogue/uFiltersContainer.h"
#include "catalogue/uPatientList.h"
#include "platform/Socket.h"
#include "tests/sources/FakeRemoteServer.h"
#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/QtTestApplication.h"

namespace {

using namespace sources;
using namespace testsupport;
using namespace networktest;
using fakeserver::BodyBuilder;
using fakeserver::FakeRemoteServer;
using fakeserver::Script;
using NUV_dicom::TurBufferObject;

// Records what the client reports as plain text lines, so a test can compare a whole sequence of
// events with one EXPECT_EQ. Bytes needed later are copied out, because the handlers get their
// lists and buffers by reference and take none of them over.
struct Events {
    std::vector<std::string> log;
    std::vector<std::vector<uint8_t>> seriesRoutes;
    std::vector<std::vector<uint8_t>> buffers;
    bool allOnUiThread = true;
    std::vector<std::string> failures;

    // The flag can only go from true to false: one call on another thread keeps it false for the
    // rest of the test. Only PatientList, File and Part call this, so the flag says nothing about
    // the other events.
    void Note() { allOnUiThread = allOnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread(); }
    void PatientList(uint32_t tag, PatientListPtr& list) {
        Note();
        // A null list is logged with the count 0, just like a list without patients.
        log.push_back("list " + std::to_string(tag) + " " + std::to_string(list ? list->Patients.size() : 0));
        if (!list) return;
        for (auto& patient : list->Patients)
            for (auto& study : patient->Studies)
                for (auto& series : study->Series) {
                    // A series without a route still adds an empty entry, so seriesRoutes has one
                    // entry for each series listed.
                    const TurBufferObject* route = series->GetBufferObject();
                    seriesRoutes.push_back(route ? std::vector<uint8_t>(route->Buffer(), route->Buffer() + route->Size())
                                                 : std::vector<uint8_t>());
                }
    }
    // The buffer must not be null here, whereas Part accepts null and logs it as 0 bytes.
    void File(uint32_t tag, BufferPtr& buffer) {
        Note();
        log.push_back("file " + std::to_string(tag));
        buffers.emplace_back(buffer->Buffer(), buffer->Buffer() + buffer->Size());
    }
    // The status is a byte printed as a number: tag 11 with 64 bytes and status 7 becomes "part 11
    // 64 7".
    void Part(uint32_t tag, BufferPtr& buffer, uint8_t status) {
        Note();
        log.push_back("part " + std::to_string(tag) + " " + std::to_string(buffer ? buffer->Size() : 0) + " " +
                      std::to_string(status));
    }
    void Info(uint32_t tag, ListingPtr&) { log.push_back("info " + std::to_string(tag)); }
    void Message(uint32_t tag, std::string& text) { log.push_back("message " + std::to_string(tag) + " " + text); }
    // Failures go into a list of their own, so a test that waits for a certain log size is not
    // disturbed by them.
    void Failure(const std::string& address, uint16_t port) {
        failures.push_back(address + ":" + std::to_string(port));
    }
    // The failure event belongs to the gate, not to the client, so it is bound there. The handlers
    // are bound to this object's address, so an Events must not be moved after this call.
    void Bind(TojNUVClient& client) {
        client.OnPatientList.Set<&Events::PatientList>(this);
        client.OnFileLoaded.Set<&Events::File>(this);
        client.OnFilePartLoaded.Set<&Events::Part>(this);
        client.OnFileInfoLoaded.Set<&Events::Info>(this);
        client.OnMessage.Set<&Events::Message>(this);
        client.GetGate().OnSendFailure.Set<&Events::Failure>(this);
    }
};

// A connected client with its events, on an own address of the test's own.
struct Remote {
    // Held by pointer so that a test can take the server away while the client lives on. As the
    // first member it is built before the client connects and destroyed after the client.
    std::unique_ptr<FakeRemoteServer> server;
    TojNUVClient client{1000, 2000};
    Events events;
    std::string connectError;
    // An empty own address leaves it to Connect to find one. ASSERT macros cannot be used in a
    // constructor, so the result is kept in connectError and the tests check it before they go on.
    explicit Remote(const std::string& ownAddress, Script script = Script::Normal,
                    std::vector<std::string> servers = {"127.0.0.2"}, const std::vector<std::string>& configured = {})
        : server(std::make_unique<FakeRemoteServer>(script)) {
        client.SetConfiguredServers(configured);
        connectError = client.Connect(server->port(), ownAddress, std::make_unique<FileNames>(servers), "doctor",
                                      "pass word");
        // Binding after Connect loses no reply, since nothing has been queried or read yet.
        events.Bind(client);
    }
    // A series route as the client manager passes it on: the data route without the client id.
    BufferPtr SeriesRoute(const std::string& server = "127.0.0.2") {
        auto route = std::make_unique<TurBufferObject>();
        BodyBuilder hop;
        // The parameter hides the member of the same name, hence this->server. The port is always
        // that of the fake server; only the address varies with the argument.
        hop.word(this->server->port());
        uint32_t address = 0;
        platform::ParseAddress(server, address);
        // The low byte of the parsed address goes first. The listed routes checked further down
        // hold the octets in text order, such as 127, 0, 0, 2, and this route has to match them.
        hop.raw({static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address >> 16),
                 static_cast<uint8_t>(address >> 24)});
        route->Append(static_cast<uint32_t>(hop.bytes().size()), hop.bytes().data());
        return route;
    }
};

// Every field gets "*", then field 0 is overwritten with "DOE*". The query test expects the fields
// in this order, twelve in all.
NUV_dicom::TeqFiltersContainer Filters() {
    NUV_dicom::TeqFiltersContainer filters("");
    for (int i = 0; i < filters.GetCountFields(); ++i) *filters.GetField(i) = "*";
    *filters.GetField(0) = "DOE*";
    return filters;
}

TEST(TojNUVClient, ConnectFindsItsOwnAddressAndAFreePort) {
    {
        // With no own address given, Connect has to learn it through a connection to the server.
        // That connection carries no request, so the server counts it as an empty one.
        Remote r("");
        ASSERT_TRUE(r.server->listening());
        EXPECT_EQ(r.connectError, "");
        EXPECT_EQ(r.client.GetOwnAddress(), "127.0.0.1");
        // The server may notice the end of that connection only after Connect has returned, so the
        // count is waited for and not read at once.
        EXPECT_TRUE(processUntil([&] { return r.server->emptyConnections() == 1; })) << "the own-address look-up";
    }
    {
        // Ports 1026 and 1028 of an address of this test's own are held.
        Fd held1026 = listenOn("127.0.0.61", 1026);
        // The search goes through the even ports: 1026 and 1028 are taken, so 1030 is next. Ports
        // 1027 and 1029 are not held here, so a search in steps of one would give 1027 and fail
        // the test. Both listeners must stay open until the client has connected.
        Fd held1028 = listenOn("127.0.0.61", 1028);
        ASSERT_TRUE(held1026.valid() && held1028.valid());
        Remote r("127.0.0.61");
        EXPECT_EQ(r.connectError, "");
        EXPECT_EQ(r.client.GetGate().ListeningPort(), 1030);
        EXPECT_FALSE(r.client.GetGate().IsStopped());
    }
}

// Bad input and an unreachable server give the same error text, so the description of the case is
// what tells a failing one apart.
TEST(TojNUVClient, ConnectRefusesUnreachableServersAndBadAddresses) {
    struct Case {
        const char* what;
        std::string own;
        std::vector<std::string> servers;
    };
    const Case cases[] = {
        {"an own address that is no IPv4 text", "127.0.0.300", {"127.0.0.2"}},
        {"a server address that is no IPv4 text", "127.0.0.62", {"127.0.0.2", "server"}},
        {"an empty server list", "127.0.0.62", {}},
    };
    for (const Case& c : cases) {
        // The fake server is running in each of these cases, so the refusal comes from the
        // addresses and not from a missing listener.
        Remote r(c.own, Script::Normal, c.servers);
        EXPECT_EQ(r.connectError, "OwnIP is NULL") << c.what;
    }
    TojNUVClient client(1000, 1000);
    // Opening a listener, noting its port and closing it again yields a port on which nobody
    // listens. The own address is left empty below, so Connect depends on reaching that port.
    Fd probe = listenOn("127.0.0.2");
    const uint16_t unused = portOf(probe.get());
    probe.reset();
    EXPECT_EQ(client.Connect(unused, "", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "", ""),
              "OwnIP is NULL")
        << "nobody listens";
}

TEST(TojNUVClient, AQueryBringsThePatientListsOfEveryServer) {
    Remote r("127.0.0.63", Script::Normal, {"127.0.0.2", "127.0.0.3"});
    ASSERT_EQ(r.connectError, "");
    r.client.QueryPatientList(7, Filters());
    // One query call must reach both servers, hence two requests, and each server answers with a
    // list of its own.
    ASSERT_TRUE(r.server->waitForRequests(2));
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 2; }));

    // The 211 as it must arrive, written byte by byte.
    const uint16_t port = r.client.GetGate().ListeningPort();
    // The first block is the return route: tag 7 in four bytes and the listening port in two, both
    // low byte first, then the own address 127.0.0.63. Port 1026, for example, is 0x0402 and goes
    // out as 2, 4.
    BodyBuilder expected;
    expected.block({7, 0, 0, 0, static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), 127, 0, 0, 63});
    expected.text("DOE*");
    // Eleven stars follow the "DOE*" of field 0, which makes up the twelve filter fields. The user
    // name and password come after them.
    for (int i = 1; i < 12; ++i) expected.text("*");
    expected.text("doctor").text("pass word");
    const auto requests = r.server->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Framing both sides with the same helper compares the type and the body in one step.
    EXPECT_EQ(fakeserver::frame(requests[0].type, requests[0].body), fakeserver::frame(211, expected.bytes()));
    EXPECT_EQ(requests[1].body, requests[0].body) << "the same route to both servers";
    // Which server is reached first is not fixed, so the test only requires that the two differ.
    EXPECT_NE(requests[0].server, requests[1].server) << "one query to each server";

    // The tag is 7 and each list has two patients. The two lines are equal, so the order in which
    // the lists arrive does not matter.
    EXPECT_EQ(r.events.log, (std::vector<std::string>{"list 7 2", "list 7 2"}));
    EXPECT_TRUE(r.events.allOnUiThread);
    const uint32_t id = r.client.GetClientId();
    // The client id is expected low byte first at the end of each route.
    const std::vector<uint8_t> idBytes = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                          static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)};
    ASSERT_EQ(r.events.seriesRoutes.size(), 4u);
    int fromSecond = 0;
    for (const auto& route : r.events.seriesRoutes) {
        // Ten bytes are two for the port, four for the server's address and four for the client
        // id. The slices below count from the end: the id is the last four bytes, the address the
        // four before it.
        ASSERT_EQ(route.size(), 10u);
        EXPECT_EQ(std::vector<uint8_t>(route.end() - 4, route.end()), idBytes);
        const std::vector<uint8_t> server(route.end() - 8, route.end() - 4);
        EXPECT_TRUE(server == (std::vector<uint8_t>{0x7F, 0, 0, 2}) || server == (std::vector<uint8_t>{0x7F, 0, 0, 3}));
        // The comparison adds 1 when the last octet is 3. Two of the four routes must name the
        // second server, so each list names the server it came from.
        fromSecond += server[3] == 3;
    }
    EXPECT_EQ(fromSecond, 2);
}

TEST(TojNUVClient, ReadsGoToTheSeriesServerAndCarryTheOptionBytes) {
    Remote r("127.0.0.64", Script::Normal, {"127.0.0.2", "127.0.0.3"});
    ASSERT_EQ(r.connectError, "");
    // This read goes to the second server while the other three requests name the first, so a read
    // sent to the wrong server would show. The last two arguments, 49 and 50, must come back as
    // the last two bytes of the request body.
    r.client.ReadFilePart(11, "A.DCM", r.SeriesRoute("127.0.0.3"), 100, 64, 49, 50);
    r.client.ReadFile(12, "B.DCM", r.SeriesRoute());
    r.client.ReadFileInfo(13, "C.DCM", r.SeriesRoute());
    // The route is passed by reference and the temporary holding it is gone at the end of this
    // statement, so nothing may keep a pointer to it.
    r.client.SendToBurn(14, std::make_unique<FileNames>(FileNames{"D.DCM"}), *r.SeriesRoute());
    ASSERT_TRUE(r.server->waitForRequests(4));
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 4; }));
    // The four replies can arrive in any order. Sorting puts them in alphabetical order: file,
    // info, message, part.
    std::sort(r.events.log.begin(), r.events.log.end());
    EXPECT_EQ(r.events.log,
              (std::vector<std::string>{"file 12", "info 13", "message 14 Burned", "part 11 64 7"}));
    for (const auto& request : r.server->requests()) {
        // Only the part request, type 215, carries the option bytes checked here.
        if (request.type != 215) continue;
        EXPECT_EQ(request.server, "127.0.0.3");
        ASSERT_GE(request.body.size(), 2u);
        EXPECT_EQ(request.body[request.body.size() - 2], 49);
        EXPECT_EQ(request.body.back(), 50);
    }
    // Only the File handler stores bytes, so the part reply adds no entry here.
    EXPECT_EQ(r.events.buffers, (std::vector<std::vector<uint8_t>>{{'F', 'I', 'L', 'E'}}));
}

TEST(TojNUVClient, TwoQuickReadsUseTwoConnectionsAndAClosedKeptOneIsReplaced) {
    Remote r("127.0.0.71");
    ASSERT_EQ(r.connectError, "");
    r.client.ReadFile(31, "A.DCM", r.SeriesRoute());
    // The second read starts while the first sender is still active, so it cannot share the kept
    // connection.
    r.client.ReadFile(32, "B.DCM", r.SeriesRoute());
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 2; }));
    EXPECT_EQ(r.server->requestConnections(), 2);
    // Once both senders have ended, the kept connection carries the next read.
    TurPDUClient* destination = r.client.GetGate().GetClient("127.0.0.2", r.server->port());
    // The reply can arrive before the sender has ended. Without this wait the next read could
    // still find the connection busy and open a third one.
    ASSERT_TRUE(processUntil([&] { return destination->ActiveCount() == 0; }));
    r.client.ReadFile(33, "C.DCM", r.SeriesRoute());
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 3; }));
    EXPECT_EQ(r.server->requestConnections(), 2);
    // The server closes it: the next read goes on a new one, without a failure.
    ASSERT_TRUE(processUntil([&] { return destination->ActiveCount() == 0; }));
    r.server->closeConnections();
    // Gives the close time to reach the client before the next read picks its connection.
    processFor(20);
    r.client.ReadFile(34, "D.DCM", r.SeriesRoute());
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 4; }));
    // Two connections from before plus the replacement make three.
    EXPECT_EQ(r.server->requestConnections(), 3);
    EXPECT_TRUE(r.events.failures.empty());
}

// Both reads are dropped before anything is sent: one route names an address outside the server
// list, the other is empty. Neither counts as a send failure.
TEST(TojNUVClient, ASeriesOfAServerOutsideTheListIsNotAsked) {
    Remote r("127.0.0.65");
    ASSERT_EQ(r.connectError, "");
    r.client.ReadFile(1, "A.DCM", r.SeriesRoute("127.0.0.9"));
    r.client.ReadFile(2, "A.DCM", std::make_unique<TurBufferObject>());  // only the client id was there
    // Nothing should happen here, so there is no condition to wait for, only a fixed time to let a
    // wrong request show up.
    processFor(100);
    EXPECT_TRUE(r.server->requests().empty());
    EXPECT_TRUE(r.events.failures.empty());
}

TEST(TojNUVClient, SeriesHeldByAnotherConfiguredServerAreListedAndRead) {
    // This client asks 127.0.0.2; the installation also has 127.0.0.3, which
    // holds the files of the series 127.0.0.2 lists.
    Remote r("127.0.0.72", Script::OtherServerDataRoute, {"127.0.0.2"}, {"127.0.0.2", "127.0.0.3"});
    ASSERT_EQ(r.connectError, "");
    r.client.QueryPatientList(8, Filters());
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 1; }));
    EXPECT_EQ(r.events.log[0], "list 8 2");
    ASSERT_FALSE(r.events.seriesRoutes.empty());
    auto route = std::make_unique<TurBufferObject>();
    const auto& listed = r.events.seriesRoutes[0];
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(std::vector<uint8_t>(listed.begin() + 2, listed.begin() + 6), (std::vector<uint8_t>{127, 0, 0, 3}));
    route->Append(6, listed.data());  // as the client manager passes it on: without the client id
    r.client.ReadFile(9, "A.DCM", std::move(route));
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 2; }));
    EXPECT_EQ(r.events.log[1], "file 9");
    const auto requests = r.server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].server, "127.0.0.3") << "the read goes to the server holding the files";

    // A client that knows only its own server still refuses both.
    Remote alone("127.0.0.73", Script::OtherServerDataRoute, {"127.0.0.2"});
    ASSERT_EQ(alone.connectError, "");
    alone.client.QueryPatientList(8, Filters());
    alone.client.ReadFile(9, "A.DCM", alone.SeriesRoute("127.0.0.3"));
    ASSERT_TRUE(alone.server->waitForRequests(1));
    // The query has reached the server by now. This leaves time for its reply to arrive and be
    // refused, and for a read that should not be sent.
    processFor(150);
    EXPECT_TRUE(alone.events.log.empty());
    EXPECT_EQ(alone.server->requests().size(), 1u) << "only the query";
}

TEST(TojNUVClient, TheListeningPortAnswersProbesAndClosesAWrongTag) {
    Remote r("127.0.0.66", Script::Normal, {"127.0.0.2", "127.0.0.3"});
    ASSERT_EQ(r.connectError, "");
    const uint16_t port = r.client.GetGate().ListeningPort();
    Fd probe = connectTo("127.0.0.66", port, "127.0.0.3");
    ASSERT_TRUE(writeAll(probe.get(), frameBytes(201, {})));
    const auto answer = frameBytes(202, {9, '1', '2', '7', '.', '0', '.', '0', '.', '3'});
    EXPECT_EQ(readExactly(probe.get(), answer.size()), answer);
    EXPECT_FALSE(peerClosed(probe.get(), 100)) << "the connection stays";

    std::vector<uint8_t> wrong = frameBytes(214, {0});
    // A frame starts with N, U, V and a zero byte. Changing that fourth byte is enough to make the
    // tag wrong.
    wrong[3] = 1;
    ASSERT_TRUE(writeAll(probe.get(), wrong));
    EXPECT_TRUE(peerClosed(probe.get()));
    processFor(50);
    EXPECT_TRUE(r.events.log.empty());
}

TEST(TojNUVClient, NoListenerGivesOneSendFailure) {
    Remote r("127.0.0.67");
    ASSERT_EQ(r.connectError, "");
    // The port must be read before the server object goes away, since the expected failure text
    // needs it.
    const uint16_t port = r.server->port();
    r.server.reset();  // nobody listens on the port any more
    r.client.QueryPatientList(3, Filters());
    ASSERT_TRUE(processUntil([&] { return !r.events.failures.empty(); }));
    // The first failure has arrived; this extra time would reveal a second one for the same query.
    processFor(100);
    EXPECT_EQ(r.events.failures, (std::vector<std::string>{"127.0.0.2:" + std::to_string(port)}));
    EXPECT_TRUE(r.events.log.empty());
}

TEST(TojNUVClient, HostileRepliesAreRefusedAndFireNothing) {
    const struct {
        Script script;
        const char* what;
        std::vector<std::string> events;
    } cases[] = {
        {Script::Silent, "silence", {}},
        {Script::CloseMidFrame, "a close mid-frame", {}},
        {Script::WrongFrameTag, "a wrong frame tag", {}},
        {Script::WrongRequestTag, "a reply to a tag never asked", {}},
        {Script::OversizedLength, "a length over 256 MiB", {}},
        {Script::ReplyFromStranger, "a reply from 127.0.0.9", {}},
        // Only the 212 is hostile there: the file still arrives.
        {Script::StrangerDataRoute, "a data route naming 127.0.0.9", {"file 6"}},
    };
    for (const auto& c : cases) {
        // A new client and server for each case. Both are destroyed at the end of the round, so
        // the next round can use the same own address again.
        Remote r("127.0.0.68", c.script);
        ASSERT_EQ(r.connectError, "") << c.what;
        r.client.QueryPatientList(5, Filters());
        // A query and a read are both sent, so that each script can spoil both kinds of reply.
        r.client.ReadFile(6, "A.DCM", r.SeriesRoute());
        ASSERT_TRUE(r.server->waitForRequests(2)) << c.what;
        // Wait for what should arrive (a loaded machine can be slow to deliver it), then a while longer for
        // anything that should not.
        processUntil([&] { return r.events.log.size() >= c.events.size(); });
        // For a case that expects no events the wait above ends at once, as the log size is never
        // below 0. The proof that nothing arrives then rests on this delay.
        processFor(150);
        EXPECT_EQ(r.events.log, c.events) << c.what;
        EXPECT_TRUE(r.events.failures.empty()) << c.what;
    }
}

TEST(TojNUVClient, OneReplyPerReadAndListsUntilTheWindowCloses) {
    Remote r("127.0.0.69");
    ASSERT_EQ(r.connectError, "");
    r.client.ReadFile(21, "A.DCM", r.SeriesRoute());
    ASSERT_TRUE(processUntil([&] { return r.events.log.size() == 1; }));
    // The same reply again, from the server: its request is used up.
    BodyBuilder again;
    const uint16_t port = r.client.GetGate().ListeningPort();
    // This has the tag, port and address of the read already answered, and it is sent from the
    // client's own server. Neither the route nor the sender is a reason to refuse it, only the
    // used-up tag.
    again.block({21, 0, 0, 0, static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), 127, 0, 0, 69})
        .block({1});
    Fd replay = connectTo("127.0.0.69", port, "127.0.0.2");
    ASSERT_TRUE(writeAll(replay.get(), frameBytes(214, again.bytes())));
    processFor(100);
    EXPECT_EQ(r.events.log, (std::vector<std::string>{"file 21"}));
}

TEST(TojNUVClient, StopReturnsAtOnceWithConnectionsOpen) {
    auto server = std::make_unique<FakeRemoteServer>(Script::Silent);
    // Held by pointer so that the destruction itself can be timed at the end.
    auto client = std::make_unique<TojNUVClient>(30000, 30000);
    ASSERT_EQ(client->Connect(server->port(), "127.0.0.70", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "",
                              ""),
              "");
    const uint16_t port = client->GetGate().ListeningPort();
    Fd idle = connectTo("127.0.0.70", port, "127.0.0.2");
    Fd midFrame = connectTo("127.0.0.70", port, "127.0.0.2");
    // The length bytes 0, 0, 1, 0 announce 256 bytes, high byte first, but only two follow. The
    // receiver is left waiting for the other 254.
    ASSERT_TRUE(writeAll(midFrame.get(), std::vector<uint8_t>{'N', 'U', 'V', 0, 214, 0, 0, 0, 0, 0, 1, 0, 1, 2}));
    // A sender blocked on a peer that does not read.
    Fd deaf = listenOn("127.0.0.2");
    // 64u << 20 is 67108864 bytes, meant to be far more than the socket buffers take while the
    // peer reads nothing, so the sender stays in the middle of its frame.
    client->GetGate().GetClient("127.0.0.2", portOf(deaf.get()))->Send(214, std::vector<uint8_t>(64u << 20, 1));
    Fd deafPeer = acceptFrom(deaf.get());
    processFor(100);
    // The limit of one second is far below the 30000 ms given to the client, so waiting for a
    // time-out to run out would fail the test.
    EXPECT_LT(secondsOf([&] { client.reset(); }), 1.0);
}

}  // namespace
