#include "localdb/uFileSetCatalogue.h"

#include <filesystem>

#include "catalogue/uDicomFileSet.h"

namespace sources {

std::string TojFileSetCatalogue::Catalogue(const std::string& folder, const std::string& errorFolder, bool write,
                                           NUV_dicom::TeqPatientList& list) {
    NUV_dicom::TurDicomFileSet set(errorFolder);
    set.CreateFromFolder(folder);  // false when a file was refused: it is set aside, the rest stays
    if (!set.IsInitialized()) return set.FErrorText.empty() ? kNothingCatalogued + folder : set.FErrorText;
    if (write) {
        if (!set.SaveDicomDir()) return set.FErrorText;
        // A false result also reports images kept in place by preset
        // records; only a missing file is a failure.
        std::error_code error;
        if (!set.SaveStatInfo() && !std::filesystem::is_regular_file(set.FFolderPath + "StatInfo.dat", error))
            return set.FErrorText;
    }
    if (!set.GetPatientList(list)) return set.FErrorText;
    return "";
}

}  // namespace sources
