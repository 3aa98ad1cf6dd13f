/*
 * Reads the local database's folders from the settings file, falling back to places below the
 * user's data folder except for the series root. The file is read again on each call, so a changed
 * setting counts from the next call on.
 */
#include "localdb/uLocalDBFolders.h"

#include <cstdlib>
#include <filesystem>

#include "platform/IniFile.h"
#include "platform/RootedName.h"

namespace sources {

namespace {

// $XDG_DATA_HOME/pylaxon/, or ~/.local/share/pylaxon/.
std::string DataRoot() {
    // A variable that is set but empty is treated as missing.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/pylaxon/";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/pylaxon/";
}

std::string Setting(const char* key, const std::string& fallback) {
    std::error_code error;
    // The settings file is looked for from the current working folder; if its name cannot be
    // resolved there, the fallback applies.
    const platform::RootedName name =
        platform::resolveUnderRoot(std::filesystem::current_path(error), kLocalDBSettingsFile);
    if (!name) return fallback;
    return platform::IniFile(name.path).ReadString(kLocalDBSection, key, fallback);
}

}  // namespace

std::string LocalDBWorkLogFolder() { return Setting("LocalDBWorkLogFolder", DataRoot() + "NUV/WorkLogs/LocalDB"); }

std::string ErrorFilesFolder() { return Setting("ErrorFilesFolder", DataRoot() + "NUV/ErrorFiles/"); }

std::string LocalDBErrorFilesFolder() {
    return Setting("LocalDBErrorFilesFolder", DataRoot() + "NUV/ErrorFiles/LocalDB/");
}

// Has no default place: IsInsideSeriesRoot refuses every path for an empty root.
std::string LocalDBSeriesRoot() { return Setting("SeriesPath", ""); }

std::string ArchiveErrorsFolder() { return Setting("ArchiveErrorsFolder", DataRoot() + "ArchiveErrors"); }

}  // namespace sources
