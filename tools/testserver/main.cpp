// pylaxon-test-server [--address A] [--port P] [--trust T]... FOLDER: serves
// the series below FOLDER (each folder holding its own "StatInfo.dat" is a
// file set) to the program over its message protocol until it is
// interrupted. A is the address it listens on and replies from (default
// 127.0.0.1), P the port (default 1024; 0 picks a free one). Replies go to
// the requester's own address, or to an address T it is told to trust. It
// prints "listening on A:P" once it listens.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/Text.h"
#include "tools/testserver/TestServer.h"

namespace {

std::atomic<bool> stopped{false};

void Stop(int) { stopped = true; }

int Usage() {
    std::fprintf(stderr, "usage: pylaxon-test-server [--address A] [--port P] [--trust T]... FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1", folder;
    std::set<std::string> trusted;
    int32_t port = 1024;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--address" || arg == "--port" || arg == "--trust") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--address") {
                address = value;
            } else if (arg == "--trust") {
                trusted.insert(value);
            } else {
                const auto parsed = platform::parseInt32(value);
                if (!parsed || *parsed < 0 || *parsed > 65535) return Usage();
                port = *parsed;
            }
        } else if (folder.empty() && arg.rfind("--", 0) != 0) {
            folder = arg;
        } else {
            return Usage();
        }
    }
    if (folder.empty()) return Usage();

    testserver::SeriesStore store;
    std::string error;
    if (!store.Open(folder, error)) {
        std::fprintf(stderr, "pylaxon-test-server: %s\n", error.c_str());
        return 1;
    }
    testserver::TestServer server(address, store, trusted);
    if (!server.Listen(static_cast<uint16_t>(port), error)) {
        std::fprintf(stderr, "pylaxon-test-server: %s\n", error.c_str());
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = Stop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::printf("listening on %s:%u\n", address.c_str(), static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    server.Run(stopped);
    return 0;
}
