#include "sources/TeqQueueLoadFromFile.h"

#include <gtest/gtest.h>

#include "sources/FatalExit.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TojClientBasis.h"
#include "sources/TojNUVClient.h"
#include "tests/sources/FakeFileClient.h"
#include "tests/sources/FakeRemoteServer.h"
#include "tests/sources/NetworkTestSupport.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/viewer/PackageFixture.h"

using namespace sources;
using sourcestest::FakeFileClient;

namespace {

constexpr uint32_t kClient = 77;

// A queue on a source manager without sources but one fake client, the
// manual clock (or the event loop's), a time-out of 1000 ms (or the one
// given) and a recorded fatal end.
class QueueTest : public ::testing::Test {
protected:
    explicit QueueTest(const char* timeOut = "1000", bool manualClock = true)
        : clock(manualClock ? std::make_unique<platform::ManualClock>() : nullptr) {
        testsupport::writeText(dir.path() / "VIVAVUvudur.ini",
                               std::string("[Vivavuvudur]\nBuffersTimeOutResponce=") + timeOut + "\n");
        previousFatal = SetFatalHandler([this](const std::string& text, const std::string& caption) {
            fatal.push_back(caption + ": " + text);
        });
        auto made = std::make_unique<FakeFileClient>(kClient);
        client = made.get();
        sources.GetClientManager().AddClient(std::move(made));
        queue = std::make_unique<TeqQueueLoadFromFile>(sources);
        queue->OnBusyChanged.Set<&QueueTest::FBusy>(this);
        series.node->SetBufferObject(FakeFileClient::Route(kClient));
    }
    ~QueueTest() override {
        queue.reset();
        SetFatalHandler(previousFatal);
    }

    // An image of 4 x 2 16-bit samples in file "/f/IMn" whose bytes are all n.
    struct Image {
        std::unique_ptr<packagetest::FakeImage> object;
        packagetest::FakePort* port;
    };
    Image MakeImage(int n, int32_t lutEntries = 0) {
        auto& record = series.Add(1, 4, 2);
        record.FileName = "IM" + std::to_string(n);
        record.FrameOffsets[0] = 0;
        record.LutEntryCount = lutEntries;
        record.LutDataOffset = 0;
        client->Files[series.node->Folder + record.FileName] = std::string(16, char(n));
        Image image{std::make_unique<packagetest::FakeImage>(&record, &screen), nullptr};
        image.port = image.object->Port.get();
        image.port->AllocatePixels();
        image.port->OnLoadFrame.Set<&TeqQueueLoadFromFile::LoadFilePart>(queue.get());
        return image;
    }
    static bool Holds(packagetest::FakePort* port, uint8_t value) {
        const viewer::TyxPixelsBuffer* buffer = port->GetPixelsBuffer();
        for (uint64_t i = 0; i < buffer->GetMemorySize(); ++i)
            if (buffer->GetMainBuffer()[i] != value) return false;
        return true;
    }
    void FBusy(bool idle) { busy.push_back(idle ? "idle" : "busy"); }

    testsupport::TempDir dir;
    testsupport::CurrentDirScope cwd{dir.path()};
    std::unique_ptr<platform::ManualClock> clock;  // null on the event loop's clock
    TeqSourceDicomFileManager sources;
    FakeFileClient* client;
    std::unique_ptr<TeqQueueLoadFromFile> queue;
    viewer::TyxScreenBuffer screen;
    packagetest::Series series{"CT", "/f/"};
    FatalHandler previousFatal;
    std::vector<std::string> fatal;
    std::vector<std::string> busy;
};

class NeverTimingOutQueueTest : public QueueTest {
protected:
    NeverTimingOutQueueTest() : QueueTest("0") {}
};

}  // namespace

TEST_F(QueueTest, OneRequestIsOutAtATimeAndDuplicatesAreDropped) {
    Image first = MakeImage(1), second = MakeImage(2);
    first.port->Show();
    second.port->Show();
    queue->LoadFilePart("/f/IM1", 0, 16, first.port, 99, series.node);  // the same requester again
    EXPECT_EQ(queue->GetCount(), 2u);
    EXPECT_EQ(client->Log, std::vector<std::string>{"part /f/IM1 0 16 12"});
    EXPECT_EQ(busy, std::vector<std::string>{"busy"});

    clock->Advance(50);
    EXPECT_TRUE(Holds(first.port, 1));
    EXPECT_EQ(client->Log.back(), "part /f/IM2 0 16 12");
    clock->Advance(50);
    EXPECT_TRUE(Holds(second.port, 2));
    EXPECT_EQ(first.port->Updates + second.port->Updates, 2);
    EXPECT_EQ(busy, (std::vector<std::string>{"busy", "idle"}));
    EXPECT_FALSE(queue->IsBusy());
    clock->Advance(5000);
    EXPECT_TRUE(fatal.empty());
}

TEST_F(QueueTest, AReplyOfAnotherLengthCopiesNothingButCompletes) {
    Image shorter = MakeImage(5), longer = MakeImage(6), whole = MakeImage(7);
    client->Mode = FakeFileClient::Answer::Short;
    shorter.port->Show();
    clock->Advance(50);
    EXPECT_TRUE(Holds(shorter.port, 0));
    EXPECT_NE(shorter.port->GetPixelsBuffer()->GetState(), viewer::TyxPixelsBuffer::kNoFrame) << "left waiting";

    client->Mode = FakeFileClient::Answer::Long;
    longer.port->Show();
    clock->Advance(50);
    EXPECT_TRUE(Holds(longer.port, 0));

    client->Mode = FakeFileClient::Answer::Whole;
    whole.port->Show();
    clock->Advance(50);
    EXPECT_TRUE(Holds(whole.port, 7));
    EXPECT_FALSE(queue->IsBusy());
}

TEST_F(QueueTest, TheThirdTimeOutOfABusyPeriodEndsTheProgramOnce) {
    client->Mode = FakeFileClient::Answer::Silent;
    Image first = MakeImage(1), second = MakeImage(2);
    first.port->Show();
    second.port->Show();
    clock->Advance(1000);  // first time-out: sent again
    EXPECT_EQ(client->Log.size(), 2u);
    client->Mode = FakeFileClient::Answer::Whole;
    clock->Advance(1000);  // second: sent again, and answered this time
    client->Mode = FakeFileClient::Answer::Silent;
    clock->Advance(50);    // the first job completes; the second is asked for
    EXPECT_TRUE(Holds(first.port, 1));
    EXPECT_EQ(client->Log.size(), 4u);
    EXPECT_TRUE(fatal.empty());
    clock->Advance(1000);  // the third time-out of this busy period
    EXPECT_EQ(fatal, std::vector<std::string>{"Error: Server is unreachable.\nApplication will be terminated."});
    clock->Advance(10000);
    EXPECT_EQ(fatal.size(), 1u);
}

TEST_F(NeverTimingOutQueueTest, ATimeOutOfZeroNeverFires) {
    client->Mode = FakeFileClient::Answer::Silent;
    Image image = MakeImage(1);
    image.port->Show();
    clock->Advance(10'000'000);
    EXPECT_TRUE(fatal.empty());
    EXPECT_EQ(client->Log.size(), 1u);
}

TEST_F(QueueTest, RequestersThatGoAwayNeverGetTheirJobs) {
    auto first = std::make_unique<Image>(MakeImage(1));
    auto second = std::make_unique<Image>(MakeImage(2));
    Image third = MakeImage(3);
    first->port->Show();
    second->port->Show();
    third.port->Show();
    queue->ForgetRequesters({first->port, second->port});
    first.reset();  // freed while its request is out
    second.reset();
    EXPECT_EQ(queue->GetCount(), 2u);
    clock->Advance(50);  // the late result is released
    EXPECT_EQ(third.port->Updates, 0);
    EXPECT_EQ(client->Log.back(), "part /f/IM3 0 16 12");
    clock->Advance(50);
    EXPECT_TRUE(Holds(third.port, 3));
    EXPECT_EQ(busy, (std::vector<std::string>{"busy", "idle"}));
}

TEST_F(QueueTest, LookupTablesAreFilledWhenWholeAndMarkedLoadedEitherWay) {
    Image whole = MakeImage(0x21, 8), cut = MakeImage(0x22, 8);
    for (Image* image : {&whole, &cut}) {
        viewer::TyxLUTProcessing* table = image->object->GetLUTProcessing();
        ASSERT_NE(table, nullptr);
        image->object->OnLoadLUT.Set<&TeqQueueLoadFromFile::LoadFilePartWithProgress>(queue.get());
        if (image == &cut) client->Mode = FakeFileClient::Answer::Short;
        image->object->RequestLUT();
        clock->Advance(50);
        EXPECT_TRUE(image->object->IsLUTLoaded());
    }
    EXPECT_EQ(whole.object->GetLUTProcessing()->GetTable()[7], 0x2121);
    EXPECT_EQ(cut.object->GetLUTProcessing()->GetTable()[0], 0);
}

// Through a folder's own client: a file deleted after the series was listed
// is answered at once with nothing, its image stays black and the queue goes
// on with the next one; no time-out ends the program.
TEST_F(QueueTest, AFileGoneFromAFolderLeavesItsImageBlackAndTheQueueGoesOn) {
    testsupport::TempDir folder;
    auto local = std::make_unique<TojLocalClient>();
    ASSERT_EQ(local->Open(folder.path().string() + "/"), "");
    const uint32_t id = 4711;
    local->SetClientId(id);
    sources.GetClientManager().AddClient(std::move(local));
    series.node->Folder = folder.path().string() + "/";
    series.node->SetBufferObject(FakeFileClient::Route(id));
    Image gone = MakeImage(1), kept = MakeImage(2);
    testsupport::writeText(folder / "IM2", std::string(16, '\2'));  // IM1 is not there (any more)
    gone.port->Show();
    kept.port->Show();
    clock->Advance(50);
    EXPECT_TRUE(Holds(gone.port, 0));
    EXPECT_NE(gone.port->GetPixelsBuffer()->GetState(), viewer::TyxPixelsBuffer::kNoFrame) << "left waiting";
    clock->Advance(50);
    EXPECT_TRUE(Holds(kept.port, 2));
    EXPECT_FALSE(queue->IsBusy());
    clock->Advance(10000);
    EXPECT_TRUE(fatal.empty());
}

namespace {

// A folder gate whose answers to file parts come in their own time: each
// read in turn follows its plan (after how long, and how many copies);
// reads beyond the plan are answered once, 50 ms later.
class UnrulyGate : public TojLocalGate {
public:
    struct Plan {
        int delay = kLocalResultDelay;
        int copies = 1;
    };
    void ReadFilePart(uint32_t tag, const std::string& name, uint32_t offset, uint32_t length) override {
        const Plan plan = next < Plans.size() ? Plans[next] : Plan{};
        ++next;
        for (int copy = 0; copy < plan.copies; ++copy)
            FDeliverFilePart(tag, ReadFilePartFromDisk(name, length, offset), plan.delay + copy);
    }
    std::vector<Plan> Plans;

private:
    size_t next = 0;
};

}  // namespace

// Through a folder client whose gate answers late (after the queue has sent
// the request again and gone on) or twice: such answers are dropped, and
// every image holds its own bytes.
TEST_F(QueueTest, LateAndRepeatedAnswersNeverFillAnotherImage) {
    struct Case {
        const char* name;
        std::vector<UnrulyGate::Plan> plans;
    };
    const Case cases[] = {
        // The first image's first answer comes after the time-out, when its
        // second sending has been answered and the second image's is out.
        {"late", {{1500, 1}, {50, 1}, {600, 1}}},
        {"twice", {{50, 2}, {50, 2}, {50, 2}}},
    };
    const TojLocalGate::Maker previous = TojLocalGate::SetMaker([] { return std::make_unique<UnrulyGate>(); });
    uint32_t id = 4800;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder;
        auto local = std::make_unique<TojLocalClient>();
        ASSERT_EQ(local->Open(folder.path().string() + "/"), "");
        dynamic_cast<UnrulyGate&>(local->GetGate()).Plans = c.plans;
        local->SetClientId(++id);
        sources.GetClientManager().AddClient(std::move(local));
        series.node->Folder = folder.path().string() + "/";
        series.node->SetBufferObject(FakeFileClient::Route(id));
        std::vector<Image> images;
        for (int i = 0; i < 3; ++i) {
            images.push_back(MakeImage(++n));
            testsupport::writeText(folder / ("IM" + std::to_string(n)), std::string(16, char(n)));
        }
        for (Image& image : images) image.port->Show();
        clock->Advance(3000);
        EXPECT_FALSE(queue->IsBusy());
        for (size_t i = 0; i < images.size(); ++i)
            EXPECT_TRUE(Holds(images[i].port, uint8_t(n - 2 + int(i)))) << "image " << i;
    }
    TojLocalGate::SetMaker(previous);
    EXPECT_TRUE(fatal.empty());
}

namespace {

// The queue on the event loop's clock with a read time-out of 300 ms.
class RemoteQueueTest : public QueueTest {
protected:
    RemoteQueueTest() : QueueTest("300", false) {}
};

}  // namespace

// The real remote client against a server on loopback that answers the
// first part after the queue's time-out and sends every reply twice: each
// image gets the bytes of its own file.
TEST_F(RemoteQueueTest, ALateAndRepeatingServerNeverFillsAnImageWithAnothersBytes) {
    fakeserver::FakeRemoteServer server;
    ASSERT_TRUE(server.listening());
    server.setTiming({450, 2, true});
    auto remote = std::make_unique<TojNUVClient>(1000, 5000);
    ASSERT_EQ(remote->Connect(server.port(), "", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "doctor", "pw"),
              "");
    const uint32_t id = uint32_t(sources.GetClientManager().AddClient(std::move(remote)));
    // The series' route: the server's hop, then the client's id.
    fakeserver::BodyBuilder hop;
    hop.word(server.port()).raw({127, 0, 0, 2});
    auto route = std::make_unique<NUV_dicom::TurBufferObject>();
    route->Append(uint32_t(hop.bytes().size()), hop.bytes().data());
    route->Append(sizeof id, &id);
    series.node->SetBufferObject(std::move(route));

    std::vector<Image> images;
    for (int n = 1; n <= 3; ++n) images.push_back(MakeImage(n));  // parts of "IMn" are all '0' + n
    for (Image& image : images) image.port->Show();
    EXPECT_TRUE(networktest::processUntil([&] { return !queue->IsBusy(); }));
    networktest::processFor(600);  // the late copies arrive
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Holds(images[size_t(n - 1)].port, uint8_t('0' + n))) << "image " << n;
    EXPECT_GE(server.requests().size(), 4u) << "the first part was asked for again";
    EXPECT_TRUE(fatal.empty());
}
