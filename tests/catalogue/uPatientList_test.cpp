/*
 * Checks the patient, study and series tree that a TeqPatientList holds: field access by index,
 * file counts, deep copying, clearing and buffer ownership. A parent owns its children through
 * unique pointers, while Parent and Owner are plain pointers back up the tree, so a copied tree
 * must have those links pointing into the copy. makePatient builds the filled tree that the
 * cloning and clearing tests share. The global character set is read when a node is constructed,
 * so a test that changes it must put it back.
 */
#include "catalogue/uPatientList.h"

#include <gtest/gtest.h>

using namespace NUV_dicom;

namespace {

// One patient, two studies, the second with two series, records and names.
std::unique_ptr<TeqPatientContainerNode> makePatient() {
    auto patient = std::make_unique<TeqPatientContainerNode>();
    patient->SetField(TeqPatientContainer::PatientName, "KAPPA^ONE");
    patient->SetField(TeqPatientContainer::CharacterSet, "ISO_IR 144");
    // AddStudy takes ownership and returns a plain pointer to the stored node, which lets a field
    // be set in the same statement. This study stays without series, so the clone test also meets
    // an empty branch.
    patient->AddStudy(std::make_unique<TeqStudyContainerNode>())->SetField(TeqStudyContainer::StudyID, "S1");
    TeqStudyContainerNode* study = patient->AddStudy(std::make_unique<TeqStudyContainerNode>());
    study->SetField(TeqStudyContainer::StudyInstanceUID, "1.2.3");
    for (int s = 0; s < 2; ++s) {
        // The announced counts 12 and 3 differ from the two records and two names loaded below, so
        // a count of 2 proves that the loaded lists are what is counted.
        TeqSeriesContainerNode* series = study->AddSeries(std::make_unique<TeqSeriesContainerNode>(12, 3));
        series->SetField(TeqSeriesContainer::Modality, s == 0 ? "CT" : "MR");
        series->Folder = "/disc/SE" + std::to_string(s) + "/";
        series->FileSetRoot = "/disc/";
        series->FirstRecordIndex = static_cast<uint32_t>(70000 * s);
        series->LocationStatus = kLocationLocal;
        auto buffer = std::make_unique<TurBufferObject>();
        buffer->Append(5, "route");
        series->SetBufferObject(std::move(buffer));
        for (int r = 0; r < 2; ++r) {
            // A derived record type is used here so that the clone test can tell a copy made as a
            // plain TeqDICOMFileInfo from one that kept the type.
            auto record = std::make_unique<TojDICOMFileInfoWithPixelRepresentation>();
            record->FileName = "IM" + std::to_string(r);
            record->PixelRepresentation = 1;
            record->OkmeraResults.push_back({"IM", 1, 2, 3, "n"});
            series->AddFileInfo(std::move(record));
        }
        series->OtherFiles = {"SR1", "PR1"};
    }
    return patient;
}

}  // namespace

TEST(PatientList, ContainersAbsorbIndexesOutsideTheirFields) {
    TeqPatientContainer patient;
    TeqStudyContainer study;
    TeqSeriesContainer series;
    EXPECT_EQ(patient.GetCountFields(), 5);
    EXPECT_EQ(study.GetCountFields(), 9);
    EXPECT_EQ(series.GetCountFields(), 8);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(study.GetField(i), "") << i;
    EXPECT_EQ(study.GetFontCharSet(), 1);
    // Nine fields take indexes 0 to 8, so 9 is the first one outside. Reading there gives "0",
    // which differs from the empty text of an unset field.
    EXPECT_EQ(study.GetField(9), "0");
    EXPECT_EQ(patient.GetField(5), "0");
    EXPECT_EQ(patient.GetField(-1), "0");
    series.SetField(8, "ignored");
    series.SetField(-1, "ignored");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(series.GetField(i), "") << i;
    series.SetField(TeqSeriesContainer::CharacterSet, "ISO_IR 138");
    EXPECT_EQ(series.GetFontCharSet(), 177);
    const auto copy = series.Clone();
    EXPECT_EQ(copy->GetField(TeqSeriesContainer::CharacterSet), "ISO_IR 138");
}

TEST(PatientList, NewContainersTakeTheGlobalCharacterSet) {
    GlobalCharSet() = "\x01";
    TeqPatientContainerNode patient;
    TeqSeriesContainerNode series(0, 0);
    // Cleared before the checks, so they prove that the nodes took the value at construction; it
    // also keeps the global from reaching later tests.
    GlobalCharSet().clear();
    EXPECT_EQ(patient.GetField(TeqPatientContainer::CharacterSet), "\x01");
    EXPECT_EQ(series.GetField(TeqSeriesContainer::CharacterSet), "\x01");
    EXPECT_EQ(patient.GetFontCharSet(), 1);
}

TEST(PatientList, SeriesCountsFollowTheLoadedRecordsAndNames) {
    TeqSeriesContainerNode series(12, 3);
    EXPECT_EQ(series.GetCountFiles(), 12);
    EXPECT_EQ(series.GetCountOtherFiles(), 3);
    TeqDICOMFileInfo* record = series.AddFileInfo(std::make_unique<TeqDICOMFileInfo>());
    EXPECT_EQ(record->Owner, &series);
    series.OtherFiles.push_back("SR1");
    EXPECT_EQ(series.GetCountFiles(), 1);
    EXPECT_EQ(series.GetCountOtherFiles(), 1);
    series.FileInfos.clear();
    series.OtherFiles.clear();
    EXPECT_EQ(series.GetCountFiles(), 0);  // the announced count was dropped
    EXPECT_EQ(series.GetCountOtherFiles(), 0);
    EXPECT_EQ(series.LocationStatus, kLocationOnLine);
    EXPECT_EQ(series.FirstRecordIndex, 0u);
}

TEST(PatientList, CloneIsAnIndependentTreeLinkedToItself) {
    auto source = makePatient();
    auto copy = source->Clone();
    TeqSeriesContainerNode* sourceSeries = source->Studies[1]->Series[1].get();
    // Taken while the source still lives, and used afterwards only as an address to compare. The
    // copy already exists at this point, so its buffers cannot have reused that address.
    const auto sourceBuffer = sourceSeries->GetBufferObject()->Buffer();
    // Destroying the source first means that the checks below read the copy alone; a node or
    // record still shared would be gone by now.
    source.reset();

    EXPECT_EQ(copy->GetField(TeqPatientContainer::PatientName), "KAPPA^ONE");
    EXPECT_EQ(copy->GetFontCharSet(), 204);
    ASSERT_EQ(copy->Studies.size(), 2u);
    EXPECT_EQ(copy->Studies[0]->GetField(TeqStudyContainer::StudyID), "S1");
    for (const auto& study : copy->Studies) {
        EXPECT_EQ(study->Parent, copy.get());
        for (const auto& series : study->Series) {
            EXPECT_EQ(series->Parent, study.get());
            EXPECT_EQ(series->GetCountFiles(), 2);
            EXPECT_EQ(series->GetCountOtherFiles(), 2);
            EXPECT_EQ(series->OtherFiles, (std::vector<std::string>{"SR1", "PR1"}));
            EXPECT_EQ(series->LocationStatus, kLocationLocal);
            ASSERT_NE(series->GetBufferObject(), nullptr);
            EXPECT_NE(series->GetBufferObject()->Buffer(), sourceBuffer);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(series->GetBufferObject()->Buffer()), 5), "route");
            for (const auto& record : series->FileInfos) {
                EXPECT_EQ(record->Owner, series.get());
                EXPECT_EQ(typeid(*record), typeid(TeqDICOMFileInfo));  // copied as plain records
                EXPECT_EQ(record->OkmeraResults.size(), 1u);
            }
        }
    }
    const TeqSeriesContainerNode& mr = *copy->Studies[1]->Series[1];
    EXPECT_EQ(mr.GetField(TeqSeriesContainer::Modality), "MR");
    EXPECT_EQ(mr.Folder, "/disc/SE1/");
    EXPECT_EQ(mr.FileSetRoot, "/disc/");
    EXPECT_EQ(mr.FirstRecordIndex, 70000u);  // past 16 bits: indexes of large file sets do not wrap
    EXPECT_EQ(mr.FileInfos[1]->FileName, "IM1");
}

TEST(PatientList, CloneOfASeriesWithoutRecordsKeepsTheAnnouncedCounts) {
    TeqStudyContainerNode study;
    TeqSeriesContainerNode* series = study.AddSeries(std::make_unique<TeqSeriesContainerNode>(12, 3));
    // No record or name was added, so the copy has to carry the constructor's 12 and 3 rather than
    // count empty lists as 0.
    const auto copy = series->Clone();
    EXPECT_EQ(copy->GetCountFiles(), 12);
    EXPECT_EQ(copy->GetCountOtherFiles(), 3);
    EXPECT_EQ(copy->Parent, &study);  // the caller re-links the top of a copy
    EXPECT_EQ(copy->GetBufferObject(), nullptr);
}

TEST(PatientList, ClearDeletesEveryNode) {
    TeqPatientList list(kListFileInfosAndOtherFiles);
    list.Clear();
    EXPECT_TRUE(list.Patients.empty());
    list.AddPatient(makePatient());
    list.AddPatient(makePatient());
    list.Clear();  // leaks or double frees show under the sanitizers
    EXPECT_TRUE(list.Patients.empty());
    // Clear empties the list but keeps the kind it was constructed with.
    EXPECT_EQ(list.Kind, 3);
}

TEST(PatientList, SeriesNodeTakesOverItsBuffer) {
    TeqSeriesContainerNode series(0, 0);
    series.SetBufferObject(std::make_unique<TurBufferObject>());
    series.SetBufferObject(std::make_unique<TurBufferObject>());  // the first one is deleted
    EXPECT_NE(series.GetBufferObject(), nullptr);
    // A null pointer is a valid argument and leaves the node without a buffer.
    series.SetBufferObject(nullptr);
    EXPECT_EQ(series.GetBufferObject(), nullptr);
}
