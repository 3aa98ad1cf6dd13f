#pragma once
// The catalogue's names that the viewing engine uses, brought into its namespace.
#include "catalogue/uDICOMFileInfo.h"

namespace NUV_dicom {
class TeqSeriesContainerNode;
}

namespace viewer {

using NUV_dicom::TeqDICOMFileInfo;
using NUV_dicom::TeqSeriesContainerNode;
using NUV_dicom::TojDICOMFileInfoWithPixelRepresentation;
using NUV_dicom::kBaselineJPEG;
using NUV_dicom::kCompressionRLE;
using NUV_dicom::kLosslessJPEG;
using NUV_dicom::kMonochrome1;
using NUV_dicom::kMonochrome2;
using NUV_dicom::kPhotometricRGB;
using NUV_dicom::kUncompressed;
using NUV_dicom::kYBRFull;

}  // namespace viewer
