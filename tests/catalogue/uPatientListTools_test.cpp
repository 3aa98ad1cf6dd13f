/*
 * Checks the operations of TeqPatientListTools on trees of patients, studies, series and file
 * records built in memory. addPatient turns short StudySpec descriptions into such a tree, and the
 * tests then run one operation and inspect the nodes. Parent nodes own their children, while
 * Parent and Owner point back up, so operations that copy nodes are also checked for correct back
 * pointers. Limit is the exception in needing the disk: it takes its limit from a settings file in
 * the current directory.
 */
#include "catalogue/uPatientListTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace NUV_dicom;

namespace {

using NUV_dicom::TeqPatientListTools;
using testsupport::CurrentDirScope;
using testsupport::TempDir;

// A study of series given as "modality:uid" texts.
struct StudySpec {
    std::string uid;
    // The study's own modality text, set apart from the modalities of its series; the two need not
    // agree.
    std::string modalities;
    std::vector<std::string> series;
};

// The list owns the new patient. The pointer returned is for further changes and is good as long
// as the patient stays in the list.
TeqPatientContainerNode* addPatient(TeqPatientList& list, const std::string& id, const std::vector<StudySpec>& studies) {
    auto* patient = list.AddPatient(std::make_unique<TeqPatientContainerNode>());
    patient->SetField(TeqPatientContainer::PatientID, id);
    for (const StudySpec& spec : studies) {
        auto* study = patient->AddStudy(std::make_unique<TeqStudyContainerNode>());
        study->SetField(TeqStudyContainer::StudyInstanceUID, spec.uid);
        study->SetField(TeqStudyContainer::Modalities, spec.modalities);
        for (const std::string& text : spec.series) {
            auto* series = study->AddSeries(std::make_unique<TeqSeriesContainerNode>(0, 0));
            // The text is cut at its first colon: "CT:1.1.1" gives the modality CT and the UID
            // 1.1.1. Without a colon find returns npos, and npos + 1 wraps to 0, so both fields
            // would get the whole text.
            const size_t colon = text.find(':');
            series->SetField(TeqSeriesContainer::Modality, text.substr(0, colon));
            series->SetField(TeqSeriesContainer::SeriesInstanceUID, text.substr(colon + 1));
        }
    }
    return patient;
}

// A patient with `count` series in one study.
void addPatientWithSeries(TeqPatientList& list, const std::string& id, int count) {
    StudySpec study{id + ".1", "", {}};
    // For the id P0 and a count of 2 the series are "CT:P0.0" and "CT:P0.1".
    for (int i = 0; i < count; ++i) study.series.push_back("CT:" + id + "." + std::to_string(i));
    addPatient(list, id, {study});
}

std::vector<std::string> seriesUids(const TeqStudyContainerNode& study) {
    std::vector<std::string> uids;
    for (const auto& series : study.Series) uids.push_back(series->GetField(TeqSeriesContainer::SeriesInstanceUID));
    return uids;
}

// Limit adds up the series patient by patient. The patient at which the sum reaches the limit is
// removed together with those after it, so patients are kept whole or not at all.
TEST(PatientListTools, LimitCutsAtThePatientWhereTheSeriesCountReachesTheLimit) {
    struct Case {
        const char* settings;  // text of the settings file, null for none
        std::vector<int> series;
        size_t kept;
    };
    // Without a usable setting the limit is 100. 60 + 30 = 90 stays below it and 20 more make 110,
    // so two patients are kept. 60 + 40 is exactly 100, which already counts as reached. A first
    // patient with 100 series leaves an empty list. With a limit of 50, 30 + 20 reaches it at the
    // second patient.
    const Case cases[] = {
        {nullptr, {60, 30, 20}, 2},  // 110 at the third patient
        {nullptr, {60, 40}, 1},      // 100 at the second
        {nullptr, {99}, 1},
        {nullptr, {100, 1}, 0},
        {nullptr, {}, 0},
        {"[CountRecord]\r\nCountRec=50\r\n", {30, 20, 5}, 1},
        {"[countrecord]\ncountrec = 31\n", {30, 1}, 1},
        {"[CountRecord]\nCountRec=lots\n", {60, 40}, 1},  // unreadable: 100
        {"[Other]\nCountRec=5\n", {60, 30, 20}, 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Found whatever the case of its name.
        if (c.settings) testsupport::writeText(dir / "maxcountvisiblerecords.INI", c.settings);
        // The file has to be written into the folder that becomes the current one. The scope is
        // declared after TempDir and therefore ends before it.
        CurrentDirScope scope(dir.path());
        TeqPatientList list(0);
        for (size_t i = 0; i < c.series.size(); ++i) addPatientWithSeries(list, "P" + std::to_string(i), c.series[i]);
        TeqPatientListTools().Limit(list);
        ASSERT_EQ(list.Patients.size(), c.kept) << (c.settings ? c.settings : "no file") << " " << c.series.size();
        // The patients kept are the first ones, in their old order.
        for (size_t i = 0; i < c.kept; ++i) EXPECT_EQ(list.Patients[i]->GetField(0), "P" + std::to_string(i));
    }
}

TEST(PatientListTools, JoinMergesPatientsStudiesSeriesAndRecords) {
    TeqPatientList target(0);
    addPatient(target, "P1", {{"1.1", "CT", {"CT:1.1.1"}}, {"1.2", "", {}}});
    // This pointer stays good through the joins below: the node is held by a unique_ptr, so a
    // growing vector moves the pointers and not the node.
    TeqSeriesContainerNode* shared = target.Patients[0]->Studies[0]->Series[0].get();
    shared->AddFileInfo(std::make_unique<TeqDICOMFileInfo>())->FileName = "IM1";

    TeqPatientList source(0);
    // Study 1.1 has one known and one new series, 1.2 is known but has no series in the target,
    // and 1.3 is new. Together with the new patient P2 this covers a match and a miss on the
    // levels above the file records.
    TeqPatientContainerNode* p1 = addPatient(source, "P1", {{"1.1", "CT\\MR", {"CT:1.1.1", "MR:1.1.2"}},
                                                           {"1.2", "", {"MR:1.2.1"}},
                                                           {"1.3", "US", {"US:1.3.1"}}});
    p1->Studies[0]->Series[0]->AddFileInfo(std::make_unique<TeqDICOMFileInfo>())->FileName = "IM2";
    addPatient(source, "P2", {{"2.1", "XA", {"XA:2.1.1"}}});

    TeqPatientListTools tools;
    tools.Join(target, source);

    // The sizes are asserted before the elements are used, as a wrong index would end the whole
    // test program.
    ASSERT_EQ(target.Patients.size(), 2u);
    const TeqPatientContainerNode& patient = *target.Patients[0];
    ASSERT_EQ(patient.Studies.size(), 3u);
    // The known series takes a copy of the new record, owned by it.
    ASSERT_EQ(shared->FileInfos.size(), 2u);
    EXPECT_EQ(shared->FileInfos[1]->FileName, "IM2");
    EXPECT_NE(shared->FileInfos[1].get(), p1->Studies[0]->Series[0]->FileInfos[0].get());
    EXPECT_EQ(shared->FileInfos[1]->Owner, shared);
    // A new series is appended to the known study, whose modality list grows.
    EXPECT_EQ(seriesUids(*patient.Studies[0]), (std::vector<std::string>{"1.1.1", "1.1.2"}));
    EXPECT_EQ(patient.Studies[0]->Series[1]->Parent, patient.Studies[0].get());
    // MR is added once and CT, already listed, is not repeated.
    EXPECT_EQ(patient.Studies[0]->GetField(TeqStudyContainer::Modalities), "CT\\MR");
    EXPECT_EQ(patient.Studies[1]->GetField(TeqStudyContainer::Modalities), "\\MR");
    // A new study is appended at the end, under the receiving patient.
    EXPECT_EQ(patient.Studies[2]->GetField(TeqStudyContainer::StudyInstanceUID), "1.3");
    // The copied study must point to the patient in the target, not to the one in the source.
    EXPECT_EQ(patient.Studies[2]->Parent, &patient);
    EXPECT_EQ(target.Patients[1]->GetField(TeqPatientContainer::PatientID), "P2");

    // The source is left as it was.
    EXPECT_EQ(source.Patients.size(), 2u);
    // The source keeps its own record and its own parents, which shows that Join copied nodes and
    // did not move them.
    EXPECT_EQ(p1->Studies[0]->Series[0]->FileInfos.size(), 1u);
    EXPECT_EQ(p1->Studies[0]->Series[0]->Parent, p1->Studies[0].get());

    // Joining again copies the source's records once more (other objects), but
    // a list joined with itself holds every record object already.
    tools.Join(target, source);
    // IM2 is added a second time because records are compared as objects, not by file name.
    // Callers that join the same source twice get such repeats.
    EXPECT_EQ(shared->FileInfos.size(), 3u);
    tools.Join(target, target);
    EXPECT_EQ(shared->FileInfos.size(), 3u);
    // Studies are matched by their UID, so repeated joins add none.
    EXPECT_EQ(patient.Studies.size(), 3u);
}

TEST(PatientListTools, BuildSelectedKeepsTheSelectedSeriesOfThePatientInOrder) {
    TeqPatientList list(0);
    TeqPatientContainerNode* patient =
        addPatient(list, "P1", {{"1.1", "", {"CT:X", "CT:Y", "CT:Z"}}, {"1.2", "", {"MR:W"}}});
    TeqPatientContainerNode* other = addPatient(list, "P2", {{"2.1", "", {"CT:V"}}});
    TeqStudyContainerNode& study = *patient->Studies[0];

    TeqPatientListTools tools;
    // The selection names Z before X and also V, which belongs to another patient. The result
    // holds one patient with the series in the order of the list, X then Z, and V is left out.
    const auto copy = tools.BuildSelected({study.Series[2].get(), study.Series[0].get(), other->Studies[0]->Series[0].get()});
    // Stops the test before a null result is used.
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Studies.size(), 1u);  // the study left without series is gone
    EXPECT_EQ(seriesUids(*copy->Studies[0]), (std::vector<std::string>{"X", "Z"}));
    // The study's parent is the new patient, so the copy does not lead back into the list.
    EXPECT_EQ(copy->Studies[0]->Parent, copy.get());
    EXPECT_EQ(seriesUids(study), (std::vector<std::string>{"X", "Y", "Z"}));  // the list is untouched
    // An empty selection gives null and not an empty patient, so callers have to check the result.
    EXPECT_EQ(tools.BuildSelected({}), nullptr);
}

TEST(PatientListTools, IsOneModality) {
    struct Case {
        const char* name;
        std::vector<std::vector<StudySpec>> patients;
        bool one;
    };
    // The answer is true for exactly one patient whose series share a modality, compared across
    // studies. A study without series is passed over, so the first modality may come from the
    // second study. With no series there is nothing to compare and the answer is false. Two
    // patients give false even when both have just CT.
    const Case cases[] = {
        {"one patient, all CT", {{{"1", "", {"CT:a", "CT:b"}}, {"2", "", {"CT:c"}}}}, true},
        {"an MR in the second study", {{{"1", "", {"CT:a"}}, {"2", "", {"MR:c"}}}}, false},
        {"first study empty", {{{"1", "", {}}, {"2", "", {"MR:c", "MR:d"}}}}, true},
        {"no series", {{{"1", "", {}}}}, false},
        {"two patients", {{{"1", "", {"CT:a"}}}, {{"2", "", {"CT:b"}}}}, false},
        {"no patient", {}, false},
    };
    for (const Case& c : cases) {
        TeqPatientList list(0);
        for (const auto& studies : c.patients) addPatient(list, "P", studies);
        EXPECT_EQ(TeqPatientListTools().IsOneModality(list), c.one) << c.name;
    }
}

TEST(PatientListTools, SetLocationStatusMarksEverySeries) {
    TeqPatientList list(0);
    // Two series in one patient and a second patient show that the marking does not stop at the
    // first node of a level.
    addPatient(list, "P1", {{"1", "", {"CT:a", "CT:b"}}});
    addPatient(list, "P2", {{"2", "", {"CT:c"}}});
    TeqPatientListTools().SetLocationStatus(list, kLocationFar);
    // addPatient was given one study for each patient, so Studies[0] reaches all the series.
    for (const auto& patient : list.Patients)
        for (const auto& series : patient->Studies[0]->Series) EXPECT_EQ(series->LocationStatus, kLocationFar);
}

// A value that is not a full date or time stays as it is and does not keep its neighbours from
// being converted.
TEST(PatientListTools, ConvertDateTimeConvertsEachFieldOnItsOwn) {
    TeqPatientList list(0);
    TeqPatientContainerNode* patient = addPatient(list, "P1", {{"1", "", {"CT:a", "CT:b"}}});
    // Eight digits, but neither a month nor a day 0 exists, so the text has to stay.
    patient->SetField(TeqPatientContainer::BirthDate, "00000000");
    TeqStudyContainerNode& study = *patient->Studies[0];
    study.SetField(TeqStudyContainer::StudyDate, "20061231");
    // The fraction of a second is dropped, giving 15:30:45. The shorter "0930" further down has no
    // seconds and gets 00 for them.
    study.SetField(TeqStudyContainer::StudyTime, "153045.123");
    study.Series[0]->SetField(TeqSeriesContainer::SeriesDate, "20070101");
    study.Series[0]->SetField(TeqSeriesContainer::SeriesTime, "0930");
    study.Series[1]->SetField(TeqSeriesContainer::SeriesDate, "2007");  // no valid date either

    TeqPatientListTools tools;
    // After the first run the fields hold texts such as 31/12/2006, which must be left alone and
    // not be read as raw DICOM dates.
    for (int run = 1; run <= 2; ++run) {  // a second run changes nothing
        tools.ConvertDateTime(list);
        EXPECT_EQ(patient->GetField(TeqPatientContainer::BirthDate), "00000000") << run;
        EXPECT_EQ(study.GetField(TeqStudyContainer::StudyDate), "31/12/2006") << run;
        EXPECT_EQ(study.GetField(TeqStudyContainer::StudyTime), "15:30:45") << run;
        EXPECT_EQ(study.Series[0]->GetField(TeqSeriesContainer::SeriesDate), "01/01/2007") << run;
        EXPECT_EQ(study.Series[0]->GetField(TeqSeriesContainer::SeriesTime), "09:30:00") << run;
        EXPECT_EQ(study.Series[1]->GetField(TeqSeriesContainer::SeriesDate), "2007") << run;
        // This time was never set, and an empty field must stay empty and not become midnight.
        EXPECT_EQ(study.Series[1]->GetField(TeqSeriesContainer::SeriesTime), "") << run;
    }
}

}  // namespace
