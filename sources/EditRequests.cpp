/*
 * Builds edit requests by giving each series a full set of values, its own overlaid with the
 * user's changes, and putting series with equal sets into one request.
 */
#include "sources/EditRequests.h"

#include <algorithm>

#include "sources/TojBasisLocalGate.h"

namespace sources {

using NUV_dicom::TeqEditContainer;
using NUV_dicom::TeqPatientContainer;
using NUV_dicom::TeqStudyContainer;

namespace {

// The seven values a series holds, by field index of the edit container.
TeqEditContainer ValuesOf(const NUV_dicom::TeqSeriesContainerNode& series) {
    // Without a parent study all values keep their defaults, and without a patient the four
    // patient values do.
    TeqEditContainer values;
    if (const auto* study = series.Parent) {
        values.ReferringPhysician = study->GetField(TeqStudyContainer::ReferringPhysician);
        values.AccessionNumber = study->GetField(TeqStudyContainer::AccessionNumber);
        values.StudyDescription = study->GetField(TeqStudyContainer::StudyDescription);
        if (const auto* patient = study->Parent) {
            values.PatientName = patient->GetField(TeqPatientContainer::PatientName);
            values.PatientID = patient->GetField(TeqPatientContainer::PatientID);
            const std::string date = patient->GetField(TeqPatientContainer::BirthDate);
            const std::string dicom = DicomDateFromShortDate(date);
            // "05/03/1970" becomes "19700305"; a text that does not convert is kept as it stands.
            values.PatientBirthDate = dicom.empty() ? date : dicom;
            values.PatientSex = patient->GetField(TeqPatientContainer::Sex);
        }
    }
    return values;
}

}  // namespace

std::vector<EditRequest> EditRequestsFor(const SeriesList& series, const TeqEditContainer& edit) {
    std::vector<EditRequest> requests;
    for (NUV_dicom::TeqSeriesContainerNode* node : series) {
        if (!node) continue;
        TeqEditContainer own = ValuesOf(*node);
        // The overlay comes before the comparison, so series that differ only in a changed value
        // share a request. If only the description is edited, series of patients P1, P2 and P1
        // give two requests, the first holding the first and third series.
        for (int i = 0; i < edit.GetCountFields(); ++i)
            if (edit.IsChanged(i)) *own.GetField(i) = *edit.GetField(i);
        own.Changed = edit.Changed;
        // Changed is left out of the comparison because every request carries the same one.
        auto same = [&](const EditRequest& request) {
            for (int i = 0; i < own.GetCountFields(); ++i)
                if (*own.GetField(i) != *request.edit.GetField(i)) return false;
            return true;
        };
        auto found = std::find_if(requests.begin(), requests.end(), same);
        // The iterator is taken from insert because growing the vector can invalidate the earlier
        // ones.
        if (found == requests.end()) found = requests.insert(requests.end(), EditRequest{{}, own});
        found->series.push_back(node);
    }
    return requests;
}

}  // namespace sources
