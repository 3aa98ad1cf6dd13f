// viewer-walk --seed N --steps M [--skip INVARIANT,...] [--answers ILTON]: a seeded walk of
// M random user actions through the whole viewer over a demonstration set
// it makes itself, checking the invariants after every step. On the first
// broken one it prints the seed, the step, the actions so far and what
// broke, and exits 1; otherwise it exits 0. Runs offscreen.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "platform/Timer.h"
#include "platform_qt/Application.h"
#include "tools/demoset/DemoSet.h"
#include "tools/viewer-walk/Walk.h"

namespace {

namespace fs = std::filesystem;

// The walk's slices: many, small and each with its lookup table to read.
constexpr int kStackSlices = 200;
// The load queue's read time-out in the walk's settings.
constexpr int kTimeOut = 1000;

// The offscreen platform's notes on what it cannot do are not the walk's business.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith("This plugin does not support") || text.startsWith("QStandardPaths:")) return;
    std::cerr << qFormatLogMessage(type, context, text).toStdString() << '\n';
}

int Usage() {
    std::cerr << "usage: viewer-walk --seed N --steps M [--skip INVARIANT,...] [--answers ILTON]\n"
                 "       (--trace first: each action to standard error as it is taken)\n"
                 "answers: I in time, L late, T twice, O out of order, N never\ninvariants:";
    for (const std::string& name : walk::Walk::Invariants()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
}

// A new private folder under the temporary folder; empty when none could be made.
fs::path MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/viewer-walk-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    long seed = -1, steps = -1;
    std::set<std::string> skipped;
    std::string answers = "ILTON";
    bool trace = false;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--trace") {
        trace = true;
        first = 2;
    }
    for (int i = first; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--seed") {
            seed = std::strtol(value.c_str(), nullptr, 10);
        } else if (option == "--steps") {
            steps = std::strtol(value.c_str(), nullptr, 10);
        } else if (option == "--answers") {
            answers = value;
        } else if (option == "--skip") {
            std::istringstream names(value);
            for (std::string name; std::getline(names, name, ',');) skipped.insert(name);
        } else {
            return Usage();
        }
    }
    if ((argc - first) % 2 != 0 || seed < 0 || steps < 0) return Usage();

    const fs::path folder = MakeTempFolder();
    if (folder.empty()) {
        std::cerr << "viewer-walk: cannot make a temporary folder\n";
        return 2;
    }
    const fs::path demo = folder / "demo";
    try {
        demoset::MakeChest(demo.string());
        demoset::MakeHead(demo.string());
        demoset::MakeStack(demo.string(), kStackSlices);
    } catch (const std::exception& error) {
        std::cerr << "viewer-walk: " << error.what() << '\n';
        return 2;
    }
    if (const std::string error = demoset::Catalogue(demo.string()); !error.empty()) {
        std::cerr << "viewer-walk: " << error << '\n';
        return 2;
    }
    std::ofstream(demo / "VIVAVUvudur.ini") << "[Vivavuvudur]\nBuffersTimeOutResponce=" << kTimeOut << "\n";

    // Offscreen, with the configuration and scratch folders of its own, in the set's folder.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    fs::current_path(demo);

    qInstallMessageHandler(QuietMessages);
    int status = 0;
    {
        int qtArgc = 1;
        char* qtArgv[] = {argv[0], nullptr};
        platform::Application application(qtArgc, qtArgv);
        platform::ManualClock clock;
        std::set<std::string> off = skipped;
        walk::Walk walk(uint32_t(seed), kTimeOut, clock, std::move(off), answers);
        walk.Trace = trace;
        std::string broken = walk.Start();
        if (!broken.empty()) {
            std::cerr << "viewer-walk: the viewer did not start: " << broken << '\n';
            status = 2;
        } else {
            broken = walk.Run(int32_t(steps));
            if (!broken.empty()) {
                std::cout << "seed " << seed << ", step " << walk.GetStep() << ": " << broken << "\nactions:\n"
                          << walk.History();
                status = 1;
            }
        }
    }
    fs::current_path(folder.parent_path());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
