// Reading a data set that holds one long sequence: a content sequence of
// short text items, as structured reports, RT structure sets and the
// per-frame groups of enhanced multi-frame images have. The data-set factory
// of each encoding (implicit and explicit VR, items and sequence of defined
// and of undefined length) reads it from memory at 5,000 to 40,000 items.
// Reading is to grow with the number of items and no faster: the program
// prints, per encoding, the time per item of the longest sequence over that
// of the shortest (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uIOD.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kFewest = 5000;
constexpr int64_t kMost = 40000;
constexpr uint32_t kUndefined = 0xFFFFFFFF;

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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ntime per item at %lld items over that at %lld (goal: at most 1.5)\n", static_cast<long long>(kMost),
                static_cast<long long>(kFewest));
    for (const char* encoding : kEncodings) {
        const std::string name = std::string("BM_ReadSequence/") + encoding + "/";
        const auto fewest = reporter.seconds.find(name + std::to_string(kFewest));
        const auto most = reporter.seconds.find(name + std::to_string(kMost));
        if (fewest == reporter.seconds.end() || most == reporter.seconds.end()) continue;
        std::printf("  %-20s %6.2f\n", encoding,
                    (most->second / static_cast<double>(kMost)) / (fewest->second / static_cast<double>(kFewest)));
    }
    benchmark::Shutdown();
    return 0;
}
