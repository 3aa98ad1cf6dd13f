// Speed of a local-database query: the local-database gate reads the table
// named by NUV_LOCALDB_TABLE whole, applies a "sub" row on the patient's name
// and a study date range, builds the patient list of the records left and
// delivers it (on a manual clock, so the 50 ms wait is not counted).
// bench/localdb_query.sh writes the table and times Python's configparser
// reading and filtering the same file beside it.
//
// Also the gate's read of a whole file into a buffer, as every image the
// viewer shows is read, at 1 to 16 MB: the time per megabyte is to stay
// flat, and the buffer is not zero-filled before the read overwrites it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Timer.h"
#include "sources/TojBasisLocalGate.h"

namespace {

using namespace sources;

struct Sink {
    size_t patients = 0;
    void On(uint32_t, PatientListPtr& list) { patients = list ? list->Patients.size() : 0; }
};

void LocalDBQuery(benchmark::State& state) {
    const char* table = std::getenv("NUV_LOCALDB_TABLE");
    if (!table) {
        state.SkipWithError("NUV_LOCALDB_TABLE names no table");
        return;
    }
    platform::ManualClock clock;
    TojLocalDBGate gate;
    if (!gate.Open(table).empty()) {
        state.SkipWithError("the table cannot be read");
        return;
    }
    Sink sink;
    gate.OnPatientList.Set<&Sink::On>(&sink);
    for (auto _ : state) {
        auto filters = std::make_unique<NUV_dicom::TeqFiltersContainer>("");
        *filters->GetField(NUV_dicom::TeqFiltersContainer::PatientName) = "*smi*";
        *filters->GetField(NUV_dicom::TeqFiltersContainer::DateFrom) = "01/01/2005";
        *filters->GetField(NUV_dicom::TeqFiltersContainer::DateTo) = "31/12/2005";
        gate.QueryPatientList(1, std::move(filters));
        clock.Advance(kLocalResultDelay);
        benchmark::DoNotOptimize(sink.patients);
    }
    state.counters["records_left"] = static_cast<double>(sink.patients);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LocalDBQuery)->Unit(benchmark::kMillisecond);

void ReadWholeFile(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    const std::filesystem::path name = std::filesystem::temp_directory_path() /
                                       ("bench_read_" + std::to_string(::getpid()) + "_" + std::to_string(megabytes));
    {
        const std::vector<char> block(1 << 20, 'x');
        std::ofstream out(name, std::ios::binary);
        for (int64_t i = 0; i < megabytes; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    platform::ManualClock clock;
    TojBasisLocalGate gate;
    for (auto _ : state) {
        BufferPtr buffer = gate.ReadFileFromDisk(name.string());
        if (!buffer || buffer->Size() != uint64_t(megabytes) << 20) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        benchmark::DoNotOptimize(buffer->Buffer());
    }
    std::filesystem::remove(name);
    state.SetItemsProcessed(state.iterations() * megabytes);  // items: megabytes
}
BENCHMARK(ReadWholeFile)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
