/*
 * Resolves a bare name to a path in the current folder, scanning the folder only when the exact
 * spelling is not there.
 */
#include "catalogue/uSettingsFile.h"

#include "platform/IniFile.h"

namespace NUV_dicom {

std::filesystem::path SettingsFileInCurrentFolder(const std::string& name) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    const std::filesystem::path exact = folder / name;
    if (std::filesystem::exists(exact, error)) return exact;
    // A folder that cannot be opened gives an empty walk, so the exact path is returned.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && platform::IniFile::SameName(entry.path().filename().string(), name))
            return entry.path();
    }
    return exact;
}

}  // namespace NUV_dicom
