/*
 * Builds the texts around an image by walking from its record up to the series, study and patient
 * nodes and joining their fields. The flags in FSwitches decide item by item what is appended: 0
 * to 3 serve the patient line, 4 to 7 the study line and 8 to 13 the series line, while the image
 * line consults none. A line whose node is missing comes back empty rather than partly filled. The
 * line methods don't depend on one another, so they can be called in any order.
 */
#include "viewer/slots/uInfoCaption.h"

#include <cmath>
#include <cstdio>

#include "catalogue/uPatientList.h"
#include "platform/DateTime.h"

namespace viewer {

using NUV_dicom::TeqPatientContainer;
using NUV_dicom::TeqPatientContainerNode;
using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqStudyContainer;
using NUV_dicom::TeqStudyContainerNode;

// Flags 5, 6 and 7 start at 0, so accession number, institution and study description stay out of
// the study line.
TukInfoCaption::TukInfoCaption() : FSwitches{1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1} {}

std::string TukInfoCaption::FormatNumber(float value) {
    // NaN and infinity have no digits to split, so they become plain zero text.
    if (!std::isfinite(value)) return "0.00";
    // Integer hundredths, so the text never depends on the locale's separator.
    const double hundredths = std::round(double(value) * 100.0);
    // Taken after rounding, so -0.004 becomes -0 hundredths, which is not below 0, and prints
    // "0.00" without a sign.
    const bool negative = hundredths < 0;
    const double magnitude = std::fabs(hundredths);
    const double whole = std::floor(magnitude / 100.0);
    // For -1.25 the magnitude is 125, whole is 1 and the fraction 25, giving "-1.25".
    int fraction = int(magnitude - whole * 100.0);
    if (fraction < 0 || fraction > 99) fraction = 0;  // beyond a float's precision
    // The largest float has 39 digits before the point, so sign, point, decimals and terminator
    // still fit.
    char text[64];
    std::snprintf(text, sizeof text, "%s%.0f.%02d", negative ? "-" : "", whole, fraction);
    return text;
}

std::string TukInfoCaption::GetPatientLine(const TeqDICOMFileInfo& record) const {
    const TeqSeriesContainerNode* series = record.Owner;
    if (series == nullptr) return {};
    const TeqStudyContainerNode* study = series->Parent;
    const TeqPatientContainerNode* patient = study != nullptr ? study->Parent : nullptr;
    if (patient == nullptr) return {};
    std::string line;
    if (FSwitches[0]) line += patient->GetField(TeqPatientContainer::PatientName) + " DoB ";
    if (FSwitches[1]) line += patient->GetField(TeqPatientContainer::BirthDate) + " ";
    if (FSwitches[2]) line += "#: " + patient->GetField(TeqPatientContainer::PatientID) + " ";
    if (FSwitches[3]) line += patient->GetField(TeqPatientContainer::Sex) + " ";
    return line;
}

std::string TukInfoCaption::GetStudyLine(const TeqDICOMFileInfo& record) const {
    const TeqSeriesContainerNode* series = record.Owner;
    if (series == nullptr) return {};
    const TeqStudyContainerNode* study = series->Parent;
    if (study == nullptr) return {};
    std::string line;
    if (FSwitches[4]) line += study->GetField(TeqStudyContainer::StudyDate) + " ";
    const std::string accession = study->GetField(TeqStudyContainer::AccessionNumber);
    // An empty value is skipped with its brackets, so no bare "<>" appears.
    if (FSwitches[5] && !accession.empty()) line += "<" + accession + "> ";
    const std::string institution = series->GetField(TeqSeriesContainer::InstitutionName);
    if (FSwitches[6] && !institution.empty()) line += "[" + institution + "] ";
    const std::string description = study->GetField(TeqStudyContainer::StudyDescription);
    if (FSwitches[7] && !description.empty()) line += description;
    return line;
}

std::string TukInfoCaption::GetSeriesLine(const TeqDICOMFileInfo& record) const {
    const TeqSeriesContainerNode* series = record.Owner;
    if (series == nullptr) return {};
    std::string line;
    if (FSwitches[8]) line += "Ser.#:" + series->GetField(TeqSeriesContainer::SeriesNumber);
    if (FSwitches[9] && record.SliceThickness > 0.0f) line += " SW " + FormatNumber(record.SliceThickness);
    // Unlike the thickness, a negative spacing is shown, with its sign.
    if (FSwitches[10] && record.SpacingBetweenSlices != 0.0f) line += " SI " + FormatNumber(record.SpacingBetweenSlices);
    if (FSwitches[11]) line += " " + series->GetField(TeqSeriesContainer::SeriesTime);
    if (FSwitches[12] && !record.ContrastAgent.empty()) line += " WA " + record.ContrastAgent;
    if (FSwitches[13]) line += " " + series->GetField(TeqSeriesContainer::SeriesDescription);
    return line;
}

std::string TukInfoCaption::GetImageLine(const TeqDICOMFileInfo& record) const {
    std::string line = "# " + record.InstanceNumber;
    if (record.SliceLocation != 0.0f) line += " SL " + FormatNumber(record.SliceLocation);
    std::string time;
    try {
        // A time that can't be converted costs just the time; number and location are still
        // returned.
        time = FTimeConverter.DicomTimeToString(record.ImageTime);
    } catch (const platform::DateError&) {
        time.clear();
    }
    return line + " " + time;
}

}  // namespace viewer
