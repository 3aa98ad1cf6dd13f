#pragma once
// The per-image record: what viewing needs of one image file without opening
// it again (frame places, geometry, pixel format, rescale, window presets,
// lookup-table place, active area, caption texts). Records are made from a
// DICOM file, stored in "StatInfo.dat" record files (uDICOMFileWriteRead) and
// hung under their series node.
//
// The texts have fixed field sizes in the record file; a stored text keeps at
// most its field size less one byte.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/uOKMERAInfo.h"

namespace NUV_dicom {

class TeqSeriesContainerNode;

// Photometric kinds.
enum : int32_t {
    kPhotometricNone = -1,
    kMonochrome1 = 1,
    kMonochrome2 = 2,
    kPhotometricRGB = 3,
    kYBRFull = 4,
    kPaletteColor = 5,
    kPhotometricHSV = 6,
    kPhotometricARGB = 7,
    kPhotometricCMYK = 8,
    kYBRFull422 = 9,
    kYBRPartial422 = 10,
};

// Compression kinds.
enum : int32_t { kUncompressed = 0, kCompressionRLE = 1, kLosslessJPEG = 2, kBaselineJPEG = 3 };

// Active-area shapes.
enum : int32_t { kAreaNone = -1, kAreaRectangular = 0, kAreaCircular = 1, kAreaPolygonal = 2 };

class TeqDICOMFileInfo {
public:
    // Field sizes of the texts in the record file, terminator included.
    static constexpr size_t kFileNameSize = 256;
    static constexpr size_t kImageTypeSize = 100;
    static constexpr size_t kSpacingUnitSize = 12;
    static constexpr size_t kInstanceNumberSize = 16;
    static constexpr size_t kImageTimeSize = 19;
    static constexpr size_t kContrastAgentSize = 53;
    static constexpr int32_t kMaxWindows = 5;

    TeqDICOMFileInfo() = default;
    TeqDICOMFileInfo(const TeqDICOMFileInfo&) = default;
    TeqDICOMFileInfo& operator=(const TeqDICOMFileInfo&) = default;
    virtual ~TeqDICOMFileInfo() = default;

    // A plain record with every field copied, the owner included (a derived
    // record's extra fields are not carried over). The caller re-links the
    // owner when it hangs the copy elsewhere.
    std::unique_ptr<TeqDICOMFileInfo> Clone() const { return std::make_unique<TeqDICOMFileInfo>(*this); }

    // The kind of an exact Photometric Interpretation text; kPhotometricNone when unknown.
    static int32_t PhotometricKind(std::string_view photometricInterpretation);

    std::string FileName;      // relative to the file-set folder for records from a DICOMDIR
    int32_t FrameCount = -1;   // -1: none given, no frame arrays
    int32_t Rows = -1;
    int32_t Columns = -1;
    int32_t AreaShape = kAreaNone;
    int32_t AreaLeft = -1;     // circle: centre column
    int32_t AreaTop = -1;      // circle: centre row
    int32_t AreaRight = -1;    // circle: radius
    int32_t AreaBottom = -1;
    std::array<float, 3> ImagePosition{};
    std::array<float, 3> RowCosines{};     // first three values of Image Orientation (Patient)
    std::array<float, 3> ColumnCosines{};  // last three values
    std::string ImageType;                 // values joined by "\"
    int32_t BitsStored = -1;
    int32_t BytesPerSample = -1;           // Bits Allocated / 8
    int32_t HighBit = -1;
    int32_t ModalityIndex = -1;            // row of TurReestrModalities, -1 none
    int32_t Compression = kUncompressed;
    int32_t PlanarConfiguration = -1;
    int32_t Photometric = kPhotometricNone;
    int32_t SamplesPerPixel = -1;
    float RescaleIntercept = 0.0f;
    float RescaleSlope = 1.0f;
    float RowSpacing = 0.0f;     // distance between rows (vertical pixel size)
    float ColumnSpacing = 0.0f;  // distance between columns (horizontal pixel size)
    std::string SpacingUnit;
    int32_t WindowCount = 0;     // 0 to kMaxWindows
    std::array<double, kMaxWindows> WindowWidths{};
    std::array<double, kMaxWindows> WindowCenters{};
    std::string InstanceNumber;  // sign and digits only
    float SliceLocation = 0.0f;
    float SliceThickness = -1.0f;       // negative: not given
    float SpacingBetweenSlices = 0.0f;  // 0: not given
    int32_t CineInterval = -1;          // ms; -1 not given
    int32_t DisplayInterval = -1;       // recommended display interval, ms; -1 not given
    std::string ImageTime;
    std::string ContrastAgent;
    int32_t LutEntryCount = 0;          // first LUT Descriptor value
    int32_t LutFirstValue = 0;          // second LUT Descriptor value
    int32_t LutDataOffset = 0;          // file offset of the LUT Data value
    int32_t IconPixelDataOffset = -1;   // file offset of the icon's Pixel Data value; -1 none

    // FrameCount entries each when FrameCount > 0, else empty.
    std::vector<int32_t> FrameLengths;
    std::vector<int32_t> FrameOffsets;  // file offset of each frame's first byte

    TeqSeriesContainerNode* Owner = nullptr;  // the series node holding the record; not owned
    std::vector<TojOKMERAInfo> OkmeraResults;  // lung CAD results of this image

    friend bool operator==(const TeqDICOMFileInfo&, const TeqDICOMFileInfo&) = default;
};

// The record kind that packages hold: a record and the pixel representation
// of its file (0 unsigned, 1 signed).
class TojDICOMFileInfoWithPixelRepresentation : public TeqDICOMFileInfo {
public:
    TojDICOMFileInfoWithPixelRepresentation() = default;
    // Every field of the source copied, results and owner included; pixel representation 0.
    explicit TojDICOMFileInfoWithPixelRepresentation(const TeqDICOMFileInfo& source) : TeqDICOMFileInfo(source) {}

    std::unique_ptr<TojDICOMFileInfoWithPixelRepresentation> Clone() const {
        return std::make_unique<TojDICOMFileInfoWithPixelRepresentation>(*this);
    }

    int32_t PixelRepresentation = 0;
};

}  // namespace NUV_dicom
