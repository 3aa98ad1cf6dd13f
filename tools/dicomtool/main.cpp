/*
 * Runs one subcommand per call. `Command` objects built before `main` put their name, usage and
 * handler in one shared list; `main` looks the first argument up there and returns the handler's
 * exit code. Exit code 2 stands for wrong usage, and an exception from a handler becomes 1.
 */
#include <algorithm>
#include <exception>
#include <iostream>

#include "Command.h"

namespace dicomtool {

std::vector<CommandEntry>& registry() {
    // Made at its first use: the `Command` objects are namespace-scope objects in several source
    // files, and the order of their construction across files is not fixed.
    static std::vector<CommandEntry> commands;
    return commands;
}

Command::Command(std::string name, std::string usage, Handler run) {
    registry().push_back({std::move(name), std::move(usage), std::move(run)});
}

int usageError(const std::string& name) {
    for (const auto& c : registry())
        if (c.name == name) std::cerr << "usage: dicomtool " << c.name << ' ' << c.usage << '\n';
    return 2;
}

}  // namespace dicomtool

static void printHelp() {
    auto commands = dicomtool::registry();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    std::cerr << "usage: dicomtool <command> [arguments]\ncommands:\n";
    for (const auto& c : commands) std::cerr << "  " << c.name << ' ' << c.usage << '\n';
}

int main(int argc, char** argv) {
    if (argc < 2) {
        printHelp();
        return 2;
    }
    const std::string name = argv[1];
    for (const auto& c : dicomtool::registry()) {
        if (c.name != name) continue;
        try {
            return c.run(dicomtool::Args(argv + 2, argv + argc));
        } catch (const std::exception& e) {
            std::cerr << "dicomtool " << name << ": " << e.what() << '\n';
            return 1;
        }
    }
    std::cerr << "dicomtool: unknown command '" << name << "'\n";
    printHelp();
    return 2;
}
