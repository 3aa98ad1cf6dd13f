#pragma once
// Settings files that the catalogue opens by bare name in the current folder.
#include <filesystem>
#include <string>

namespace NUV_dicom {

// The file of that name in the current folder, found without regard to case
// (a file copied from a Windows installation may be spelt in any case);
// the exact spelling when no file matches.
std::filesystem::path SettingsFileInCurrentFolder(const std::string& name);

}  // namespace NUV_dicom
