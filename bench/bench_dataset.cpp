// Reading a data set that holds one long sequence: a content sequence of
// short text items, as structured reports, RT structure sets and the
// per-frame groups of enhanced multi-frame images have. The data-set factory
// of each encoding (implicit and explicit VR, items and sequence of defined
// and of undefined length) reads it from memory at 5,000 to 40,000 items.
// Reading is to grow with the number of items and no faster: the program
// prints, per encoding, the time per item of the longest sequence over that
// of the shortest (goal: at most 1.5).
//
// The same holds for the frames of encapsulated pixel data, as an ultrasound
// or angiography cine of thousands of RLE frames has them: encoding the
// frames, the per-image record that locates every frame in the file (the
// offsets the viewer reads a frame by) and the element listing of the file
// are timed at 1,000 to 16,000 frames (goal: at most 1.5 per frame). So is
// converting the long sequence into the other VR form (2,500 to 40,000 items)
// and copying a data set of as many top-level elements into the other form.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "catalogue/uDirectoryRecord.h"
#include "catalogue/uImageDicomFileInfo.h"
#include "dicom/factories/uDicomFileObjectInfo.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uLosslessDDEFactory.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uIOD.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kFewest = 5000;
constexpr int64_t kMost = 40000;
constexpr uint32_t kUndefined = 0xFFFFFFFF;
constexpr uint8_t kExplicitCode = NUV_dicom::TransferSyntax::ExplicitLittleEndian;

// Little-endian data-set bytes in either VR form.
class DataSetWriter {
public:
    explicit DataSetWriter(bool explicitVR) : FExplicit(explicitVR) {}

    // A text element, padded to even length with a blank.
    void Text(Bytes& out, uint16_t group, uint16_t element, const char* vr, std::string text) const {
        if (text.size() % 2 == 1) text += ' ';
        Header(out, group, element, vr, static_cast<uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }

    // An item or sequence holding `value`: of its length, or of undefined
    // length closed by the delimiter `end`.
    void Set(Bytes& out, uint16_t group, uint16_t element, const char* vr, const Bytes& value, bool undefined,
             uint16_t end) const {
        const bool item = group == 0xFFFE;
        const uint32_t length = undefined ? kUndefined : static_cast<uint32_t>(value.size());
        if (item) {
            Tag(out, group, element);
            Word32(out, length);
        } else {
            Header(out, group, element, vr, length);
        }
        out.insert(out.end(), value.begin(), value.end());
        if (undefined) {
            Tag(out, 0xFFFE, end);
            Word32(out, 0);
        }
    }

private:
    static void Word16(Bytes& out, uint16_t value) {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    }
    static void Word32(Bytes& out, uint32_t value) {
        Word16(out, static_cast<uint16_t>(value));
        Word16(out, static_cast<uint16_t>(value >> 16));
    }
    static void Tag(Bytes& out, uint16_t group, uint16_t element) {
        Word16(out, group);
        Word16(out, element);
    }

    void Header(Bytes& out, uint16_t group, uint16_t element, const char* vr, uint32_t length) const {
        Tag(out, group, element);
        if (!FExplicit) {
            Word32(out, length);
            return;
        }
        out.push_back(static_cast<uint8_t>(vr[0]));
        out.push_back(static_cast<uint8_t>(vr[1]));
        const std::string form = vr;
        if (form == "SQ" || form == "UT") {
            Word16(out, 0);
            Word32(out, length);
        } else {
            Word16(out, static_cast<uint16_t>(length));
        }
    }

    bool FExplicit;
};

// A data set of a few elements and a content sequence of `count` items, each
// a relationship, a value type and a short text.
Bytes MakeDataSet(bool explicitVR, bool undefined, int64_t count) {
    const DataSetWriter writer(explicitVR);
    Bytes items;
    for (int64_t i = 0; i < count; ++i) {
        Bytes item;
        writer.Text(item, 0x0040, 0xA010, "CS", "CONTAINS");
        writer.Text(item, 0x0040, 0xA040, "CS", "TEXT");
        writer.Text(item, 0x0040, 0xA160, "UT", "finding " + std::to_string(i));
        writer.Set(items, 0xFFFE, 0xE000, "", item, undefined, 0xE00D);
    }
    Bytes dataSet;
    writer.Text(dataSet, 0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.88.11");
    writer.Text(dataSet, 0x0010, 0x0010, "PN", "DATASET^BENCH");
    writer.Set(dataSet, 0x0040, 0xA730, "SQ", items, undefined, 0xE0DD);
    return dataSet;
}

void BM_ReadSequence(benchmark::State& state, uint8_t code, bool undefined) {
    const int64_t count = state.range(0);
    const Bytes bytes = MakeDataSet(code != NUV_dicom::TransferSyntax::ImplicitLittleEndian, undefined, count);
    NUV_dicom::TurIODFactory holder(code);
    for (auto _ : state) {
        NUV_dicom::TurIOD iod;
        iod.SetTransferSyntax(code);
        uint32_t size = static_cast<uint32_t>(bytes.size());
        if (!holder.GetFactory()->ReadIOD(&iod, bytes.data(), size, false) || iod.GetSize() != bytes.size()) {
            state.SkipWithError("the data set does not read back to its own size");
            return;
        }
        benchmark::DoNotOptimize(iod.GetCount());
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

// The sequence read once, then converted into the other VR form (implicit
// to explicit and back), as writing a file in another transfer syntax does.
void BM_ConvertSequence(benchmark::State& state, uint8_t code, bool undefined) {
    const int64_t count = state.range(0);
    const Bytes bytes = MakeDataSet(code != NUV_dicom::TransferSyntax::ImplicitLittleEndian, undefined, count);
    NUV_dicom::TurIODFactory holder(code);
    NUV_dicom::TurIOD iod;
    iod.SetTransferSyntax(code);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    const NUV_dicom::iDDE* sequence = nullptr;
    if (holder.GetFactory()->ReadIOD(&iod, bytes.data(), size, false)) sequence = iod.GetLast();
    const uint8_t target = code == NUV_dicom::TransferSyntax::ImplicitLittleEndian
                               ? NUV_dicom::TransferSyntax::ExplicitLittleEndian
                               : NUV_dicom::TransferSyntax::ImplicitLittleEndian;
    NUV_dicom::TurDDEFactory factory(target);
    for (auto _ : state) {
        std::unique_ptr<NUV_dicom::iDDE> converted(
            sequence != nullptr ? factory.GetFactory()->ConvertDDE(const_cast<NUV_dicom::iDDE*>(sequence)) : nullptr);
        if (converted == nullptr) {
            state.SkipWithError("the sequence was not converted");
            return;
        }
        benchmark::DoNotOptimize(converted->GetSize());
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

// A data set of `count` top-level text elements (private groups of 200),
// copied into a new data set of the other VR form, as writing a file in
// another transfer syntax copies it.
void BM_CopyDataSet(benchmark::State& state) {
    const int64_t count = state.range(0);
    const DataSetWriter writer(true);
    Bytes bytes;
    for (int64_t i = 0; i < count; ++i)
        writer.Text(bytes, static_cast<uint16_t>(0x0009 + 2 * (i / 200)), static_cast<uint16_t>(0x1000 + i % 200), "LO",
                    "value " + std::to_string(i));
    NUV_dicom::TurIODFactory reader(kExplicitCode);
    NUV_dicom::TurIOD source;
    source.SetTransferSyntax(kExplicitCode);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    if (!reader.GetFactory()->ReadIOD(&source, bytes.data(), size, false) || source.GetCount() != count) {
        state.SkipWithError("the data set was not read");
        return;
    }
    NUV_dicom::TurIODFactory writerFactory(NUV_dicom::TransferSyntax::ImplicitLittleEndian);
    for (auto _ : state) {
        NUV_dicom::TurIOD target;
        target.SetTransferSyntax(NUV_dicom::TransferSyntax::ImplicitLittleEndian);
        if (!writerFactory.GetFactory()->CopyIOD(&target, &source) || target.GetCount() != count) {
            state.SkipWithError("the data set was not copied");
            return;
        }
        benchmark::DoNotOptimize(target.GetSize());
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CopyDataSet)->Arg(kMost / 16)->Arg(kMost / 4)->Arg(kMost)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

constexpr uint8_t kImplicit = NUV_dicom::TransferSyntax::ImplicitLittleEndian;
constexpr uint8_t kExplicit = NUV_dicom::TransferSyntax::ExplicitLittleEndian;
const char* const kEncodings[] = {"implicit_defined", "implicit_undefined", "explicit_defined", "explicit_undefined"};

#define NUV_READ_SEQUENCE(name, code, undefined)                  \
    BENCHMARK_CAPTURE(BM_ReadSequence, name, code, undefined)    \
        ->Arg(kFewest)                                            \
        ->Arg(2 * kFewest)                                        \
        ->Arg(4 * kFewest)                                        \
        ->Arg(kMost)                                              \
        ->Complexity(benchmark::oN)                               \
        ->Unit(benchmark::kMillisecond);
NUV_READ_SEQUENCE(implicit_defined, kImplicit, false)
NUV_READ_SEQUENCE(implicit_undefined, kImplicit, true)
NUV_READ_SEQUENCE(explicit_defined, kExplicit, false)
NUV_READ_SEQUENCE(explicit_undefined, kExplicit, true)
#undef NUV_READ_SEQUENCE

#define NUV_CONVERT_SEQUENCE(name, code, undefined)                 \
    BENCHMARK_CAPTURE(BM_ConvertSequence, name, code, undefined)    \
        ->Arg(kMost / 16)                                           \
        ->Arg(kMost / 4)                                            \
        ->Arg(kMost)                                                \
        ->Complexity(benchmark::oN)                                 \
        ->Unit(benchmark::kMillisecond);
NUV_CONVERT_SEQUENCE(implicit_defined, kImplicit, false)
NUV_CONVERT_SEQUENCE(explicit_undefined, kExplicit, true)
#undef NUV_CONVERT_SEQUENCE

// --- frames of encapsulated pixel data ---

constexpr int64_t kFewestFrames = 1000;
constexpr int64_t kMostFrames = 16000;
constexpr int kFrameSide = 4;

// One 4 x 4 8-bit RLE frame: the 64-byte header naming one segment, then the
// segment as one literal run of the 16 samples.
Bytes MakeRleFrame(int64_t index) {
    Bytes frame(64, 0);
    frame[0] = 1;
    frame[4] = 64;
    frame.push_back(kFrameSide * kFrameSide - 1);
    for (int i = 0; i < kFrameSide * kFrameSide; ++i) frame.push_back(static_cast<uint8_t>(index + i));
    return frame;
}

// The frames' encapsulated pixel data as the RLE encoder writes it: the offset
// table, one fragment per frame, the delimiter.
NUV_dicom::iDDE* EncodeFrames(const std::vector<Bytes>& frames) {
    std::vector<NUV_dicom::TFrameBuffer> buffers;
    for (const Bytes& frame : frames) buffers.push_back({static_cast<uint32_t>(frame.size()), frame.data()});
    NUV_dicom::TurLosslessDDEFactory factory(NUV_dicom::TransferSyntax::Rle);
    return factory.NewPixelData(NUV_dicom::VR::OB, static_cast<int32_t>(buffers.size()), buffers.data());
}

std::vector<Bytes> MakeRleFrames(int64_t count) {
    std::vector<Bytes> frames;
    for (int64_t i = 0; i < count; ++i) frames.push_back(MakeRleFrame(i));
    return frames;
}

// A cine file of `count` RLE frames, written once per size into a folder
// removed when the program ends.
class CineFiles {
public:
    CineFiles()
        : FFolder(std::filesystem::temp_directory_path() / ("bench_dataset_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(FFolder);
    }
    ~CineFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    std::string Folder() const { return FFolder.string(); }

    // The file name of the cine of `count` frames; empty when it cannot be written.
    std::string Name(int64_t count) {
        const std::string name = "cine" + std::to_string(count) + ".dcm";
        if (std::filesystem::exists(FFolder / name)) return name;
        using namespace NUV_dicom;
        TurDicomFileObject file;
        file.DataSet.SetTransferSyntax(TransferSyntax::Rle);
        file.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {"1.2.840.10008.5.1.4.1.1.3.1"}));
        file.DataSet.Insert(NewDirectoryElement(tags::SOPInstanceUID, {"1.2.3.4." + std::to_string(count)}));
        for (const auto& [tag, value] : std::vector<std::pair<TDicomTag, int>>{{tags::SamplesPerPixel, 1},
                                                                               {tags::Rows, kFrameSide},
                                                                               {tags::Columns, kFrameSide},
                                                                               {tags::BitsAllocated, 8},
                                                                               {tags::BitsStored, 8},
                                                                               {tags::HighBit, 7},
                                                                               {tags::PixelRepresentation, 0}})
            file.DataSet.Insert(NewDirectoryElement(tag, {value}));
        file.DataSet.Insert(NewDirectoryElement(tags::PhotometricInterpretation, {"MONOCHROME2"}));
        file.DataSet.Insert(NewDirectoryElement(tags::NumberOfFrames, {std::to_string(count)}));
        iDDE* pixels = EncodeFrames(MakeRleFrames(count));
        if (pixels == nullptr) return {};
        file.DataSet.Insert(pixels);
        return file.Save((FFolder / name).string(), true) ? name : std::string();
    }

private:
    std::filesystem::path FFolder;
};

CineFiles& Cines() {
    static CineFiles files;
    return files;
}

void BM_EncodeFrames(benchmark::State& state) {
    const int64_t count = state.range(0);
    const std::vector<Bytes> frames = MakeRleFrames(count);
    for (auto _ : state) {
        std::unique_ptr<NUV_dicom::iDDE> pixels(EncodeFrames(frames));
        if (pixels == nullptr) {
            state.SkipWithError("the frames were not encoded");
            return;
        }
        benchmark::DoNotOptimize(pixels->GetSize());
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

// The per-image record: the file is loaded and every frame located in it.
void BM_LocateFrames(benchmark::State& state) {
    const int64_t count = state.range(0);
    const std::string name = Cines().Name(count);
    for (auto _ : state) {
        const NUV_dicom::TurImageDicomFileInfo record(Cines().Folder(), name);
        if (!record.FValid || record.FrameOffsets.size() != size_t(count)) {
            state.SkipWithError("the record does not locate every frame");
            return;
        }
        benchmark::DoNotOptimize(record.FrameOffsets.back());
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

// The element listing of the loaded file: a row per fragment, numbered by frame.
void BM_ListFrames(benchmark::State& state) {
    const int64_t count = state.range(0);
    NUV_dicom::TurDicomFileObject file;
    if (!file.Load((std::filesystem::path(Cines().Folder()) / Cines().Name(count)).string()).empty()) {
        state.SkipWithError("the cine file does not load");
        return;
    }
    for (auto _ : state) {
        NUV_dicom::TurDicomFileObjectInfo info;
        file.FillInfo(info);
        benchmark::DoNotOptimize(info.GetCount());
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

#define NUV_FRAMES(function)                                  \
    BENCHMARK(function)                                       \
        ->Arg(kFewestFrames)                                  \
        ->Arg(4 * kFewestFrames)                              \
        ->Arg(kMostFrames)                                    \
        ->Complexity(benchmark::oN)                           \
        ->Unit(benchmark::kMillisecond);
NUV_FRAMES(BM_EncodeFrames)
NUV_FRAMES(BM_LocateFrames)
NUV_FRAMES(BM_ListFrames)
#undef NUV_FRAMES

const char* const kFramePaths[] = {"BM_EncodeFrames", "BM_LocateFrames", "BM_ListFrames"};

// Time per unit at `most` over that at `fewest`, for the runs named name/fewest and name/most.
void PrintRatio(const benchsupport::RatioReporter& reporter, const std::string& name, const char* label,
                int64_t fewest, int64_t most) {
    const auto low = reporter.seconds.find(name + std::to_string(fewest));
    const auto high = reporter.seconds.find(name + std::to_string(most));
    if (low == reporter.seconds.end() || high == reporter.seconds.end()) return;
    std::printf("  %-20s %6.2f\n", label,
                (high->second / static_cast<double>(most)) / (low->second / static_cast<double>(fewest)));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ntime per item at %lld items over that at %lld (goal: at most 1.5)\n", static_cast<long long>(kMost),
                static_cast<long long>(kFewest));
    for (const char* encoding : kEncodings)
        PrintRatio(reporter, std::string("BM_ReadSequence/") + encoding + "/", encoding, kFewest, kMost);
    std::printf("\nconverting into the other VR form: time per item at %lld items over that at %lld (goal: at most 1.5)\n",
                static_cast<long long>(kMost), static_cast<long long>(kMost / 16));
    for (const char* encoding : {"implicit_defined", "explicit_undefined"})
        PrintRatio(reporter, std::string("BM_ConvertSequence/") + encoding + "/", encoding, kMost / 16, kMost);
    std::printf("\ncopying a data set of as many top-level elements, the same ratio (goal: at most 1.5)\n");
    PrintRatio(reporter, "BM_CopyDataSet/", "elements", kMost / 16, kMost);
    std::printf("\ntime per frame at %lld frames over that at %lld (goal: at most 1.5)\n",
                static_cast<long long>(kMostFrames), static_cast<long long>(kFewestFrames));
    for (const char* path : kFramePaths)
        PrintRatio(reporter, std::string(path) + "/", path + 3, kFewestFrames, kMostFrames);
    benchmark::Shutdown();
    return 0;
}
