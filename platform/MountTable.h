#pragma once
// The mount table of the system, as /proc/self/mounts gives it: one mounted
// file system a line, fields separated by blanks (device, mount point, type,
// options, ...), blanks, tabs, line ends and backslashes inside a field
// written as three-digit octal escapes ("\040" for a blank).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    std::string device;
    std::string mountPoint;  // escapes decoded
    std::string type;        // "ext4", "iso9660", "udf", ...
};

// The entries of a mount table's text, in its order. A line with fewer than
// three fields is left out.
std::vector<MountEntry> parseMountTable(std::string_view text);

// Reads and parses a mount table file; empty when it cannot be read.
std::optional<std::vector<MountEntry>> readMountTable(const std::filesystem::path& file = "/proc/self/mounts");

}  // namespace platform
