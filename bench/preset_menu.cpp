// The window/level window's preset menu as the load queue goes idle: each
// time, the active slot pushes its image's presets (modality and count) to
// the menu. Timed with preset tables ("PresetWL.ini" in a scratch folder)
// of 8 to 128 presets of the pushed modality: nothing changed, so the time
// per push is to be flat (the program prints the time per push at 128
// presets over that at 8; goal at most 1.5) and small, as the menu is not
// built anew. Qt offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "ui/toolwindows/TeqPopupMenuPresetWL.h"

namespace {

constexpr int64_t kFewest = 8;
constexpr int64_t kMost = 128;

void BM_IdlePushOfTheSamePresets(benchmark::State& state) {
    const int64_t count = state.range(0);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_presets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream table(folder / "PresetWL.ini", std::ios::binary);
        table << "[0]\ns_modality=\ns_caption=\ns_window=\ns_level=\n";
        for (int64_t i = 1; i <= count; ++i)
            table << "[" << i << "]\ns_modality=CT\ns_caption=Preset " << i << "\ns_window=" << 100 + i
                  << "\ns_level=" << i << "\n";
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ui::TeqPopupMenuPresetWL menu(nullptr);
    std::filesystem::current_path(previous);
    if (!menu.LoadPresets().empty() || menu.FindPackage("CT") == nullptr) {
        state.SkipWithError("the preset table was not read");
        std::filesystem::remove_all(folder);
        return;
    }
    menu.SetPresets("CT", 2);
    for (auto _ : state) {
        menu.SetPresets("CT", 2);
        QApplication::processEvents();
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdlePushOfTheSamePresets)->Arg(kFewest)->Arg(kFewest * 4)->Arg(kMost);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::RunAndPrintFlatness("BM_IdlePushOfTheSamePresets", kFewest, kMost, "push", "presets");
    benchmark::Shutdown();
    return 0;
}
