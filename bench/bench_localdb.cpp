// Speed of a local-database query: the local-database gate reads the table
// named by NUV_LOCALDB_TABLE whole, applies a "sub" row on the patient's name
// and a study date range, builds the patient list of the records left and
// delivers it (on a manual clock, so the 50 ms wait is not counted).
// bench/localdb_query.sh writes the table and times Python's configparser
// reading and filtering the same file beside it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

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

}  // namespace

BENCHMARK_MAIN();
