#include "catalogue/uPatientTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NUV_dicom;

namespace {

using NUV_dicom::DB_RECORD_BUFFER;
using NUV_dicom::TeqPatientTable;

DB_RECORD_BUFFER row(const std::string& id, const std::string& name, const std::string& studyUid,
                     const std::string& studyDate, const std::string& modality, const std::string& number,
                     const std::string& seriesUid) {
    DB_RECORD_BUFFER record;
    record.PatientID = id;
    record.PatientName = name;
    record.StudyInstanceUID = studyUid;
    record.StudyDate = studyDate;
    record.Modality = modality;
    record.SeriesNumber = number;
    record.SeriesInstanceUID = seriesUid;
    return record;
}

std::vector<std::string> patientNames(const TeqPatientList& list) {
    std::vector<std::string> names;
    for (const auto& patient : list.Patients) names.push_back(patient->GetField(TeqPatientContainer::PatientName));
    return names;
}

// "modality number" of each series of the study.
std::vector<std::string> seriesOrder(const TeqStudyContainerNode& study) {
    std::vector<std::string> order;
    for (const auto& series : study.Series)
        order.push_back(series->GetField(TeqSeriesContainer::Modality) + " " +
                        series->GetField(TeqSeriesContainer::SeriesNumber));
    return order;
}

TEST(PatientTable, PatientsAreKeyedByPaddedIdAndOrderedByName) {
    TeqPatientList list(0);
    TeqPatientTable table(list);
    table.AddDBRecordBufferToPatientList(row("7", "Brown", "1", "", "CT", "1", "1.1"));
    table.AddDBRecordBufferToPatientList(row("123", "Adams", "2", "", "CT", "1", "2.1"));
    table.AddDBRecordBufferToPatientList(row("", "Clark", "3", "", "CT", "1", "3.1"));
    table.AddDBRecordBufferToPatientList(row("", "Brown", "4", "", "CT", "1", "4.1"));      // no ID: its own patient
    table.AddDBRecordBufferToPatientList(row("0000000123", "Adams", "5", "", "CT", "1", "5.1"));  // same patient
    table.AddDBRecordBufferToPatientList(row("123456789012", "Dunn", "6", "", "CT", "1", "6.1"));

    EXPECT_EQ(patientNames(list), (std::vector<std::string>{"Adams", "Brown", "Brown", "Clark", "Dunn"}));
    // The padded ID groups; the patient keeps the real one (the last row's).
    const std::vector<std::string> ids = {"0000000123", "7", "", "", "123456789012"};
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(list.Patients[i]->GetField(TeqPatientContainer::PatientID), ids[i]) << i;
    EXPECT_EQ(list.Patients[0]->Studies.size(), 2u);
}

TEST(PatientTable, StudiesNewestFirstAndSeriesInRunsOfOneModality) {
    TeqPatientList list(0);
    TeqPatientTable table(list);
    table.AddDBRecordBufferToPatientList(row("1", "A", "2005", "01/01/2005", "CT", "2", "s1"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "2007", "01/01/2007", "CT", "1", "s2"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "2006", "1/6/2006", "CT", "1", "s3"));
    // One study: CT 2, MR 1, CT 1, then CT 10 and CT 9, numbers compared padded.
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "2", "a"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "MR", "1", "b"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "1", "c"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "10", "d"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "9", "e"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "MR", "0", "f"));

    const auto& studies = list.Patients.at(0)->Studies;
    ASSERT_EQ(studies.size(), 4u);
    std::vector<std::string> uids;
    for (const auto& study : studies) uids.push_back(study->GetField(TeqStudyContainer::StudyInstanceUID));
    EXPECT_EQ(uids, (std::vector<std::string>{"2007", "2006", "2005", "S"}));
    EXPECT_EQ(seriesOrder(*studies[3]), (std::vector<std::string>{"CT 1", "CT 2", "CT 9", "CT 10", "MR 0", "MR 1"}));

    // Equal numbers are ordered by series date, then time.
    TeqPatientList timed(0);
    TeqPatientTable timedTable(timed);
    for (const char* time : {"1530", "15:30:45.5", "25", "0900"}) {
        DB_RECORD_BUFFER record = row("1", "A", "S", "", "CT", "4", time);
        record.SeriesTime = time;
        timedTable.AddDBRecordBufferToPatientList(record);
    }
    std::vector<std::string> times;
    for (const auto& series : timed.Patients[0]->Studies[0]->Series)
        times.push_back(series->GetField(TeqSeriesContainer::SeriesTime));
    EXPECT_EQ(times, (std::vector<std::string>{"25", "0900", "1530", "15:30:45.5"}));
}

TEST(PatientTable, RowsFillEveryFieldAndAKnownSeriesStaysUntouched) {
    TeqPatientList list(0);
    TeqPatientTable table(list);
    DB_RECORD_BUFFER record{"42", "Name", "01/02/1970", "F", "ISO_IR 100",
                            "ST1", "1.2", "03/04/2020", "101500", "CT\\MR", "Chest", "ACC", "Doctor", "ISO_IR 144",
                            17,
                            "3", "1.2.3", "03/04/2020", "101600", "CT", "Axial", "Hospital", "ISO_IR 138", "/data/S3/",
                            2};
    table.AddDBRecordBufferToPatientList(record);
    record.PatientName = "New Name";
    record.StudyDescription = "Chest again";
    record.SeriesDescription = "ignored";
    record.NumberOfImages = 99;
    table.AddDBRecordBufferToPatientList(record);

    ASSERT_EQ(list.Patients.size(), 1u);
    const TeqPatientContainerNode& patient = *list.Patients[0];
    const std::vector<std::string> patientFields = {"42", "New Name", "01/02/1970", "F", "ISO_IR 100"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(patient.GetField(i), patientFields[i]) << i;
    ASSERT_EQ(patient.Studies.size(), 1u);
    const TeqStudyContainerNode& study = *patient.Studies[0];
    EXPECT_EQ(study.Parent, &patient);
    const std::vector<std::string> studyFields = {"ST1", "1.2", "03/04/2020", "101500", "CT\\MR",
                                                  "Chest again", "ACC", "Doctor", "ISO_IR 144"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(study.GetField(i), studyFields[i]) << i;
    ASSERT_EQ(study.Series.size(), 1u);
    TeqSeriesContainerNode& series = *study.Series[0];
    EXPECT_EQ(series.Parent, &study);
    const std::vector<std::string> seriesFields = {"3", "1.2.3", "03/04/2020", "101600", "CT", "Axial",
                                                   "Hospital", "ISO_IR 138"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(series.GetField(i), seriesFields[i]) << i;
    EXPECT_EQ(series.GetCountFiles(), 17);
    EXPECT_EQ(series.GetCountOtherFiles(), 0);
    EXPECT_EQ(series.Folder, "/data/S3/");
    EXPECT_EQ(series.LocationStatus, 2);
}

TEST(PatientTable, ARowWithAnUnreadableDateOrTimeIsAddedWhole) {
    TeqPatientList list(0);
    TeqPatientTable table(list);
    table.AddDBRecordBufferToPatientList(row("1", "A", "good", "01/01/2001", "CT", "1", "g"));
    DB_RECORD_BUFFER bad = row("1", "A", "bad", "32/13/2001", "CT", "1", "b");
    bad.StudyTime = "1x:30";
    bad.SeriesDate = "yesterday";
    bad.SeriesTime = "ab";
    bad.SeriesDescription = "kept";
    table.AddDBRecordBufferToPatientList(bad);
    table.AddDBRecordBufferToPatientList(row("1", "A", "empty", "", "CT", "1", "e"));

    const auto& studies = list.Patients.at(0)->Studies;
    ASSERT_EQ(studies.size(), 3u);
    // The bad date sorts as an empty one: after the dated study, in arrival order among the empty.
    EXPECT_EQ(studies[0]->GetField(TeqStudyContainer::StudyInstanceUID), "good");
    EXPECT_EQ(studies[1]->GetField(TeqStudyContainer::StudyInstanceUID), "bad");
    EXPECT_EQ(studies[1]->GetField(TeqStudyContainer::StudyDate), "32/13/2001");
    EXPECT_EQ(studies[1]->GetField(TeqStudyContainer::StudyTime), "1x:30");
    ASSERT_EQ(studies[1]->Series.size(), 1u);
    EXPECT_EQ(studies[1]->Series[0]->GetField(TeqSeriesContainer::SeriesDate), "yesterday");
    EXPECT_EQ(studies[1]->Series[0]->GetField(TeqSeriesContainer::SeriesDescription), "kept");
    EXPECT_EQ(studies[2]->GetField(TeqStudyContainer::StudyInstanceUID), "empty");
}

TEST(PatientTable, DateAndTimeTexts) {
    struct Case {
        const char* text;
        const char* expected;  // "dd/mm/yyyy hh:nn:ss.zzz"
    };
    const Case dates[] = {
        {"", "30/12/1899"},         {"31/12/2006", "31/12/2006"}, {"1/2/2003", "01/02/2003"},
        {"29/02/2001", "30/12/1899"}, {"20061231", "30/12/1899"},   {"31/12/06", "30/12/1899"},
        {"3x/12/2006", "30/12/1899"},
    };
    for (const Case& c : dates)
        EXPECT_EQ(platform::formatDateTime("dd/mm/yyyy", NUV_dicom::DateTextToDateTime(c.text)), c.expected) << c.text;
    const Case times[] = {
        {"", "00:00:00.000"},          {"1530", "15:30:00.000"},      {"15:30:45.5", "15:30:45.500"},
        {"25", "00:00:00.000"},        {"153045.123456", "15:30:45.123"}, {"2360", "23:00:00.000"},
        {"15:30:45.x", "15:30:45.000"}, {"1x30", "00:00:00.000"},     {"7", "00:00:00.000"},
        {"1", "01:00:00.000"},         {"15:3", "15:03:00.000"},
    };
    for (const Case& c : times)
        EXPECT_EQ(platform::formatDateTime("hh:nn:ss.zzz", NUV_dicom::TimeTextToDateTime(c.text)), c.expected) << c.text;
    EXPECT_EQ(NUV_dicom::PadSeriesNumber("9"), "000000000009");
    EXPECT_EQ(NUV_dicom::PadSeriesNumber("1234567890123"), "1234567890123");
}

}  // namespace
