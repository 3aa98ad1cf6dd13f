// The demonstration file set, made from nothing by this library's own
// writer. Every UID is fixed, below this library's own root, so that two
// runs give the same files.
#include "tools/demoset/DemoSet.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/uDicomFileSet.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uTags.h"
#include "dicom/objects/uVR.h"

namespace {

using namespace NUV_dicom;
namespace fs = std::filesystem;

// Builds three made-up studies, a chest CT with a scout, a head MR and a CT stack of a chosen
// length, and catalogues a folder of them. The Make functions lay out one Plane per picture and
// fill its pixels, the first two by letting Draw sample a phantom function in patient space, the
// stack by a pattern. Write turns the patient, study, series and image records into a data set
// through DataSetWriter and saves it below the given folder. Catalogue works on the finished
// files, so it comes last. Writing reports failure by an exception, Catalogue by a text.
const std::string kRoot = std::string(TurDicomFileObject::kDefaultImplementationClassUID) + ".9";
constexpr const char* kCTImageStorage = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kMRImageStorage = "1.2.840.10008.5.1.4.1.1.4";

// A DS value of even length: the library pads an odd one with a zero byte,
// where a decimal string takes a blank.
std::string Even(std::string text) {
    if (text.size() % 2 != 0) text += ' ';
    return text;
}

// Six significant digits, and anything smaller than 5e-7 becomes 0, so that rounding leftovers
// don't appear as -0 or 1e-17. The text isn't padded, because Multi pads only the joined list.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::abs(value) < 5e-7 ? 0.0 : value);
    return text;
}

std::string DS(double value) { return Even(Decimal(value)); }

std::string Multi(std::initializer_list<double> values) {
    std::string text;
    for (double value : values) text += (text.empty() ? "" : "\\") + Decimal(value);
    return Even(text);
}

// Patient coordinates in millimetres, as DICOM lays them out: x grows to the patient's left, y to
// the back, z to the head. Also used for directions and for the radii of an ellipsoid.
struct Vec {
    double x, y, z;
};

// One image plane: where its first pixel lies and its two directions.
struct Plane {
    Vec origin;
    Vec row;     // direction along a row (columns increase)
    Vec column;  // direction down a column (rows increase)
    double spacing;
    Vec At(int column, int row) const {
        // The parameters hide the direction members of the same name, hence this->. On a chest
        // slice, column 256 gives x = -179.2 + 256 * 0.7 = 0.
        return {origin.x + (this->row.x * column + this->column.x * row) * spacing,
                origin.y + (this->row.y * column + this->column.y * row) * spacing,
                origin.z + (this->row.z * column + this->column.z * row) * spacing};
    }
};

bool Inside(const Vec& p, const Vec& centre, const Vec& radii) {
    const double dx = (p.x - centre.x) / radii.x, dy = (p.y - centre.y) / radii.y, dz = (p.z - centre.z) / radii.z;
    return dx * dx + dy * dy + dz * dz <= 1.0;
}

// The chest phantom in Hounsfield units: air, a body that narrows towards
// its ends, two lungs with a nodule in the left one, the heart and the spine.
double ChestHU(const Vec& p) {
    // The body's outline shrinks like an ellipse along z: full size at z = 0, a factor of 0.8 at z
    // = 192, which leaves radii of 120 and 88. The max keeps the root from a negative number
    // beyond 320.
    const double taper = std::sqrt(std::max(0.0, 1.0 - (p.z / 320.0) * (p.z / 320.0)));
    // The taper is tested first, since at 0 it would give Inside radii of 0 to divide by. With z
    // set to 0 the test is a plain ellipse within the slice.
    if (taper <= 0.0 || !Inside({p.x, p.y, 0}, {0, 0, 0}, {150 * taper, 110 * taper, 1})) return -1000;
    if (Inside(p, {0, 75, 0}, {18, 18, 1000})) return 700;                       // spine
    // The nodule and part of the heart lie within the left lung's ellipsoid, so they must be
    // tested before the lungs; after them they would come out as -850.
    if (Inside(p, {85, -35, -10}, {9, 9, 9})) return 30;                         // nodule
    if (Inside(p, {15, -20, -30}, {48, 40, 60})) return 50;                      // heart
    if (Inside(p, {70, -10, 0}, {52, 72, 150}) || Inside(p, {-70, -10, 0}, {52, 72, 150})) return -850;  // lungs
    return 40;
}

// The head phantom in MR signal: scalp, a dark skull, brain, bright ventricles.
double HeadSignal(const Vec& p) {
    if (!Inside(p, {0, 0, 0}, {75, 95, 105})) return 0;
    // Shells from the outside in: a point that passed one test and fails the next lies between the
    // two. At x = 73 it is inside 75 and outside 71, so scalp; at x = 68, skull.
    if (!Inside(p, {0, 0, 0}, {71, 91, 101})) return 900;   // scalp
    if (!Inside(p, {0, 0, 0}, {66, 86, 96})) return 120;    // skull
    if (Inside(p, {8, 5, 15}, {6, 28, 14}) || Inside(p, {-8, 5, 15}, {6, 28, 14})) return 1800;  // ventricles
    if (Inside(p, {0, 0, -40}, {40, 40, 35})) return 650;  // deeper grey
    return 800;
}

struct Patient {
    std::string name, id, birthDate, sex;
};

// The frame of reference sits here and not in the series, so all series of a study share one
// coordinate system and the scout can be related to the slices.
struct Study {
    std::string uid, date, time, id, accession, description, physician, frameOfReference;
};

struct Series {
    std::string uid, modality, description, folder, date, time;
    int number;
};

struct Image {
    const char* sopClass;
    std::string uid;
    int number;
    std::string imageType;
    Plane plane;
    int rows, columns;
    double thickness;
    // May hold several windows, the values separated by a backslash; centre and width pair up by
    // place, so 40\-600 with 400\1500 means 40 with 400 and -600 with 1500.
    std::string windowCenter, windowWidth;
    // Has to be the intercept given to Draw, which subtracted it from the modality values; a
    // different one would shift them on reading. Not written for MR or when a modality table is
    // set.
    double intercept;
    std::vector<uint16_t> pixels;
    // A modality lookup table (first stored value 0) in place of the rescale.
    std::vector<uint16_t> modalityTable = {};
};

// Makes elements for one transfer syntax and inserts them into a data set it only refers to, so
// the data set must outlive it and be set to explicit little endian as well. An element that can't
// be made ends the writing with an exception instead of being left out.
class DataSetWriter {
public:
    explicit DataSetWriter(TurIOD& set) : FSet(set), FHolder(TransferSyntax::ExplicitLittleEndian) {}

    void Put(TDicomTag tag, const TDDEValueList& values) {
        iDDE* element = FHolder.GetFactory()->NewDDE(tag, values);
        if (element == nullptr)
            throw std::runtime_error("cannot make element (" + TagText(tag) + ")");
        FSet.Insert(element);
    }
    // A Modality LUT Sequence of one item: the table's descriptor (its
    // length, first stored value 0, 16 bits) and its entries.
    void ModalityTable(const std::vector<uint16_t>& table) {
        iDDE* sequence = FHolder.GetFactory()->NewSequence(tags::ModalityLUTSequence.group,
                                                           tags::ModalityLUTSequence.element, false);
        iDDE* item = FHolder.GetFactory()->NewItem(false);
        TDDEValueList descriptor;
        for (int64_t value : {int64_t(table.size()), int64_t{0}, int64_t{16}}) descriptor.push_back(value);
        TDDEValueList entries;
        for (uint16_t entry : table) entries.push_back(int64_t{entry});
        for (const auto& [tag, values] : {std::pair{tags::LUTDescriptor, &descriptor}, std::pair{tags::LUTData, &entries}}) {
            iDDE* element = FHolder.GetFactory()->NewDDE(tag, *values);
            if (element == nullptr) throw std::runtime_error("cannot make element (" + TagText(tag) + ")");
            item->GetItemValue()->Insert(element);
        }
        sequence->GetSQValue()->Insert(item);
        FSet.Insert(sequence);
    }
    void Pixels(const std::vector<uint16_t>& pixels) {
        // The length counts bytes, two a pixel: 512 * 512 pixels are 524288 bytes. The frame
        // points into the vector and holds no copy.
        const TFrameBuffer frame{static_cast<uint32_t>(pixels.size() * 2),
                                 reinterpret_cast<const uint8_t*>(pixels.data())};
        iDDE* element = FHolder.GetFactory()->NewPixelData(VR::OW, 1, &frame);
        if (element == nullptr) throw std::runtime_error("cannot make the pixel data");
        FSet.Insert(element);
    }

private:
    static std::string TagText(TDicomTag tag) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X,%04X", tag.group, tag.element);
        return text;
    }
    TurIOD& FSet;
    TurDDEFactory FHolder;
};

void Write(const std::string& name, const Patient& patient, const Study& study, const Series& series,
           const Image& image, uint8_t code) {
    TurDicomFileObject file;
    file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    DataSetWriter w(file.DataSet);
    const bool ct = series.modality == "CT";
    w.Put(tags::SpecificCharacterSet, {"ISO_IR 100"});
    w.Put(tags::ImageType, {image.imageType});
    w.Put(tags::SOPClassUID, {image.sopClass});
    w.Put(tags::SOPInstanceUID, {image.uid});
    w.Put(tags::StudyDate, {study.date});
    w.Put(tags::SeriesDate, {series.date});
    w.Put(tags::ContentDate, {series.date});
    w.Put(tags::StudyTime, {study.time});
    w.Put(tags::SeriesTime, {series.time});
    w.Put(tags::ContentTime, {series.time});
    w.Put(tags::AccessionNumber, {study.accession});
    w.Put(tags::Modality, {series.modality});
    w.Put(tags::Manufacturer, {"Pylaxon demonstration"});
    w.Put(tags::InstitutionName, {"Demonstration Clinic"});
    w.Put(tags::ReferringPhysicianName, {study.physician});
    w.Put(tags::StudyDescription, {study.description});
    w.Put(tags::SeriesDescription, {series.description});
    w.Put(tags::PatientName, {patient.name});
    w.Put(tags::PatientID, {patient.id});
    w.Put(tags::PatientBirthDate, {patient.birthDate});
    w.Put(tags::PatientSex, {patient.sex});
    w.Put(tags::SliceThickness, {DS(image.thickness)});
    if (ct) {
        w.Put(tags::KVP, {DS(120)});
    } else {
        w.Put(tags::ScanningSequence, {"SE"});
        w.Put(tags::SequenceVariant, {"NONE"});
        w.Put(tags::ScanOptions, {""});
        w.Put(tags::MRAcquisitionType, {"2D"});
        w.Put(tags::RepetitionTime, {DS(4000)});
        w.Put(tags::EchoTime, {DS(100)});
        w.Put(tags::EchoTrainLength, {"8"});
        w.Put(tags::MagneticFieldStrength, {DS(1.5)});
        w.Put(tags::SpacingBetweenSlices, {DS(image.thickness)});
    }
    w.Put(tags::PatientPosition, {"HFS"});
    w.Put(tags::Laterality, {""});
    w.Put(tags::StudyInstanceUID, {study.uid});
    w.Put(tags::SeriesInstanceUID, {series.uid});
    w.Put(tags::StudyID, {study.id});
    w.Put(tags::SeriesNumber, {std::to_string(series.number)});
    w.Put(tags::AcquisitionNumber, {"1"});
    w.Put(tags::InstanceNumber, {std::to_string(image.number)});
    const Plane& p = image.plane;
    w.Put(tags::ImagePositionPatient, {Multi({p.origin.x, p.origin.y, p.origin.z})});
    w.Put(tags::ImageOrientationPatient,
          {Multi({p.row.x, p.row.y, p.row.z, p.column.x, p.column.y, p.column.z})});
    w.Put(tags::FrameOfReferenceUID, {study.frameOfReference});
    w.Put(tags::PositionReferenceIndicator, {""});
    w.Put(tags::SamplesPerPixel, {1});
    w.Put(tags::PhotometricInterpretation, {"MONOCHROME2"});
    w.Put(tags::Rows, {image.rows});
    w.Put(tags::Columns, {image.columns});
    w.Put(tags::PixelSpacing, {Multi({p.spacing, p.spacing})});
    w.Put(tags::BitsAllocated, {16});
    // Twelve of sixteen bits are used, the lowest ones, with no sign: 0 to 4095, the range Draw
    // clamps to.
    w.Put(tags::BitsStored, {12});
    w.Put(tags::HighBit, {11});
    w.Put(tags::PixelRepresentation, {0});
    w.Put(tags::WindowCenter, {Even(image.windowCenter)});
    w.Put(tags::WindowWidth, {Even(image.windowWidth)});
    // The table replaces the rescale elements; an MR image without a table gets neither, so its
    // stored values are the signal itself.
    if (!image.modalityTable.empty()) {
        w.ModalityTable(image.modalityTable);
    } else if (ct) {
        w.Put(tags::RescaleIntercept, {DS(image.intercept)});
        w.Put(tags::RescaleSlope, {DS(1)});
        // Modality values of a scout are no Hounsfield units.
        if (image.imageType.find("LOCALIZER") == std::string::npos) w.Put(tags::RescaleType, {"HU"});
    }
    w.Pixels(image.pixels);

    TurDicomFileObject* out = &file;
    // The data set is first built uncompressed and converted as a whole only when another syntax
    // is asked for. This object is declared outside the block because out points to it until the
    // file is saved.
    TurDicomFileObject converted;
    if (code != TransferSyntax::ExplicitLittleEndian) {
        converted.DataSet.SetTransferSyntax(code);
        const TurIODFactory converter(code);
        if (!converter.GetFactory()->CopyIOD(&converted.DataSet, &file.DataSet))
            throw std::runtime_error("cannot convert " + name + " into transfer syntax " + TransferSyntaxUID(code));
        out = &converted;
    }
    fs::create_directories(fs::path(name).parent_path());
    if (!out->Save(name, false)) throw std::runtime_error("cannot save " + name + ": " + std::strerror(errno));
}

// Stored values of a picture of modality values.
template <class Value>
std::vector<uint16_t> Draw(const Plane& plane, int rows, int columns, double intercept, Value&& value) {
    std::vector<uint16_t> pixels(static_cast<size_t>(rows) * columns);
    // Stored value = modality value - intercept, so with -1024 air at -1000 is stored as 24 and
    // the spine at 700 as 1724. Pixels run row by row, while At takes the column first.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            pixels[static_cast<size_t>(r) * columns + c] =
                static_cast<uint16_t>(std::clamp(std::lround(value(plane.At(c, r)) - intercept), 0L, 4095L));
    return pixels;
}

// IM000001 and the like: eight characters, the most DICOM allows for one part of a file ID.
std::string FileName(const std::string& dir, const Series& series, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "IM%06d", number);
    return dir + "/" + series.folder + "/" + name;
}

}  // namespace

namespace demoset {

using namespace NUV_dicom;

void MakeChest(const std::string& dir) {
    const Patient patient{"Demo^Chest", "DEMO-CT-01", "19600412", "F"};
    const std::string base = kRoot + ".1";
    const Study study{base + ".1", "20240305", "093000", "CT1", "DEMO0001", "Chest CT", "Referrer^Anna",
                      base + ".2"};
    const Series scout{base + ".3", "CT", "Scout", "SE000001", study.date, "093100", 1};
    const Series axial{base + ".4", "CT", "Chest axial 5 mm", "SE000002", study.date, "093300", 2};
    constexpr int kSlices = 40, kSize = 512;
    constexpr double kSpacing = 0.7, kStep = 5.0, kFirstZ = -100.0;
    const double half = kSize * kSpacing / 2;
    for (int k = 0; k < kSlices; ++k) {
        const Plane plane{{-half, -half, kFirstZ + k * kStep}, {1, 0, 0}, {0, 1, 0}, kSpacing};
        const Image image{kCTImageStorage, axial.uid + "." + std::to_string(k + 1), k + 1, "ORIGINAL\\PRIMARY\\AXIAL",
                          plane, kSize, kSize, kStep, "40\\-600", "400\\1500", -1024,
                          Draw(plane, kSize, kSize, -1024, ChestHU)};
        Write(FileName(dir, axial, k + 1), patient, study, axial, image, TransferSyntax::ExplicitLittleEndian);
    }
    // A coronal plane through the body's middle, from well above the first
    // slice to well below the last, drawn as the mean along the beam.
    const double top = kFirstZ + (kSlices - 1) * kStep + 80;
    const Plane plane{{-half, 0, top}, {1, 0, 0}, {0, 0, -1}, kSpacing};
    const auto projection = [&](const Vec& p) {
        double sum = 0;
        int n = 0;
        // 36 samples 10 mm apart. Their y replaces the plane's own, so the 0 in its origin has no
        // effect.
        for (double y = -half; y < half; y += 10, ++n) sum += ChestHU({p.x, y, p.z});
        // Air stays at -1000, and differences from it grow threefold: a mean of -700 becomes -100,
        // the window's centre.
        return (sum / n + 1000) * 3 - 1000;  // contrast of a projection
    };
    const Image image{kCTImageStorage, scout.uid + ".1", 1, "ORIGINAL\\PRIMARY\\LOCALIZER",
                      plane, kSize, kSize, kSpacing, "-100", "1600", -1024, Draw(plane, kSize, kSize, -1024, projection)};
    Write(FileName(dir, scout, 1), patient, study, scout, image, TransferSyntax::ExplicitLittleEndian);
}

void MakeHead(const std::string& dir) {
    const Patient patient{"Demo^Head", "DEMO-MR-02", "19751120", "M"};
    const std::string base = kRoot + ".2";
    const Study study{base + ".1", "20230911", "141500", "MR1", "DEMO0002", "Head MR", "Referrer^Ben", base + ".2"};
    const Series sagittal{base + ".3", "MR", "Sagittal T2", "SE000003", study.date, "141800", 1};
    constexpr int kSlices = 20, kSize = 256;
    constexpr double kSpacing = 0.9375, kStep = 4.0;
    const double half = kSize * kSpacing / 2;
    for (int k = 0; k < kSlices; ++k) {
        // Rows run along +y, columns down -z: the normal is -x, so the
        // slices step towards -x.
        const Plane plane{{38 - k * kStep, -half, half}, {0, 1, 0}, {0, 0, -1}, kSpacing};
        const Image image{kMRImageStorage, sagittal.uid + "." + std::to_string(k + 1), k + 1,
                          "ORIGINAL\\PRIMARY\\OTHER", plane, kSize, kSize, kStep, "900", "1800", 0,
                          Draw(plane, kSize, kSize, 0, HeadSignal)};
        // This syntax differs from the one Write builds in, so the slices take its converting
        // branch; the coding is lossless and the pixel values stay.
        Write(FileName(dir, sagittal, k + 1), patient, study, sagittal, image, TransferSyntax::JpegLossless);
    }
}

void MakeStack(const std::string& dir, int count) {
    const Patient patient{"Demo^Stack", "DEMO-CT-03", "19800101", "O"};
    const std::string base = kRoot + ".3";
    const Study study{base + ".1", "20250102", "080000", "CT3", "DEMO0003", "Stack CT", "Referrer^Cleo", base + ".2"};
    const Series stack{base + ".3", "CT", "Stack 1 mm", "SE000004", study.date, "080100", 1};
    constexpr int kSize = 64;
    // The identity over the stored values 0..255: the modality values are the stored ones.
    std::vector<uint16_t> table(256);
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint16_t(i);
    for (int k = 0; k < count; ++k) {
        const Plane plane{{-32, -32, double(k)}, {1, 0, 0}, {0, 1, 0}, 1.0};
        // A level of its own under a checker board, and a bar at a place of
        // its own, so that no two slices look alike.
        std::vector<uint16_t> pixels(size_t(kSize) * kSize);
        // At most 63 + 32 + 64 + 64 = 223, within the table. Slice 70 has level 6, a bright row 6
        // and a bright column 1; the column moves on after 64 slices, so the patterns stay
        // distinct for 4096 slices.
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                pixels[size_t(r) * kSize + c] = uint16_t((k % kSize) + ((r / 8 + c / 8) % 2) * 32 +
                                                         (r == k % kSize ? 64 : 0) + (c == k / kSize ? 64 : 0));
        const Image image{kCTImageStorage, stack.uid + "." + std::to_string(k + 1), k + 1, "ORIGINAL\\PRIMARY\\AXIAL",
                          plane, kSize, kSize, 1.0, "128", "256", 0, std::move(pixels), table};
        Write(FileName(dir, stack, k + 1), patient, study, stack, image, TransferSyntax::ExplicitLittleEndian);
    }
}

std::string Catalogue(const std::string& dir) {
    TurDicomFileSet set("");
    // The steps stop at the first failure, and the set's error text is returned; an empty text
    // stands for success.
    if (!set.CreateFromFolder(dir) || !set.SaveDicomDir() || !set.SaveStatInfo()) return set.FErrorText;
    return "";
}

}  // namespace demoset
