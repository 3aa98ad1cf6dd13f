/*
 * Checks that the manager sends each request to the client whose id it carries, and passes client
 * events back to its own handlers. For file reads the id is the last four bytes of the route,
 * which are cut off before the client sees it; queries, edits and deletes name the client in an
 * argument. Fake clients write what reaches them to a shared log, so a dropped request shows as an
 * empty log. Other tests cover calls made from inside an event, the choice of client kind, and
 * removal while results are pending, with a manual clock deciding when delayed work runs.
 */
#include "sources/TojClientManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/support/TestSupport.h"

using namespace sources;
using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TurBufferObject;

namespace {

// A client that records what reaches it.
struct FakeClient : TojClientBasis {
    // The optional counter goes up here and down in the destructor, so it equals the number of
    // living fakes that share it.
    explicit FakeClient(uint32_t id, std::vector<std::string>* log, int* alive = nullptr) : log(log), alive(alive) {
        SetClientId(id);
        if (alive) ++*alive;
    }
    ~FakeClient() override {
        if (alive) --*alive;
    }
    std::vector<std::string>* log;
    int* alive;
    // Writes the client id, the request and the remaining route bytes, as in "200 edit 2 2
    // [7.8.]". A null route and an empty one both print as "[]".
    void Note(const std::string& what, const TurBufferObject* route) {
        std::string bytes;
        if (route)
            for (uint32_t i = 0; i < route->Size(); ++i) bytes += std::to_string(route->Buffer()[i]) + ".";
        log->push_back(std::to_string(GetClientId()) + " " + what + " [" + bytes + "]");
    }
    void QueryPatientList(uint32_t tag, const TeqFiltersContainer&) override { Note("query " + std::to_string(tag), nullptr); }
    void ReadFile(uint32_t tag, const std::string& name, BufferPtr route) override {
        Note("file " + std::to_string(tag) + " " + name, route.get());
    }
    void ReadFilePart(uint32_t tag, const std::string& name, BufferPtr route, uint32_t offset, uint32_t length,
                      uint8_t o1, uint8_t o2) override {
        Note("part " + std::to_string(tag) + " " + name + " " + std::to_string(offset) + "+" + std::to_string(length) +
                 " " + std::to_string(o1) + std::to_string(o2),
             route.get());
    }
    void ReadFileInfo(uint32_t tag, const std::string& name, BufferPtr route) override {
        Note("info " + std::to_string(tag) + " " + name, route.get());
    }
    void EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer&, const TeqFiltersContainer&,
                    TurBufferObject& route) override {
        Note("edit " + std::to_string(tag) + " " + std::to_string(files->size()), &route);
    }
    void DeleteSeries(uint32_t tag, FileNamesPtr, const TeqFiltersContainer&, TurBufferObject& route) override {
        Note("delete " + std::to_string(tag), &route);
    }
};

// Puts the client id behind the head bytes, in memory order. Route({7, 8}, 200) is six bytes long,
// and its last four select the client.
BufferPtr Route(std::vector<uint8_t> head, uint32_t id) {
    auto route = std::make_unique<TurBufferObject>();
    route->Append(static_cast<uint32_t>(head.size()), head.data());
    route->Append(4, &id);
    return route;
}

TEST(TojClientManager, RoutesEachRequestToItsClient) {
    platform::ManualClock clock;
    std::vector<std::string> log;
    TojClientManager manager;
    EXPECT_EQ(manager.AddClient(std::make_unique<FakeClient>(100, &log)), 100);
    EXPECT_EQ(manager.AddClient(std::make_unique<FakeClient>(200, &log)), 200);
    // The search goes up from the wanted id to the first free one: 100 is taken, so this gives
    // 101, and the next add passes both and gives 102.
    EXPECT_EQ(manager.AddClient(std::make_unique<FakeClient>(100, &log)), 101) << "a taken id moves on";
    EXPECT_EQ(manager.AddClient(std::make_unique<FakeClient>(100, &log)), 102);
    const TeqFiltersContainer filters("");
    NUV_dicom::TeqEditContainer edit;

    struct Case {
        std::function<void()> request;
        const char* expected;  // null: dropped
    };
    // Edits and deletes take the route by reference, so these two stay owned by the test and can
    // be measured after the loop.
    auto own = Route({7, 8}, 200);
    auto four = Route({}, 101);
    // Order matters for the shared routes: the first delete already empties the four-byte one, and
    // the second then goes to an unknown id. A read whose route is shorter than four bytes holds
    // no id and is dropped, as is one with an id that no client has.
    const Case cases[] = {
        {[&] { manager.QueryPatientList(5, filters, 200); }, "200 query 5 []"},
        {[&] { manager.QueryPatientList(5, filters, 999); }, nullptr},
        {[&] { manager.ReadFile(0, "a", Route({1, 2, 3}, 100)); }, "100 file 0 a [1.2.3.]"},
        {[&] { manager.ReadFile(0, "a", Route({1}, 12345)); }, nullptr},
        {[&] { manager.ReadFilePart(1, "b", Route({}, 101), 8, 9, 3, 4); }, "101 part 1 b 8+9 34 []"},
        {[&] { manager.ReadFilePart(1, "b", std::make_unique<TurBufferObject>(), 0, 0, 0, 0); }, nullptr},
        {[&] { manager.ReadFileInfo(0, "c", Route({9}, 102)); }, "102 info 0 c [9.]"},
        {[&] { manager.EditSeries(2, std::make_unique<FileNames>(2), edit, filters, *own, 200); }, "200 edit 2 2 [7.8.]"},
        {[&] { manager.DeleteSeries(3, std::make_unique<FileNames>(), filters, *four, 100); }, "100 delete 3 []"},
        {[&] { manager.DeleteSeries(3, std::make_unique<FileNames>(), filters, *four, 777); }, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, entries from an earlier case would hide a dropped request.
        log.clear();
        c.request();
        EXPECT_EQ(log, c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{})
            << (c.expected ? c.expected : "dropped");
    }
    // Six bytes went in and the four id bytes were removed, leaving 7 and 8.
    EXPECT_EQ(own->Size(), 2u) << "the series' own route is shortened in place";
    // The route ended in 101, yet the request reached client 100, because the argument decides.
    EXPECT_EQ(four->Size(), 0u) << "its id comes from the argument, its last four bytes go all the same";
}

TEST(TojClientManager, HandlersMayCallBackAndOtherThreadsAreNotBlocked) {
    platform::ManualClock clock;
    std::vector<std::string> log;
    TojClientManager manager;
    manager.AddClient(std::make_unique<FakeClient>(1, &log));
    struct Handler {
        TojClientManager* manager;
        int lists = 0;
        void On(uint32_t, PatientListPtr& list) {
            ++lists;
            // A refused add returns -1, and it has to return even while an event is being handled.
            EXPECT_EQ(manager->AddNUVClient(0, "", nullptr), -1);
            manager->ReadFile(0, "next", Route({}, 1));  // inside the event, on the same thread
            // The list comes by reference, so the handler may take it or release it; here it is
            // released at once.
            list.reset();
        }
    } handler{&manager};
    manager.OnPatientList.Set<&Handler::On>(&handler);
    PatientListPtr list = std::make_unique<NUV_dicom::TeqPatientList>(0);
    // GetClient takes a position, not an id: the client with id 1 is at index 0.
    manager.GetClient(0)->OnPatientList(4, list);
    EXPECT_EQ(handler.lists, 1);
    EXPECT_EQ(log, std::vector<std::string>{"1 file 0 next []"});

    // Nobody listens on port 1 of a loopback address: the connect is refused.
    EXPECT_EQ(manager.AddRemoteClient(1, "127.0.0.2", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "u", "p"), -1);
    EXPECT_EQ(manager.GetCount(), 1u) << "a failed remote client adds nothing";
    bool added = false;
    // A second thread is needed because a lock that its own thread may re-enter would go unnoticed
    // from here. If the lock were still held, the join would hang; once it returns, the flag can
    // be read without a race.
    std::thread other([&] { added = manager.AddClient(std::make_unique<FakeClient>(7, &log)) == 7; });
    other.join();
    EXPECT_TRUE(added) << "the lock was released";

    manager.OnPatientList.Clear();
    list = std::make_unique<NUV_dicom::TeqPatientList>(0);
    manager.GetClient(0)->OnPatientList(4, list);  // no closure: skipped, released by its owner
    EXPECT_EQ(handler.lists, 1);
}

TEST(TojClientManager, MakesTheKindOfItsModeAndDeletesItsClients) {
    platform::ManualClock clock;
    testsupport::TempDir dir;
    // The counter and the log are declared outside the manager's scope because the fakes still use
    // the counter while the manager destroys them.
    int alive = 0;
    std::vector<std::string> log;
    {
        TojClientManager manager;
        manager.AddClient(std::make_unique<FakeClient>(1, &log, &alive));
        manager.AddClient(std::make_unique<FakeClient>(2, &log, &alive));
        manager.AddClient(std::make_unique<FakeClient>(3, &log, &alive));
        EXPECT_EQ(alive, 3);

        const std::string path = dir.path().string() + "/";
        struct Case {
            const char* mode;
            bool qz;
        };
        // The mode is matched by exact case: "QZ" selects the special kind, while "qz", an unknown
        // word and an empty string all give the plain local client.
        for (const Case c : {Case{"QZ", true}, {"qz", false}, {"Pylaxon", false}, {"", false}}) {
            const int32_t id = manager.AddLocalClient(path, c.mode);
            const int32_t index = manager.FindClient(static_cast<uint32_t>(id));
            ASSERT_GE(index, 0) << c.mode;
            TojClientBasis* client = manager.GetClient(index);
            EXPECT_EQ(dynamic_cast<TojQZLocalClient*>(client) != nullptr, c.qz) << c.mode;
            // This holds for the "QZ" case too, since that client derives from the plain local
            // one.
            EXPECT_NE(dynamic_cast<TojLocalClient*>(client), nullptr) << c.mode;
        }
        EXPECT_TRUE(manager.FindClientByPath(path));
        // Paths are compared as written, so the same directory without its final slash is not
        // found.
        EXPECT_FALSE(manager.FindClientByPath(dir.path().string()));
        const int32_t db = manager.AddLocalDBClient((dir / "missing.ini").string());
        EXPECT_GE(manager.FindClient(static_cast<uint32_t>(db)), 0) << "a failed open still adds the client";
        manager.RemoveClient(2);
        // Removing an unknown id changes nothing.
        manager.RemoveClient(12345);
        EXPECT_EQ(manager.FindClient(2), -1);
        // The removed client can't be found straight away, but its destruction is checked only
        // after the clock has moved. The count then drops from three to two.
        clock.Advance(1);
        EXPECT_EQ(alive, 2);
    }
    // Leaving the scope destroys the manager, which takes its remaining clients with it.
    EXPECT_EQ(alive, 0);
}

TEST(TojClientManager, AClientRemovedWithResultsPendingNeverDelivers) {
    platform::ManualClock clock;
    testsupport::TempDir dir;
    testsupport::writeText(dir / "f", "data");
    TojClientManager manager;
    struct Sink {
        int files = 0;
        void On(uint32_t, BufferPtr&) { ++files; }
    } sink;
    manager.OnFileLoaded.Set<&Sink::On>(&sink);
    const uint32_t id = static_cast<uint32_t>(manager.AddLocalClient(dir.path().string() + "/", "Pylaxon"));
    manager.ReadFile(0, (dir / "f").string(), Route({}, id));
    // The first read shows that 50 on the clock is enough for delivery, which gives the later
    // silence its meaning.
    clock.Advance(50);
    EXPECT_EQ(sink.files, 1);
    manager.ReadFile(0, (dir / "f").string(), Route({}, id));
    // Removal comes before the clock moves, so the second result is still waiting at this point.
    manager.RemoveClient(id);
    clock.Advance(100);
    EXPECT_EQ(sink.files, 1);
    // Nothing may stay queued, or a later tick could call into a client that no longer exists.
    EXPECT_EQ(clock.PendingCount(), 0u);
}

}  // namespace
