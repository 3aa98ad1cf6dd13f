#pragma once
// Whether a series can be rebuilt as MPR planes: its images must be evenly
// spaced slices of one grey series with the same geometry and pixel
// parameters. The answer is an error text: empty when the planes may be
// built, else the message of the first check that fails.
#include <string>
#include <vector>

#include "viewer/packages/uRecordNames.h"

namespace viewer {

class TyxEnableMPR {
public:
    static constexpr const char* kSliceIncrements = "MPR Error! Inconsistent Slice Increments!";

    // The slice steps first; the image parameters only when they pass.
    std::string CheckSeries(const std::vector<const TeqDICOMFileInfo*>& records) const;

    // Steps given as spacing between slices must equal the first record's
    // exactly; steps from slice locations may differ by two hundredths.
    // Fewer than two records have no step to check and fail.
    std::string FCheckSliceIncrements(const std::vector<const TeqDICOMFileInfo*>& records) const;
    // Every record's parameters against the first record's, field by field.
    std::string FCheckImagesParameters(const std::vector<const TeqDICOMFileInfo*>& records) const;
};

}  // namespace viewer
