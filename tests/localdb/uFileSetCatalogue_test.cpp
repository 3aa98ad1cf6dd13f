// The local database over the program's own catalogue: a dropped series
// becomes a series folder whose file set DCMTK and dicomtool read, and a
// second copy is merged into one.
#include "localdb/uFileSetCatalogue.h"

#include <gtest/gtest.h>

#include "LocalDBTestSupport.h"
#include "platform/Timer.h"
#include "localdb/uLocalDBLoader.h"

using namespace localdbtest;
using testsupport::run;
using testsupport::shellQuote;

namespace {

std::vector<std::string> Ids(const std::string& path) {
    sources::TeqIniDataSet table;
    table.Open(path);
    std::vector<std::string> ids;
    for (table.First(); table.GetRecNo() < table.GetRecordCount(); table.Next()) ids.push_back(table.FieldByName("ID"));
    return ids;
}

TEST(TojFileSetCatalogue, ADroppedSeriesBecomesAFileSetAndASecondCopyIsMerged) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_TOOL("dcmdump");
    platform::ManualClock timers;
    Database db;
    FileSetCatalogueScope catalogue;
    sources::TLocalDBLoader loader;
    ASSERT_TRUE(loader.Initialization(db.requests, db.table, db.root));
    int ms = 7;
    loader.GetRecordLoading().Clock = [&] { return At(ms); };

    WriteSeries(db.requests + "REQ1", "P1", "1.2.3", "1.2.3.4", 3);
    testsupport::writeText(db.requests + "REQ1.0", "");
    loader.Scan();
    std::vector<std::string> ids = Ids(db.table);
    ASSERT_EQ(ids.size(), 1u) << db.Log();
    EXPECT_FALSE(fs::exists(db.requests + "REQ1"));
    const std::string folder = db.root + ids[0] + "/";
    const auto dump = run("dcmdump " + shellQuote(folder + "DICOMDIR") + " 2>&1");
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_EQ(dump.output.find("E: "), std::string::npos) << dump.output;
    const auto records = run(shellQuote(testsupport::dicomtool()) + " statinfo " + shellQuote(folder + "StatInfo.dat"));
    EXPECT_NE(records.output.find("records\t3"), std::string::npos) << records.output;

    ms = 9;
    WriteSeries(db.requests + "REQ2", "P1", "1.2.3", "1.2.3.4", 4);
    testsupport::writeText(db.requests + "REQ2.0", "");
    loader.Scan();
    ids = Ids(db.table);
    ASSERT_EQ(ids.size(), 1u) << db.Log();
    EXPECT_FALSE(fs::exists(folder)) << "the old copy goes once the new record is in";
    const auto merged = run(shellQuote(testsupport::dicomtool()) + " statinfo " +
                            shellQuote(db.root + ids[0] + "/StatInfo.dat"));
    EXPECT_NE(merged.output.find("records\t4"), std::string::npos) << merged.output;
}

TEST(TojFileSetCatalogue, AFolderWithoutDicomFilesIsAnError) {
    testsupport::TempDir dir;
    testsupport::writeText(dir / "note.txt", "no image");
    NUV_dicom::TeqPatientList list(NUV_dicom::kListFileInfosAndOtherFiles);
    EXPECT_NE(sources::TojFileSetCatalogue().Catalogue(dir.path().string() + "/", "", true, list), "");
    EXPECT_TRUE(list.Patients.empty());
    EXPECT_FALSE(fs::exists(dir / "DICOMDIR"));
}

}  // namespace
