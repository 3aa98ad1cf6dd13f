#pragma once
// Lung CAD marks: one green circle per finding of the image's lung CAD
// results, a circle of radius size / 2 + 5 pixels (before zoom) around the
// finding's centre. The marks carry no label and take no mouse input; the
// show port draws them after each draw of the image while the view's marks
// switch is on.
#include <cstdint>
#include <vector>

#include "catalogue/uOKMERAInfo.h"
#include "viewer/measurements/uMeasurement.h"

namespace viewer {

using NUV_dicom::TojOKMERAInfo;

class TukEllipseOkmera : public TyxEllipseMeasurement {
public:
    static constexpr int32_t kColor = 65280;  // green
    static constexpr int32_t kLineWidth = 2;

    TukEllipseOkmera(const TeqDICOMFileInfo* record, TukShowPortBasis* port, const TojOKMERAInfo& result);
    // No label.
    void ShowLabel() override {}
};

class TukOKMERA : public TyxMeasurement {
public:
    // One mark per result, in list order; an empty list gives no mark.
    TukOKMERA(const TeqDICOMFileInfo* record, TukShowPortBasis* port, const std::vector<TojOKMERAInfo>& results);
    void AddMark(const TojOKMERAInfo& result);
};

}  // namespace viewer
