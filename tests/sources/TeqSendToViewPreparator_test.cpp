#include "sources/TeqSendToViewPreparator.h"

#include <gtest/gtest.h>

#include "catalogue/uDICOMFileWriteRead.h"
#include "platform/Timer.h"
#include "sources/TojClientManager.h"
#include "tests/sources/FakeFileClient.h"
#include "tests/support/TestSupport.h"

using namespace sources;
using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqSeriesContainerNode;
using sourcestest::FakeFileClient;

namespace {

constexpr uint32_t kClient = 31;

// Index-file bytes of records named by the list.
std::string IndexFile(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names) {
        NUV_dicom::TeqDICOMFileInfo record;
        record.FileName = name;
        record.Rows = record.Columns = 8;
        record.InstanceNumber = std::to_string(&name - names.data());
        const std::vector<uint8_t> encoded = NUV_dicom::TeqDICOMFileWriteRead::EncodeRecord(record);
        bytes.append(encoded.begin(), encoded.end());
    }
    return bytes;
}

// A patient of one study with a series per (first record, count) in one
// folder, a fake client and a recorder of the preparator's ends.
class PreparatorTest : public ::testing::Test {
protected:
    PreparatorTest() {
        auto made = std::make_unique<FakeFileClient>(kClient);
        client = made.get();
        clients.AddClient(std::move(made));
        clients.OnFileLoaded.Set<&PreparatorTest::FOwnFile>(this);
        study = patient.AddStudy(std::make_unique<NUV_dicom::TeqStudyContainerNode>());
    }
    TeqSeriesContainerNode* AddSeries(uint32_t first, int32_t count, const std::string& folder = "/d/") {
        TeqSeriesContainerNode* series = study->AddSeries(std::make_unique<TeqSeriesContainerNode>(count, 0));
        series->SetField(TeqSeriesContainer::SeriesInstanceUID, "1.2." + std::to_string(study->Series.size()));
        series->Folder = folder;
        series->FirstRecordIndex = first;
        series->SetBufferObject(FakeFileClient::Route(kClient));
        selection.push_back(series);
        return series;
    }
    // Starts a preparator, lets every answer arrive, returns it.
    std::unique_ptr<TeqSendToViewPreparator> Run(bool view = true, const std::string& mode = "Pylaxon") {
        auto preparator = std::make_unique<TeqSendToViewPreparator>(&clients, mode);
        preparator->OnPrepared.Set<&PreparatorTest::FPrepared>(this);
        preparator->OnFailed.Set<&PreparatorTest::FFailed>(this);
        preparator->Start(selection, 2, true, view);
        for (int i = 0; i < 20; ++i) clock.Advance(50);
        EXPECT_FALSE(preparator->IsWorking());
        EXPECT_TRUE(clients.OnFileLoaded == decltype(clients.OnFileLoaded)::Of<&PreparatorTest::FOwnFile>(this))
            << "the whole-file event is given back";
        return preparator;
    }
    void FPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& copy, viewer::TyxRecordList& list, int position,
                   bool mpr) {
        ++prepared;
        result = std::move(copy);
        records = std::move(list);
        EXPECT_EQ(position, 2);
        EXPECT_TRUE(mpr);
    }
    void FFailed(const std::string& text) { failures.push_back(text); }
    void FOwnFile(uint32_t, BufferPtr&) { ++ownFiles; }

    platform::ManualClock clock;
    TojClientManager clients;
    FakeFileClient* client;
    NUV_dicom::TeqPatientContainerNode patient;
    NUV_dicom::TeqStudyContainerNode* study;
    SeriesList selection;
    int prepared = 0, ownFiles = 0;
    std::unique_ptr<NUV_dicom::TeqPatientContainerNode> result;
    viewer::TyxRecordList records;
    std::vector<std::string> failures;
};

}  // namespace

TEST_F(PreparatorTest, SeriesOfOneFolderGetTheirOwnRangesRepresentationAndLungCADResults) {
    // Series of one local folder; a remote series has a folder of its own.
    AddSeries(0, 2)->LocationStatus = NUV_dicom::kLocationLocal;
    AddSeries(2, 3)->LocationStatus = NUV_dicom::kLocationLocal;
    client->Files["/d/StatInfo.dat"] = IndexFile({"IM0", "IM1", "IM2", "IM3", "IM4", "IM5"});
    client->PixelRepresentation["/d/IM2"] = "1";  // the second series is signed; the first has no row
    client->Files["/d/Okmera.dat"] = "IM1 5 6 7 nodule\nIM10 1 1 1 other\n";
    Run();

    ASSERT_EQ(prepared, 1);
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(records.size(), 5u);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->Studies.size(), 1u);
    const auto& series = result->Studies[0]->Series;
    ASSERT_EQ(series.size(), 2u);
    const char* names[] = {"IM0", "IM1", "IM2", "IM3", "IM4"};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]->FileName, names[i]);
        EXPECT_EQ(records[i]->Owner, series[i < 2 ? 0 : 1].get()) << "the series of the copy the package gets";
        EXPECT_EQ(records[i]->PixelRepresentation, i < 2 ? 0 : 1);
    }
    EXPECT_EQ(series[0]->FileInfos.size(), 2u);
    EXPECT_EQ(series[1]->FileInfos.size(), 3u);
    // "IM1" marks IM1 only, not IM10 nor the others.
    ASSERT_EQ(records[1]->OkmeraResults.size(), 1u);
    EXPECT_EQ(records[1]->OkmeraResults[0].Label, "nodule");
    for (size_t i : {0, 2, 3, 4}) EXPECT_TRUE(records[i]->OkmeraResults.empty());
    EXPECT_EQ(client->Log, (std::vector<std::string>{"file 1 /d/StatInfo.dat", "info 1 /d/IM0", "file 1 /d/StatInfo.dat",
                                                     "info 1 /d/IM2", "file 1 /d/Okmera.dat", "file 1 /d/Okmera.dat"}));
}

TEST_F(PreparatorTest, TheLocalizerReadsNoLungCADFile) {
    AddSeries(0, 1);
    client->Files["/d/StatInfo.dat"] = IndexFile({"IM0"});
    Run(false);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(client->Log, (std::vector<std::string>{"file 1 /d/StatInfo.dat", "info 1 /d/IM0"}));
}

TEST_F(PreparatorTest, AFailedStepReportsOnceAndTheNextPreparationWorks) {
    const struct {
        std::string index;
        std::string representation;
        const char* says;
    } cases[] = {
        {IndexFile({"IM0", "IM1"}), "0", "holds 2 records, not the 2 from record 1 on"},
        {"", "0", "holds no records"},
        {IndexFile({"IM0", "IM1", "IM2"}), "one", "\"one\", no number"},
        {IndexFile({"IM0", "..\\IM1", "IM2"}), "0", "lies outside the series"},
    };
    AddSeries(1, 2)->LocationStatus = NUV_dicom::kLocationLocal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        failures.clear();
        client->Files["/d/StatInfo.dat"] = c.index;
        client->PixelRepresentation["/d/IM1"] = c.representation;
        Run();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("\"/d/\""), std::string::npos) << failures[0];
        EXPECT_NE(failures[0].find(c.says), std::string::npos) << failures[0];
        EXPECT_EQ(prepared, 0);
    }
    client->Files["/d/StatInfo.dat"] = IndexFile({"IM0", "IM1", "IM2"});
    client->PixelRepresentation["/d/IM1"] = "1";
    Run();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(records.size(), 2u);
}

// A local series without an index file is read in the mode "QZ" from one
// written into the private temporary folder; nothing is left there, and a
// series that has its own index file, or is not local, is read from it.
TEST_F(PreparatorTest, QZReadsALocalSeriesWithoutIndexFileFromATemporaryOne) {
    testsupport::TempDir cache, folder;
    testsupport::EnvScope scope("XDG_CACHE_HOME", cache.path().c_str());
    const std::string series = folder.path().string() + "/";
    TeqSeriesContainerNode* local = AddSeries(7, 2, series);
    local->LocationStatus = NUV_dicom::kLocationLocal;
    for (const char* name : {"A1", "A2"}) {
        auto record = std::make_unique<NUV_dicom::TeqDICOMFileInfo>();
        record->FileName = name;
        local->AddFileInfo(std::move(record));
    }
    client->PixelRepresentation[series + "A1"] = "1";
    Run(false, "QZ");
    ASSERT_EQ(prepared, 1) << (failures.empty() ? "" : failures[0]);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->FileName, "A2");
    EXPECT_EQ(records[1]->PixelRepresentation, 1);
    const std::string asked = client->Log.at(0);
    EXPECT_TRUE(asked.starts_with("file 1 " + cache.path().string() + "/pylaxon/")) << asked;
    EXPECT_TRUE(asked.ends_with("_StatInfo.dat")) << asked;
    EXPECT_TRUE(std::filesystem::is_empty(cache / "pylaxon")) << "a temporary index file remains";

    // With its own index file, or away from this machine, the series' own file is asked for.
    testsupport::writeText(folder / "StatInfo.dat", IndexFile({"B1", "B2"}));
    client->Log.clear();
    Run(false, "QZ");
    local->LocationStatus = NUV_dicom::kLocationOnLine;
    testsupport::TempDir empty;
    local->Folder = empty.path().string() + "/";
    Run(false, "QZ");
    EXPECT_EQ(client->Log.at(0), "file 1 " + series + "StatInfo.dat");
    EXPECT_EQ(client->Log.at(2), "file 1 " + local->Folder + "StatInfo.dat");
    EXPECT_EQ(prepared, 2) << "no records in an absent index file";
    EXPECT_TRUE(std::filesystem::is_empty(cache / "pylaxon"));
}

// A remote series lies in a folder of its own with an index of its own: an
// index of more records than the series has, one naming a file twice, or a first file
// of another series is refused with a message, and nothing is shown.
TEST_F(PreparatorTest, ARemoteSeriesRefusesAnIndexThatIsNotItsOwn) {
    const struct {
        std::string index;
        const char* firstSeries;  // the first file's Series Instance UID
        const char* says;
    } cases[] = {
        {IndexFile({"IM0", "IM1", "IM2"}), "1.2.1", "holds 3 records for a series of 2 images"},
        {IndexFile({"IM0", "IM0"}), "1.2.1", "names \"IM0\" twice"},
        {IndexFile({"IM0", "IM1"}), "1.2.9", "its first file is of the series \"1.2.9\""},
    };
    AddSeries(0, 2);  // on line, as a server's answer lists it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        failures.clear();
        client->Files["/d/StatInfo.dat"] = c.index;
        client->SeriesInstanceUID["/d/IM0"] = c.firstSeries;
        Run();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.says), std::string::npos) << failures[0];
        EXPECT_NE(failures[0].find("not the series' own"), std::string::npos) << failures[0];
        EXPECT_EQ(prepared, 0);
    }
    client->Files["/d/StatInfo.dat"] = IndexFile({"IM0", "IM1"});
    client->SeriesInstanceUID["/d/IM0"] = "1.2.1";
    Run();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(records.size(), 2u);
}

TEST_F(PreparatorTest, OtherAnswersPassToWhoeverHeldTheEvents) {
    AddSeries(0, 1);
    client->Files["/d/StatInfo.dat"] = IndexFile({"IM0"});
    TeqSendToViewPreparator preparator(&clients, "Pylaxon");
    preparator.Start(selection, 1, false, false);
    BufferPtr other = std::make_unique<NUV_dicom::TurBufferObject>();
    clients.OnFileLoaded(0, other);  // an answer of another tag while the preparator holds the event
    EXPECT_EQ(ownFiles, 1);
    EXPECT_TRUE(preparator.IsWorking());
}

TEST(TeqSendToViewPreparatorNames, FileSetNamesBecomeRelativeToTheSeriesFolder) {
    TeqSeriesContainerNode plain(1, 0), inSet(1, 0);
    plain.Folder = "/disc/";
    inSet.Folder = "/disc/DICOM/SER1/";
    inSet.FileSetRoot = "/disc/";
    const struct {
        TeqSeriesContainerNode* series;
        std::string name;
        const char* expected;  // null: refused
    } cases[] = {
        {&plain, "IM1", "IM1"},
        {&plain, "SUB\\IM1", "SUB/IM1"},
        {&inSet, "DICOM\\SER1\\IM1", "IM1"},
        {&inSet, "dicom\\ser1\\SUB\\IM1", "SUB/IM1"},  // letter case aside
        {&inSet, "DICOM\\SER2\\IM1", nullptr},          // outside the series folder
        {&inSet, "DICOM\\SER1\\..\\..\\IM1", nullptr},
        {&plain, "/etc/passwd", nullptr},
        {&plain, "C:\\IM1", nullptr},
        {&plain, "", nullptr},
        {&inSet, "DICOM\\SER1\\", nullptr},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        const bool taken = TeqSendToViewPreparator::SeriesRelativeName(*c.series, name);
        EXPECT_EQ(taken, c.expected != nullptr) << c.name;
        if (taken && c.expected) {
            EXPECT_EQ(name, c.expected) << c.name;
        }
    }
}
