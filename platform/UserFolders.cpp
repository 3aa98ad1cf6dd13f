#include "platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

// $VARIABLE/pylaxon/, or $HOME/FALLBACK/pylaxon/ when the variable is unset or
// not absolute (as the base-directory rules say), made for its owner alone.
std::string UserFolder(const char* variable, const char* fallback) {
    const char* base = std::getenv(variable);
    std::string folder;
    if (base && *base == '/') {
        folder = std::string(base) + "/pylaxon/";
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && *home ? home : ".") + "/" + fallback + "/pylaxon/";
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) && std::filesystem::create_directories(folder, error))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     error);
    return folder;
}

}  // namespace

std::string ConfigFolder() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

std::string TemporaryFolder() { return UserFolder("XDG_CACHE_HOME", ".cache"); }

}  // namespace platform
