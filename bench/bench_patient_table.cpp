// Speed of a patient list arriving from a server: the body of a 212 with
// 1,000 to 64,000 records is decoded and folded into its patient list by the
// protocol decoder, as the program does with a reply. Two shapes: every
// record a series of one study, and every record a patient of its own; each
// in the order a server lists them and shuffled. The time per record must
// stay flat as the list grows: after its runs the program prints, per shape
// and order, the time per record at 32,000 and at 64,000 records over that
// at 4,000 (a list eight times longer may take at most 12 times as long, a
// ratio of at most 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "protocol/uNUVProtocol.h"
#include "protocol/uNUVProtocolDecoder.h"
#include "tools/testserver/ServerBytes.h"

namespace {

using testserver::BodyBuilder;
using testserver::Bytes;

enum Shape { kSeriesOfOneStudy, kPatients };
enum Order { kListed, kShuffled };

const char* const kShapeNames[] = {"series", "patients"};
const char* const kOrderNames[] = {"listed", "shuffled"};

// Record i of a reply: a CT series of one study, numbered i + 1, or the only
// series of patient i. Names, dates and times repeat so that equal keys meet.
void Record(BodyBuilder& out, Shape shape, int i) {
    const int patient = shape == kPatients ? i : 0;
    const std::string number = std::to_string(i + 1);
    out.text(std::to_string(100000 + patient))
        .text("Patient^" + std::to_string(patient % 997))
        .text("01/02/1960")
        .text("F")
        .text("ISO_IR 100");
    out.text("S1")
        .text("1.2.826.0.1.3680043.2.1125." + std::to_string(patient) + ".1")
        .text(std::to_string(1 + patient % 28) + "/03/2024")
        .text(shape == kPatients && i % 5 == 0 ? "" : "101500")
        .text("CT")
        .text("Chest")
        .text("ACC" + std::to_string(patient))
        .text("Doctor")
        .text("ISO_IR 100");
    out.word(40);
    out.text(number)
        .text("1.2.826.0.1.3680043.2.1125." + std::to_string(patient) + ".1." + number)
        .text("04/03/2024")
        .text(i % 3 == 0 ? "" : "1016" + std::to_string(10 + i % 50))
        .text(i % 7 == 0 ? "MR" : "CT")
        .text("Axial")
        .text("Hospital")
        .text("ISO_IR 100")
        .text("/data/" + std::to_string(patient) + "/" + number + "/")
        .byte(1);
}

Bytes Body(Shape shape, Order order, int count) {
    std::vector<int> indexes(static_cast<size_t>(count));
    std::iota(indexes.begin(), indexes.end(), 0);
    if (order == kShuffled) std::shuffle(indexes.begin(), indexes.end(), std::mt19937(7));
    BodyBuilder records;
    for (const int i : indexes) Record(records, shape, i);
    const Bytes route = {0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 127, 0, 0, 1};
    return BodyBuilder()
        .block(route)
        .block(route)
        .dword(static_cast<uint32_t>(records.bytes().size() + 4))
        .raw(records.bytes())
        .bytes();
}

struct Sink {
    size_t patients = 0;
    void On(sources::TurNUVProtocolDecoder::Buffer&, sources::TurNUVProtocolDecoder::Buffer&,
            sources::TurNUVProtocolDecoder::PatientList& list) {
        patients = list->Patients.size();
    }
};

void PatientListReply(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const auto order = static_cast<Order>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    const Bytes body = Body(shape, order, count);
    sources::TurNUVProtocolDecoder decoder;
    Sink sink;
    decoder.OnPatientList.Set<&Sink::On>(&sink);
    for (auto _ : state) {
        const std::string error = decoder.Dispatch(sources::kPatientList, body);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    if (sink.patients != (shape == kPatients ? static_cast<size_t>(count) : 1u))
        state.SkipWithError("the list does not hold the patients sent");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.SetLabel(std::string(kShapeNames[shape]) + " " + kOrderNames[order]);
}

const int kCounts[] = {1000, 2000, 4000, 8000, 16000, 32000, 64000};

void Arguments(benchmark::internal::Benchmark* b) {
    for (const int shape : {kSeriesOfOneStudy, kPatients})
        for (const int order : {kListed, kShuffled})
            for (const int count : kCounts) b->Args({shape, order, count});
}
BENCHMARK(PatientListReply)->Apply(Arguments)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto perRecord = [&](int shape, int order, int count) {
        const std::string name = "PatientListReply/" + std::to_string(shape) + "/" + std::to_string(order) + "/" +
                                 std::to_string(count);
        const auto found = reporter.seconds.find(name);
        return found == reporter.seconds.end() ? 0.0 : found->second / count;
    };
    std::printf("\nprocessor time per record, over that at 4000 records (flat is 1.0; at most 1.5):\n");
    for (const int shape : {kSeriesOfOneStudy, kPatients})
        for (const int order : {kListed, kShuffled}) {
            const double base = perRecord(shape, order, 4000);
            if (base <= 0) continue;
            std::printf("  %-8s %-8s", kShapeNames[shape], kOrderNames[order]);
            for (const int count : kCounts) std::printf("  %d: %.2f", count, perRecord(shape, order, count) / base);
            std::printf("   (%.2f us a record at 4000)\n", base * 1e6);
        }
    return 0;
}
