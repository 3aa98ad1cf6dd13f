/*
 * Matches a photometric text exactly, case and padding included, against a fixed table.
 */
#include "catalogue/uDICOMFileInfo.h"

namespace NUV_dicom {

int32_t TeqDICOMFileInfo::PhotometricKind(std::string_view text) {
    // The order must follow the enum: RGB at index 2 gives 3, kPhotometricRGB.
    static constexpr std::string_view kNames[] = {"MONOCHROME1", "MONOCHROME2", "RGB",  "YBR_FULL",
                                                  "PALETTE COLOR", "HSV",       "ARGB", "CMYK",
                                                  "YBR_FULL_422", "YBR_PARTIAL_422"};
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == text) return static_cast<int32_t>(i + 1);
    return kPhotometricNone;
}

}  // namespace NUV_dicom
