/*
 * Checks how TeqPatientTable files flat database rows into a tree of patients, studies and series.
 * Rows go in one at a time through AddDBRecordBufferToPatientList, and OrderList is called once at
 * the end, before the list is read. Patients stand by name, studies newest first, and series in
 * runs of one modality by padded number, date and time; equal keys keep their order of arrival.
 * Fixed examples cover these rules, then WalkingTable, a simple linear model of the same placing,
 * gets the same rows as the table and the two resulting lists are compared as text.
 */
#include "catalogue/uPatientTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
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
    table.OrderList();

    EXPECT_EQ(patientNames(list), (std::vector<std::string>{"Adams", "Brown", "Brown", "Clark", "Dunn"}));
    // The padded ID groups; the patient keeps the real one (the last row's).
    const std::vector<std::string> ids = {"0000000123", "7", "", "", "123456789012"};
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(list.Patients[i]->GetField(TeqPatientContainer::PatientID), ids[i]) << i;
    // "123" pads to "0000000123", so the second and fifth rows share a patient and bring it
    // studies 2 and 5.
    EXPECT_EQ(list.Patients[0]->Studies.size(), 2u);
}

TEST(PatientTable, StudiesNewestFirstAndSeriesInRunsOfOneModality) {
    TeqPatientList list(0);
    TeqPatientTable table(list);
    table.AddDBRecordBufferToPatientList(row("1", "A", "2005", "01/01/2005", "CT", "2", "s1"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "2007", "01/01/2007", "CT", "1", "s2"));
    // Read as 1 June 2006, so it falls between the 2005 and 2007 studies although its text has no
    // leading zeros.
    table.AddDBRecordBufferToPatientList(row("1", "A", "2006", "1/6/2006", "CT", "1", "s3"));
    // One study: CT 2, MR 1, CT 1, then CT 10 and CT 9, numbers compared padded.
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "2", "a"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "MR", "1", "b"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "1", "c"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "10", "d"));
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "CT", "9", "e"));
    // Before this row the series stand as CT 1, CT 2, CT 9, CT 10, MR 1. MR 0 looks only at its
    // own run and goes in front of MR 1, not in front of CT 1, although its number is the lowest.
    table.AddDBRecordBufferToPatientList(row("1", "A", "S", "02/02/2002", "MR", "0", "f"));
    table.OrderList();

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
        // The time doubles as the series UID, which makes each row a new series instead of a
        // repeat of a known one.
        DB_RECORD_BUFFER record = row("1", "A", "S", "", "CT", "4", time);
        record.SeriesTime = time;
        timedTable.AddDBRecordBufferToPatientList(record);
    }
    timedTable.OrderList();
    std::vector<std::string> times;
    for (const auto& series : timed.Patients[0]->Studies[0]->Series)
        times.push_back(series->GetField(TeqSeriesContainer::SeriesTime));
    // "25" is not a readable time and counts as midnight, ahead of 0900. Times with and without
    // colons are compared by value, so 1530 comes before 15:30:45.5.
    EXPECT_EQ(times, (std::vector<std::string>{"25", "0900", "1530", "15:30:45.5"}));
}

TEST(PatientTable, RowsFillEveryFieldAndAKnownSeriesStaysUntouched) {
    TeqPatientList list(0);
    TeqPatientTable table(list);
    // The values are matched to the members by position: five patient fields, nine study fields,
    // the image count, eight series fields, the folder and the location status. Reordering the
    // structure would shift them.
    DB_RECORD_BUFFER record{"42", "Name", "01/02/1970", "F", "ISO_IR 100",
                            "ST1", "1.2", "03/04/2020", "101500", "CT\\MR", "Chest", "ACC", "Doctor", "ISO_IR 144",
                            17,
                            "3", "1.2.3", "03/04/2020", "101600", "CT", "Axial", "Hospital", "ISO_IR 138", "/data/S3/",
                            2};
    table.AddDBRecordBufferToPatientList(record);
    // The UIDs and patient ID stay the same, so this second row refreshes the patient name and
    // study description but finds its series known. "Axial" and 17 must survive "ignored" and 99.
    record.PatientName = "New Name";
    record.StudyDescription = "Chest again";
    record.SeriesDescription = "ignored";
    record.NumberOfImages = 99;
    table.AddDBRecordBufferToPatientList(record);
    table.OrderList();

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
    // Day 32 of month 13 cannot be read as a date. The row must still create its study and series,
    // with the texts stored exactly as they came.
    DB_RECORD_BUFFER bad = row("1", "A", "bad", "32/13/2001", "CT", "1", "b");
    bad.StudyTime = "1x:30";
    bad.SeriesDate = "yesterday";
    bad.SeriesTime = "ab";
    bad.SeriesDescription = "kept";
    table.AddDBRecordBufferToPatientList(bad);
    table.AddDBRecordBufferToPatientList(row("1", "A", "empty", "", "CT", "1", "e"));
    table.OrderList();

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
    // Text that cannot be read gives 30/12/1899, the zero day of this date type, and so does empty
    // text. The day comes first, one digit is enough for day or month, and the year needs four:
    // 1/2/2003 is 1 February, while 31/12/06 is refused. 29/02/2001 fails because 2001 was not a
    // leap year.
    const Case dates[] = {
        {"", "30/12/1899"},         {"31/12/2006", "31/12/2006"}, {"1/2/2003", "01/02/2003"},
        {"29/02/2001", "30/12/1899"}, {"20061231", "30/12/1899"},   {"31/12/06", "30/12/1899"},
        {"3x/12/2006", "30/12/1899"},
    };
    for (const Case& c : dates)
        EXPECT_EQ(platform::formatDateTime("dd/mm/yyyy", NUV_dicom::DateTextToDateTime(c.text)), c.expected) << c.text;
    // Reading keeps the parts before a bad one: 2360 has an impossible minute and gives 23:00, and
    // 15:30:45.x loses only its fraction. A bad hour, as in 25, gives midnight. Longer fractions
    // are cut to milliseconds, so .123456 becomes .123.
    const Case times[] = {
        {"", "00:00:00.000"},          {"1530", "15:30:00.000"},      {"15:30:45.5", "15:30:45.500"},
        {"25", "00:00:00.000"},        {"153045.123456", "15:30:45.123"}, {"2360", "23:00:00.000"},
        {"15:30:45.x", "15:30:45.000"}, {"1x30", "00:00:00.000"},     {"7", "00:00:00.000"},
        {"1", "01:00:00.000"},         {"15:3", "15:03:00.000"},
    };
    for (const Case& c : times)
        EXPECT_EQ(platform::formatDateTime("hh:nn:ss.zzz", NUV_dicom::TimeTextToDateTime(c.text)), c.expected) << c.text;
    // Padding to twelve characters lets numbers be compared as text, with 9 below 10. A longer
    // number is left whole, not cut.
    EXPECT_EQ(NUV_dicom::PadSeriesNumber("9"), "000000000009");
    EXPECT_EQ(NUV_dicom::PadSeriesNumber("1234567890123"), "1234567890123");
}

// The placing as a plain walk down the list, as the table placed rows before
// it kept place indexes: every comparison builds its keys from the fields.
class WalkingTable {
public:
    explicit WalkingTable(TeqPatientList& list) : FList(list) {}

    void Add(const DB_RECORD_BUFFER& r) {
        const std::string key = TeqPatientTable::PatientKey(r);
        // The map entry is taken by reference: a new key gives a null pointer, and assigning to
        // patient below fills the entry itself.
        TeqPatientContainerNode*& patient = FPatients[key];
        if (!patient) {
            auto& patients = FList.Patients;
            // Stops at the first greater name, so a patient with an equal name does not go in
            // front of the one already there.
            const auto place = std::find_if(patients.begin(), patients.end(), [&](const auto& p) {
                return p->GetField(TeqPatientContainer::PatientName) > r.PatientName;
            });
            // The stored pointer stays valid when later inserts shift the vector, because the
            // nodes live on the heap and only their owners move.
            patient = patients.insert(place, std::make_unique<TeqPatientContainerNode>())->get();
        }
        // Set for known patients too, after the placing. A changed name therefore does not move
        // its patient, but later rows are compared with the new name.
        patient->SetField(TeqPatientContainer::PatientName, r.PatientName);
        patient->SetField(TeqPatientContainer::BirthDate, r.PatientBirthDate);
        TeqStudyContainerNode*& study = FStudies[key + r.StudyInstanceUID];
        if (!study) {
            auto& studies = patient->Studies;
            // Finds the first older study and inserts in front of it; an equal date and time does
            // not stop the walk.
            const auto place = std::find_if(studies.begin(), studies.end(), [&](const auto& s) {
                return DateTime(s->GetField(TeqStudyContainer::StudyDate), s->GetField(TeqStudyContainer::StudyTime)) <
                       DateTime(r.StudyDate, r.StudyTime);
            });
            study = studies.insert(place, std::make_unique<TeqStudyContainerNode>())->get();
        }
        study->SetField(TeqStudyContainer::StudyInstanceUID, r.StudyInstanceUID);
        study->SetField(TeqStudyContainer::StudyDate, r.StudyDate);
        study->SetField(TeqStudyContainer::StudyTime, r.StudyTime);
        // A series already known ends the work here, after the patient and study have been
        // refreshed and before anything of the series is touched.
        if (!FSeries.insert(key + r.StudyInstanceUID + r.SeriesInstanceUID).second) return;
        auto series = std::make_unique<TeqSeriesContainerNode>(0, 0);
        series->SetField(TeqSeriesContainer::SeriesNumber, r.SeriesNumber);
        series->SetField(TeqSeriesContainer::SeriesInstanceUID, r.SeriesInstanceUID);
        series->SetField(TeqSeriesContainer::SeriesDate, r.SeriesDate);
        series->SetField(TeqSeriesContainer::SeriesTime, r.SeriesTime);
        series->SetField(TeqSeriesContainer::Modality, r.Modality);
        auto& list = study->Series;
        // Number first, then date and time, joined into one text. The number 9 with an empty date
        // and time gives "00000000000918991230000000".
        auto order = [](const TeqSeriesContainerNode& s) {
            return PadSeriesNumber(s.GetField(TeqSeriesContainer::SeriesNumber)) +
                   DateTime(s.GetField(TeqSeriesContainer::SeriesDate), s.GetField(TeqSeriesContainer::SeriesTime));
        };
        auto same = [&](size_t i) { return list[i]->GetField(TeqSeriesContainer::Modality) == r.Modality; };
        // With no series of this modality the loop finds nothing, and the new run starts at the
        // end.
        size_t place = list.size();
        // Looks at the first run of the modality only. The place is before the first greater key,
        // or just after the run when none is greater: CT 9 entering CT 1, CT 2, CT 10, MR 1 gets
        // place 2, and CT 11 would get place 3.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!same(i)) continue;
            if (order(*list[i]) > order(*series)) {
                place = i;
                break;
            }
            // The bounds test must come first, since same(i + 1) would read past the end of the
            // list.
            if (i + 1 == list.size() || !same(i + 1)) {
                place = i + 1;
                break;
            }
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), std::move(series));
    }

private:
    // Fixed widths make text order equal time order: 1/1/2005 with 1530 gives "20050101153000".
    // Unreadable texts fall back to 18991230 and 000000. Fractions of a second are dropped, so
    // 15:30:00.1 equals 1530 here.
    static std::string DateTime(const std::string& date, const std::string& time) {
        return platform::formatDateTime("yyyymmdd", DateTextToDateTime(date)) +
               platform::formatDateTime("hhnnss", TimeTextToDateTime(time));
    }
    TeqPatientList& FList;
    // The patient and study maps hold plain pointers to nodes that FList owns, so nothing may be
    // removed from the list while rows are being added.
    std::map<std::string, TeqPatientContainerNode*> FPatients;
    std::map<std::string, TeqStudyContainerNode*> FStudies;
    std::set<std::string> FSeries;
};

// The list as lines: a patient (its key, kept in the birth date), its
// studies and their series, with the fields that decide the order.
std::vector<std::string> Lines(const TeqPatientList& list) {
    std::vector<std::string> lines;
    for (const auto& p : list.Patients) {
        lines.push_back(p->GetField(TeqPatientContainer::BirthDate) + " " +
                        p->GetField(TeqPatientContainer::PatientName));
        for (const auto& s : p->Studies) {
            lines.push_back("  " + s->GetField(TeqStudyContainer::StudyInstanceUID) + " " +
                            s->GetField(TeqStudyContainer::StudyDate) + " " +
                            s->GetField(TeqStudyContainer::StudyTime));
            for (const auto& e : s->Series)
                lines.push_back("    " + e->GetField(TeqSeriesContainer::Modality) + " " +
                                e->GetField(TeqSeriesContainer::SeriesNumber) + " " +
                                e->GetField(TeqSeriesContainer::SeriesInstanceUID));
        }
    }
    return lines;
}

TEST(PatientTable, PlacesAsAWalkDownTheListWouldOnTrickyKeys) {
    // Few distinct values, so that equal names, dates, times and numbers meet often;
    // unreadable and missing dates and times; names and study dates that change
    // for a patient or study already placed.
    // IDs and study UIDs whose joined keys meet: "12345678901" + "1" and "1234567890" + "11".
    const std::vector<std::string> ids = {"", "1", "01", "0000000001", "2", "12345678901", "1234567890", "x"};
    const std::vector<std::string> studies = {"0", "1", "11", "2", "3"};
    const std::vector<std::string> names = {"", "Adams", "Brown", "brown", "Clark", "Adams "};
    const std::vector<std::string> dates = {"", "01/01/2005", "1/1/2005", "02/01/2005", "31/02/2005", "junk"};
    const std::vector<std::string> times = {"", "1530", "15:30", "15:30:00.1", "1531", "25", "x"};
    const std::vector<std::string> modalities = {"CT", "MR", "", "OT"};
    // 1 and 01 pad to the same key. The thirteen-digit text is not cut, so it sorts below 1: its
    // first twelve characters are zeros.
    const std::vector<std::string> numbers = {"", "1", "01", "2", "10", "9", "0000000000001", "a"};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // A fixed seed repeats the same rows on every run, so a failing seed named in the message
        // can be replayed.
        std::mt19937 random(seed);
        auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
        TeqPatientList walked(0), placed(0);
        WalkingTable walking(walked);
        TeqPatientTable table(placed);
        const int rows = seed % 4 == 0 ? 600 : 60;
        for (int i = 0; i < rows; ++i) {
            DB_RECORD_BUFFER r;
            r.PatientID = pick(ids);
            r.PatientName = r.PatientID.empty() ? pick(names) : pick(names) + (random() % 3 ? "" : "!");
            r.PatientBirthDate = TeqPatientTable::PatientKey(r);  // names the patient in the lines
            r.StudyInstanceUID = pick(studies);
            r.StudyDate = pick(dates);
            r.StudyTime = pick(times);
            // Only twelve series UIDs, so rows often hit a series already known.
            r.SeriesInstanceUID = std::to_string(random() % 12);
            r.SeriesNumber = pick(numbers);
            r.SeriesDate = pick(dates);
            r.SeriesTime = pick(times);
            r.Modality = pick(modalities);
            walking.Add(r);
            table.AddDBRecordBufferToPatientList(r);
        }
        table.OrderList();
        ASSERT_EQ(Lines(placed), Lines(walked)) << "seed " << seed;
    }
}

}  // namespace

namespace {

// Patient keys and study UIDs join without a separator, so a row of one
// patient can find a study made under another; a later row with a new date
// for it then moves no place of its own patient's studies.
TEST(PatientTable, AStudyFoundThroughAnotherPatientsKeyKeepsItsPatient) {
    TeqPatientList walked(0), placed(0);
    WalkingTable walking(walked);
    TeqPatientTable table(placed);
    for (DB_RECORD_BUFFER r : {row("12345678901", "A", "1", "01/01/2005", "CT", "1", "a"),
                               row("1234567890", "B", "11", "01/01/2006", "CT", "1", "b"),
                               row("1234567890", "B", "5", "01/01/2004", "CT", "1", "c")}) {
        r.PatientBirthDate = TeqPatientTable::PatientKey(r);
        walking.Add(r);
        table.AddDBRecordBufferToPatientList(r);
    }
    table.OrderList();
    EXPECT_EQ(Lines(placed), Lines(walked));
    ASSERT_EQ(placed.Patients.size(), 2u);
    // Both 12345678901 with study 1 and 1234567890 with study 11 join to 123456789011. The second
    // row therefore renames A's study and adds series b to it, and B gets only study 5 from the
    // third row.
    EXPECT_EQ(placed.Patients[0]->Studies.size(), 1u);
    EXPECT_EQ(placed.Patients[1]->Studies.size(), 1u);
}

}  // namespace
