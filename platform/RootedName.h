#pragma once
// Files named relative to a folder, as the Windows installations name them:
// Referenced File IDs of a DICOMDIR ("IMG\SUB\A1"), the names in a record
// file, the settings files of the current folder. A name is resolved under
// its root folder without changing the process's current folder:
//
//   - '\' and '/' both separate components; "." and empty components are
//     skipped;
//   - a name that is empty, starts with a separator (absolute), holds ':'
//     (a drive prefix such as "C:"), a ".." component or a NUL byte is
//     refused: it could name a file outside the root;
//   - each component that does not exist as written is looked up among the
//     entries of its folder without regard to letter case (ASCII and the
//     letters of Windows-1252), so that "IMG\A1" finds "img/a1" on a disc
//     mounted with lower-case names; of several such entries the first in
//     byte-wise order is taken. A component found neither way is kept as
//     written, so the result names the file to be made.
//
// Links inside the root are followed as the system follows them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RootedName {
    std::filesystem::path path;  // root / the components found; empty when refused
    std::string refusal;         // why the name was refused; empty when resolved
    explicit operator bool() const { return refusal.empty(); }
};

RootedName resolveUnderRoot(const std::filesystem::path& root, std::string_view name);

// The first half of resolveUnderRoot, without touching the disc: the
// components of the name in order ("." and empty ones skipped) and an empty
// text, or no components and why the name is refused.
std::string splitUnderRoot(std::string_view name, std::vector<std::string>& components);

}  // namespace platform
