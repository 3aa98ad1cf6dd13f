#pragma once
// A dicomtool subcommand registers itself with a static Command object:
//   static const dicomtool::Command reg{"dict", "GGGG EEEE", runDict};
#include <functional>
#include <string>
#include <vector>

namespace dicomtool {

using Args = std::vector<std::string>;
// Returns the process exit status.
using Handler = std::function<int(const Args& args)>;

struct Command {
    Command(std::string name, std::string usage, Handler run);
};

struct CommandEntry {
    std::string name;
    std::string usage;
    Handler run;
};

std::vector<CommandEntry>& registry();

// Prints "usage: dicomtool <name> <usage>" to stderr and returns 2.
int usageError(const std::string& name);

}  // namespace dicomtool
