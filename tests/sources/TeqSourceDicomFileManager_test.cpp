/*
 * Drives the source manager through its public calls and the browser frame's callbacks, and checks
 * the tabs, lists, requests and messages that come out. Fakes for the interface and drives are
 * installed before a manager is made, and most of what they see goes into one text log that is
 * compared as a whole. Settings and index files are written to a temporary folder, which has to be
 * the current one before the manager is initialised. Timed work advances with the manual clock.
 * The second fixture adds a file client, so view, localizer and store actions can be followed
 * through preparation to the viewer's callbacks.
 */
#include "sources/TeqSourceDicomFileManager.h"

#include <gtest/gtest.h>

#include <QProgressBar>

#include <cstring>

#include "catalogue/uDICOMFileWriteRead.h"
#include "catalogue/uFileManager.h"
#include "platform/Timer.h"
#include "tests/support/QtTestApplication.h"
#include "platform_qt/Cursors.h"
#include "platform_qt/MessageService.h"
#include "localdb/uLocalDBLoader.h"
#include "sources/TojNUVClient.h"
#include "tests/sources/FakeFileClient.h"
#include "tests/sources/FakeRemoteServer.h"
#include "tests/support/TestSupport.h"
#include "widgets/TfmLoadingMPR.h"

using namespace sources;
using NUV_dicom::TeqPatientList;
using testsupport::CurrentDirScope;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

// Records what the source manager asks of the browser frame.
struct FakeFrame : PreselectFrameLink {
    // Borrowed from FakeUI, so the lines of successive frames and of the dialog boxes fall into
    // one sequence and their order can be compared.
    std::vector<std::string>* log;
    std::vector<std::pair<std::string, int32_t>> tabs;  // path, client id
    explicit FakeFrame(std::vector<std::string>* l) : log(l) {}
    // Shared by the tab methods, which differ in the first word. An id of -1 is written out to
    // show a tab without a client; another id leaves the line unchanged, so expected logs need not
    // know its number.
    void Tab(const std::string& kind, const std::string& caption, const std::string& path, int32_t id) {
        log->push_back(kind + " " + caption + " " + path + (id == -1 ? " -1" : ""));
        tabs.emplace_back(path, id);
    }
    void CreatePylaxonCurrentLocalTab(const std::string& c, const std::string& p, int32_t id) override { Tab("current", c, p, id); }
    void CreatePylaxonLocalDBTab(const std::string& c, const std::string& p, int32_t id) override { Tab("localdb", c, p, id); }
    void CreatePylaxonRemoteDBTab(const std::string& c, const std::string& p, int32_t id) override { Tab("remote", c, p, id); }
    void CreatePylaxonCDTab(const std::string& c, const std::string& p, int32_t id) override { Tab("cd", c, p, id); }
    void CreateQZLocalDBTab(const std::string& c, const std::string& p, int32_t id) override { Tab("qzlocaldb", c, p, id); }
    void CreateQZRemoteDBTab(const std::string& c, const std::string& p, int32_t id, const std::string& u,
                             const std::string& m) override {
        Tab("qzremote " + u + "/" + m, c, p, id);
    }
    void CreateQZPylaxonCDTab(const std::string& c, const std::string& p, int32_t id) override { Tab("qzcd", c, p, id); }
    // Gives the client id stored with the first tab of exactly this path, not a tab position. The
    // -1 for an unknown path is also the id of a tab without a client, so the two cases look alike
    // to the caller.
    int32_t SearchByPath(const std::string& path) override {
        for (const auto& [p, id] : tabs)
            if (p == path) return id;
        return -1;
    }
    // The argument is compared with the client id in each tab, whatever the method's name
    // suggests, and every tab with that id goes. The log line is written even if no tab matches.
    void DeleteByIndex(int32_t id) override {
        log->push_back("delete");
        std::erase_if(tabs, [&](const auto& tab) { return tab.second == id; });
    }
    void Refresh() override { log->push_back("refresh"); }
    // Logs just the tag and the number of patients, as in "list 77 0" for an empty answer. The
    // frame gets a reference to the list, not the owning pointer, so it cannot be the one that
    // releases it.
    void AddPatientList(uint32_t tag, TeqPatientList& list) override {
        log->push_back("list " + std::to_string(tag) + " " + std::to_string(list.Patients.size()));
    }
    void SendFirstPatientToView(uint32_t tag, TeqPatientList&) override { log->push_back("view " + std::to_string(tag)); }
};

// A non-empty error stands for a dialog that could not load its settings. The results 1 and 2 both
// occur in the cases below, and both lead to a server list.
struct FakeDialog : ConnectionDialogLink {
    std::string error;
    int result = 1;
    std::string Load() override { return error; }
    int ShowModal() override { return result; }
    std::string OwnIPAddress() const override { return "127.0.0.219"; }
    std::string IPAddress() const override { return "127.0.0.211"; }
    uint16_t Port() const override { return 1024; }
    std::string User() const override { return "doctor"; }
    std::string UserMode() const override { return "secret"; }
};

struct FakeUI : SourceManagerUILink {
    std::vector<std::string> log;
    // Points at the frame made last. The manager owns it, so the pointer is good only as long as
    // that manager lives, and starting a second manager redirects it.
    FakeFrame* frame = nullptr;
    bool withDialog = false;
    bool withLoadingForm = false;
    int dialogResult = 1;
    std::string dialogError;
    std::unique_ptr<PreselectFrameLink> CreatePreselectFrame(QWidget&) override {
        auto made = std::make_unique<FakeFrame>(&log);
        frame = made.get();
        return made;
    }
    std::unique_ptr<QWidget> CreateLoadingForm() override {
        // Null by default, so the tests on the plain fixture run without a loading form;
        // SourceActionTest turns it on.
        if (!withLoadingForm) return nullptr;
        return std::make_unique<widgets::TfmLoadingMPR>(nullptr, QRect(0, 0, 320, 200));
    }
    std::unique_ptr<ConnectionDialogLink> CreateConnectionDialog() override {
        if (!withDialog) return nullptr;
        auto dialog = std::make_unique<FakeDialog>();
        // The values are copied when the dialog is made, so a test has to set dialogResult and
        // dialogError before it starts the manager.
        dialog->result = dialogResult;
        dialog->error = dialogError;
        return dialog;
    }
    void ShowDialogBox(const std::string& text) override { log.push_back("dialog [" + text + "]"); }
    // The origin is deliberately not 0,0: a window placed without adding the area's corner would
    // end up in a different spot.
    platform::ScreenRect DisplayArea() override { return {100, 50, 1280, 1024}; }
};

// The roots are read again at each query, so a test can insert a disc by changing the vector while
// a manager is running.
struct FakeDrives : NUV_dicom::TukCDDriveProvider {
    std::vector<std::string> roots;
    std::vector<std::string> GetCDDrives() const override { return roots; }
};

// A fake interface, drives and a manual clock around each test.
class SourceManagerTest : public ::testing::Test {
protected:
    // Both links are static and outlive a test, so the earlier ones are kept here and put back in
    // TearDown; otherwise later tests would run on this test's fakes.
    void SetUp() override {
        previousUI = SourceManagerUILink::SetCurrent(ui);
        previousDrives = NUV_dicom::TukFileManager::SetCDDriveProvider(drives);
    }
    void TearDown() override {
        SourceManagerUILink::SetCurrent(previousUI);
        NUV_dicom::TukFileManager::SetCDDriveProvider(previousDrives);
    }
    std::unique_ptr<TeqSourceDicomFileManager> Start(const std::string& mode = "Pylaxon") {
        auto manager = std::make_unique<TeqSourceDicomFileManager>();
        // The time is fixed before Initialization because the servers' date ranges are worked out
        // from it there. The date gives the whole days and 08:30 the fraction, 8.5 / 24, so their
        // sum is one moment.
        manager->SetNow([] {
            return platform::DateTime{platform::encodeDate(2026, 5, 31).value + platform::encodeTime(8, 30, 0, 0).value};
        });
        EXPECT_EQ(manager->Initialization(mode), "");
        return manager;
    }
    // A single-patient list with the series' modalities.
    static PatientListPtr List(int patients, std::vector<const char*> modalities) {
        // Gives as many patients as asked for, each with one study that holds one series per
        // modality: List(2, {"CT", "MR"}) makes two patients and four series.
        auto list = std::make_unique<TeqPatientList>(0);
        for (int p = 0; p < patients; ++p) {
            auto patient = std::make_unique<NUV_dicom::TeqPatientContainerNode>();
            auto study = std::make_unique<NUV_dicom::TeqStudyContainerNode>();
            for (const char* modality : modalities) {
                auto series = std::make_unique<NUV_dicom::TeqSeriesContainerNode>(1, 0);
                series->SetField(NUV_dicom::TeqSeriesContainer::Modality, modality);
                study->AddSeries(std::move(series));
            }
            patient->AddStudy(std::move(study));
            list->AddPatient(std::move(patient));
        }
        return list;
    }

    // Declared ahead of the other members, so it exists before a manager is started and is
    // destroyed after the managers the tests hold as locals.
    platform::ManualClock clock;
    std::shared_ptr<FakeUI> ui = std::make_shared<FakeUI>();
    std::shared_ptr<FakeDrives> drives = std::make_shared<FakeDrives>();
    std::shared_ptr<SourceManagerUILink> previousUI;
    std::shared_ptr<const NUV_dicom::TukCDDriveProvider> previousDrives;
};

TEST_F(SourceManagerTest, AFolderWithTheIndexFileIsTheOnlySource) {
    TempDir dir, disc;
    // The name is written in another case than in the other tests, so the index file has to be
    // found regardless of letter case.
    writeText(dir / "statinfo.DAT", "");
    writeText(disc / "StatInfo.dat", "");
    // A local database setting and, below, a connection dialog are offered as well. The index file
    // has to win over both, which is why the log holds a single tab line.
    writeText(dir / "VIVAVUvudur.ini", "[LocalDB]\r\nLocalDBPath=" + (dir / "db.ini").string() + "\r\n");
    writeText(dir / "db.ini", "[0]\r\nID=\r\n");
    // Has to come before Start, which looks for the index and settings in the current folder.
    // Being declared after dir, it is also destroyed before it.
    CurrentDirScope here(dir.path());
    ui->withDialog = true;
    auto manager = Start();
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(ui->log, std::vector<std::string>{"current Current Local " + folder});
    EXPECT_TRUE(manager->IsCurrentLocal());
    EXPECT_FALSE(manager->IsLocalDBPresent());
    EXPECT_EQ(manager->GetClientManager().GetCount(), 1u);
    drives->roots = {disc.path().string() + "/"};
    // Four times the 5000 ms after which the disc test sees a tab for an inserted disc, so a
    // running watcher would have shown itself by now.
    clock.Advance(20000);
    EXPECT_EQ(ui->log.size(), 1u) << "no disc tab appears later";

    // The first list decides: one patient of one modality is sent to view.
    PatientListPtr list = List(1, {"CT", "CT"});
    // Two CT series count as one modality, so this list qualifies for the view. The call takes the
    // pointer by reference and empties it, and it also ends the current-local state.
    manager->GetClientManager().OnPatientList(3, list);
    EXPECT_EQ(ui->log.back(), "view 3");
    EXPECT_FALSE(manager->IsCurrentLocal());
    EXPECT_FALSE(list) << "the list is released after the tab took it";
}

TEST_F(SourceManagerTest, OnlyTheFirstListIsSentToViewAndOnlyWithOnePatientOfOneModality) {
    struct Case {
        std::vector<std::pair<int, std::vector<const char*>>> lists;
        std::vector<std::string> log;
    };
    // In the first case two patients rule out the view, and the second list would qualify but
    // comes too late. In the second case CT and MR are two modalities. In the third the first list
    // is viewed and its equal twin is only listed.
    const Case cases[] = {
        {{{2, {"CT"}}, {1, {"CT"}}}, {"list 1 2", "list 2 1"}},
        {{{1, {"CT", "MR"}}}, {"list 1 1"}},
        {{{1, {"MR"}}, {1, {"MR"}}}, {"list 1 1", "view 1", "list 2 1"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeText(dir / "StatInfo.dat", "");
        CurrentDirScope here(dir.path());
        ui->log.clear();
        auto manager = Start();
        // Start has logged the tab of the index folder; that line is dropped so that the expected
        // logs hold nothing but the lists.
        ui->log.clear();
        uint32_t tag = 1;
        for (const auto& [patients, modalities] : c.lists) {
            PatientListPtr list = List(patients, modalities);
            // The tag counts up from 1 within a case, so "list 2" in the log is the second list
            // that was delivered.
            manager->GetClientManager().OnPatientList(tag++, list);
        }
        EXPECT_EQ(ui->log, c.log);
    }
}

TEST_F(SourceManagerTest, DiscsOpenAndCloseTheirTabsOnce) {
    TempDir dir, disc;
    CurrentDirScope here(dir.path());
    writeText(disc / "StatInfo.dat", "");
    const std::string root = disc.path().string() + "/";
    auto manager = Start();
    EXPECT_EQ(ui->log, std::vector<std::string>{}) << "no local database, no connection dialog";
    // The second notice for the same root must add neither a tab nor a client, so the log stays at
    // two lines.
    manager->GetExistsCD().OnExistsCD(true, root);
    manager->GetExistsCD().OnExistsCD(true, root);
    EXPECT_EQ(ui->log, (std::vector<std::string>{"cd CD-ROM " + root, "refresh"}));
    EXPECT_EQ(manager->GetClientManager().GetCount(), 1u);
    // A removed volume that has no tab causes neither a delete nor a refresh.
    manager->GetExistsCD().OnExistsCD(false, "/not/a/tab/");
    EXPECT_EQ(ui->log.size(), 2u);
    manager->GetExistsCD().OnExistsCD(false, root);
    EXPECT_EQ(ui->log.back(), "refresh");
    // The tab is deleted before the refresh, and its client goes with it, which brings the count
    // back to 0.
    EXPECT_EQ(ui->log[2], "delete");
    EXPECT_EQ(manager->GetClientManager().GetCount(), 0u);

    // The disc watcher itself, on the fake volume listing.
    ui->log.clear();
    // Here the notice is not called by hand: the watcher has to find the new root in the drive
    // list within 5 s and open the same tab.
    drives->roots = {root};
    clock.Advance(5000);
    EXPECT_EQ(ui->log, (std::vector<std::string>{"cd CD-ROM " + root, "refresh"}));

    ui->log.clear();
    // The new manager has a frame of its own without tabs. In this mode a repeated notice is not
    // filtered out, so the same root gives two tabs and two refreshes.
    auto qz = Start("QZ");
    qz->GetExistsCD().OnExistsCD(true, root);
    qz->GetExistsCD().OnExistsCD(true, root);
    EXPECT_EQ(ui->log, (std::vector<std::string>{"qzcd CD-ROM " + root, "refresh", "qzcd CD-ROM " + root, "refresh"}));
}

TEST_F(SourceManagerTest, RemoteSettingsGiveTheServerList) {
    struct Case {
        const char* settings;
        int dialogResult;
        const char* dateFrom;  // "dd/mm/yyyy hh:nn" of the main server
    };
    // A positive Interval counts months back from 31 May 2026, with the day cut to the month's
    // length: 3 months give 28 February 2026 and 15 give 28 February 2025. With Interval 0 or
    // absent the Date entry is used, at midnight if it has no time. A date that cannot be read
    // becomes the zero date, printed as 30/12/1899.
    const Case cases[] = {
        {"Interval=3\r\n", 1, "28/02/2026 08:30"},
        {"Interval=15\r\n", 2, "28/02/2025 08:30"},
        {"Interval=0\r\nDate=02/03/2004 10:15\r\n", 1, "02/03/2004 10:15"},
        {"Date=02/03/2004\r\n", 1, "02/03/2004 00:00"},
        {"Date=2004-03-02\r\n", 1, "30/12/1899 00:00"},  // unreadable: the default
    };
    for (const Case& c : cases) {
        TempDir dir;
        CurrentDirScope here(dir.path());
        // The case's settings go in before the first server's section header, so they belong to
        // the main section and affect only servers[0].
        writeText(dir / "VIVAVUvudur.ini",
                  std::string("[Vivavuvudur]\r\nIPAddress=127.0.0.211\r\nCountPylaxonServer=2\r\n") + c.settings +
                      "[PylaxonServer1]\r\nIPAddress=127.0.0.212\r\nDateFrom=01/01/2001\r\nDateTo=31/12/2001 23:00\r\n"
                      "Message=old\r\n[PylaxonServer2]\r\nIPAddress=127.0.0.213\r\nDateTo=garbage\r\n");
        ui->log.clear();
        // Stays on for the rest of the test; the two blocks after the loop rely on it and set just
        // the result or the error.
        ui->withDialog = true;
        ui->dialogResult = c.dialogResult;
        auto manager = Start();
        const auto& servers = manager->GetServerList();
        // The main server comes first, followed by the two numbered sections.
        ASSERT_EQ(servers.size(), 3u) << c.settings;
        EXPECT_EQ(platform::formatDateTime("dd/mm/yyyy hh:nn", servers[0].DateFrom), c.dateFrom) << c.settings;
        EXPECT_EQ(platform::formatDateTime("dd/mm/yyyy hh:nn", servers[0].DateTo), "31/05/2026 08:30");
        EXPECT_EQ(servers[1].IPAddress, "127.0.0.212");
        EXPECT_EQ(platform::formatDateTime("dd/mm/yyyy hh:nn", servers[1].DateTo), "31/12/2001 23:00");
        EXPECT_EQ(servers[1].Message, "old");
        // An unreadable end date falls back to the current time, unlike an unreadable start date,
        // which falls back to the zero date.
        EXPECT_EQ(platform::formatDateTime("dd/mm/yyyy", servers[2].DateTo), "31/05/2026") << "unreadable: now";
        // One tab per server, in list order. They carry -1 because a remote tab is opened before
        // there is a client for it.
        EXPECT_EQ(ui->log, (std::vector<std::string>{"remote Remote DB 127.0.0.211 -1", "remote Remote DB 127.0.0.212 -1",
                                                     "remote Remote DB 127.0.0.213 -1"}));
        // Starts at a value other than -1, so the check proves that the callback wrote to it.
        int32_t id = 5;
        ui->frame->OnConnectServer(1, id);
        EXPECT_EQ(id, -1) << "no remote client yet";
    }
    {
        // A broken count is bounded by the one reader of the file.
        TempDir dir;
        CurrentDirScope here(dir.path());
        writeText(dir / "VIVAVUvudur.ini", "[Vivavuvudur]\r\nIPAddress=127.0.0.211\r\nCountPylaxonServer=2000000000\r\n");
        ui->dialogResult = 2;
        // The main server is counted on top of the limit, hence the 1. The temporary manager lives
        // until the end of the statement, long enough for the size to be read.
        EXPECT_EQ(Start()->GetServerList().size(), 1u + ClientSettingsFile::kMostServers);
    }
    ui->log.clear();
    ui->dialogError = "no settings";
    TempDir dir;
    CurrentDirScope here(dir.path());
    auto manager = Start();
    EXPECT_TRUE(manager->GetServerList().empty());
    EXPECT_TRUE(ui->log.empty()) << "a dialog that cannot load: no remote source";
}

TEST_F(SourceManagerTest, ALoaderComesWithExistingRequestAndSeriesFolders) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    const std::string table = (dir / "LocalDB.ini").string();
    // The database file and the request folder are both in place before the first start, so the
    // absent series folder is the one reason left for having no loader.
    ASSERT_TRUE(CreateLocalDBFile(table));
    std::filesystem::create_directories(dir / "requests");
    const std::string settings = "[LocalDB]\r\nLocalDBPath=" + table + "\r\nSeriesPath=" + (dir / "series").string() +
                                 "\r\n[CopyFilesToLocalDB]\r\nRequestFolder=" + (dir / "requests").string() + "\r\n";
    writeText(dir / "VIVAVUvudur.ini", settings);
    EXPECT_EQ(Start()->GetLocalDBLoader(), nullptr) << "the series root is missing";

    std::filesystem::create_directories(dir / "series");
    auto manager = Start();
    TLocalDBLoader* loader = manager->GetLocalDBLoader();
    ASSERT_NE(loader, nullptr);
    // The settings name both folders without a final slash; the manager adds it, and code that
    // appends file names can count on it.
    EXPECT_EQ(loader->GetRequestFolder(), (dir / "requests").string() + "/");
    EXPECT_EQ(loader->GetRecordLoading().SeriesRoot, (dir / "series").string() + "/");
    EXPECT_TRUE(loader->FScanTimer.Enabled());
    EXPECT_EQ(loader->FScanTimer.Interval(), 1000);
    // The first look comes after 1 s. As it finds no request, the timer moves to the slower
    // interval of 20 s.
    clock.Advance(1000);
    EXPECT_EQ(loader->FScanTimer.Interval(), 20000) << "an empty request folder: the next look in 20 s";
}

TEST_F(SourceManagerTest, LocalDatabaseTabAndItsQueries) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    // The db folder does not exist yet, so the first manager has to report the path in its status,
    // open no tab and create nothing in its place.
    const std::string table = (dir / "db" / "LocalDB.ini").string();
    writeText(dir / "VIVAVUvudur.ini", "[LocalDB]\r\nLocalDBPath=" + table + "\r\n");
    auto missing = Start();
    EXPECT_EQ(missing->GetStatus(), "Not exists " + table);
    EXPECT_FALSE(missing->IsLocalDBPresent());
    EXPECT_TRUE(ui->log.empty());

    std::filesystem::create_directories(dir / "db");
    ASSERT_TRUE(CreateLocalDBFile(table));
    auto manager = Start();
    EXPECT_EQ(manager->GetStatus(), "");
    EXPECT_TRUE(manager->IsLocalDBPresent());
    EXPECT_EQ(manager->GetLocalDBLoader(), nullptr) << "no request folder, no loader";
    // The result is the folder that holds the database file, with a final slash, rather than a
    // drive.
    EXPECT_EQ(manager->GetLocalDBDrive(), (dir / "db").string() + "/");
    ASSERT_EQ(ui->log, std::vector<std::string>{"localdb Local DB " + table});
    NUV_dicom::TeqFiltersContainer filters("");
    // The tab's stored client id tells the manager which source to ask, and 77 comes back with the
    // answer. The frame is that of the second manager, since its start replaced the pointer.
    ui->frame->OnQuery(77, filters, static_cast<uint32_t>(ui->frame->tabs[0].second));
    EXPECT_EQ(ui->log.size(), 1u) << "never inside the request";
    // The answer arrives from a timer, not from within OnQuery, so a caller is not re-entered
    // while it is still asking. The new database has no patients, hence the 0.
    clock.Advance(50);
    EXPECT_EQ(ui->log.back(), "list 77 0");

    // Burn answers.
    std::string empty, text = "Queued as 5";
    // An empty message means success and is replaced by a fixed text; a message with text is shown
    // as it is.
    manager->GetClientManager().OnMessage(1, empty);
    manager->GetClientManager().OnMessage(1, text);
    EXPECT_EQ(ui->log[ui->log.size() - 2], "dialog [CD Burning - Queued Successfully ]");
    EXPECT_EQ(ui->log.back(), "dialog [Queued as 5]");
}

TEST_F(SourceManagerTest, QZModeMakesTheLocalDatabaseFolders) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    const std::string table = (dir / "LocalDB.ini").string();
    // This mode reads WorkStation.ini instead of the settings file of the other tests. Joining an
    // empty last part gives each folder a trailing separator.
    writeText(dir / "WorkStation.ini", "[LocalDB]\r\nLocalDBPath=" + table + "\r\nLoaderPath=" +
                                           (dir / "loader" / "").string() + "\r\nSeriesPath=" +
                                           (dir / "series" / "").string() +
                                           "\r\n[CopyFilesToLocalDB]\r\nRequestFolder=" +
                                           (dir / "request" / "").string() + "\r\n");
    auto manager = Start("QZ");
    // Nothing but the settings file was there before the start: the three folders and the database
    // file, filled from the template, are made by the manager. The other mode merely reports a
    // missing database.
    for (const char* folder : {"loader", "series", "request"}) EXPECT_TRUE(std::filesystem::is_directory(dir / folder));
    EXPECT_EQ(testsupport::readText(table), LocalDBTemplate());
    EXPECT_EQ(ui->log, std::vector<std::string>{"qzlocaldb Local DB " + table});
}

TEST_F(SourceManagerTest, BrowserWindowIsPlacedOnTheDisplayArea) {
    TempDir dir;
    CurrentDirScope here(dir.path());
    auto manager = Start();
    QWidget& window = manager->GetWindow();
    EXPECT_EQ(window.width(), 532);
    EXPECT_EQ(window.height(), 627);
    // Centred across the area: 100 + (1280 - 532) / 2 = 474. Vertically it is a fixed 121 below
    // the top edge, so y is 171 and does not depend on the area's height.
    EXPECT_EQ(window.x(), 100 + (1280 - 532) / 2);
    EXPECT_EQ(window.y(), 50 + 121);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    manager->ShowPreselect();
    EXPECT_TRUE(window.isVisible());
    // Closing from the frame hides the window; the manager and its window live on.
    ui->frame->OnClose();
    EXPECT_FALSE(window.isVisible());
}

// Records the preparations the browser's actions start.
struct PreparingManager : TeqSourceDicomFileManager {
    std::vector<std::string> log;
    PreparingManager() {
        // Takes the place of the real preparation, so no source is read and the arguments can be
        // checked. The lambda holds this, so the object must stay where it was built.
        GetViewActions().SetPreparationStart([this](const SeriesList& series, int slot, bool mpr, bool view) {
            log.push_back("prepare " + std::to_string(series.size()) + " " + std::to_string(slot) +
                          (mpr ? " mpr" : "") + (view ? " view" : " localizer"));
        });
    }
    void Before() { log.push_back("before"); }
    void Matrix(int slot) { log.push_back("matrix " + std::to_string(slot)); }
    void ClearLocalizer() { log.push_back("clear localizer"); }
};

// Records the edit and delete requests a client gets.
struct EditingClient : TojClientBasis {
    std::vector<std::string>* log;
    explicit EditingClient(std::vector<std::string>* l) : log(l) {}
    // Each name gets a leading space, so the result can be appended directly to a word such as
    // "edit 77".
    static std::string Names(const FileNames& files) {
        std::string joined;
        for (const std::string& name : files) joined += " " + name;
        return joined;
    }
    void EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                    const NUV_dicom::TeqFiltersContainer&, NUV_dicom::TurBufferObject& route) override {
        log->push_back("edit " + std::to_string(tag) + Names(*files) + " " + edit.PatientName + " route " +
                       std::to_string(route.Size()));
    }
    void DeleteSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqFiltersContainer&,
                      NUV_dicom::TurBufferObject& route) override {
        log->push_back("delete " + std::to_string(tag) + Names(*files) + " route " + std::to_string(route.Size()));
    }
};

TEST_F(SourceManagerTest, TheBrowsersActionsReachTheirHandlers) {
    TempDir dir;
    CurrentDirScope scope(dir.path());
    // Initialization is not called: the frame used below is already there once the manager is
    // constructed, and no source is wanted.
    PreparingManager manager;
    manager.OnBeforeSendToView.Set<&PreparingManager::Before>(&manager);
    manager.OnSetMatrix.Set<&PreparingManager::Matrix>(&manager);
    manager.OnClearLocalizer.Set<&PreparingManager::ClearLocalizer>(&manager);
    PatientListPtr list = List(1, {"CT", "CT"});
    NUV_dicom::TeqStudyContainerNode& study = *list->Patients[0]->Studies[0];
    // One folder ends in a slash and the other does not; both must be reduced to their last part
    // as the name sent to the client.
    study.Series[0]->Folder = "/data/set/2601011200000/";
    study.Series[1]->Folder = "/data/set/2601011200001";
    // The first series' route, its client id at the end.
    auto route = std::make_unique<NUV_dicom::TurBufferObject>();
    // Twelve bytes, of which the last four are the client id. The client has to receive the
    // remaining 8, which is what "route 8" in the requests shows.
    route->SetBuffer(12);
    study.Series[0]->SetBufferObject(std::move(route));
    const SeriesList series{study.Series[0].get(), study.Series[1].get()};

    // The order is part of the check: the viewer is told first, then the matrix is set or the
    // localizer cleared, and the preparation starts last.
    ui->frame->OnSendToView(series, 2, true);
    ui->frame->OnSendToLocalizer(series, 3);
    EXPECT_EQ(manager.log, (std::vector<std::string>{"before", "matrix 2", "prepare 2 2 mpr view", "before",
                                                     "clear localizer", "prepare 2 3 localizer"}));

    std::vector<std::string> requests;
    const int32_t id = manager.GetClientManager().AddClient(std::make_unique<EditingClient>(&requests));
    NUV_dicom::TeqEditContainer values;
    values.PatientName = "DOE^JANE";
    NUV_dicom::TeqFiltersContainer filters("");
    ui->frame->OnEdit(series, &values, filters, 77, id);
    ui->frame->OnDelete(series, filters, 78, id);
    // An id without a client is dropped silently, so the expected requests end with tag 78.
    ui->frame->OnDelete(series, filters, 79, id + 1);  // no such client
    EXPECT_EQ(requests, (std::vector<std::string>{"edit 77 2601011200000 2601011200001 DOE^JANE route 8",
                                                  "delete 78 2601011200000 2601011200001 route 8"}));
    // The series keeps its own route.
    EXPECT_EQ(study.Series[0]->GetBufferObject()->Size(), 12u);
}

// What a server gets for an edit of two patients' series: one request per
// patient, each with its own patient values (the real ID, the birth date as
// a DICOM date) and the one value the user changed.
TEST_F(SourceManagerTest, AnEditOfSeveralPatientsSendsEachItsOwnValues) {
    TempDir dir;
    CurrentDirScope scope(dir.path());
    TeqSourceDicomFileManager manager;
    PatientListPtr list = List(2, {"CT", "MR"});
    const char* ids[] = {"crlab", "642341"};
    for (int p = 0; p < 2; ++p) {
        auto& patient = *list->Patients[size_t(p)];
        patient.SetField(NUV_dicom::TeqPatientContainer::PatientID, ids[p]);
        patient.SetField(NUV_dicom::TeqPatientContainer::PatientName, p ? "ROE^JANE" : "DOE^JOHN");
        // The stored form is day/month/year, so 01/02/1950 has to go out as 19500201. The other
        // patient has no birth date, and that must stay empty.
        patient.SetField(NUV_dicom::TeqPatientContainer::BirthDate, p ? "01/02/1950" : "");
        // The first digit is the patient and the second the series, so "10" in a request is the
        // second patient's first series and a mix-up is visible.
        for (size_t i = 0; i < 2; ++i)
            patient.Studies[0]->Series[i]->Folder = "/s/" + std::to_string(p) + std::to_string(i) + "/";
    }
    SeriesList series;
    for (auto& patient : list->Patients)
        for (auto& each : patient->Studies[0]->Series) series.push_back(each.get());

    struct Client : TojClientBasis {
        std::vector<std::string> log;
        void EditSeries(uint32_t, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                        const NUV_dicom::TeqFiltersContainer&, NUV_dicom::TurBufferObject&) override {
            std::string line = EditingClient::Names(*files);
            for (int i = 0; i < edit.GetCountFields(); ++i) line += " [" + *edit.GetField(i) + "]";
            log.push_back(line);
        }
    };
    auto owned = std::make_unique<Client>();
    // Ownership passes to the client manager in the next step; this pointer is kept to read the
    // log and is valid while the manager holds the client.
    Client* client = owned.get();
    const int32_t id = manager.GetClientManager().AddClient(std::move(owned));
    NUV_dicom::TeqEditContainer values;  // as the form leaves it for two patients
    values.StudyDescription = "Both";
    // One bit per field. With this bit alone set, the study description comes from the form and
    // the empty name and ID in it must not overwrite the patients' own.
    values.Changed = 1u << NUV_dicom::TeqEditContainer::StudyDescriptionField;
    NUV_dicom::TeqFiltersContainer filters("");
    ui->frame->OnEdit(series, &values, filters, 5, id);
    EXPECT_EQ(client->log, (std::vector<std::string>{" 00 01 [DOE^JOHN] [crlab] [] [] [] [] [Both]",
                                                     " 10 11 [ROE^JANE] [642341] [19500201] [] [] [] [Both]"}));
}

}  // namespace

// The view and other actions of the browser's buttons.

namespace {

// Ends the route of both fixture series, so it has to be the id under which the file client can be
// found.
constexpr uint32_t kActionClient = 55;

// What the source manager tells the viewer manager of a view action.
struct ViewerRecorder {
    std::vector<std::string> log;
    viewer::TyxRecordList records;
    TeqSourceDicomFileManager* manager = nullptr;

    // The callbacks keep a pointer to this recorder, so it must outlive the manager's last call to
    // them.
    void Bind(TeqSourceDicomFileManager& m) {
        manager = &m;
        m.OnBeforeSendToView.Set<&ViewerRecorder::FBefore>(this);
        m.OnSetMatrix.Set<&ViewerRecorder::FMatrix>(this);
        m.OnClearLocalizer.Set<&ViewerRecorder::FClear>(this);
        m.OnSendToView.Set<&ViewerRecorder::FView>(this);
        m.OnSendToLocalizer.Set<&ViewerRecorder::FLocalizer>(this);
        m.OnSendToLocalDB.Set<&ViewerRecorder::FLocalDB>(this);
    }
    void FBefore() { log.push_back("before"); }
    void FMatrix(int n) {
        // The title and visibility are read at this very moment, which proves that the form is
        // already on screen before the preparation delivers anything.
        widgets::TfmLoadingMPR* form = manager->GetLoadingForm();
        log.push_back("matrix " + std::to_string(n) +
                      (form ? " " + form->windowTitle().toStdString() + (form->isVisible() ? " shown" : "") : ""));
    }
    void FClear() { log.push_back("clear"); }
    void FView(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient, viewer::TyxRecordList& list, int n,
               bool mpr) {
        log.push_back("view " + std::to_string(list.size()) + " " + std::to_string(n) + (mpr ? " mpr" : "") +
                      (patient ? " patient" : ""));
        // Takes the records over from the manager's list, so that the test can look at them after
        // the action has ended.
        records = std::move(list);
    }
    void FLocalizer(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>&, viewer::TyxRecordList& list, int n) {
        log.push_back("localizer " + std::to_string(list.size()) + " " + std::to_string(n));
    }
    void FLocalDB(const SeriesList& series) { log.push_back("localdb " + std::to_string(series.size())); }
};

// A source manager without sources but a fake client that serves a series
// of two images in "/s/A/" (and a second series in "/s/B/").
class SourceActionTest : public SourceManagerTest {
protected:
    void SetUp() override {
        SourceManagerTest::SetUp();
        // Set before the manager is made, so that it finds a loading form when it asks for one.
        ui->withLoadingForm = true;
        manager = std::make_unique<TeqSourceDicomFileManager>();
        manager->Initialization("Pylaxon");  // in an empty folder: no source of its own
        auto made = std::make_unique<sourcestest::FakeFileClient>(kActionClient);
        client = made.get();
        manager->GetClientManager().AddClient(std::move(made));
        recorder.Bind(*manager);
        study = patient.AddStudy(std::make_unique<NUV_dicom::TeqStudyContainerNode>());
        for (const char* folder : {"/s/A/", "/s/B/"}) {
            auto* series = study->AddSeries(std::make_unique<NUV_dicom::TeqSeriesContainerNode>(2, 0));
            series->SetField(NUV_dicom::TeqSeriesContainer::SeriesInstanceUID, folder);
            series->Folder = folder;
            series->SetBufferObject(sourcestest::FakeFileClient::Route(kActionClient));
            // The earlier route is still attached while its first four bytes are copied behind
            // these, and is replaced afterwards. The result starts with bytes of the series' own
            // and ends with the client id.
            auto route = sourcestest::FakeFileClient::Route(0xABCD);  // the route of this series alone
            route->Append(4, series->GetBufferObject()->Buffer());
            series->SetBufferObject(std::move(route));
            selection.push_back(series);
            // The index file is simply the encoded records one after the other, here two for each
            // folder.
            std::string index;
            for (const char* name : {"IM1", "IM2"}) {
                NUV_dicom::TeqDICOMFileInfo record;
                record.FileName = name;
                const auto bytes = NUV_dicom::TeqDICOMFileWriteRead::EncodeRecord(record);
                index.append(bytes.begin(), bytes.end());
            }
            client->Files[std::string(folder) + "StatInfo.dat"] = index;
        }
    }
    void TearDown() override {
        // The manager has to go first. Members are destroyed in reverse order, so without this
        // line the recorder and the patient would vanish while the manager could still refer to
        // them.
        manager.reset();
        SourceManagerTest::TearDown();
    }

    TempDir dir;
    CurrentDirScope here{dir.path()};
    std::unique_ptr<TeqSourceDicomFileManager> manager;
    sourcestest::FakeFileClient* client = nullptr;
    ViewerRecorder recorder;
    // Owns the study and the series; study and selection only point into it.
    NUV_dicom::TeqPatientContainerNode patient;
    NUV_dicom::TeqStudyContainerNode* study = nullptr;
    SeriesList selection;
    platform::RecordedMessages messages;
};

}  // namespace

TEST_F(SourceActionTest, MPRShowsItsLoadingFormBeforeThePreparationAndSendsThePreparedSeries) {
    // The expected "view 2 3 mpr patient" reads as two image records, slot 3, MPR on and a patient
    // handed over. That the second action is ignored shows in the single "before".
    ui->frame->OnSendToView({selection[0]}, 3, true);
    clock.Advance(50);
    // A second view action while the first is prepared is ignored.
    ui->frame->OnSendToLocalizer({selection[1]}, 1);
    // Preparation proceeds in timer steps, so the clock is moved in small pieces; ten of them
    // leave ample room for two images.
    for (int i = 0; i < 10; ++i) clock.Advance(50);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"before", "matrix 3 MPR shown", "view 2 3 mpr patient"}));
    EXPECT_EQ(client->Log.front(), "file /s/A/StatInfo.dat");
    EXPECT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(manager->GetPreparator(), nullptr);
    EXPECT_EQ(manager->GetLoadingForm()->GetProgressBar()->maximum(), 2);

    // The next action works; the localizer reads no lung CAD file.
    recorder.log.clear();
    client->Log.clear();
    ui->frame->OnSendToLocalizer({selection[1]}, 2);
    for (int i = 0; i < 10; ++i) clock.Advance(50);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"before", "clear", "localizer 2 2"}));
    // After the index, only the first image's information is asked for, and no other file.
    EXPECT_EQ(client->Log, (std::vector<std::string>{"file /s/B/StatInfo.dat", "info /s/B/IM1"}));
}

TEST_F(SourceActionTest, AFailedPreparationTellsTheUserAndTheNextViewWorks) {
    // Ten bytes are less than one record, so the index yields no images and the preparation fails.
    client->Files["/s/A/StatInfo.dat"].resize(10);  // a cut record: none left
    // Any cursor but the default will do: finding the default afterwards proves that the failure
    // path has reset it.
    platform::SetScreenCursor(14);
    ui->frame->OnSendToView({selection[0]}, 1, false);
    for (int i = 0; i < 10; ++i) clock.Advance(50);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("/s/A/"), std::string::npos);
    EXPECT_FALSE(manager->GetLoadingForm()->isVisible());
    EXPECT_EQ(platform::ScreenCursor(), platform::kDefaultCursor);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"before", "matrix 1 View shown"}));

    // The same manager must accept a new action, so the failed preparation may not linger as one
    // still running. The message count stays at 1.
    ui->frame->OnSendToView({selection[1]}, 1, false);
    for (int i = 0; i < 10; ++i) clock.Advance(50);
    EXPECT_EQ(recorder.log.back(), "view 2 1 patient");
    EXPECT_EQ(messages.messages.size(), 1u);
}

// A source that never answers, or a series of a server the remote client
// does not know (the request is not even sent), ends the preparation after
// the read time-out: a message naming the series, the loading form hidden,
// and the next View works.
TEST_F(SourceActionTest, APreparationWithoutAnswerEndsAfterTheReadTimeOut) {
    fakeserver::FakeRemoteServer server;
    ASSERT_TRUE(server.listening());
    auto remote = std::make_unique<TojNUVClient>(1000, 5000);
    ASSERT_EQ(remote->Connect(server.port(), "", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "doctor", "pw"),
              "");
    // The client has to be added before the route is built, because the route ends in the id it
    // receives here.
    const uint32_t remoteId = uint32_t(manager->GetClientManager().AddClient(std::move(remote)));
    auto* elsewhere = study->AddSeries(std::make_unique<NUV_dicom::TeqSeriesContainerNode>(2, 0));
    elsewhere->Folder = "/remote/C/";
    fakeserver::BodyBuilder hop;  // a hop to 127.0.0.9, which is not one of the client's servers
    hop.word(server.port()).raw({127, 0, 0, 9});
    auto route = std::make_unique<NUV_dicom::TurBufferObject>();
    route->Append(uint32_t(hop.bytes().size()), hop.bytes().data());
    route->Append(sizeof remoteId, &remoteId);
    elsewhere->SetBufferObject(std::move(route));

    struct Case {
        const char* name;
        NUV_dicom::TeqSeriesContainerNode* series;
        const char* folder;
    };
    const Case cases[] = {{"silent source", selection[0], "/s/A/"}, {"unknown server", elsewhere, "/remote/C/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        recorder.log.clear();
        // Matters for the first case only; the second series is routed to the remote client, which
        // refuses the hop by itself.
        client->Mode = sourcestest::FakeFileClient::Answer::Silent;
        ui->frame->OnSendToView({c.series}, 1, false);
        // One millisecond short of the limit nothing may have happened yet; the next one must
        // bring the message, hide the form and restore the cursor.
        clock.Advance(NUV_dicom::kDefaultBuffersTimeOutResponce - 1);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_TRUE(manager->GetLoadingForm()->isVisible());
        clock.Advance(1);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_NE(messages.messages[0].text.find(std::string("\"") + c.folder + "\""), std::string::npos)
            << messages.messages[0].text;
        EXPECT_FALSE(manager->GetLoadingForm()->isVisible());
        EXPECT_EQ(platform::ScreenCursor(), platform::kDefaultCursor);

        // The file client answers again, so the view of the other series shows that the time-out
        // left the manager usable.
        client->Mode = sourcestest::FakeFileClient::Answer::Whole;
        ui->frame->OnSendToView({selection[1]}, 1, false);
        for (int i = 0; i < 10; ++i) clock.Advance(50);
        EXPECT_EQ(recorder.log.back(), "view 2 1 patient");
        EXPECT_EQ(messages.messages.size(), 1u);
    }
    EXPECT_TRUE(server.requests().empty()) << "a series of an unknown server was asked for";
}

TEST_F(SourceActionTest, UploadAndStoreLocal) {
    // An empty selection is answered with a message, not with a request.
    ui->frame->OnBackupUpLoading({});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "SDFM FOnBackupUpLoading");

    // One byte below 1 GiB, 1073741823, is refused, and adding one byte reaches the limit and is
    // accepted. The lambda reads the variable by reference, so changing it is enough.
    int64_t free = (int64_t(1) << 30) - 1;
    manager->SetDiskFree([&](const std::string&) { return free; });
    ui->frame->OnSendToLocalDB(selection);
    EXPECT_EQ(ui->log.back(), "dialog [Insufficient Disk Space. Please delete unnecessary records.]");
    // The disk space is checked before the sources are asked, so a refusal costs no request.
    EXPECT_TRUE(client->Log.empty());
    free += 1;
    ui->frame->OnSendToLocalDB(selection);
    ASSERT_EQ(ui->log.size(), 1u) << ui->log.back();
    for (int i = 0; i < 4; ++i) clock.Advance(50);
    // The index of each series is read in turn, giving two file entries for each. The fixture has
    // no local database, so the action ends with the dialog checked last.
    EXPECT_EQ(client->Log, (std::vector<std::string>{"file /s/A/StatInfo.dat", "file /s/B/StatInfo.dat"}));
    EXPECT_EQ(selection[1]->FileInfos.size(), 2u);
    EXPECT_EQ(ui->log.back(), "dialog [Local DB not exists.]");
}

// Store Local from a source that never answers ends after the read time-out
// with a message naming the series, and the next Store Local works.
TEST_F(SourceActionTest, AStoreLocalWithoutAnswerEndsAfterTheReadTimeOut) {
    // 2 GiB is above the limit tried in the previous test, so the store goes on to ask the source.
    manager->SetDiskFree([&](const std::string&) { return int64_t(1) << 31; });
    client->Mode = sourcestest::FakeFileClient::Answer::Silent;
    ui->frame->OnSendToLocalDB(selection);
    clock.Advance(NUV_dicom::kDefaultBuffersTimeOutResponce - 1);
    EXPECT_TRUE(messages.messages.empty());
    clock.Advance(1);
    ASSERT_EQ(messages.messages.size(), 1u);
    // Two series are selected, and the message names the first, the one whose index was being
    // waited for.
    EXPECT_NE(messages.messages[0].text.find("\"/s/A/\""), std::string::npos) << messages.messages[0].text;

    client->Mode = sourcestest::FakeFileClient::Answer::Whole;
    // Clears what the silent attempt may have logged, so the comparison below covers the second
    // store alone.
    client->Log.clear();
    ui->frame->OnSendToLocalDB(selection);
    for (int i = 0; i < 4; ++i) clock.Advance(50);
    EXPECT_EQ(client->Log, (std::vector<std::string>{"file /s/A/StatInfo.dat", "file /s/B/StatInfo.dat"}));
    EXPECT_EQ(ui->log.back(), "dialog [Local DB not exists.]");
}
