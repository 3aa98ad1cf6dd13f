// Speed of reading a series from a remote server: the remote client asks the
// server at NUV_REMOTE_ADDRESS:NUV_REMOTE_PORT for each file of the folder
// NUV_REMOTE_SERIES (as the server sees it) whole, one 215 at a time, and
// waits for its 216 on the user-interface thread before it asks for the next.
// bench/remote_vs_tcp.sh starts the test server on the series and times the
// same bytes sent through one loopback TCP connection beside it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform_qt/Application.h"
#include "sources/TojNUVClient.h"

namespace {

using namespace sources;

struct Sink {
    size_t parts = 0, bytes = 0;
    void On(uint32_t, BufferPtr& buffer, uint8_t) {
        ++parts;
        bytes += buffer ? buffer->Size() : 0;
    }
};

// The series route of the server: its port and address, as a 212 gives it.
BufferPtr SeriesRoute(uint16_t port, const std::string& address) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    const uint8_t hop[6] = {static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(a),
                            static_cast<uint8_t>(b),    static_cast<uint8_t>(c),         static_cast<uint8_t>(d)};
    auto route = std::make_unique<NUV_dicom::TurBufferObject>();
    route->Append(sizeof hop, hop);
    return route;
}

void RemoteSeriesRead(benchmark::State& state) {
    const char* address = std::getenv("NUV_REMOTE_ADDRESS");
    const char* port = std::getenv("NUV_REMOTE_PORT");
    const char* series = std::getenv("NUV_REMOTE_SERIES");
    if (!address || !port || !series) {
        state.SkipWithError("NUV_REMOTE_ADDRESS, NUV_REMOTE_PORT and NUV_REMOTE_SERIES name no server and series");
        return;
    }
    std::vector<std::pair<std::string, uint32_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(series))
        if (entry.is_regular_file()) files.emplace_back(entry.path().string(), entry.file_size());
    std::sort(files.begin(), files.end());
    const auto serverPort = static_cast<uint16_t>(std::atoi(port));
    TojNUVClient client;
    if (!client.Connect(serverPort, "127.0.0.1", std::make_unique<FileNames>(FileNames{address}), "", "").empty()) {
        state.SkipWithError("the server does not answer");
        return;
    }
    QTimer wake;  // bounds each wait for a reply
    wake.start(100);
    Sink sink;
    client.OnFilePartLoaded.Set<&Sink::On>(&sink);
    size_t total = 0;
    for (auto _ : state) {
        sink = Sink{};
        for (const auto& [name, size] : files) {
            const size_t before = sink.parts;
            client.ReadFilePart(1, name, SeriesRoute(serverPort, address), 0, size, 49, 50);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (sink.parts == before) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (std::chrono::steady_clock::now() > deadline) {
                    state.SkipWithError(("no reply for " + name).c_str());
                    return;
                }
            }
        }
        total += sink.bytes;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["series_bytes"] = static_cast<double>(sink.bytes);
}
BENCHMARK(RemoteSeriesRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
