#pragma once
// The caption composer of a shown package: the texts around the images,
// made from the current image's record and the patient, study and series
// nodes above it. Three lines for the slot's caption bar (patient, study,
// series) and one short line per matrix cell (instance number, slice
// location, time). Items are appended in a fixed order with their own
// blanks, so a line ends with the trailing blank of its last item. Numbers
// are formatted "0.00" with a '.' whatever the locale.
#include <array>
#include <cstdint>
#include <string>

#include "catalogue/uDicomTextConversions.h"
#include "viewer/packages/uRecordNames.h"

namespace viewer {

class TukInfoCaption {
public:
    static constexpr int32_t kItemCount = 14;

    TukInfoCaption();

    // Empty when the record has no series node.
    std::string GetPatientLine(const TeqDICOMFileInfo& record) const;
    std::string GetStudyLine(const TeqDICOMFileInfo& record) const;
    std::string GetSeriesLine(const TeqDICOMFileInfo& record) const;
    std::string GetImageLine(const TeqDICOMFileInfo& record) const;
    // Always empty.
    std::string GetText() const { return {}; }

    // "0.00": at least one digit before the point, two after it, rounded.
    static std::string FormatNumber(float value);

private:
    std::array<uint8_t, kItemCount> FSwitches;
    NUV_dicom::TeqConvertDateTimeDicomLibrary FTimeConverter;
};

}  // namespace viewer
