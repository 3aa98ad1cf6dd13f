#pragma once
// The per-user folders the program keeps its own files in, after the XDG
// base-directory rules: settings that outlive a run in the configuration
// folder, scratch files in the temporary folder. Each is made on first use,
// readable by its owner only.
#include <string>

namespace platform {

// $XDG_CONFIG_HOME/pylaxon/, or ~/.config/pylaxon/; with a trailing '/'.
// Made (mode 0700) when missing; the path is returned even when that fails.
std::string ConfigFolder();

// $XDG_CACHE_HOME/pylaxon/, or ~/.cache/pylaxon/; with a trailing '/'.
// Made (mode 0700) when missing; the path is returned even when that fails.
std::string TemporaryFolder();

}  // namespace platform
