#include "localdb/uLocalDBLoader.h"

#include <gtest/gtest.h>

#include "LocalDBTestSupport.h"
#include "platform/Timer.h"

using namespace localdbtest;
using sources::TLocalDBLoader;
using testsupport::readText;
using testsupport::writeText;

namespace {

// A loader over the scratch database, its clock fixed to one millisecond.
struct Fixture {
    platform::ManualClock timers;
    Database db;
    CatalogueScope catalogue;
    TLocalDBLoader loader;
    int requestsDone = 0;
    std::vector<std::string> added;

    Fixture() {
        EXPECT_TRUE(loader.Initialization(db.requests, db.table, db.root));
        loader.GetRecordLoading().Clock = [] { return At(7); };
        loader.GetRecordLoading().GetWorkLog().Clock = [] { return At(7); };
        loader.OnRequestDone.Set<&Fixture::Done>(this);
        loader.OnSeriesAdded.Set<&Fixture::Added>(this);
    }
    void Done() { ++requestsDone; }
    void Added(const std::string& name) { added.push_back(name); }
    void Drop(const std::string& name, const std::string& requestFile = "") {
        writeText(db.requests + name + ".0", requestFile);
    }
    // One tick of the scan timer.
    void Tick() {
        loader.FScanTimer.SetInterval(1000);
        loader.FScanTimer.SetEnabled(true);
        timers.Advance(1000);
    }
    std::vector<std::string> Ids() {
        sources::TeqIniDataSet table;
        table.Open(db.table);
        std::vector<std::string> ids;
        for (table.First(); table.GetRecNo() < table.GetRecordCount(); table.Next()) ids.push_back(table.FieldByName("ID"));
        return ids;
    }
    std::string Field(const std::string& id, const std::string& field) {
        sources::TeqIniDataSet table;
        table.Open(db.table);
        table.AddFilter("ID", "=", id);
        table.ApplyFilters();
        return table.GetRecordCount() ? table.FieldByName(field) : "<no record>";
    }
};

TEST(TLocalDBLoader, RequestArrivesAndASecondCopyIsMerged) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Fixture f;
    writeText(f.db.dir / "outside.txt", "keep me");
    WriteSeries(f.db.requests + "REQ1", "P1", "1.2.3", "1.2.3.4", 3);
    f.Drop("REQ1");
    const auto sent = Snapshot(f.db.requests + "REQ1");

    f.Tick();
    ASSERT_EQ(f.requestsDone, 1);
    EXPECT_EQ(f.added, std::vector<std::string>{"Doe^John"});
    EXPECT_FALSE(fs::exists(f.db.requests + "REQ1"));
    EXPECT_FALSE(fs::exists(f.db.requests + "REQ1.0"));
    const auto ids = f.Ids();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], "261217233005007");
    const std::string folder = f.db.root + ids[0] + "/";
    auto stored = Snapshot(folder);
    EXPECT_TRUE(stored.count("DICOMDIR") && stored.count("StatInfo.dat"));
    for (const auto& [name, bytes] : sent) EXPECT_EQ(stored[name], bytes) << name;
    EXPECT_EQ(f.Field(ids[0], "FILE_NAME"), folder + "IMG2");
    EXPECT_EQ(f.Field(ids[0], "PATIENT_ID"), "P1");
    EXPECT_EQ(f.Field(ids[0], "PATIENT_BIRTHDAY"), "02/01/1970");
    EXPECT_EQ(f.Field(ids[0], "STUDY_DATE_TIME"), "05/03/2024 10:11:12");
    EXPECT_EQ(f.Field(ids[0], "SERIES_COUNTFILES"), "3");
    EXPECT_EQ(f.Field(ids[0], "SERIES_COUNTLOCALIZER"), "0");
    EXPECT_EQ(f.Field(ids[0], "VERIFY"), "Notverified");
    EXPECT_EQ(f.Field(ids[0], "RECORD_STATUS"), "0");
    EXPECT_EQ(f.Field(ids[0], "RECORD_DATE_TIME"), "17/12/2026 23:30:05");
    EXPECT_EQ(f.db.Log(), "(Add into LocalDB:) 17/12/2026 23:30:05 Patient ID = P1   Patient = Doe^John   Count Files "
                          "= 3   Modality = OT   Path \r\n(Add into LocalDB:)\t\t = " + folder + "IMG2\r\n");

    // The same series again, with one more image and the status OLD.
    WriteSeries(f.db.requests + "REQ2", "P1", "1.2.3", "1.2.3.4", 4);
    f.Drop("REQ2", "[Loader]\r\nVerify=old\r\n");
    f.loader.GetRecordLoading().Clock = [] { return At(9); };
    f.Tick();
    const auto merged = f.Ids();
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], "261217233005009");
    EXPECT_FALSE(fs::exists(folder)) << "the old copy goes once the new record is in";
    const auto now = Snapshot(f.db.root + merged[0]);
    EXPECT_EQ(now.size(), 6u) << "four images, no double copies, and the file set";
    EXPECT_EQ(f.Field(merged[0], "RECORD_STATUS"), "2");
    EXPECT_EQ(f.Field(merged[0], "MEDIA_ID"), "Backup_old");
    EXPECT_EQ(f.Field(merged[0], "VERIFY"), "NotVerified");
    EXPECT_EQ(readText(f.db.dir / "outside.txt"), "keep me");

    // Idle: nothing more to do, the timer waits 20 s.
    f.Tick();
    EXPECT_EQ(f.requestsDone, 2);
    EXPECT_EQ(f.loader.FScanTimer.Interval(), 20000);
    EXPECT_TRUE(f.loader.FScanTimer.Enabled());
}

TEST(TLocalDBLoader, AFileReachedThroughALinkOutOfTheRequestIsLeft) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Fixture f;
    WriteSeries(f.db.requests + "REQ", "P1", "1.2.3", "1.2.3.4", 2);
    // Another image of the series, elsewhere, reached through a link in the request.
    WriteSeries(f.db.dir / "private", "P1", "1.2.3", "1.2.3.4", 3, "SECRET");
    fs::create_symlink(f.db.dir / "private" / "SECRET3", f.db.requests + "REQ/IMG3");
    f.Drop("REQ");
    f.Tick();
    const auto ids = f.Ids();
    ASSERT_EQ(ids.size(), 1u) << f.db.Log();
    const auto stored = Snapshot(f.db.root + ids[0]);
    EXPECT_TRUE(stored.count("IMG1") && stored.count("IMG2"));
    EXPECT_FALSE(stored.count("IMG3")) << "the linked file was copied";
    EXPECT_NE(f.db.Log().find("IMG3 left"), std::string::npos) << f.db.Log();
    EXPECT_TRUE(fs::exists(f.db.dir / "private" / "SECRET3")) << "what the link led to stays";
    EXPECT_FALSE(fs::exists(f.db.requests + "REQ.0"));
    EXPECT_FALSE(fs::exists(f.db.errors + "LocalDB")) << "nothing set aside through the link";
}

TEST(TLocalDBLoader, RefusedRequestNamesDeleteNothing) {
    Fixture f;
    fs::create_directories(f.db.dir / "elsewhere");
    writeText(f.db.dir / "elsewhere" / "IMG1", "not ours");
    fs::create_symlink(f.db.dir / "elsewhere", f.db.requests + "link");
    fs::create_directories(f.db.requests + "a\\b");
    for (const char* name : {"", "..", "a\\b", "link", "missing"}) f.Drop(name);
    const auto before = Snapshot(f.db.dir.path());

    for (int i = 0; i < 6; ++i) f.Tick();
    auto after = Snapshot(f.db.dir.path());
    for (const auto& [name, bytes] : before)
        if (name.rfind("logs/", 0) != 0) {
            EXPECT_EQ(after[name], bytes) << name;
        }
    EXPECT_TRUE(f.Ids().empty());
    EXPECT_EQ(f.requestsDone, 0);
    const std::string log = f.db.Log();
    for (const char* entry : {"Request .0 refused", "Request ...0 refused", "Request a\\b.0 refused",
                              "Request link.0 refused", "Request missing.0 refused"})
        EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
    EXPECT_EQ(f.loader.FScanTimer.Interval(), 20000) << "each refused request is tried once";
}

TEST(TLocalDBLoader, OldCopyOutsideTheRootIsLeftAlone) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Fixture f;
    WriteSeries(f.db.dir / "foreign", "P1", "1.2.3", "1.2.3.4", 1, "OLD");
    sources::TeqIniDataSet table;
    ASSERT_TRUE(table.Open(f.db.table));
    std::vector<std::string> values(table.GetFieldNames().size());
    auto set = [&](const char* field, const std::string& value) { values[table.FieldIndex(field)] = value; };
    set("ID", "100000000000001");
    set("PATIENT_ID", "P1");
    set("STUDY_UID", "1.2.3");
    set("SERIES_UID", "1.2.3.4");
    set("RECORD_STATUS", "0");
    set("FILE_NAME", (f.db.dir / "foreign" / "OLD1").string());
    ASSERT_TRUE(table.AppendRecord(values));
    const auto foreign = Snapshot(f.db.dir / "foreign");

    WriteSeries(f.db.requests + "REQ", "P1", "1.2.3", "1.2.3.4", 2);
    f.Drop("REQ");
    f.Tick();
    EXPECT_EQ(Snapshot(f.db.dir / "foreign"), foreign);
    const auto ids = f.Ids();
    ASSERT_EQ(ids.size(), 2u) << "the old record stays beside the new one";
    EXPECT_EQ(Snapshot(f.db.root + ids[1]).size(), 4u) << "nothing of the foreign folder was merged";
    EXPECT_NE(f.db.Log().find("(Check LocalDB:) 17/12/2026 23:30:05 Series folder outside the series root"),
              std::string::npos) << f.db.Log();
}

TEST(TLocalDBLoader, FullDiscKeepsTheRequestAndTheOldCopy) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Fixture f;
    WriteSeries(f.db.requests + "REQ1", "P1", "1.2.3", "1.2.3.4", 2);
    f.Drop("REQ1");
    f.Tick();
    ASSERT_EQ(f.Ids().size(), 1u);
    const std::string oldId = f.Ids()[0];
    const auto oldCopy = Snapshot(f.db.root);
    const std::string tableBefore = readText(f.db.table);

    WriteSeries(f.db.requests + "REQ2", "P1", "1.2.3", "1.2.3.4", 3, "BIG", 1);
    f.Drop("REQ2");
    const auto request = Snapshot(f.db.requests + "REQ2");
    f.loader.GetRecordLoading().Clock = [] { return At(8); };
    {
        testsupport::FileSizeLimit full(200);  // smaller than any image
        f.Tick();
    }
    EXPECT_EQ(Snapshot(f.db.requests + "REQ2"), request);
    EXPECT_TRUE(fs::exists(f.db.requests + "REQ2.0"));
    EXPECT_EQ(Snapshot(f.db.root), oldCopy) << "no partial series folder, the old copy untouched";
    EXPECT_EQ(readText(f.db.table), tableBefore);
    // The request is not tried again in this run.
    f.Tick();
    EXPECT_EQ(Snapshot(f.db.requests + "REQ2"), request);
    EXPECT_EQ(f.Ids(), std::vector<std::string>{oldId});

    // The copy into the series root fails the same way: no partial folder.
    {
        testsupport::FileSizeLimit full(200);
        EXPECT_FALSE(f.loader.GetRecordLoading().AddSeries(f.db.requests + "REQ2/", "x"));
    }
    EXPECT_EQ(Snapshot(f.db.root), oldCopy);
    EXPECT_EQ(readText(f.db.table), tableBefore);
    const auto source = Snapshot(f.db.requests + "REQ2");
    for (const auto& [name, bytes] : request) EXPECT_EQ(source.at(name), bytes) << name;
}

TEST(TLocalDBLoader, TwoSeriesInOneMillisecondAndSameNamedFilesInAMerge) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Fixture f;
    WriteSeries(f.db.requests + "REQ1/a", "P1", "1.2.3", "1.2.3.4", 2, "IMG", 0);
    WriteSeries(f.db.requests + "REQ1/b", "P2", "1.2.9", "1.2.9.4", 2, "IMG", 0);
    f.Drop("REQ1");
    f.Tick();
    EXPECT_EQ(f.Ids(), (std::vector<std::string>{"261217233005007", "261217233005008"}));
    EXPECT_EQ(f.added.size(), 2u);

    // Files of the same names and other bytes: both kept.
    WriteSeries(f.db.requests + "REQ2", "P1", "1.2.3", "1.2.3.4", 2, "IMG", 7);
    f.Drop("REQ2");
    f.loader.GetRecordLoading().Clock = [] { return At(20); };
    f.Tick();
    const auto ids = f.Ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], "261217233005020");
    const auto merged = Snapshot(f.db.root + ids[1]);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : merged) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"DICOMDIR", "IMG1", "IMG1_1", "IMG2", "IMG2_1", "StatInfo.dat"}));
    EXPECT_EQ(f.Field(ids[1], "SERIES_COUNTFILES"), "4");
}

}  // namespace
