#pragma once
// The fixed folders of the local database: keys of these names in [LocalDB]
// of "VIVAVUvudur.ini" in the current folder, each with a per-user default
// under $XDG_DATA_HOME/pylaxon/ (~/.local/share/pylaxon/ when it is unset).
#include <string>

namespace sources {

inline constexpr const char* kLocalDBSettingsFile = "VIVAVUvudur.ini";
inline constexpr const char* kLocalDBSection = "LocalDB";

// Folder of the work log "LocalDB"; default .../pylaxon/NUV/WorkLogs/LocalDB.
std::string LocalDBWorkLogFolder();
// Where the editor moves files it fails to read or rewrite;
// default .../pylaxon/NUV/ErrorFiles/.
std::string ErrorFilesFolder();
// Where the record loading copies files it fails to read;
// default .../pylaxon/NUV/ErrorFiles/LocalDB/.
std::string LocalDBErrorFilesFolder();
// Folder of the "DicomkDirErrors.log" of the file sets the local database
// builds; default .../pylaxon/ArchiveErrors.
std::string ArchiveErrorsFolder();
// The folder below which the local database keeps its series folders:
// [LocalDB] "SeriesPath"; empty when it is not set.
std::string LocalDBSeriesRoot();

}  // namespace sources
