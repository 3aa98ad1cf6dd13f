/*
 * Judges whether a list of image records is uniform enough to rebuild planes from, and reports the
 * first mismatch as text. The spacing check runs first and the field comparison follows only when
 * it returned an empty text, so a series yields at most one message. Both take the first record as
 * the yardstick and walk the list in the given order; nothing is sorted here, so the caller's
 * order decides which steps are measured.
 */
#include "viewer/mpr/uEnableMPR.h"

#include <cmath>

namespace viewer {

namespace {

// Hundredths of a step, truncated toward zero, from the single-precision
// value widened without rounding.
double Hundredths(float step) { return std::trunc(static_cast<double>(step) * 100.0); }

}  // namespace

std::string TyxEnableMPR::CheckSeries(const std::vector<const TeqDICOMFileInfo*>& records) const {
    std::string text = FCheckSliceIncrements(records);
    if (text.empty()) text = FCheckImagesParameters(records);
    return text;
}

std::string TyxEnableMPR::FCheckSliceIncrements(const std::vector<const TeqDICOMFileInfo*>& records) const {
    if (records.size() < 2) return kSliceIncrements;
    // Zero counts as no spacing given. The reference is then the signed gap between the first two
    // locations, so it is negative for a descending series, and the size test above guarantees
    // that records[1] exists.
    const float reference = records[0]->SpacingBetweenSlices != 0.0f
                                ? records[0]->SpacingBetweenSlices
                                : records[1]->SliceLocation - records[0]->SliceLocation;
    for (size_t i = 0; i < records.size(); ++i) {
        const TeqDICOMFileInfo& record = *records[i];
        if (record.SpacingBetweenSlices != 0.0f) {
            if (record.SpacingBetweenSlices != reference) return kSliceIncrements;
            continue;
        }
        // The last record has no successor to measure to, and the earlier ones have passed by now.
        if (i + 1 == records.size()) return "";
        const float step = records[i + 1]->SliceLocation - record.SliceLocation;
        // A location that is no number fails as well.
        const double difference = Hundredths(step) - Hundredths(reference);
        // Against a reference of 5.0 (500), a step of 5.029 gives 502 and passes, while 5.25 gives
        // 525 and fails. Comparisons with NaN are false, so the negated range test rejects it
        // where a plain out-of-range test would let it through.
        if (!(difference <= 2.0 && difference >= -2.0)) return kSliceIncrements;
    }
    return "";
}

std::string TyxEnableMPR::FCheckImagesParameters(const std::vector<const TeqDICOMFileInfo*>& records) const {
    if (records.empty()) return kSliceIncrements;
    const TeqDICOMFileInfo& first = *records[0];
    // Only the first record is tested for grey; a colour image later in the list fails the
    // equality test in the loop and gets that message instead.
    if (first.Photometric != kMonochrome1 && first.Photometric != kMonochrome2)
        return "MPR Error! The series contains color images!";
    for (const TeqDICOMFileInfo* each : records) {
        const TeqDICOMFileInfo& r = *each;
        if (r.Rows != first.Rows) return "MPR Error! The heights of images are not equels!";
        if (r.Columns != first.Columns) return "MPR Error! The widths of images are not equels!";
        if (r.Photometric != first.Photometric) return "MPR Error! Photometric Interpretations are not equels!";
        if (r.BytesPerSample != first.BytesPerSample) return "MPR Error! The series contains compressed images!";
        if (r.LutEntryCount != first.LutEntryCount) return "MPR Error! LUT table lengths are not equal!";
        if (r.HighBit != first.HighBit) return "MPR Error! High bit values are not equal!";
        if (r.AreaShape != first.AreaShape) return "MPR Error! Image active area types are not equal!";
        if (r.RescaleIntercept != first.RescaleIntercept)
            return "MPR Error! Image Rescale Intercepts values are not equal!";
        if (r.RescaleSlope != first.RescaleSlope) return "MPR Error! Image Rescale Slopes are not equal!";
        if (r.SpacingUnit != first.SpacingUnit) return "MPR Error! Image unit names are not equal!";
        if (r.RowSpacing != first.RowSpacing) return "MPR Error! Image vertical scales are not equal!";
        if (r.ColumnSpacing != first.ColumnSpacing) return "MPR Error! Image horizontal scales are not equal!";
        if (r.ContrastAgent != first.ContrastAgent) return "MPR Error! Image Window Agents are not equal!";
        if (r.Owner != first.Owner) return "MPR Error! Image Owner Series are not equal!";
        if (r.ImageType != first.ImageType) return "MPR Error! Image types are not equal!";
    }
    return "";
}

}  // namespace viewer
