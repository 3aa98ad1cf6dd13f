/*
 * Builds a patient list from nested brace lists, so that a test can state its whole tree in one
 * expression. List walks the shapes from patient to study to series, makes a node for each and
 * moves it into its parent, then goes on with the pointer that the add call returned. The caller
 * owns the finished list. Shapes are kept in the order written, which tests use to find rows by
 * index.
 */
#pragma once
// Patient lists for the series tree's tests, written as a shape:
//   List({{"P1", {{"S1", {{"CT", 3}, {"MR", 0}}}}}})
// is one patient with one study that holds a CT series of three files and an
// MR series without files.
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"

namespace treetest {

struct SeriesShape {
    std::string modality;
    int files = 1;
    int status = NUV_dicom::kLocationOnLine;
};
struct StudyShape {
    std::string description;
    std::vector<SeriesShape> series;
};
struct PatientShape {
    std::string name;
    std::vector<StudyShape> studies;
};

inline std::unique_ptr<NUV_dicom::TeqPatientList> List(const std::vector<PatientShape>& patients) {
    using namespace NUV_dicom;
    auto list = std::make_unique<TeqPatientList>(kListPlain);
    // Runs on over studies and patients, so no two series of a list share a number or folder: the
    // third series gets "3" and "/data/3/".
    int number = 0;
    for (const PatientShape& p : patients) {
        auto patient = std::make_unique<TeqPatientContainerNode>();
        patient->SetField(TeqPatientContainer::PatientName, p.name);
        // The ID follows from the name, so patients of the same name share it: two named "P" are
        // both "IDP".
        patient->SetField(TeqPatientContainer::PatientID, "ID" + p.name);
        TeqPatientContainerNode* patientNode = list->AddPatient(std::move(patient));
        for (const StudyShape& s : p.studies) {
            auto study = std::make_unique<TeqStudyContainerNode>();
            study->SetField(TeqStudyContainer::StudyDescription, s.description);
            study->SetField(TeqStudyContainer::StudyDate, "20240131");
            TeqStudyContainerNode* studyNode = patientNode->AddStudy(std::move(study));
            for (const SeriesShape& r : s.series) {
                auto series = std::make_unique<TeqSeriesContainerNode>(r.files, 0);
                series->SetField(TeqSeriesContainer::Modality, r.modality);
                series->SetField(TeqSeriesContainer::SeriesNumber, std::to_string(++number));
                series->Folder = "/data/" + std::to_string(number) + "/";
                series->LocationStatus = r.status;
                studyNode->AddSeries(std::move(series));
            }
        }
    }
    return list;
}

}  // namespace treetest
