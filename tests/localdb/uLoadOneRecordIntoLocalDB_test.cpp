#include "localdb/uLoadOneRecordIntoLocalDB.h"

#include <gtest/gtest.h>

#include "LocalDBTestSupport.h"

using namespace localdbtest;
using sources::TLoadOneRecordIntoLocalDB;
using testsupport::readText;
using testsupport::writeText;

namespace {

// One patient, one study without date or time, a series of `images` images
// and a second series of two other files.
std::unique_ptr<TeqPatientList> List(int images, const std::string& folder) {
    auto list = std::make_unique<TeqPatientList>(kListFileInfosAndOtherFiles);
    auto patient = std::make_unique<TeqPatientContainerNode>();
    patient->SetField(TeqPatientContainer::PatientID, "P1");
    patient->SetField(TeqPatientContainer::PatientName, "Doe^John");
    patient->SetField(TeqPatientContainer::BirthDate, "");
    auto study = std::make_unique<TeqStudyContainerNode>();
    study->SetField(TeqStudyContainer::StudyInstanceUID, "1.2");
    auto series = std::make_unique<TeqSeriesContainerNode>(0, 0);
    series->SetField(TeqSeriesContainer::Modality, "CT");
    series->SetField(TeqSeriesContainer::SeriesDate, "20240305");
    series->SetField(TeqSeriesContainer::SeriesTime, "0708");
    series->SetField(TeqSeriesContainer::CharacterSet, "  ISO_IR 100\\ISO_IR 144 and more");
    series->Folder = folder;
    for (int i = 0; i < images; ++i) {
        auto record = std::make_unique<TeqDICOMFileInfo>();
        record->FileName = "F" + std::to_string(i);
        series->AddFileInfo(std::move(record));
    }
    auto second = std::make_unique<TeqSeriesContainerNode>(0, 0);
    second->OtherFiles = {"SR1", "SR2"};
    study->AddSeries(std::move(series));
    study->AddSeries(std::move(second));
    patient->AddStudy(std::move(study));
    list->AddPatient(std::move(patient));
    return list;
}

TEST(TLoadOneRecordIntoLocalDB, RecordValuesFollowTheListAndTheStatus) {
    struct Case {
        int images;
        const char* status;
        const char* middle, *recordStatus, *media, *backup, *verify;
    };
    const Case cases[] = {
        {3, "Verified", "F1", "0", "", "", "Verified"},
        {4, "old", "F2", "2", "Backup_old", "17/12/2026 23:30:05", "NotVerified"},
        {1, "OLD", "F0", "2", "Backup_old", "17/12/2026 23:30:05", "NotVerified"},
    };
    for (const auto& c : cases) {
        Database db;
        sources::TeqIniDataSet table;
        ASSERT_TRUE(table.Open(db.table));
        TLoadOneRecordIntoLocalDB loading;
        loading.Table = &table;
        loading.Clock = [] { return At(0); };
        const std::string source = (db.dir / "src").string() + "/", target = db.root + "261217233005000/";
        // The first image cannot be read: it is set aside and the status stays "0".
        fs::create_directories(target);
        writeText(target + "F0", "not DICOM");
        ASSERT_TRUE(loading.AddRecord(*List(c.images, source), source, target, 1.5f, c.status)) << c.status;

        sources::TeqIniDataSet check;
        ASSERT_TRUE(check.Open(db.table));
        ASSERT_EQ(check.GetRecordCount(), 1);
        auto f = [&](const char* field) { return check.FieldByName(field); };
        EXPECT_EQ(f("ID"), "261217233005000");
        EXPECT_EQ(f("FILE_NAME"), target + c.middle) << c.images;
        EXPECT_EQ(f("SERIES_COUNTFILES"), std::to_string(c.images + 2));
        EXPECT_EQ(f("SERIES_COUNTLOCALIZER"), "0");
        EXPECT_EQ(f("SIZE_SERIES"), "1.500");
        EXPECT_EQ(f("STUDY_DATE_TIME"), "") << "one blank reads back as the empty text";
        EXPECT_EQ(f("SERIES_DATE_TIME"), "05/03/2024 07:08:00");
        EXPECT_EQ(f("PATIENT_BIRTHDAY"), "");
        EXPECT_EQ(f("CHARSET"), "ISO_IR 100\\ISO_IR");
        EXPECT_EQ(f("FILE_OFFSETICON"), "-1");
        EXPECT_EQ(f("CHECKED"), "0");
        EXPECT_EQ(f("RECORD_STATUS"), c.recordStatus);
        EXPECT_EQ(f("MEDIA_ID"), c.media);
        EXPECT_EQ(f("BACKUP_DATE"), c.backup);
        EXPECT_EQ(f("VERIFY"), c.verify);
        EXPECT_EQ(f("SET_RECORD_STATUS_TIME"), "17/12/2026 23:30:05");
        EXPECT_EQ(f("RECORD_DATE_TIME"), "17/12/2026 23:30:05");
        const bool checked = std::string(c.recordStatus) == "0";
        EXPECT_EQ(fs::exists(db.errors + "LocalDB/F0"), checked) << "the unreadable first file is set aside when checked";
    }
}

TEST(TLoadOneRecordIntoLocalDB, ATableThatRefusesTheRecordLeavesNoSeriesFolder) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Database db;
    CatalogueScope catalogue;
    // A line break in a value: no ini table can hold it, whoever runs the test.
    WriteSeries(db.dir / "src", "P\n1", "1.2", "1.2.3", 2);
    sources::TeqIniDataSet table;
    ASSERT_TRUE(table.Open(db.table));
    const std::string empty = readText(db.table);
    TLoadOneRecordIntoLocalDB loading;
    loading.Table = &table;
    loading.SeriesRoot = db.root;
    EXPECT_FALSE(loading.AddSeries((db.dir / "src").string(), "x"));
    EXPECT_TRUE(testsupport::folderEntries(db.root).empty());
    EXPECT_EQ(readText(db.table), empty);
    EXPECT_NE(db.Log().find("Cannot write the record"), std::string::npos) << db.Log();
}

}  // namespace
