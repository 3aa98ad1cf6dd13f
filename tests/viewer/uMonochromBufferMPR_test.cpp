/*
 * Checks the planes that the MPR buffer cuts from a stack of source slices: axial, coronal and
 * sagittal, each as a single layer or a slab combined by maximum or mean. Volume holds the source
 * slices and Plane wires up what one view needs; Plane::Fill sets the slab and position and
 * requests the frame, Samples reads the filled memory, and Show renders it for Levels. Expected
 * samples come from a numpy script or from small hand-made volumes. The later tests cover
 * unreadable sources, out-of-range positions, when a refill happens, and rendering. A Volume must
 * outlive its Planes, which point at its sources.
 */
#include "viewer/mpr/uMonochromBufferMPR.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "tests/viewer/PackageFixture.h"
#include "tests/viewer/PixelsBufferFixture.h"
#include "viewer/mpr/uMPRProcessing.h"

using namespace packagetest;
using testsupport::TempDir;

namespace {

// A stack of `count` source slices of columns x rows samples, each a fake
// image whose grey buffer holds its samples in file order (row 0 first), as
// the MPR package keeps them.
class Volume {
public:
    // The four numbers describe the slices made here, and the helpers below index with them.
    // Slices appended later through Add do not change them, so Randomise and Raw leave those out.
    Volume(int32_t count, int32_t rows, int32_t columns, int32_t bytes) : Count(count), Rows(rows), Columns(columns),
                                                                          Bytes(bytes) {
        for (int32_t i = 0; i < count; ++i) Add(rows, columns, bytes);
    }

    // Public so that a test can append a slice whose shape or sample size does not match the rest.
    void Add(int32_t rows, int32_t columns, int32_t bytes) {
        // The series takes columns before rows, the reverse of this method's own order.
        TojDICOMFileInfoWithPixelRepresentation& record = Slices.Add(1, columns, rows, bytes);
        record.PixelRepresentation = 1;
        // The size already includes the new record, so the slices lie at 2, 4, 6 and so on, 2
        // apart.
        record.ImagePosition = {0.0f, 0.0f, float(Slices.records.size()) * 2.0f};
        auto image = std::make_unique<FakeImage>(&record, &Screen);
        // Allocated at once, because the tests write samples straight into this memory and the
        // fills read from it.
        image->Port->Buffer->AllocateMainBuffer();
        Sources.push_back(std::move(image));
    }

    // The result points into the image's own buffer. It must not be asked for an entry without an
    // image, and is null once the slice's frame memory has been freed.
    uint8_t* Memory(int32_t slice) { return PortOf(Sources[size_t(slice)].get())->Buffer->GetMainBuffer(); }
    // Sample (row, column) of a slice, as a 32-bit value (2-byte samples signed).
    void Set(int32_t slice, int32_t row, int32_t column, int32_t value) {
        // Uses the stack's own width, so it fits only slices of the constructor's shape. In a
        // stack 4 wide, row 2, column 1 is sample 9.
        const size_t at = size_t(row) * size_t(Columns) + size_t(column);
        if (Bytes == 1)
            Memory(slice)[at] = uint8_t(value);
        else
            reinterpret_cast<int16_t*>(Memory(slice))[at] = int16_t(value);
    }
    // Every sample random over the whole range of the sample size.
    void Randomise(uint32_t seed) {
        // Random bytes rather than random samples: two of them form any 16-bit value, so negative
        // samples occur as well. The seed keeps the run repeatable.
        std::mt19937 random(seed);
        for (int32_t s = 0; s < Count; ++s)
            for (size_t i = 0; i < size_t(Rows) * Columns * Bytes; ++i) Memory(s)[i] = uint8_t(random());
    }
    // Slices follow each other without gaps, the layout the numpy script reshapes to (count, rows,
    // columns).
    std::vector<uint8_t> Raw() {
        std::vector<uint8_t> bytes;
        const size_t size = size_t(Rows) * Columns * Bytes;
        for (int32_t s = 0; s < Count; ++s) bytes.insert(bytes.end(), Memory(s), Memory(s) + size);
        return bytes;
    }
    // The pointers stay owned by Slices and cover appended slices too, but not entries put
    // straight into Sources.
    std::vector<const TeqDICOMFileInfo*> Infos() const {
        std::vector<const TeqDICOMFileInfo*> infos;
        for (const auto& record : Slices.records) infos.push_back(record.get());
        return infos;
    }

    int32_t Count, Rows, Columns, Bytes;
    TyxScreenBuffer Screen;
    Series Slices{"CT"};
    TyxImageList Sources;
};

// The show port side of one plane: its record (W x H as the plane objects
// make them), view geometry with the row aspect factor, window/level,
// slicing and the MPR buffer.
class Plane : public TyxPixelsBufferOwner {
public:
    // height: the slab of source slices for the coronal and sagittal planes.
    Plane(Volume& volume, int32_t kind, int32_t height, float aspect = 1.0f) {
        // A sagittal line runs along the volume's rows, so its width is the row count; the other
        // planes are as wide as a slice. Coronal and sagittal planes have one row per source
        // slice, hence the height, which the axial plane ignores.
        record.Columns = kind == TyxMPRProcessing::kSide ? volume.Rows : volume.Columns;
        record.Rows = kind == TyxMPRProcessing::kTop ? volume.Rows : height;
        record.BytesPerSample = volume.Bytes;
        record.BitsStored = volume.Bytes * 8;
        record.SamplesPerPixel = 1;
        record.Photometric = kMonochrome2;
        record.PixelRepresentation = 1;
        record.FrameCount = 1;
        record.WindowCount = 1;
        record.WindowWidths[0] = 300;
        record.WindowCenters[0] = 100;
        // Geometry, frame list and window/level are built before the buffer, because the buffer
        // gets this object as its owner and the overrides below hand them out.
        geometry = std::make_unique<TyxDicomProcessingMPR>(record.Columns, record.Rows, aspect, 1.0f, aspect == 1.0f);
        frames = std::make_unique<TyxMultiFrame>(&record);
        windowLevel.Initialise(&record, geometry.get(), nullptr);
        // One of the three kinds must match; otherwise the slicing stays null and Slab and Fill
        // would dereference it.
        if (kind == TyxMPRProcessing::kTop) slicing = std::make_unique<TyxMPRProcessingTop>(volume.Infos(), &record);
        if (kind == TyxMPRProcessing::kFront)
            slicing = std::make_unique<TyxMPRProcessingFront>(volume.Infos(), &record);
        if (kind == TyxMPRProcessing::kSide) slicing = std::make_unique<TyxMPRProcessingSide>(volume.Infos(), &record);
        buffer = std::make_unique<TyxMonochromBufferMPR>(&record, this, &screen, &volume.Sources, slicing.get());
        buffer->AllocateMainBuffer();
    }

    TyxDicomProcessingBasis* GetDicomProcessing() override { return geometry.get(); }
    TyxMultiFrame* GetMultiFrame() override { return frames.get(); }
    TyxWindowLevel* GetWindowLevel() override { return &windowLevel; }

    TojMPRSingleAlgorithmContainer& Slab() { return *slicing->GetAlgorithm(); }
    // Slab settings, then a fill at this position and first source.
    void Fill(int32_t position, int32_t first, int32_t depth, int32_t uniform = 1, int32_t average = 1) {
        Slab().Depth = depth;
        Slab().Uniform = uint8_t(uniform);
        Slab().Average = uint8_t(average);
        // Marks the settings as changed, so the request fills again even at an unchanged position.
        // The fill clears the mark.
        Slab().Changed = 1;
        slicing->SetFirstSourceIndex(first);
        slicing->SetCurrentSlice(position);
        buffer->RequestFrame();
    }
    // The frame memory as filled (rows top down), before any render.
    std::vector<int32_t> Samples() const {
        std::vector<int32_t> samples;
        const size_t count = size_t(record.Columns) * size_t(record.Rows);
        const uint8_t* memory = buffer->GetMainBuffer();
        // Both sample sizes are widened to 32 bits, 8-bit ones as unsigned and 16-bit ones as
        // signed, so a single comparison serves both.
        for (size_t i = 0; i < count; ++i)
            samples.push_back(record.BytesPerSample == 1 ? memory[i] : reinterpret_cast<const int16_t*>(memory)[i]);
        return samples;
    }
    // Right and bottom are exclusive: {0, 0, 4, 3} is the whole of a plane with 4 columns and 3
    // rows.
    bool Show(const TRect& rect) { return buffer->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom); }
    std::vector<uint8_t> Levels() const { return RenderedLevels(screen); }

    TojDICOMFileInfoWithPixelRepresentation record;
    std::unique_ptr<TyxDicomProcessingBasis> geometry;
    std::unique_ptr<TyxMultiFrame> frames;
    TyxWindowLevel windowLevel;
    TyxScreenBuffer screen;
    std::unique_ptr<TyxMPRProcessing> slicing;
    // Declared last and so destroyed first, since it was given pointers to the record, the screen
    // and the slicing above.
    std::unique_ptr<TyxMonochromBufferMPR> buffer;
};

// numpy's planes of a volume file for lines "kind mode depth position first height".
constexpr const char* kOracle = R"(
import sys, numpy as np
count, rows, columns, nbytes = map(int, sys.argv[3:7])
vol = np.fromfile(sys.argv[1], dtype=np.uint8 if nbytes == 1 else '<i2').reshape(count, rows, columns).astype(np.int64)
def tdiv(a, d):
    return np.trunc(a / d).astype(np.int64)
def combine(vals, mode, fmax_div):
    n = vals.shape[0]
    if n == 1 or mode == 'copy':
        return vals[0]
    w = (n - np.arange(n)).reshape((n,) + (1,) * (vals.ndim - 1))
    if mode == 'umax':
        return vals.max(0)
    if mode == 'fmax':
        return np.maximum(vals[0], tdiv(vals[1:] * w[1:], fmax_div).max(0))
    if mode == 'umean':
        return tdiv(vals.sum(0), n)
    acc = vals[0] + tdiv(vals[1:] * w[1:], n).sum(0)
    return tdiv(2 * acc, n + 1)
out = []
for line in open(sys.argv[2]):
    kind, mode, depth, p, f, h = line.split()
    depth, p, f, h = max(1, int(depth)), int(p), int(f), int(h)
    if kind == 'axial':
        end = min(p + depth, count)
        plane = combine(vol[p:end], mode, end - p - 1)
    elif kind == 'coronal':
        end = min(p + depth, rows)
        plane = combine(vol[f:f + h, p:end, :].transpose(1, 0, 2), mode, end - p)
    else:
        n = min(depth, p + 1)
        plane = combine(np.stack([vol[f:f + h, ::-1, p - j] for j in range(n)]), mode, n)
    out.append(plane.astype(np.uint8 if nbytes == 1 else '<i2').tobytes())
sys.stdout.buffer.write(b''.join(out))
)";

// One plane to compare. The kind is 0 axial, 1 coronal or 2 sagittal. The mode names the slab
// settings: a leading f means weighted, u means uniform, and the ending says maximum or mean; copy
// goes with depth 1. The position is a slice, row or column by kind, first is the source slice of
// the top row, and a height of 0 stands for the volume's row count.
struct Case {
    int32_t kind;
    const char* mode;
    int32_t depth, position, first, height;
};

// Fills a plane per case from the volume and compares it with numpy's.
void ExpectFillsEqualNumpy(Volume& volume, const std::vector<Case>& cases) {
    // Indexed by the case's kind; the words are the ones the script branches on.
    const char* kinds[] = {"axial", "coronal", "sagittal"};
    const int32_t bytes = volume.Bytes;
    TempDir dir;
    testsupport::writeBytes(dir / "vol.raw", volume.Raw());
    std::ostringstream lines;
    for (const Case& c : cases)
        lines << kinds[c.kind] << ' ' << c.mode << ' ' << c.depth << ' ' << c.position << ' ' << c.first << ' '
              << (c.height > 0 ? c.height : volume.Rows) << '\n';
    testsupport::writeText(dir / "cases.txt", lines.str());
    testsupport::writeText(dir / "oracle.py", kOracle);
    // The script reads the volume and the cases from files, takes the shape as arguments and
    // writes the raw planes to its output one after another, in the order of the cases.
    const auto result = testsupport::run(testsupport::python3() + " " + (dir / "oracle.py").string() + " " +
                                         (dir / "vol.raw").string() + " " + (dir / "cases.txt").string() + " " +
                                         std::to_string(volume.Count) + " " + std::to_string(volume.Rows) + " " +
                                         std::to_string(volume.Columns) + " " + std::to_string(bytes));
    ASSERT_EQ(result.status, 0);
    // Byte offset into the script's output. It runs on across the cases, since the planes have no
    // separators.
    size_t at = 0;
    for (const Case& c : cases) {
        Plane plane(volume, c.kind, c.height > 0 ? c.height : volume.Rows);
        // Translates the mode into the two slab flags: fmean becomes uniform 0 and average 1, umax
        // becomes uniform 1 and average 0.
        const bool uniform = c.mode[0] != 'f', average = std::string(c.mode).find("mean") != std::string::npos;
        plane.Fill(c.position, c.first, c.depth, uniform, average);
        const std::vector<int32_t> got = plane.Samples();
        std::vector<int32_t> expected;
        for (size_t i = 0; i < got.size(); ++i, at += size_t(bytes)) {
            // Stops before reading past the end if the script produced fewer bytes than the planes
            // hold.
            ASSERT_LE(at + size_t(bytes), result.output.size());
            const auto* b = reinterpret_cast<const uint8_t*>(result.output.data()) + at;
            // Joins the low and high byte, then goes through int16_t to bring back the sign: FF FF
            // is 65535 and becomes -1.
            expected.push_back(bytes == 1 ? b[0] : int32_t(int16_t(uint16_t(b[0] | b[1] << 8))));
        }
        EXPECT_EQ(got, expected) << kinds[c.kind] << ' ' << c.mode << " depth " << c.depth << " at " << c.position
                                 << " bytes " << bytes;
    }
    // Nothing may be left over, which would mean the script made larger planes than the buffer
    // did.
    EXPECT_EQ(at, result.output.size());
}

}  // namespace

TEST(TyxMonochromBufferMPR, FillsEqualNumpyForEveryPlaneSlabAndSampleSize) {
    NUV_REQUIRE_PYTHON_MODULES("numpy");
    // The volume has 12 slices of 10 rows and 11 columns. An axial slab of 5 at slice 9 is cut to
    // slices 9 to 11, and a sagittal slab of 3 or more at column 2 has only columns 2, 1 and 0.
    // Where the cut leaves one layer, it is copied.
    const std::vector<Case> cases = {
        // depth 1: vol[p], vol[f:f+H, p, :], vol[f:f+H, ::-1, p]
        {0, "copy", 1, 4, 0, 0}, {1, "copy", 1, 3, 2, 7}, {2, "copy", 1, 5, 1, 8},
        {0, "umax", 3, 2, 0, 0}, {0, "fmax", 4, 1, 0, 0}, {0, "umean", 5, 3, 0, 0}, {0, "fmean", 6, 0, 0, 0},
        {0, "umean", 5, 9, 0, 0}, {0, "fmean", 50, 10, 0, 0}, {0, "fmax", 2, 11, 0, 0},  // cut at the last slice
        {1, "umax", 3, 2, 0, 12}, {1, "fmax", 4, 1, 3, 9}, {1, "umean", 5, 4, 1, 10}, {1, "fmean", 6, 0, 0, 12},
        {1, "fmean", 50, 8, 2, 6}, {1, "fmax", 9, 9, 0, 5},  // cut at the last row
        {2, "umax", 3, 2, 0, 12}, {2, "fmax", 4, 6, 3, 9}, {2, "umean", 5, 2, 1, 10}, {2, "fmean", 6, 8, 0, 12},
        {2, "umean", 5, 5, 0, 12}, {2, "fmax", 50, 10, 2, 6},  // cut at column 0
    };
    for (const int32_t bytes : {1, 2}) {
        // Three different extents, so an exchanged axis cannot go unnoticed.
        Volume volume(12, 10, 11, bytes);
        volume.Randomise(uint32_t(bytes) * 977);
        ExpectFillsEqualNumpy(volume, cases);
    }
}

TEST(TyxMonochromBufferMPR, LargePlanesSplitOverThreadsEqualNumpy) {
    NUV_REQUIRE_PYTHON_MODULES("numpy");
    // Planes large enough for the fill to share their rows among threads,
    // in bands that do not divide the rows evenly.
    Volume volume(70, 131, 129, 2);
    volume.Randomise(31);
    // None of these slabs reaches an edge; the deepest sagittal one at column 128 ends at column
    // 89. Coronal and sagittal planes use all 70 slices as rows.
    ExpectFillsEqualNumpy(volume, {
                                      {0, "umax", 20, 3, 0, 0},
                                      {0, "fmean", 20, 40, 0, 0},
                                      {1, "umax", 40, 50, 0, 70},
                                      {1, "umean", 40, 11, 0, 70},
                                      {2, "copy", 1, 100, 0, 70},
                                      {2, "umax", 40, 120, 0, 70},
                                      {2, "umean", 40, 90, 0, 70},
                                      {2, "fmax", 40, 128, 0, 70},
                                  });
}

// Layer j of n has weight n - j. The weighted mean of 10, 20, 31 is 10 + 40 / 3 + 31 / 3 = 10 + 13
// + 10 = 33 with each quotient truncated, then 2 * 33 / 4 = 16. The weighted maximum divides by n
// - 1 on the axial plane and by n on the others, so a second value of 90 counts as 90 * 2 / 2 = 90
// there and as 90 * 2 / 3 = 60 elsewhere.
TEST(TyxMonochromBufferMPR, SlabsCombineByTheDocumentedWeights) {
    // Values j = 0, 1, 2 of a slab of 3, placed where each plane reads them:
    // axial slices p + j, coronal rows p + j, sagittal columns p - j.
    const struct {
        int32_t bytes;
        std::array<int32_t, 3> values;
        int32_t uniform, average;
        std::array<int32_t, 3> expected;  // axial, coronal, sagittal
    } cases[] = {
        {1, {10, 20, 31}, 1, 1, {20, 20, 20}},
        {1, {10, 20, 31}, 0, 1, {16, 16, 16}},
        {1, {50, 90, 0}, 0, 0, {90, 60, 60}},
        {1, {50, 90, 0}, 1, 0, {90, 90, 90}},
        {2, {-32768, 5, 0}, 1, 0, {5, 5, 5}},          // 0x8000 is negative, not 32768
        {2, {-1, -3, -5}, 1, 1, {-3, -3, -3}},
        {2, {-1, -4, 0}, 1, 1, {-1, -1, -1}},          // -5 / 3 truncates toward zero
        {2, {-30000, -30000, -30000}, 0, 1, {-30000, -30000, -30000}},
        {2, {100, -7, -9}, 0, 0, {100, 100, 100}},
    };
    for (const auto& c : cases) {
        for (const int32_t kind : {0, 1, 2}) {
            Volume volume(5, 4, 6, c.bytes);
            // The sagittal slab runs toward lower columns, so it starts at 3 to have 3, 2 and 1
            // inside the volume; the others go up from 1.
            const int32_t p = kind == 2 ? 3 : 1;
            for (int32_t j = 0; j < 3; ++j)
                for (int32_t s = 0; s < 5; ++s)
                    for (int32_t r = 0; r < 4; ++r)
                        for (int32_t x = 0; x < 6; ++x) {
                            // Each layer is filled with one value over its whole extent, so every
                            // sample of the plane has the same result and checking the first and
                            // the last is enough.
                            const bool inSlab = kind == 0 ? s == p + j : kind == 1 ? r == p + j : x == p - j;
                            if (inSlab) volume.Set(s, r, x, c.values[size_t(j)]);
                        }
            Plane plane(volume, kind, 5);
            plane.Fill(p, 0, 3, c.uniform, c.average);
            const std::vector<int32_t> samples = plane.Samples();
            EXPECT_EQ(samples.front(), c.expected[size_t(kind)]) << "kind " << kind << " first " << c.values[0];
            EXPECT_EQ(samples.back(), c.expected[size_t(kind)]) << "kind " << kind << " first " << c.values[0];
        }
    }
}

TEST(TyxMonochromBufferMPR, SagittalSlabIsCutAtColumnZero) {
    // Column x holds x + 1: at position 2 the slab is columns 2, 1, 0 whatever the depth.
    Volume volume(3, 4, 8, 1);
    // The stored value is (x + 1) * 10, so columns 2, 1 and 0 hold 30, 20 and 10.
    for (int32_t s = 0; s < 3; ++s)
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t x = 0; x < 8; ++x) volume.Set(s, r, x, (x + 1) * 10);
    Plane plane(volume, TyxMPRProcessing::kSide, 3);
    plane.Fill(2, 0, 5);
    // The plane has 3 rows, one per slice, of 4 samples, one per volume row.
    EXPECT_EQ(plane.Samples(), std::vector<int32_t>(12, 20));  // (30 + 20 + 10) / 3
    plane.Fill(5, 0, 5);
    EXPECT_EQ(plane.Samples(), std::vector<int32_t>(12, 40));  // columns 5 .. 1
}

// A source that cannot be read contributes zeros but still counts as a layer. Slices 0 to 3 hold
// 8, 16, 24 and 32, then slice 1 loses its memory and three unusable entries are added behind.
TEST(TyxMonochromBufferMPR, UnreadableSlicesReadAsZeroAndEmptySlabsFillZeros) {
    Volume volume(4, 3, 4, 2);
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t i = 0; i < 12; ++i) volume.Set(s, i / 4, i % 4, 8 * (s + 1));
    volume.Add(2, 4, 2);  // slice 4: fewer rows than the planes need
    volume.Add(3, 4, 1);  // slice 5: 8-bit samples in a 16-bit series
    volume.Sources.emplace_back();  // slice 6: no object at all
    PortOf(volume.Sources[1].get())->Buffer->FreeMainBuffer();  // slice 1: no frame memory

    Plane axial(volume, TyxMPRProcessing::kTop, 3);
    // The divisor stays 2 although only slice 0 can be read, so the mean is 4 and not 8.
    axial.Fill(0, 0, 2);  // slices 0 and 1: (8 + 0) / 2
    EXPECT_EQ(axial.Samples(), std::vector<int32_t>(12, 4));
    axial.Fill(2, 0, 3, 1, 0);  // slices 2, 3, 4: max(24, 32, 0)
    EXPECT_EQ(axial.Samples(), std::vector<int32_t>(12, 32));
    for (const int32_t missing : {1, 4, 5, 6}) {
        axial.Fill(missing, 0, 1);
        EXPECT_EQ(axial.Samples(), std::vector<int32_t>(12, 0)) << missing;
    }

    // Coronal rows from slices 0 .. 6 and past the end: only 0, 2 and 3 read.
    Plane coronal(volume, TyxMPRProcessing::kFront, 9);
    // The plane has 9 rows for 7 sources, so the last two rows have no slice behind them.
    coronal.Fill(2, 0, 1);
    std::vector<int32_t> rows;
    // A coronal row is 4 samples wide, so k * 4 picks the first sample of row k; the sagittal rows
    // below are 3 wide.
    for (size_t k = 0; k < 9; ++k) rows.push_back(coronal.Samples()[k * 4]);
    EXPECT_EQ(rows, (std::vector<int32_t>{8, 0, 24, 32, 0, 0, 0, 0, 0}));
    Plane sagittal(volume, TyxMPRProcessing::kSide, 9);
    // Columns 1 and 0 of a slice hold the same value, so the mean of the two gives the same row
    // values as the coronal plane.
    sagittal.Fill(1, 0, 2);
    rows.clear();
    for (size_t k = 0; k < 9; ++k) rows.push_back(sagittal.Samples()[k * 3]);
    EXPECT_EQ(rows, (std::vector<int32_t>{8, 0, 24, 32, 0, 0, 0, 0, 0}));
}

TEST(TyxMonochromBufferMPR, PositionsPastTheEndAndOddDepthsStaySafe) {
    Volume volume(4, 3, 4, 1);
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t i = 0; i < 12; ++i) volume.Set(s, i / 4, i % 4, 10 * (s + 1));
    const std::vector<int32_t> zeros(12, 0);
    for (const int32_t kind : {0, 1, 2}) {
        Plane plane(volume, kind, 4);
        // A fill object of the test's own is used, which takes the position directly instead of
        // through the plane's slicing.
        TyxFillMPRBuffer fill(&volume.Sources, kind);
        fill.SetAlgorithm(&plane.Slab());
        plane.Slab().Depth = 3;
        // All four lie outside every axis, the longest being 4 long. With the largest one,
        // position + depth does not fit 32 bits.
        for (const int32_t position : {-1, 4, 100, INT32_MAX}) {
            // Painted with a pattern first, so zeros afterwards prove that the fill wrote the
            // whole plane rather than left old memory.
            std::memset(plane.buffer->GetMainBuffer(), 0x55, size_t(plane.buffer->GetMemorySize()));
            ASSERT_TRUE(fill.Fill(*plane.buffer, position, 0));
            EXPECT_EQ(plane.Samples(), std::vector<int32_t>(plane.Samples().size(), 0)) << kind << " " << position;
        }
        // First source index past the end: rows of nothing.
        if (kind != 0) {
            // Only coronal and sagittal rows start from a first source index. Counting rows up
            // from the largest one would also overflow 32 bits.
            ASSERT_TRUE(fill.Fill(*plane.buffer, 1, INT32_MAX));
            EXPECT_EQ(plane.Samples(), std::vector<int32_t>(plane.Samples().size(), 0));
        }
    }
    // Depth 0 and below copy the slice; the largest depth is cut at the last slice.
    Plane axial(volume, TyxMPRProcessing::kTop, 3);
    for (const int32_t depth : {0, -5, INT32_MIN}) {
        axial.Fill(1, 0, depth, 0, 1);
        EXPECT_EQ(axial.Samples(), std::vector<int32_t>(12, 20)) << depth;
    }
    // From slice 1 only 1, 2 and 3 remain, and the mean divides by these three, not by the depth
    // asked for.
    axial.Fill(1, 0, INT32_MAX);
    EXPECT_EQ(axial.Samples(), std::vector<int32_t>(12, 30));  // (20 + 30 + 40) / 3
    Plane coronal(volume, TyxMPRProcessing::kFront, 4);
    coronal.Fill(1, 0, INT32_MAX, 1, 0);
    EXPECT_EQ(coronal.Samples()[0], 10);
    Plane sagittal(volume, TyxMPRProcessing::kSide, 4);
    sagittal.Fill(3, 0, INT32_MAX);
    EXPECT_EQ(sagittal.Samples()[0], 10);
    // A null source list, no settings: zeros.
    TyxFillMPRBuffer none(nullptr, 0);
    // The buffer still holds 30s from the axial fill above, so the zeros must have been written by
    // this call.
    ASSERT_TRUE(none.Fill(*axial.buffer, 0, 0));
    EXPECT_EQ(axial.Samples(), std::vector<int32_t>(12, 0));
}

// A fill is costly compared with a render, so showing again must reuse the memory until something
// changes. Each part below marks a sample or keeps a copy, then looks whether it survived.
TEST(TyxMonochromBufferMPR, RefillsOnlyWhenThePositionTheSettingsOrTheTurnChange) {
    Volume volume(4, 3, 4, 1);
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t i = 0; i < 12; ++i) volume.Set(s, i / 4, i % 4, 10 * (s + 1));
    Plane plane(volume, TyxMPRProcessing::kTop, 3);
    plane.Fill(1, 0, 1);
    // The fill takes the settings over and clears the mark, so the next request finds nothing to
    // do.
    EXPECT_EQ(plane.Slab().Changed, 0);
    EXPECT_EQ(plane.Samples()[0], 20);
    EXPECT_FALSE(plane.buffer->RequestFrame());
    ASSERT_TRUE(plane.Show({0, 0, 4, 3}));
    EXPECT_EQ(plane.buffer->GetState(), TyxPixelsBuffer::kPrepared);

    uint8_t* memory = plane.buffer->GetMainBuffer();
    memory[5] = 99;  // a mark the next fill would overwrite
    EXPECT_FALSE(plane.buffer->RequestFrame());
    ASSERT_TRUE(plane.Show({0, 0, 4, 3}));
    EXPECT_EQ(memory[5], 99) << "nothing changed: no refill";

    // A new position alone is enough; Show triggers the refill without a separate request.
    plane.slicing->SetCurrentSlice(2);
    ASSERT_TRUE(plane.Show({0, 0, 4, 3}));
    EXPECT_EQ(plane.Samples(), std::vector<int32_t>(12, 30));
    // The pointer is fetched again after the refill, so the mark lands in the buffer's current
    // memory.
    memory = plane.buffer->GetMainBuffer();
    memory[5] = 99;
    // The position and depth stay the same, so only the mark can cause the refill, which restores
    // slice 2's value of 30.
    plane.Slab().Changed = 1;
    ASSERT_TRUE(plane.Show({0, 0, 4, 3}));
    EXPECT_EQ(memory[5], 30) << "applied settings refill";
    plane.geometry->RotateLeft();
    // After the quarter turn, width and height are exchanged, so the full view is 3 by 4.
    ASSERT_TRUE(plane.Show({0, 0, 3, 4}));
    EXPECT_TRUE(plane.buffer->GetTurn90());

    // Flags other than 0 and 1 leave the memory as it was, processed once.
    plane.geometry->RotateRight();
    ASSERT_TRUE(plane.Show({0, 0, 4, 3}));
    memory = plane.buffer->GetMainBuffer();
    // Copied only after the view was turned back and shown, so the comparison below sees the
    // effect of the odd flag alone.
    const std::vector<uint8_t> before(memory, memory + 12);
    plane.Slab().Depth = 3;
    plane.Slab().Uniform = 2;
    plane.Slab().Changed = 1;
    ASSERT_TRUE(plane.Show({0, 0, 4, 3}));
    EXPECT_EQ(std::vector<uint8_t>(memory, memory + 12), before);
    EXPECT_EQ(plane.buffer->GetState(), TyxPixelsBuffer::kPrepared);
}

// An axial plane of depth 1 is the slice itself, so it must render like the same pixels shown
// through the ordinary path.
TEST(TyxMonochromBufferMPR, AxialPlaneRendersLikeTheSliceAsAnOrdinaryImage) {
    Volume volume(3, 6, 8, 2);
    volume.Randomise(5);
    // The values run from -120 to 303 in steps of 9, so with a width of 300 around 100 they fall
    // below, inside and above the window.
    for (int32_t i = 0; i < 48; ++i)  // within the window's reach, signed
        reinterpret_cast<int16_t*>(volume.Memory(1))[i] = int16_t(i * 9 - 120);
    Plane plane(volume, TyxMPRProcessing::kTop, 6);
    plane.Fill(1, 0, 1);
    ASSERT_TRUE(plane.Show({0, 0, 8, 6}));

    // Given the same sign and window settings as Plane uses, before it is built; a difference in
    // levels then has to come from the buffers.
    FakeShowPort usual(8, 6, 2);
    usual.record.PixelRepresentation = 1;
    usual.record.WindowCount = 1;
    usual.record.WindowWidths[0] = 300;
    usual.record.WindowCenters[0] = 100;
    usual.Build();
    // The slice takes 6 * 8 samples of 2 bytes, which is 96.
    const std::vector<uint8_t> bytes(volume.Memory(1), volume.Memory(1) + 96);
    ASSERT_TRUE(usual.ShowWith(bytes));
    EXPECT_EQ(plane.screen.GetRenderedWidth(), 8);
    EXPECT_EQ(plane.screen.GetRenderedHeight(), 6);
    EXPECT_EQ(plane.Levels(), usual.Levels());
    // Column 3 of row 2 is sample 2 * 8 + 3 = 19, and 19 * 9 - 120 = 51.
    EXPECT_EQ(plane.buffer->GetPixelValue(3, 2), 2 * 8 * 9 + 3 * 9 - 120);

    // A panned rectangle: screen row j (bottom first) shows row bottom - 1 - j from column left.
    ASSERT_TRUE(plane.Show({2, 1, 6, 4}));
    ASSERT_EQ(plane.screen.GetRenderedWidth(), 4);
    ASSERT_EQ(plane.screen.GetRenderedHeight(), 3);
    const std::vector<uint8_t> whole = usual.Levels();
    const std::vector<uint8_t> part = plane.Levels();
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 4; ++i) {
            // Both renderings start with the bottom row. For j = 0 and i = 0 this is row 3, column
            // 2, found in the whole image at (6 - 1 - 3) * 8 + 2 = 18.
            const int32_t row = 4 - 1 - j, column = 2 + i;
            EXPECT_EQ(part[size_t(j * 4 + i)], whole[size_t((6 - 1 - row) * 8 + column)]) << i << "," << j;
        }
}

// The factor changes only what is displayed: a plane of 4 filled rows with a factor of 2 is shown
// 8 rows high, while its width stays 8.
TEST(TyxMonochromBufferMPR, AspectFactorStretchesTheRows) {
    Volume volume(4, 6, 8, 1);
    // The slice number and the column both enter the value, so a swapped or repeated row would
    // show.
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t i = 0; i < 48; ++i) volume.Set(s, i / 8, i % 8, 20 * s + i % 8);
    Plane flat(volume, TyxMPRProcessing::kFront, 4);
    Plane tall(volume, TyxMPRProcessing::kFront, 4, 2.0f);
    flat.Fill(2, 0, 1);
    tall.Fill(2, 0, 1);
    ASSERT_TRUE(flat.Show({0, 0, 8, 4}));
    ASSERT_TRUE(tall.Show({0, 0, 8, 4}));
    EXPECT_EQ(tall.buffer->GetDisplayHeight(), 8);
    ASSERT_EQ(tall.screen.GetRenderedWidth(), 8);
    ASSERT_EQ(tall.screen.GetRenderedHeight(), 8);
    const std::vector<uint8_t> once = flat.Levels(), twice = tall.Levels();
    // Rendered rows are 8 wide, so the offset 16 * j is row 2 * j of the stretched picture, which
    // must equal row j of the flat one.
    for (size_t j = 0; j < 4; ++j)
        EXPECT_EQ(std::vector<uint8_t>(twice.begin() + long(16 * j), twice.begin() + long(16 * j + 8)),
                  std::vector<uint8_t>(once.begin() + long(8 * j), once.begin() + long(8 * j + 8)))
            << "row " << j;
    // An aspect factor far outside the walk's range draws nothing.
    for (const float aspect : {1e-30f, 1e30f}) {
        Plane odd(volume, TyxMPRProcessing::kFront, 4, aspect);
        odd.Fill(2, 0, 1);
        // The fill itself still takes place; only showing is refused.
        EXPECT_FALSE(odd.Show({0, 0, 8, 4})) << aspect;
    }
}
